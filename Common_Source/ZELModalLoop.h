#pragma once

#include <functional>

namespace juce { class Component; }

// A box that must answer before its caller goes on (an alert's question, a file chooser, the
// About box) runs the message loop here until it is done.
//
// The framework's own nested loop on Linux reuses the one list of callbacks its outer turn is
// still walking: when a box is opened from one ready descriptor of a turn (a click read from the
// X connection) and another one was ready in the same turn, the outer turn goes on over callbacks
// the inner turns have since released, and the application crashes after the box closes. This
// loop keeps its own list each turn and hands each ready descriptor to its callback one by one,
// so the turn it runs inside is left as it was. It sleeps in poll until a descriptor is ready.
//
// Returns false when the application was asked to quit before `done` held; keyboard focus goes
// back where it was before, as with the framework's modal loop.
bool ZELModalLoop_RunUntil(const std::function<bool()>& done);

// Makes the component modal, runs the loop until it leaves that state and returns its result
// (0 when the application quits first).
int ZELModalLoop_Run(juce::Component& component);
