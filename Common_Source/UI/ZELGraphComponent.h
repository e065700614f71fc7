#pragma once

#include "ZELResizableComponent.h"

#include <memory>

// Draws a block of values, already scaled for display, as one polyline across the full width of
// its area: -1..1 bottom to top around a middle line with the zero centred, else 0..1 from the
// bottom. Values beyond run along the edge.
class ZELGraphDisplay : public juce::Component
{
public:
    ZELGraphDisplay(uint32_t lineColour, float lineThickness, bool centredZero);

    // Copies the values; the caller keeps its buffer.
    void SetValues(const float* values, int count);
    void Clear();
    int GetCount() const { return m_count; }

    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<float[]> m_values;
    int m_count = 0;
    juce::Colour m_lineColour;
    float m_lineThickness;
    bool m_centredZero;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELGraphDisplay)
};

// The skin's description of one IR plot (the export panel's, the capture dialog's): the plot
// takes its size from the background image and draws its curve inside the drawable rectangle.
struct PLOT_ATTRIBUTES
{
    juce::Image background;
    int positionX = 0;
    int positionY = 0;
    juce::Rectangle<int> drawableBounds;
    uint32_t lineColor = 0;
    float lineThickness = 0.0f;
    bool centerYZero = false;
};

// A plot over a skin image: the background, and above it the curve in the graph rectangle.
// It has no axes, labels or interaction; the owner places it.
class ZELGraphComponent : public juce::Component, public ZELResizableComponent
{
public:
    // The size is the background's when it is valid, else the graph rectangle's.
    ZELGraphComponent(const juce::Image& background, const juce::Rectangle<int>& graphRect, uint32_t lineColour,
                      float lineThickness, bool centredZero);
    ~ZELGraphComponent() override;

    // Ignored for no values or a count below 1; one value draws nothing.
    void DrawGraph(const float* values, int count);
    // An empty plot over the background.
    void ClearGraph();
    // A valid image replaces the background, drawn at the size of the first one (or, for a graph
    // built without one, at its own size).
    void SetBackgroundImage(const juce::Image& image);

    ZELGraphDisplay& GetDisplay() const { return *m_display; }
    const juce::Rectangle<int>& GetGraphRect() const { return m_graphRect; }

    void paint(juce::Graphics& g) override;

protected:
    void ScalingFactorChanged(bool apply) override { ApplyDefaultScaling(*this, apply); }

private:
    juce::Image m_background;
    juce::Rectangle<int> m_backgroundRect;
    juce::Rectangle<int> m_graphRect;
    std::unique_ptr<ZELGraphDisplay> m_display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELGraphComponent)
};
