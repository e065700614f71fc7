// Images of the package that belong to no one section: the missing-image fallback and the
// spin control's step buttons.

#include "Paint.h"
#include "Sections.h"

namespace skingen
{
namespace
{
using namespace palette;

// Unmistakable on purpose: a control showing it names an image the skin lacks.
juce::Image missingImage()
{
    auto image = paint::canvas(32, 32);
    juce::Graphics g(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            g.setColour(juce::Colour(((x + y) % 2 == 0) ? 0xffff00ff : 0xff000000));
            g.fillRect(x * 8, y * 8, 8, 8);
        }
    return image;
}

// The spin control's buttons, 24 x 14, stacked at the right of its field.
juce::Image spinButton(bool up, bool down)
{
    auto image = paint::canvas(24, 14);
    juce::Graphics g(image);
    paint::frame(g, { 0.0f, 0.0f, 24.0f, 14.0f }, down ? ctlDown : ctl, down ? accent : lineStrong, 3.0f);
    const juce::Point<float> centre(12.0f, 7.0f);
    const auto glyph = down ? accent : text1;
    if (up)
        paint::plus(g, centre, 7.0f, glyph, 1.5f);
    else
        paint::bar(g, centre, 7.0f, glyph, 1.5f);
    return image;
}

void paintCommon(Package& package)
{
    package.addImage("missing_image_release.png", missingImage());
    package.addImage("plus.png", spinButton(true, false));
    package.addImage("plus-down.png", spinButton(true, true));
    package.addImage("minus.png", spinButton(false, false));
    package.addImage("minus-down.png", spinButton(false, true));
}
} // namespace

SkinSection commonImages() { return { nullptr, {}, {}, paintCommon }; }
} // namespace skingen
