// The images the tool dialogs share: their text buttons (Browse..., Convert, Cancel, OK, ...).

#include "Paint.h"
#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

// The four faces of a text button. addTextButton maps each one to a file suffix.
enum class Face
{
    up,
    over,
    down,
    disabled
};

// The fill, border and text colours of one face, as 32-bit colour values.
struct FaceColours
{
    juce::uint32 fill, border, text;
};

// The colours of a face; a disabled face keeps the shape with its text in text3, and the button
// dims itself.
FaceColours coloursOf(Face face, bool primary)
{
    // Primary buttons are built on the accent colour: a lighter fixed colour for over, a darker
    // fill and border for down, and accentFill with text3 when disabled.
    if (primary)
    {
        switch (face)
        {
        case Face::over:
            return {0xff63b4ff, 0xff63b4ff, onAccent};
        case Face::down:
            return {0xff3a92e6, 0xff2f7fcc, onAccent};
        case Face::disabled:
            return {accentFill, accent, text3};
        // The up case breaks out of the switch to the return that follows, which gives the up
        // colours.
        case Face::up:
            break;
        }
        return {accent, accent, onAccent};
    }
    // On secondary buttons, only the down face uses the accent colour, for both border and text.
    switch (face)
    {
    case Face::over:
        return {ctlHover, lineHover, text1};
    case Face::down:
        return {ctlDown, accent, accent};
    case Face::disabled:
        return {ctl, lineStrong, text3};
    case Face::up:
        break;
    }
    return {ctl, lineStrong, text1};
}

// Adds eleven buttons, each with four faces, 44 images in all. The dialog actions are 84 wide and
// the path list buttons are 112 wide.
void paintToolDialogImages(Package& package)
{
    using tooldialogs::addTextButton;
    addTextButton(package, "browse", "Browse...", 84, 24, false);
    addTextButton(package, "cancel", "Cancel", 84, 24, false);
    addTextButton(package, "convert", "Convert", 84, 24, true);
    addTextButton(package, "invert", "Invert", 84, 24, true);
    addTextButton(package, "rename", "Rename", 84, 24, true);
    addTextButton(package, "ok", "OK", 84, 24, true);
    addTextButton(package, "add-path", "Add...", 112, 24, false);
    addTextButton(package, "remove-path", "Remove", 112, 24, false);
    addTextButton(package, "move-up", "Move Up", 112, 24, false);
    addTextButton(package, "move-down", "Move Down", 112, 24, false);
    addTextButton(package, "edit-path", "Edit...", 112, 24, false);
}
} // namespace

namespace tooldialogs
{
// Fills the image with bg1, then fills the header band in bg2 and a one-pixel line at row
// headerHeight. Each hairline is inset 16 px on both sides. For Viv2Uza's (700, 300, 44, {224}),
// the header covers rows 0 to 43, the line is at row 44, and the hairline at row 224 runs from x
// 16 to 683. With headerHeight 0 the header fill is empty.
juce::Image background(int width, int height, int headerHeight, std::initializer_list<int> hairlines)
{
    auto image = paint::canvas(width, height);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(bg1));
    g.setColour(juce::Colour(bg2));
    g.fillRect(0, 0, width, headerHeight);
    g.setColour(juce::Colour(line));
    g.fillRect(0, headerHeight, width, 1);
    for (int y : hairlines)
        g.fillRect(16, y, width - 32, 1);
    return image;
}

void listSheet(juce::Image& image, juce::Rectangle<int> list)
{
    juce::Graphics g(image);
    g.setColour(juce::Colour(paperLine));
    // The rectangle grown by one pixel is filled first, so that after the inner fill only a
    // one-pixel paperLine border is left.
    g.fillRect(list.expanded(1));
    g.setColour(juce::Colour(paper));
    g.fillRect(list);
}

void addTextButton(Package& package, const juce::String& name, const juce::String& label, int width,
                   int height, bool primary)
{
    // Each face gets its own image, named tools/<name>-<suffix>.png; for example, "ok" gives
    // tools/ok-up.png through tools/ok-disabled.png.
    const std::pair<const char*, Face> faces[] = {
        {"up", Face::up}, {"over", Face::over}, {"down", Face::down}, {"disabled", Face::disabled}};
    for (const auto& [suffix, face] : faces)
    {
        auto image = paint::canvas(width, height);
        juce::Graphics g(image);
        const auto colours = coloursOf(face, primary);
        paint::frame(g, image.getBounds().toFloat(), colours.fill, colours.border, 4.0f);
        // The label is set in size 13, bold on primary buttons and plain on the others.
        paint::text(g, package.font(13.0f, primary ? juce::Font::bold : juce::Font::plain), label,
                    image.getBounds().toFloat(), colours.text);
        package.addImage("tools/" + name + "-" + suffix + ".png", image);
    }
}

// The attributes of one toggle: its text, tick rectangle, colours and tooltip.
std::vector<Attr> toggleAttributes()
{
    return {{"text", AttrKind::Text},
            {"toggleRect", AttrKind::Rectangle},
            {"focusedOutlineColour", AttrKind::Colour},
            {"buttonColor", AttrKind::Colour},
            {"textColor", AttrKind::Colour},
            {"tickColor", AttrKind::Colour},
            {"toolTip", AttrKind::Text}};
}

// The attributes of a path text box: its bounds and three colours.
std::vector<Attr> pathBoxAttributes()
{
    return {{"bounds", AttrKind::Rectangle},
            {"backgroundColor", AttrKind::Colour},
            {"fontColor", AttrKind::Colour},
            {"outlineColor", AttrKind::Colour}};
}

std::vector<Attr> progressBarAttributes()
{
    return {{"bounds", AttrKind::Rectangle},
            {"foregroundColor", AttrKind::Colour},
            {"backgroundColor", AttrKind::Colour}};
}

// Widgets are listed in a fixed order: background, description, an optional format pair, then a
// label, box and browse button for each field, then progress bar, count, action and cancel. With
// two fields and format set this gives 14 widgets, as in Viv2Uza before it appends its toggles.
std::vector<WidgetSchema> batchToolWidgets(bool format, std::initializer_list<PathField> fields, const char* action,
                                           const char* count)
{
    std::vector<WidgetSchema> widgets = {{"dialogBackground", drawableButtonAttributes()},
                                         {"descriptionLabel", labelAttributes()}};
    if (format)
    {
        widgets.push_back({"IRFormatSelect", drawableButtonAttributes()});
        widgets.push_back({"IRFormatSelectLabel", labelAttributes()});
    }
    for (const auto& field : fields)
    {
        widgets.push_back({field.label, labelAttributes()});
        widgets.push_back({field.box, pathBoxAttributes()});
        widgets.push_back({field.browse, drawableButtonAttributes()});
    }
    widgets.push_back({"progressBar", progressBarAttributes()});
    widgets.push_back({count, labelAttributes()});
    widgets.push_back({action, drawableButtonAttributes()});
    widgets.push_back({"cancel", drawableButtonAttributes()});
    return widgets;
}
} // namespace tooldialogs

SkinSection toolDialogImages()
{
    // The section has a null name and no attributes or widgets; it only adds the images from
    // paintToolDialogImages.
    return {nullptr, {}, {}, paintToolDialogImages};
}
} // namespace skingen
