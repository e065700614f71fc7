// AboutSkin: the About box, on the dark window background of the tool windows: the maker's logo,
// the version, a link to the README and the OK button.

#include "Paint.h"
#include "Sections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
using namespace palette;

// The maker's mark: a ring holding one period of a wave, with the maker's name and the
// product's beside it. Light, for the dark window.
juce::Image logo(const Package& package)
{
    auto image = paint::canvas(312, 72);
    juce::Graphics g(image);
    const juce::Rectangle<float> ring(2.0f, 8.0f, 52.0f, 52.0f);
    g.setColour(juce::Colour(text1));
    g.drawEllipse(ring.reduced(1.5f), 3.0f);
    juce::Path wave;
    const float x0 = ring.getX() + 10.0f, width = ring.getWidth() - 20.0f, cy = ring.getCentreY();
    for (int k = 0; k <= 48; ++k)
    {
        const float t = float(k) / 48.0f;
        const float y = cy - 11.0f * std::sin(t * juce::MathConstants<float>::twoPi) * (1.0f - 0.5f * t);
        if (k == 0)
            wave.startNewSubPath(x0 + t * width, y);
        else
            wave.lineTo(x0 + t * width, y);
    }
    g.setColour(juce::Colour(accent));
    g.strokePath(wave, juce::PathStrokeType(2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    auto maker = package.font(12.0f, juce::Font::bold);
    maker.setExtraKerningFactor(2.0f / 12.0f);
    paint::text(g, maker, "ORVANE AUDIO SYSTEMS", { 68.0f, 8.0f, 244.0f, 18.0f }, text2,
                juce::Justification::centredLeft);
    paint::text(g, package.font(30.0f, juce::Font::bold), "Tonmira 3", { 66.0f, 26.0f, 246.0f, 36.0f }, text1,
                juce::Justification::centredLeft);
    return image;
}

void paintAbout(Package& package) { package.addImage("about/logo.png", logo(package)); }
} // namespace

SkinSection aboutSkinSection()
{
    return { "AboutSkin",
             { { "width", AttrKind::Integer }, { "height", AttrKind::Integer } },
             {
                 { "OrvaneLogo", imageAttributes() },
                 { "verionLabel", labelAttributes() },
                 { "linkLabel", labelAttributes() },
                 { "okButton", paintedButtonAttributes() },
             },
             paintAbout };
}
} // namespace skingen
