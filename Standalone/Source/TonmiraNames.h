#pragma once

// The application's names and version as the user reads them, for every part that shows one:
// the main window's title (which the look-and-feel knows the main window by), the boxes that
// name the version. The application object and the main window take theirs from here too.
constexpr const char* kTonmiraWindowName = "Orvane Audio Systems - Tonmira 3";
constexpr const char* kTonmiraVersionText = "3.3.2";
