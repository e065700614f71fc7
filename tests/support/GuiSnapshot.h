#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints a component into an image, as the screen would show it.
juce::Image paintComponent(juce::Component& component);

// Saves a snapshot of the component as <build>/test-snapshots/<name>.png when the running
// test has failed, so that a failure can be looked at. Returns the file written, if any.
juce::File saveSnapshotIfFailed(juce::Component& component, const juce::String& name);

// Saves a snapshot unconditionally (for looking at a panel while developing it).
juce::File saveSnapshot(juce::Component& component, const juce::String& name);

// Saves an image as <build>/test-snapshots/<name>.png, unconditionally.
juce::File saveImageSnapshot(const juce::Image& image, const juce::String& name);
