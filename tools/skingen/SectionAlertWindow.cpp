// AlertWindowSkin: the framework's alert boxes, drawn on light paper, with three icons.

#include "Paint.h"
#include "Sections.h"

namespace skingen
{
namespace
{
using namespace palette;

// 64 x 64 with the mark in the top-left 48 pixels: the look-and-feel draws the icon at 40 %
// opacity at the box's corner and moves the text right by half the icon's width.
juce::Image alertIcon(const Package& package, juce::uint32 colour, const juce::String& mark)
{
    auto image = paint::canvas(64, 64);
    juce::Graphics g(image);
    g.setColour(juce::Colour(colour));
    g.fillEllipse(8.0f, 8.0f, 32.0f, 32.0f);
    paint::text(g, package.font(22.0f, juce::Font::bold), mark, { 8.0f, 8.0f, 32.0f, 32.0f }, 0xffffffff);
    return image;
}

void paintAlerts(Package& package)
{
    package.addImage("alert/warning.png", alertIcon(package, 0xffc98a12, "!"));
    package.addImage("alert/question.png", alertIcon(package, ink2, "?"));
    package.addImage("alert/info.png", alertIcon(package, 0xff2f7fcc, "i"));
}
} // namespace

SkinSection alertWindowSection()
{
    return { "AlertWindowSkin",
             {
                 { "backgroundColor", AttrKind::Colour },
                 { "fontColor", AttrKind::Colour },
                 { "borderColor", AttrKind::Colour },
                 { "fontSize", AttrKind::Size },
                 { "font", AttrKind::Font, "fontSize" },
                 { "msgFontSize", AttrKind::Size },
                 { "msgFont", AttrKind::Font, "msgFontSize" },
             },
             {
                 { "exclamationIcon", { { "icon", AttrKind::Image } } },
                 { "questionIcon", { { "icon", AttrKind::Image } } },
                 { "infoIcon", { { "icon", AttrKind::Image } } },
             },
             paintAlerts };
}
} // namespace skingen
