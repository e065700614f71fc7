/*
 * Tests ZELResizableComponent's scaling helpers through a label that counts ScalingFactorChanged
 * calls and applies the default scaling. ScaleBounds rounds each scaled value to the nearest
 * integer, with ties going to the even one. A rectangle passed to SetDefaultBounds sticks only
 * while no non-empty defaults exist, whereas the four-int form overwrites them. SetScalingFactor
 * stores the factor and notifies on every call, but sets a transform only when asked.
 */
#include "UI/ZELResizableComponent.h"

#include <gtest/gtest.h>

namespace
{
// A control taking the usual scaling: record the bounds, apply a scale transform.
class ScaledLabel final : public juce::Component, public ZELResizableComponent
{
public:
    // Counts every notification before applying the default scaling with the flag it was given.
    void ScalingFactorChanged(bool apply) override
    {
        ++calls;
        ApplyDefaultScaling(*this, apply);
    }
    juce::Rectangle<int> defaults() const { return m_defaultBounds; }
    double factor() const { return m_scalingFactor; }
    int calls = 0;
};

TEST(ZELResizableComponentTest, ScaleBoundsRoundsEachValueToTheNearestEvenOnTies)
{
    const struct
    {
        juce::Rectangle<int> source;
        double factor;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 10, 10, 15, 15 }, 1.5, { 15, 15, 22, 22 } },  // 22.5 goes to the even 22
        { { 7, 1, 7, 3 }, 0.5, { 4, 0, 4, 2 } },           // 3.5 to 4, 0.5 to 0, 1.5 to 2
        { { 3, 5, 9, 11 }, 1.0, { 3, 5, 9, 11 } },
        { { 100, 40, 33, 1 }, 1.25, { 125, 50, 41, 1 } },  // 41.25 down, 1.25 down
        { { -3, -5, 4, 4 }, 1.5, { -4, -8, 6, 6 } },       // -4.5 to -4, -7.5 to -8
    };
    for (const auto& c : cases)
    {
        juce::Rectangle<int> result;
        ZELResizableComponent::ScaleBounds(c.source, c.factor, result);
        EXPECT_EQ(result, c.expected) << c.source.toString() << " x " << c.factor;
    }
}

TEST(ZELResizableComponentTest, TheFirstNonEmptyBoundsStayUntilOverwrittenExplicitly)
{
    ScaledLabel label;
    label.SetDefaultBounds(juce::Rectangle<int>(0, 0, 0, 20));   // empty: nothing lasting
    label.SetDefaultBounds(juce::Rectangle<int>(1, 2, 30, 40));
    EXPECT_EQ(label.defaults(), juce::Rectangle<int>(1, 2, 30, 40));
    label.SetDefaultBounds(0, 0, 100, 20);
    label.SetDefaultBounds(juce::Rectangle<int>(7, 7, 7, 7));
    EXPECT_EQ(label.defaults(), juce::Rectangle<int>(0, 0, 100, 20));
    label.SetDefaultBounds(5, 5, 10, 10);
    EXPECT_EQ(label.defaults(), juce::Rectangle<int>(5, 5, 10, 10));
}

TEST(ZELResizableComponentTest, SettingTheFactorAlwaysNotifiesAndAppliesOnlyWhenAsked)
{
    ScaledLabel label;
    label.setBounds(10, 20, 80, 16);
    // The defaults were empty, so this first call records the current bounds, 10, 20, 80, 16, as
    // the defaults.
    label.SetScalingFactor(2.0, false);
    EXPECT_EQ(label.calls, 1);
    EXPECT_DOUBLE_EQ(label.factor(), 2.0);
    EXPECT_TRUE(label.getTransform().isIdentity());
    EXPECT_EQ(label.defaults(), juce::Rectangle<int>(10, 20, 80, 16));

    label.SetScalingFactor(1.5, true);
    EXPECT_EQ(label.getTransform(), juce::AffineTransform::scale(1.5f));
    // Back at 1.0 the transform is the identity again; after three calls the defaults are still
    // the first recorded bounds.
    label.SetScalingFactor(1.0, true);
    EXPECT_EQ(label.calls, 3);
    EXPECT_TRUE(label.getTransform().isIdentity());
    EXPECT_EQ(label.defaults(), juce::Rectangle<int>(10, 20, 80, 16));
}
} // namespace
