// BrowserSkin: the IR browser, in the browser view in place of the mixer and the export panel:
// Browse and Cancel with the search's progress, the search field, Auto-Audition and its
// scratchpad, and the list of IR files found. Its buttons use the controls' image sets; it
// paints the search field and the list's entry icon.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

// The search field, 220 x 24: a well with a magnifying glass before the text.
juce::Image searchField()
{
    auto image = paint::canvas(220, 24);
    juce::Graphics g(image);
    paint::frame(g, { 0.0f, 0.0f, 220.0f, 24.0f }, well, lineStrong, 4.0f);
    g.setColour(juce::Colour(text3));
    g.drawEllipse(8.0f, 6.5f, 9.0f, 9.0f, 1.5f);
    g.drawLine(15.6f, 14.1f, 19.0f, 17.5f, 1.8f);
    return image;
}

// The icon an entry may show in its icon strip: one impulse and its decay, 12 x 12.
juce::Image irIcon()
{
    auto image = paint::canvas(12, 12);
    juce::Graphics g(image);
    juce::Path p;
    p.startNewSubPath(1.0f, 8.0f);
    p.lineTo(3.0f, 8.0f);
    p.lineTo(4.0f, 1.0f);
    p.lineTo(5.5f, 11.0f);
    p.lineTo(7.0f, 5.5f);
    p.lineTo(8.5f, 9.0f);
    p.lineTo(11.0f, 8.0f);
    g.setColour(juce::Colour(ink2));
    g.strokePath(p, juce::PathStrokeType(1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

void paintBrowser(Package& package)
{
    package.addImage("browser/search-field.png", searchField());
    package.addImage("browser/ir-icon.png", irIcon());
}
} // namespace

SkinSection browserSkinSection()
{
    return { "BrowserSkin",
             {},
             {
                 { "closeBrowser", drawableButtonAttributes() },
                 { "browse", paintedButtonAttributes() },
                 { "instructionsLabel", labelAttributes() },
                 { "progressBar",
                   { { "bounds", AttrKind::Rectangle },
                     { "foregroundColor", AttrKind::Colour },
                     { "backgroundColor", AttrKind::Colour } } },
                 { "cancel", paintedButtonAttributes() },
                 { "searchField", readOutAttributes() },
                 { "clearSearch", drawableButtonAttributes() },
                 { "autoAudition", paintedButtonAttributes() },
                 { "autoAuditionQuestion", drawableButtonAttributes() },
                 { "auditionToLabel", labelAttributes() },
                 { "scratchpadDropdown", drawableButtonAttributes() },
                 { "scratchpadLabel", labelAttributes() },
                 { "scrollableList",
                   { { "viewportRect", AttrKind::Rectangle },
                     { "cellHeight", AttrKind::Integer },
                     { "cellWidth", AttrKind::Integer },
                     { "columnWidthSpacer", AttrKind::Integer },
                     { "numbersFontSize", AttrKind::Size },
                     { "namesFontSize", AttrKind::Size },
                     { "fontNumber", AttrKind::Font, "numbersFontSize" },
                     { "fontPresetName", AttrKind::Font, "namesFontSize" },
                     { "fontBold", AttrKind::Font, "namesFontSize" },
                     { "fontItalic", AttrKind::Font, "namesFontSize" },
                     { "fontItalicBold", AttrKind::Font, "namesFontSize" },
                     { "mouseOverColor", AttrKind::Colour },
                     { "selectionColor", AttrKind::Colour },
                     { "overlappingColor", AttrKind::Colour },
                     { "numbersColor", AttrKind::Colour },
                     { "imageLike", AttrKind::Image } } },
             },
             paintBrowser };
}
} // namespace skingen
