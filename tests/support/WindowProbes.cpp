/*
 * Reads back what a window painted and checks it with gtest expectations. Pixel counts and colour
 * comparisons work on snapshots taken by paintWindow. expectToolWindow checks the window's layout,
 * then saves its snapshot and tests it for framework colours, the bar's gradient, the frame and a
 * readable title.
 */
#include "WindowProbes.h"

#include "GuiSnapshot.h"

#include <gtest/gtest.h>

namespace WindowProbes
{
int countPixels(const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    // Alpha is forced to 255 before the comparison, so a half-transparent white pixel still counts
    // as kWhite.
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour(x, y).withAlpha((juce::uint8) 255) == colour)
                ++n;
    return n;
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is not compared; each colour channel must lie within the tolerance of the other's.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Image paintWindow(juce::Component& window)
{
    // Children are painted too (true), at scale 1, so the image's pixels line up with the window's
    // coordinates.
    return window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
}

double contrast(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c) {
        const auto channel = [](juce::uint8 v) {
            const double s = v / 255.0;
            // Each channel is linearised from sRGB, with the curve's threshold at 0.03928.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Order does not matter, since the lighter colour goes on top: white against black gives (1 +
    // 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

juce::Image expectToolWindow(juce::DocumentWindow& window, const juce::String& name, const juce::String& title)
{
    SCOPED_TRACE(name.toStdString());
    const juce::Colour titleTop(0xff262a30), frame(0xff3b424b);
    EXPECT_EQ(window.getName(), title);
    EXPECT_FALSE(window.isUsingNativeTitleBar()) << "drawn by the window itself, with or without a manager";
    const int bar = window.getTitleBarHeight();
    EXPECT_EQ(bar, 26);
    if (auto* content = window.getContentComponent())
    {
        // Two extra pixels across and two down, one for each side of the 1-pixel frame.
        EXPECT_EQ(window.getWidth(), content->getWidth() + 2);
        EXPECT_EQ(window.getHeight(), content->getHeight() + bar + 2) << "nothing below the content";
        EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(1, 1 + bar, content->getWidth(), content->getHeight()));
    }
    else
        ADD_FAILURE() << "no content";
    auto* close = window.getCloseButton();
    EXPECT_TRUE(close != nullptr && close->isShowing()) << "a close button";
    if (close != nullptr)
    {
        EXPECT_EQ(close->getRight(), window.getWidth() - 2 - 4) << "the skin's dialog place, 32 from the bar's right end";
    }

    const auto image = paintWindow(window);
    saveImageSnapshot(image, "window-" + name);
    EXPECT_EQ(countPixels(image, kFrameworkGrey), 0) << "the framework's light grey shows";
    EXPECT_EQ(countPixels(image, kWhite), 0) << "plain white shows";
    // The point (8, 2) lies inside the title bar, near its top.
    EXPECT_TRUE(near(image.getPixelAt(8, 2), titleTop, 4)) << "the title bar's gradient";
    EXPECT_EQ(image.getPixelAt(0, window.getHeight() / 2), frame) << "the frame";
    EXPECT_EQ(image.getPixelAt(window.getWidth() / 2, window.getHeight() - 1), frame)
        << "the frame right under the content";
    // The title, light on the bar, in the middle of it.
    int light = 0;
    // Counts the light pixels in a band 60 pixels wide around the middle of the window, and in
    // rows 4 to bar - 5 (4 to 21 for a 26-pixel bar), away from the bar's edges.
    for (int x = window.getWidth() / 2 - 30; x < window.getWidth() / 2 + 30; ++x)
        for (int y = 4; y < bar - 4; ++y)
            light += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(light, 20) << "the title is readable";
    return image;
}
} // namespace WindowProbes
