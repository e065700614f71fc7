/*
 * Starts the program with TonmiraApplication as its JUCE application class.
 */
#include "TonmiraApplication.h"

START_JUCE_APPLICATION(TonmiraApplication)
