#pragma once

// What the tests of the skinned controls share: the generated skin (loaded once for the test
// binary), Widget elements from snippets, a window on the desktop to hold a control under test
// and pixel probes.

#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "UI/SkinManager.h"

#include <gtest/gtest.h>

#include <memory>

// The skin the build generated, loaded on first use and released before the framework shuts
// down.
SkinManager& controlSkin();

// The image of the skin's entry.
juce::Image skinImage(const juce::String& entryName);

// One element parsed from the snippet; fails the test when it does not parse.
std::unique_ptr<juce::XmlElement> widgetXml(const juce::String& xml);

// A window on the desktop holding the controls under test at their own bounds. It has the
// keyboard focus, as a window manager gives it to a window it shows (settleWindowFocus).
class TestWindow : public juce::Component
{
public:
    explicit TestWindow(int width = 480, int height = 320);
    ~TestWindow() override;

    // Adds the control as a visible child and returns it.
    template <typename C>
    C& add(C& control)
    {
        addAndMakeVisible(control);
        return control;
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101215)); }
};

// A value control on its own window, with a recorder of its change codes and a mouse on it.
template <typename Control>
struct Placed
{
    explicit Placed(std::unique_ptr<Control> c) : control(std::move(c)), on(window.add(*control)), spy(*control), mouse(*control)
    {
    }

    TestWindow window;
    std::unique_ptr<Control> control;
    Control& on;
    ChangeSpy spy;
    PeerDriver mouse;
};

// The colour of the pixel of the component as painted now.
juce::Colour pixelOf(juce::Component& component, int x, int y);

// Brightest channel of the pixels of the image area, weighted by their alpha: a measure of how
// strong text is drawn.
int brightest(const juce::Image& image, juce::Rectangle<int> area);
