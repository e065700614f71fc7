#pragma once

#include <juce_core/juce_core.h>

// Characters of the skin's typefaces that draw the application's own marks instead of letters.
// The same code point stands for the same mark wherever a text shows it.
constexpr juce::juce_wchar kTonmiraSendMark = 199;    // a slot's Send button
constexpr juce::juce_wchar kTonmiraQuelvarMark = 209; // after the Quelvar format's name
constexpr juce::juce_wchar kTonmiraEzSetupArrow = 214;
