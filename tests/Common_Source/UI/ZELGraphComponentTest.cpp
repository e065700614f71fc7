// The graph: where values land, and what it does with too few of them.

#include "ControlTestRig.h"

#include "UI/ZELGraphComponent.h"

namespace
{
// The rows of the column whose pixels the curve covers for the most part.
std::vector<int> coveredRows(ZELGraphComponent& graph, int x)
{
    // Paints only the display child, without the background. A pixel counts as covered when its
    // alpha is above 128.
    const auto image = paintComponent(graph.GetDisplay());
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getAlpha() > 128)
            rows.push_back(y);
    return rows;
}

TEST(ZELGraphComponentTest, ValuesLandAtTheirHeightWithTheZeroCentredOrAtTheBottom)
{
    // A line 2 pixels thick centred on y covers the rows y - 1 and y.
    const struct
    {
        bool centred;
        float value;
        std::vector<int> rows;
    } cases[] = {
        { true, 0.0f, { 49, 50 } },  { true, 1.0f, { 0 } },      { true, -1.0f, { 99 } },
        { true, 2.0f, { 0 } },       { true, 0.5f, { 24, 25 } }, { false, 0.0f, { 99 } },
        { false, 0.25f, { 74, 75 } }, { false, 1.0f, { 0 } },    { false, -3.0f, { 99 } },
    };
    // The plot is 100 px high. Centred, the value 0 lies at row 50, 1 at the top and -1 at the
    // bottom, so 0.5 lands on y 25 and covers rows 24 and 25. From the bottom, 0.25 lands on y 75.
    // Values past the range are clamped, as 2 and -3 show.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.value) + (c.centred ? " centred" : " from the bottom"));
        ZELGraphComponent graph({}, { 0, 0, 200, 100 }, 0xff4aa8ff, 2.0f, c.centred);
        // Three equal values draw a flat line. The same rows at x 1, 100 and 198 show the curve
        // spans the full width.
        const float flat[] = { c.value, c.value, c.value };
        graph.DrawGraph(flat, 3);
        EXPECT_EQ(coveredRows(graph, 100), c.rows);
        EXPECT_EQ(coveredRows(graph, 1), c.rows) << "the first value on the left edge";
        EXPECT_EQ(coveredRows(graph, 198), c.rows) << "the last on the right edge";
    }

    // A ramp from -1 to 1 rises across the whole width.
    ZELGraphComponent graph({}, { 0, 0, 200, 100 }, 0xff4aa8ff, 2.0f, true);
    const float ramp[] = { -1.0f, 1.0f };
    // The ramp crosses 0 halfway along, so at x 100 it covers the middle rows 49 and 50.
    graph.DrawGraph(ramp, 2);
    EXPECT_EQ(coveredRows(graph, 100), std::vector<int>({ 49, 50 }));
}

TEST(ZELGraphComponentTest, OneValueDrawsNothingAndNoValuesKeepTheCurve)
{
    ZELGraphComponent graph({}, { 0, 0, 200, 100 }, 0xff4aa8ff, 2.0f, true);
    EXPECT_EQ(graph.getBounds(), juce::Rectangle<int>(0, 0, 200, 100)) << "no background: the graph's size";
    const float one[] = { 0.5f };
    // A single value is stored, and the count reads 1, but no line is drawn.
    graph.DrawGraph(one, 1);
    EXPECT_EQ(graph.GetDisplay().GetCount(), 1);
    EXPECT_TRUE(coveredRows(graph, 100).empty());
    EXPECT_TRUE(coveredRows(graph, 0).empty());

    const float two[] = { 0.0f, 0.0f };
    graph.DrawGraph(two, 2);
    // A null buffer or a count of 0 is ignored and leaves the two-value curve in place.
    graph.DrawGraph(nullptr, 5);
    graph.DrawGraph(one, 0);
    EXPECT_EQ(coveredRows(graph, 100), std::vector<int>({ 49, 50 })) << "the earlier curve stays";
    // Clearing drops the stored values and the drawn curve.
    graph.ClearGraph();
    EXPECT_EQ(graph.GetDisplay().GetCount(), 0);
    EXPECT_TRUE(coveredRows(graph, 100).empty());
}

TEST(ZELGraphComponentTest, TheBackgroundGivesTheSizeAndIsSwappedAtThatSize)
{
    const auto frequency = skinImage("controls/graph-frequency.png"), time = skinImage("controls/graph-time.png");
    ZELGraphComponent graph(frequency, { 1, 1, 352, 238 }, 0xff4aa8ff, 1.5f, true);
    // The background image gives the component's size, 354×240, while the display keeps the given
    // rectangle at (1, 1).
    EXPECT_EQ(graph.getBounds(), juce::Rectangle<int>(0, 0, 354, 240));
    EXPECT_EQ(graph.GetDisplay().getBounds(), juce::Rectangle<int>(1, 1, 352, 238));
    // The time plot's zero line runs through the middle; the frequency plot has none there.
    const int middle = 1 + 238 / 2;
    EXPECT_NE(pixelOf(graph, 100, middle), time.getPixelAt(100, middle));
    graph.SetBackgroundImage(time);
    EXPECT_EQ(pixelOf(graph, 100, middle), time.getPixelAt(100, middle));
    // An invalid image is ignored, and the time background stays.
    graph.SetBackgroundImage(juce::Image());
    EXPECT_EQ(pixelOf(graph, 100, middle), time.getPixelAt(100, middle)) << "an invalid image changes nothing";

    ZELGraphComponent bare({}, { 0, 0, 100, 50 }, 0xff4aa8ff, 1.5f, true);
    // A graph built without a background takes one later. Pixel (60, 40) then matches the image's
    // own pixel, so it is drawn unscaled from the origin.
    bare.SetBackgroundImage(time);
    EXPECT_EQ(pixelOf(bare, 60, 40), time.getPixelAt(60, 40)) << "a first background at its own size";
}
} // namespace
