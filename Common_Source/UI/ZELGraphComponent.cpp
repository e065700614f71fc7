/*
 * Builds an image plot from two components. ZELGraphComponent paints the skin background and owns
 * a child ZELGraphDisplay that it places over the graph rectangle. DrawGraph drops empty input and
 * passes the rest to the display, which copies the values and repaints. ClearGraph discards that
 * copy. The display ignores the mouse, so clicks reach the plot or the component under it.
 */
#include "ZELGraphComponent.h"

#include <algorithm>

ZELGraphDisplay::ZELGraphDisplay(uint32_t lineColour, float lineThickness, bool centredZero)
    : m_lineColour(lineColour), m_lineThickness(lineThickness), m_centredZero(centredZero)
{
    // Neither the display nor any child of it takes clicks, so the curve never blocks the plot
    // beneath.
    setInterceptsMouseClicks(false, false);
}

void ZELGraphDisplay::SetValues(const float* values, int count)
{
    // The buffer is reallocated only when the count changes or after Clear; a new block of the
    // same length reuses it.
    if (count != m_count || m_values == nullptr)
    {
        m_values = std::make_unique<float[]>(static_cast<size_t>(count));
        m_count = count;
    }
    std::copy(values, values + count, m_values.get());
    repaint();
}

void ZELGraphDisplay::Clear()
{
    m_values.reset();
    m_count = 0;
    repaint();
}

void ZELGraphDisplay::paint(juce::Graphics& g)
{
    // A line needs two points: one value has no step between them and draws nothing.
    if (m_values == nullptr || m_count < 2)
        return;
    // For 5 values over a 200 x 100 area, step is 200 / 4 = 50, so the points sit at x 0, 50, 100,
    // 150 and 200, and the last touches the right edge.
    const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float half = h / 2.0f;
    const float step = w / static_cast<float>(m_count - 1);
    // Every step's line goes into one path, filled once: the lines of a few hundred steps are
    // drawn in one pass over the area rather than one pass each.
    juce::Path lines;
    // Reserves room up front so the path is not grown piece by piece as each segment is added.
    lines.preallocateSpace(m_count * 16);
    juce::Point<float> previous;
    for (int i = 0; i < m_count; ++i)
    {
        const float v = m_values[static_cast<size_t>(i)];
        // With h = 100 and centred, v = 0.5 gives 50 - 25 = 25; uncentred, it gives 100 - 50 = 50.
        // A value of 2 gives a negative y, which jlimit pins to 0.
        const float y = juce::jlimit(0.0f, h, m_centredZero ? half - v * half : h - v * h);
        const juce::Point<float> point(static_cast<float>(i) * step, y);
        if (i > 0)
            lines.addLineSegment(juce::Line<float>(previous, point), m_lineThickness);
        previous = point;
    }
    g.setColour(m_lineColour);
    g.fillPath(lines);
}

ZELGraphComponent::ZELGraphComponent(const juce::Image& background, const juce::Rectangle<int>& graphRect,
                                     uint32_t lineColour, float lineThickness, bool centredZero)
    : m_graphRect(graphRect)
{
    // An invalid background leaves m_backgroundRect empty, and SetBackgroundImage reads that as
    // having no first image.
    if (background.isValid())
    {
        m_background = background;
        m_backgroundRect = background.getBounds();
    }
    // Without a background the component is only as large as the graph rectangle, measured from
    // the origin.
    const auto size = background.isValid() ? background.getBounds() : graphRect.withZeroOrigin();
    setBounds(0, 0, size.getWidth(), size.getHeight());
    m_display = std::make_unique<ZELGraphDisplay>(lineColour, lineThickness, centredZero);
    m_display->setBounds(graphRect);
    addAndMakeVisible(*m_display);
}

ZELGraphComponent::~ZELGraphComponent() = default;

void ZELGraphComponent::DrawGraph(const float* values, int count)
{
    // A null pointer or a count below 1 is ignored, and the previous curve stays on screen.
    if (values == nullptr || count < 1)
        return;
    m_display->SetValues(values, count);
}

void ZELGraphComponent::ClearGraph() { m_display->Clear(); }

void ZELGraphComponent::SetBackgroundImage(const juce::Image& image)
{
    if (image.isValid())
    {
        m_background = image;
        // The drawing rectangle is set once, so later images are stretched to the first image's
        // bounds.
        if (m_backgroundRect.isEmpty())
            m_backgroundRect = image.getBounds();
    }
    repaint();
}

void ZELGraphComponent::paint(juce::Graphics& g)
{
    // stretchToFit scales the image to fill the rectangle, whatever the image's own size.
    if (m_background.isValid())
        g.drawImage(m_background, m_backgroundRect.toFloat(), juce::RectanglePlacement::stretchToFit);
}
