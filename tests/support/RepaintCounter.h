#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints that a component or any of its children asks for (not the paints that the
// display asks for when windows move over each other), and paints as usual, standing in as the
// component's cached image. Create it with new: the component owns it from then on.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter(juce::Component& c) : owner(c) { owner.setCachedComponentImage(this); }
    ~RepaintCounter() override = default;
    void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
    bool invalidateAll() override
    {
        ++requests;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++requests;
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    int requests = 0;
};
