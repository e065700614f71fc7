// CabList: the cab list that the cab picker lays over the main window: a dark scrim over the
// whole content, the dialog card with its header (bank buttons, search field, close), the light
// list sheet of 25 rows and, for saving, the Cancel and Save buttons.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

constexpr juce::uint32 scrim = 0x99000000;

// The places, in the coordinates of the content (1026 x 648); skin/CabList.xml repeats them.
const juce::Rectangle<int> kContent(0, 0, 1026, 648);
const juce::Rectangle<int> kSaveToDialog(133, 20, 760, 608);
const juce::Rectangle<int> kChangeToDialog(133, 20, 760, 568);
const juce::Rectangle<int> kList(145, 64, 736, 512);
constexpr int kHeaderHeight = 36;

juce::Image background(const Package& package, juce::Rectangle<int> dialog, bool footer)
{
    auto image = paint::canvas(kContent.getWidth(), kContent.getHeight());
    juce::Graphics g(image);
    g.setColour(juce::Colour(scrim));
    g.fillRect(kContent);

    const auto card = dialog.toFloat();
    paint::frame(g, card, bg1, lineStrong, 6.0f);
    juce::Path header;
    header.addRoundedRectangle(card.getX() + 1.0f, card.getY() + 1.0f, card.getWidth() - 2.0f,
                               float(kHeaderHeight - 1), 5.0f, 5.0f, true, true, false, false);
    g.setColour(juce::Colour(bg2));
    g.fillPath(header);
    g.setColour(juce::Colour(line));
    g.fillRect(dialog.getX() + 1, dialog.getY() + kHeaderHeight, dialog.getWidth() - 2, 1);

    // The list sheet: paper inside a hairline.
    g.setColour(juce::Colour(paperLine));
    g.fillRect(kList.expanded(1));
    g.setColour(juce::Colour(paper));
    g.fillRect(kList);

    if (footer)
    {
        g.setColour(juce::Colour(line));
        g.fillRect(dialog.getX() + 1, kList.getBottom() + 6, dialog.getWidth() - 2, 1);
        // The hint takes the footer's second line: the first is the title's (what is being
        // placed), drawn by the list above it while the bank buttons take the title bar.
        auto hint = package.font(12.0f);
        paint::text(g, hint, "Double-click a slot, or select it and press Save.",
                    { float(kList.getX()), float(kList.getBottom() + 27), 420.0f, 16.0f }, text3,
                    juce::Justification::centredLeft);
    }
    return image;
}

// The search field: a well with a magnifier; the text goes right of it.
juce::Image searchField()
{
    auto image = paint::canvas(200, 20);
    juce::Graphics g(image);
    paint::frame(g, image.getBounds().toFloat(), well, lineStrong, 4.0f);
    g.setColour(juce::Colour(text2));
    g.drawEllipse(6.5f, 4.5f, 8.0f, 8.0f, 1.4f);
    g.drawLine(13.5f, 11.5f, 17.0f, 15.0f, 1.6f);
    return image;
}

// The pushpin: lit, the list stays open and auditions.
juce::Image pushpin(bool on)
{
    auto image = paint::canvas(20, 20);
    juce::Graphics g(image);
    paint::frame(g, image.getBounds().toFloat(), on ? accentFill : ctl, on ? accent : lineStrong, 4.0f);
    const auto colour = juce::Colour(on ? accentText : text2);
    g.setColour(colour);
    g.fillRoundedRectangle(7.0f, 4.0f, 6.0f, 6.0f, 1.5f);
    g.fillRect(5.0f, 10.0f, 10.0f, 1.6f);
    g.drawLine(10.0f, 11.0f, 10.0f, 16.5f, 1.4f);
    return image;
}

using paint::Look;

void paintCabList(Package& package)
{
    package.addImage("cablist/save-to-background.png", background(package, kSaveToDialog, true));
    package.addImage("cablist/change-to-background.png", background(package, kChangeToDialog, false));
    package.addImage("cablist/search-field.png", searchField());
    package.addImage("cablist/pushpin-on.png", pushpin(true));
    package.addImage("cablist/pushpin-off.png", pushpin(false));
    const struct
    {
        const char* name;
        Look look;
    } looks[] = { { "up", Look::Up }, { "over", Look::Over }, { "down", Look::Down }, { "disabled", Look::Disabled } };
    for (const auto& l : looks)
    {
        package.addImage(juce::String("cablist/save-") + l.name + ".png", paint::textButton(package, 96, 24, "Save", true, l.look));
        package.addImage(juce::String("cablist/cancel-") + l.name + ".png",
                         paint::textButton(package, 96, 24, "Cancel", false, l.look));
    }
}
} // namespace

SkinSection cabListSection()
{
    return { "CabList",
             std::vector<Attr>{
                 { "positionX", AttrKind::Integer },
                 { "positionY", AttrKind::Integer },
                 { "changeToBackground", AttrKind::Image },
                 { "changeToDlgBounds", AttrKind::Rectangle },
                 { "saveToBackground", AttrKind::Image },
                 { "saveToDlgBounds", AttrKind::Rectangle },
                 { "viewportRect", AttrKind::Rectangle },
                 { "titleBarBounds", AttrKind::Rectangle },
                 { "titleFont", AttrKind::Font, "titleFontSize" },
                 { "titleFontSize", AttrKind::Size },
                 { "titleFontColor", AttrKind::Colour },
             } + gridListAttributes(),
             {
                 { "searchClear", drawableButtonAttributes() },
                 { "Close", drawableButtonAttributes() },
                 { "pushpin", toggleButtonAttributes() },
                 { "searchField", readOutAttributes() },
                 { "SaveBtn", drawableButtonAttributes() },
                 { "CancelBtn", drawableButtonAttributes() },
                 { "btnLarge", paintedButtonAttributes() },
                 { "btnMedium", paintedButtonAttributes() },
                 { "btnSmall", paintedButtonAttributes() },
             },
             paintCabList };
}
} // namespace skingen
