#pragma once

#include <juce_core/juce_core.h>

// Upper-case abbreviations that the cab-name prettifier leaves as they are.
constexpr int EXCLUSION_LIST_SIZE = 80;
extern const char* const g_exclusionList[EXCLUSION_LIST_SIZE];

// True when the token equals one of the abbreviations exactly (case-sensitive).
bool MatchesStringExclusionList(const juce::String& token);

// Rewrites a cab name as the device stores it ("4X12 V30 EIGTH") into the form shown to
// the user ("4x12 V30 Eighth"), token by token.
void ReformatString(juce::String& name);
