// The linear slider: track clicks, thumb drags, double-clicks, keys and its readout.

#include "ControlTestRig.h"
#include "TestSeams.h"

#include "UI/ZELSliderComponent.h"

namespace
{
// clear fills the whole image with the colour, giving plain track and thumb images of the given
// size.
juce::Image plainImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// A horizontal slider 200 x 24: track 140 x 24 at (0, 0), a 20-pixel thumb whose left edge
// travels from 10 to 110.
std::unique_ptr<ZELSliderComponent> makeSlider(bool vertical = false)
{
    // A vertical slider is 24 x 200 with its images turned to match and its readout below the
    // track at (0, 150); the horizontal one has its readout right of the track at (140, 0).
    const auto track = vertical ? plainImage(24, 140, juce::Colours::darkgrey) : plainImage(140, 24, juce::Colours::darkgrey);
    const auto thumb = vertical ? plainImage(24, 20, juce::Colours::white) : plainImage(20, 24, juce::Colours::white);
    const juce::Rectangle<int> bounds = vertical ? juce::Rectangle<int>(0, 0, 24, 200) : juce::Rectangle<int>(0, 0, 200, 24);
    auto slider = std::make_unique<ZELSliderComponent>(bounds, bounds, 0, 0, vertical ? 0 : 10, vertical ? 110 : 0, 10,
                                                       110, "Level", vertical, track, thumb, thumb);
    const juce::Font font(13.0f);
    slider->SetReadoutInfo(vertical ? juce::Rectangle<int>(0, 150, 24, 20) : juce::Rectangle<int>(140, 0, 60, 24),
                           juce::Image(), &font, 13.0f, 0xffe4e7eb, juce::Justification::centredRight, {});
    return slider;
}

// Clears the spy, runs the gesture and delivers the pending messages, so the returned codes belong
// to that gesture alone.
std::vector<int> after(Placed<ZELSliderComponent>& rig, const std::function<void()>& gesture)
{
    rig.spy.clear();
    gesture();
    runPendingMessages();
    return rig.spy.codes();
}

TEST(ZELSliderComponentTest, ATrackClickPutsTheThumbsCentreUnderThePointerOnce)
{
    Placed<ZELSliderComponent> rig(makeSlider());
    auto& slider = *rig.control;
    rig.control->setWantsKeyboardFocus(false);
    slider.SetKnobPositionPercent(0.0f);
    EXPECT_EQ(slider.GetThumb()->getX(), 10);

    // A click at x 70 centres the 20-pixel thumb there, so its left edge is at 60. Over the travel
    // from 10 to 110 that is (60 - 10) / 100 = 0.5, and one code 4 is sent.
    EXPECT_EQ(after(rig, [&] { rig.mouse.click({ 70, 12 }); }), std::vector<int>({ 4 }));
    EXPECT_EQ(slider.GetThumb()->getX(), 60);
    EXPECT_FLOAT_EQ(slider.GetKnobPositionPercent(), 0.5f);
    EXPECT_TRUE(after(rig, [&] { rig.mouse.click({ 70, 12 }); }).empty()) << "nothing moved, nothing sent";
    EXPECT_TRUE(after(rig, [&] { rig.mouse.click({ 130, 12 }, {}, true); }).empty()) << "a right click";
    EXPECT_EQ(slider.GetThumb()->getX(), 60);
    EXPECT_EQ(slider.GetThumb()->getTooltip(), "Level") << "the text is the thumb's tooltip";

    // Position 2.0 is clamped to 1.0, which puts the thumb's left edge at 110 and the value at
    // 65534.
    slider.SetKnobPositionPercent(2.0f);
    EXPECT_EQ(slider.GetThumb()->getX(), 110);
    EXPECT_FLOAT_EQ(slider.GetKnobPositionPercent(), 1.0f);
    EXPECT_EQ(slider.GetValue(), 65534);
}

TEST(ZELSliderComponentTest, TheThumbFollowsADragWithinItsTravel)
{
    Placed<ZELSliderComponent> rig(makeSlider());
    auto& slider = *rig.control;
    slider.SetKnobPositionPercent(0.5f);
    // Dragging the thumb from 70 to 5 stops at the start of the travel. The last message is a
    // move, and the thumb no longer drags once the mouse is released.
    const auto codes = after(rig, [&] { rig.mouse.drag({ 70, 12 }, { 5, 12 }); });
    EXPECT_EQ(slider.GetThumb()->getX(), 10) << "held at the start of the travel";
    EXPECT_FLOAT_EQ(slider.GetKnobPositionPercent(), 0.0f);
    EXPECT_EQ(codes.back(), 4);
    EXPECT_FALSE(slider.GetThumb()->IsDragging());

    // Dragging far past the end holds the thumb at 110.
    after(rig, [&] { rig.mouse.drag({ 20, 12 }, { 400, 12 }); });
    EXPECT_EQ(slider.GetThumb()->getX(), 110);
}

TEST(ZELSliderComponentTest, AVerticalSliderHasItsTopAtPositionOne)
{
    Placed<ZELSliderComponent> rig(makeSlider(true));
    auto& slider = *rig.control;
    // Vertically the position runs upward: 1.0 puts the thumb's top at 10, and 0.0 puts it at 110.
    slider.SetKnobPositionPercent(1.0f);
    EXPECT_EQ(slider.GetThumb()->getY(), 10);
    slider.SetKnobPositionPercent(0.0f);
    EXPECT_EQ(slider.GetThumb()->getY(), 110);
    // A click at y 70 puts the thumb's top at 60, and (110 - 60) / 100 = 0.5; at y 25 the top is
    // at 15, giving 0.95.
    after(rig, [&] { rig.mouse.click({ 12, 70 }); });
    EXPECT_FLOAT_EQ(slider.GetKnobPositionPercent(), 0.5f);
    after(rig, [&] { rig.mouse.click({ 12, 25 }); });
    EXPECT_FLOAT_EQ(slider.GetKnobPositionPercent(), 0.95f);
}

TEST(ZELSliderComponentTest, ADoubleClickMovesThenAsksForTheDefault)
{
    Placed<ZELSliderComponent> rig(makeSlider());
    auto& slider = *rig.control;
    slider.SetKnobPositionPercent(0.0f);
    // Advancing the mouse clock keeps the first press from pairing with an earlier click. Only the
    // second press is then a double-click, and it sends 9 after the move's 4.
    rig.mouse.advance(1000);
    rig.mouse.press({ 70, 12 });
    rig.mouse.release({ 70, 12 });
    runPendingMessages();
    rig.mouse.press({ 70, 12 });
    rig.mouse.release({ 70, 12 });
    runPendingMessages();
    // The focus the first click gave (1) merges with the move it made (4).
    EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 4, 9 }));
}

TEST(ZELSliderComponentTest, KeysAndTheWheelStepAndReturnOpensTheReadout)
{
    ManualClock clock;
    Placed<ZELSliderComponent> rig(makeSlider());
    auto& slider = *rig.control;
    slider.grabKeyboardFocus();
    // Up sends 5 and command-down sends 8. The wheel sends 5 for a positive deltaY, 7 for a
    // negative one, and nothing for zero.
    EXPECT_EQ(after(rig, [&] { rig.mouse.key(juce::KeyPress(juce::KeyPress::upKey)); }), std::vector<int>({ 5 }));
    EXPECT_EQ(after(rig, [&] { rig.mouse.key(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::commandModifier, 0)); }),
              std::vector<int>({ 8 }));
    EXPECT_EQ(after(rig, [&] { rig.mouse.wheel({ 50, 12 }, 0.2f); }), std::vector<int>({ 5 }));
    EXPECT_EQ(after(rig, [&] { rig.mouse.wheel({ 50, 12 }, -0.2f); }), std::vector<int>({ 7 }));
    EXPECT_TRUE(after(rig, [&] { rig.mouse.wheel({ 50, 12 }, 0.0f); }).empty());

    // Return with focus opens the readout editor without sending a message.
    EXPECT_TRUE(after(rig, [&] { EXPECT_TRUE(rig.mouse.key(juce::KeyPress(juce::KeyPress::returnKey))); }).empty());
    ASSERT_TRUE(slider.IsReadoutEditing());
    // Confirming -4.5 sends 10 and stores the typed value directly.
    slider.GetReadout()->getEditor()->setText("-4.5");
    const auto typed = after(rig, [&] {
        rig.mouse.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
    });
    EXPECT_EQ(typed, std::vector<int>({ 10 }));
    EXPECT_FLOAT_EQ(slider.GetValueDirect(), -4.5f) << "the typed number, before the owner hears of it";

    // Reopening the editor and pressing escape sends nothing.
    slider.GetReadout()->displayEditor(true);
    const auto cancelled = after(rig, [&] {
        rig.mouse.key(juce::KeyPress(juce::KeyPress::escapeKey));
        runPendingMessages();
    });
    EXPECT_TRUE(cancelled.empty());

    // While disabled, the slider fades to 0.6 alpha, disables its readout, and ignores both wheel
    // and click.
    slider.setEnabled(false);
    EXPECT_FLOAT_EQ(slider.getAlpha(), 0.6f);
    EXPECT_FALSE(slider.GetReadout()->isEnabled());
    EXPECT_TRUE(after(rig, [&] { rig.mouse.wheel({ 50, 12 }, 0.2f); rig.mouse.click({ 30, 12 }); }).empty());
}
} // namespace
