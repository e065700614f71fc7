#pragma once

#include <juce_core/juce_core.h>

// The application's settings. Fields are public and read directly by the services that
// use them; each is loaded from the preferences file at start-up.
struct TonmiraPreferences
{
    // Folder of the session's default document ("LAST_SESSION"); the home folder when empty.
    juce::String lastSessionFolder =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();

    // IR_PROCESSING_MODE given to every newly filled slot ("DEFAULT_PROCESSING_MODE").
    int defaultProcessingMode = 2;

    // TONMIRA_OUTPUT_FORMAT_ID of every export ("OUTPUT_FORMAT"): 1 Standard, 2 Quelvar.
    int outputFormat = 2;
};
