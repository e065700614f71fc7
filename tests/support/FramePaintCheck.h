#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the framework's check for finished paints does to input within a frame, for the tests of
// a frame's end: waits (up to two seconds) until something sent to the window is on the X
// connection, then reads it into Xlib's queue by a check for an event that never comes, a check
// that makes no request. False when nothing came; otherwise readIntoQueue tells whether an event
// now waits in the queue, unhandled.
bool readIntoQueueAsAPaintCheck(juce::ComponentPeer& peer, bool& readIntoQueue);
