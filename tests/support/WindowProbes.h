#pragma once

// Probes of what a window shows, for the tests of the application's look: colours that only the
// framework's defaults bring, and the rules every tool window keeps.

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowProbes
{
// The framework's light grey and plain white: no window of the application shows them.
inline const juce::Colour kFrameworkGrey { 0xffd3d3d3 }, kWhite { 0xffffffff };

// The number of pixels of exactly that colour (alpha ignored).
int countPixels(const juce::Image& image, juce::Colour colour);

// Whether two colours differ by at most the tolerance in each channel.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3);

// The window painted as the screen shows it, title bar and frame included.
juce::Image paintWindow(juce::Component& window);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrast(juce::Colour a, juce::Colour b);

// Checks a tool window with gtest expectations: the skin's title bar with the title and a close
// button at the skin's place, a 1-pixel frame, exactly the content below the title bar, no
// framework grey or white; saves it as window-<name>.png. Returns the painted window.
juce::Image expectToolWindow(juce::DocumentWindow& window, const juce::String& name, const juce::String& title);
} // namespace WindowProbes
