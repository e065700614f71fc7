#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Brings a window on the test's X server to where a user finds it once a window manager has
// shown it: the server's keyboard focus on it, and the focus event already handled by the
// window. JUCE answers the first focus event a window gets by giving the keyboard focus to the
// window itself; arriving late (on a loaded machine, after a test has put the focus on some
// control), it would move the focus away from that control under the test's feet. False, with
// nothing waited for beyond timeoutMs, when the server does not give the window the focus.
bool settleWindowFocus(juce::Component& window, int timeoutMs = 10000);
