// The rotary knob built by its factory from the skin, turned with real drags, wheel and keys.

#include "ControlTestRig.h"
#include "TestSeams.h"

#include "UI/SkinWidgetFactories.h"

namespace
{
// The knob of the look: 100 x 40, face and pointer 36 x 36 at (0, 2), caption (40, 2, 60, 14),
// readout field 60 x 20 at (40, 18).
constexpr const char* kKnobWidget =
    "<Widget controlWidth='100' controlHeight='40' background='controls/knob-face.png'"
    " knobTop='controls/knob-pointer.png' knobPlacementX='0' knobPlacementY='2' knobTopOffsetX='0'"
    " knobTopOffsetY='2' fieldBackground='controls/field-60x20.png' fieldPositionX='40' fieldPositionY='18'"
    " fieldFont='fonts/TonmiraSans.stf' fieldFontColor='FFE4E7EB' fieldFontSize='13' fieldTextJustify='36'"
    " fieldTextRect='0 0 0 0' labelFont='fonts/TonmiraSans.stf' labelFontColor='FF9BA4AE' labelFontSize='12'"
    " labelTextJustify='33' labelTextRect='40 2 60 14'/>";

// The middle of the 36 x 36 face placed at (0, 2): 0 + 18 across and 2 + 18 down.
const juce::Point<int> kFaceCentre(18, 20);
// The expected change of the angle for one pixel of drag, and for one pixel with command held;
// GetAngle runs from -2.4 to 2.4.
constexpr float kStep = 1.5f / 180.0f, kFineStep = 0.1f / 180.0f;

// Reads the layout from the widget XML and builds the knob through its factory. It then gets a
// label, hertz units and the readout "80", which the readout shows as "80 Hz" and GetValueDirect
// reads back as 80.
std::unique_ptr<TonmiraRotaryKnob> makeKnob()
{
    CONTROL_LAYOUT_KNOB layout;
    ReadRotaryKnob(&controlSkin(), widgetXml(kKnobWidget).get(), layout);
    std::unique_ptr<TonmiraRotaryKnob> knob(createRotaryKnob(&controlSkin(), layout, true));
    knob->SetLabelText("Low Cut");
    knob->SetUnits(eUnitsHertz);
    knob->SetReadoutText("80");
    return knob;
}

// Presses on the face, drags one pixel at a time to the right and counts the code-4 messages
// as they arrive, one by one.
int dragRight(Placed<TonmiraRotaryKnob>& rig, int pixels, juce::ModifierKeys held = {})
{
    rig.spy.clear();
    rig.mouse.advance(1000); // not the second click of a double-click
    rig.mouse.press(kFaceCentre, held);
    for (int i = 1; i <= pixels; ++i)
    {
        rig.mouse.dragTo(kFaceCentre + juce::Point<int>(i, 0), held);
        // Delivering messages after each step lets that step's message arrive before the next one,
        // so the count equals the number of steps that moved the pointer.
        runPendingMessages();
    }
    rig.mouse.release(kFaceCentre + juce::Point<int>(pixels, 0), held);
    int fours = 0;
    for (int code : rig.spy.codes())
        fours += code == 4 ? 1 : 0;
    return fours;
}

TEST(ZELRotaryKnobTest, TheFactoryLaysTheKnobOutFromTheSkin)
{
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(0, 0, 100, 40));
    EXPECT_EQ(knob.GetPointerRect(), juce::Rectangle<int>(0, 2, 36, 36));
    ASSERT_NE(knob.GetReadout(), nullptr);
    EXPECT_EQ(knob.GetReadout()->getBounds(), juce::Rectangle<int>(40, 18, 60, 20));
    EXPECT_EQ(knob.GetReadout()->getValue(), "80 Hz");
    EXPECT_FLOAT_EQ(knob.GetValueDirect(), 80.0f);
    EXPECT_TRUE(knob.getWantsKeyboardFocus());

    // The pointer image turns about its centre: straight up at the middle of the travel.
    knob.SetKnobPositionPercent(0.5f);
    // At position 0.5 the pointer points up, so the top of the face at x 18 shows the accent and
    // the bottom does not.
    const auto up = pixelOf(knob, 18, 5), down = pixelOf(knob, 18, 35);
    EXPECT_GT(up.getBlue(), 200) << "the accent dot on the ring at the top";
    EXPECT_LT(down.getBlue(), 120);
    // Positions outside 0 to 1 are clamped. 1.5 gives the end of travel, angle 2.4, and the top of
    // GetValue's scale, 65534; -1 gives -2.4.
    knob.SetKnobPositionPercent(1.5f);
    EXPECT_FLOAT_EQ(knob.GetAngle(), 2.4f);
    EXPECT_FLOAT_EQ(knob.GetKnobPositionPercent(), 1.0f);
    EXPECT_EQ(knob.GetValue(), 65534);
    knob.SetKnobPositionPercent(-1.0f);
    EXPECT_FLOAT_EQ(knob.GetAngle(), -2.4f);
    // 32767 is half of 65534, so the position comes out as 0.5.
    knob.SetValue(32767);
    EXPECT_NEAR(knob.GetKnobPositionPercent(), 0.5f, 1e-5f) << "SetValue takes GetValue's scale";

    // A layout not read (or read from nothing) gives no knob.
    CONTROL_LAYOUT_KNOB layout;
    ReadRotaryKnob(&controlSkin(), widgetXml(kKnobWidget).get(), layout);
    // Reading from no XML marks the layout invalid but leaves its fields as the previous read set
    // them. The factory then refuses that layout, and it also refuses a null skin even when the
    // layout is marked valid.
    ReadRotaryKnob(&controlSkin(), nullptr, layout);
    EXPECT_FALSE(layout.valid);
    EXPECT_EQ(layout.control.getWidth(), 100) << "the rest stays as read before";
    EXPECT_EQ(createRotaryKnob(&controlSkin(), layout, false), nullptr);
    layout.valid = true;
    EXPECT_EQ(createRotaryKnob(nullptr, layout, false), nullptr);
}

TEST(ZELRotaryKnobTest, ALinearDragTurnsByOneAndAHalfDegreesAPixelOrATenthWithCommand)
{
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;

    knob.SetKnobPositionPercent(0.0f);
    // Starting from -2.4, ten pixels to the right give ten steps and ten code-4 messages.
    EXPECT_EQ(dragRight(rig, 10), 10) << "one 4 for each step that moved the pointer";
    EXPECT_NEAR(knob.GetAngle(), -2.4f + 10 * kStep, 1e-5f);

    knob.SetKnobPositionPercent(0.0f);
    EXPECT_EQ(dragRight(rig, 10, juce::ModifierKeys::commandModifier), 10);
    EXPECT_NEAR(knob.GetAngle(), -2.4f + 10 * kFineStep, 1e-5f);

    knob.SetKnobPositionPercent(1.0f);
    EXPECT_EQ(dragRight(rig, 10), 0) << "nothing past the end of the travel";
    EXPECT_FLOAT_EQ(knob.GetAngle(), 2.4f);

    // Up turns clockwise like right; a click outside the face starts no drag.
    knob.SetKnobPositionPercent(0.5f);
    // Six pixels up from the middle, where the angle is 0, turn the knob by six steps. The second
    // drag, from (70, 5) to (95, 5), starts outside the face and leaves the angle unchanged.
    rig.mouse.drag(kFaceCentre, kFaceCentre - juce::Point<int>(0, 6));
    EXPECT_NEAR(knob.GetAngle(), 6 * kStep, 1e-5f);
    rig.mouse.drag({ 70, 5 }, { 95, 5 });
    EXPECT_NEAR(knob.GetAngle(), 6 * kStep, 1e-5f);
}

TEST(ZELRotaryKnobTest, WithAltThePointerFollowsTheMouseAroundTheCentreSmoothlyOverTheTop)
{
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;
    knob.SetKnobPositionPercent(0.5f);
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
    // In alt mode angles are measured about the control's middle, not about the face centre where
    // the press lands.
    const juce::Point<int> centre(50, 20); // the middle of the control
    const float quarter = juce::MathConstants<float>::halfPi / 2.0f;

    rig.mouse.press(kFaceCentre, alt);
    // Angle 0 is straight up and turning right is positive, so (10, -10) gives pi / 4. A point
    // within 5 pixels of the centre keeps the last angle, and straight below lies past the travel
    // and is held at 2.4.
    const struct
    {
        juce::Point<int> offset;
        float angle;
        const char* what;
    } path[] = {
        { { -10, -10 }, -quarter, "up left: a negative angle" },
        { { 0, -10 }, 0.0f, "straight up" },
        { { 10, -10 }, quarter, "up right" },
        { { 2, 1 }, quarter, "within 5 pixels of the centre: nothing changes" },
        { { 0, 18 }, 2.4f, "straight below: the end of the travel" },
    };
    for (const auto& step : path)
    {
        SCOPED_TRACE(step.what);
        rig.mouse.dragTo(centre + step.offset, alt);
        EXPECT_NEAR(knob.GetAngle(), step.angle, 1e-4f);
    }
    rig.mouse.release(centre, alt);
}

TEST(ZELRotaryKnobTest, ADoubleClickAsksForTheDefaultOrWithAModifierKeyOpensTheReadout)
{
    ManualClock clock;
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;

    // A plain double-click on the face sends code 9 and opens no editor; with shift held, it opens
    // the readout editor with the number alone.
    rig.mouse.doubleClick(kFaceCentre);
    runPendingMessages();
    EXPECT_EQ(rig.spy.last(), 9);
    EXPECT_FALSE(knob.IsReadoutEditing());

    rig.mouse.doubleClick(kFaceCentre, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(knob.IsReadoutEditing());
    EXPECT_EQ(knob.GetReadout()->getEditor()->getText(), "80") << "the number without its units";
    knob.HideReadoutEditor();

    rig.spy.clear();
    // A press outside the face starts no drag, and the whole click sends nothing.
    rig.mouse.press({ 95, 5 });
    EXPECT_FALSE(knob.IsDragging());
    rig.mouse.release({ 95, 5 });
    runPendingMessages();
    EXPECT_TRUE(rig.spy.codes().empty()) << "a single click outside the face";
}

TEST(ZELRotaryKnobTest, ArrowsAndTheWheelStepWithTheGranularityCommandSwaps)
{
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;
    knob.grabKeyboardFocus();
    runPendingMessages();

    // Up and down send 5 and 7. Command alone swaps them to 6 and 8, while command with shift, or
    // alt alone, still sends 5.
    const struct
    {
        int key;
        juce::ModifierKeys held;
        int code;
    } keys[] = {
        { juce::KeyPress::upKey, {}, 5 },
        { juce::KeyPress::downKey, {}, 7 },
        { juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, 6 },
        { juce::KeyPress::downKey, juce::ModifierKeys::commandModifier, 8 },
        { juce::KeyPress::upKey, juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 5 },
        { juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 5 },
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE(juce::KeyPress(k.key, k.held, 0).getTextDescription());
        rig.spy.clear();
        EXPECT_TRUE(rig.mouse.key(juce::KeyPress(k.key, k.held, 0)));
        runPendingMessages();
        EXPECT_EQ(rig.spy.codes(), std::vector<int>({ k.code }));
    }
    EXPECT_FALSE(rig.mouse.key(juce::KeyPress('m', {}, 'm'))) << "no modifier menu in this system";

    // A positive deltaY of 50/256 sends 5 and a negative one sends 7. A reversed device flips
    // this, and no vertical movement sends nothing.
    const struct
    {
        float deltaY;
        bool reversed;
        std::vector<int> codes;
        const char* what;
    } wheels[] = {
        { 50.0f / 256.0f, false, { 5 }, "pushed away: up" },
        { -50.0f / 256.0f, false, { 7 }, "pulled back: down" },
        { 50.0f / 256.0f, true, { 7 }, "a reversed device counts the other way" },
        { 0.0f, false, {}, "sideways only: nothing" },
    };
    for (const auto& w : wheels)
    {
        SCOPED_TRACE(w.what);
        rig.spy.clear();
        rig.mouse.wheel(kFaceCentre, w.deltaY, {}, w.reversed);
        runPendingMessages();
        EXPECT_EQ(rig.spy.codes(), w.codes);
    }

    // While disabled, the knob fades to 0.6 alpha, ignores wheel and keys, and its readout cannot
    // be edited; enabling it restores full alpha.
    knob.setEnabled(false);
    EXPECT_FLOAT_EQ(knob.getAlpha(), 0.6f);
    rig.spy.clear();
    rig.mouse.wheel(kFaceCentre, 0.2f);
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    runPendingMessages();
    EXPECT_TRUE(rig.spy.codes().empty());
    EXPECT_FALSE(knob.GetReadout()->isEditable());
    knob.setEnabled(true);
    EXPECT_FLOAT_EQ(knob.getAlpha(), 1.0f);
}

// Records the wheel events its children pass on.
struct WheelRecorder : juce::Component
{
    // Counts each wheel event that reaches the panel from the knobs inside it.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++received; }
    int received = 0;
};

TEST(ZELRotaryKnobTest, TheApplicationsKnobKeepsTheWheelFromItsPanelWhileEnabled)
{
    TestWindow window;
    WheelRecorder panel;
    panel.setBounds(0, 0, 200, 100);
    window.add(panel);
    auto knob = makeKnob();
    panel.addAndMakeVisible(*knob);
    PeerDriver mouse(*knob);

    // The enabled knob keeps a vertical wheel movement, passes a sideways-only one (deltaY 0) on
    // to the panel, and passes everything on once disabled, so the count goes 0, 1, 2.
    mouse.wheel(kFaceCentre, 0.2f);
    EXPECT_EQ(panel.received, 0);
    mouse.wheel(kFaceCentre, 0.0f);
    EXPECT_EQ(panel.received, 1) << "sideways movement is the panel's";
    knob->setEnabled(false);
    mouse.wheel(kFaceCentre, 0.2f);
    EXPECT_EQ(panel.received, 2);

    // The base knob passes every wheel event on.
    ZELRotaryKnob plain({ 120, 0, 60, 40 }, skinImage("controls/knob-face.png"),
                        skinImage("controls/knob-pointer.png"), 0, 2, 0, 2);
    panel.addAndMakeVisible(plain);
    // The base knob, built straight from two images and offsets, forwards even a vertical
    // movement, making the count 3.
    PeerDriver(plain).wheel(kFaceCentre, 0.2f);
    EXPECT_EQ(panel.received, 3);
}

TEST(ZELRotaryKnobTest, TheReadoutsClickAndTypedValuePassOnButItsCancelDoesNot)
{
    ManualClock clock;
    Placed<TonmiraRotaryKnob> rig(makeKnob());
    auto& knob = *rig.control;
    auto& readout = *knob.GetReadout();

    // (70, 28) lies in the readout field at (40, 18, 60, 20), so the click opens its editor and
    // sends code 1.
    rig.mouse.click({ 70, 28 });
    runPendingMessages();
    ASSERT_TRUE(readout.isBeingEdited());
    EXPECT_EQ(rig.spy.last(), 1);

    rig.spy.clear();
    readout.getEditor()->setText("120");
    // Return commits the typed 120: code 10 is sent, the value becomes 120, and the readout shows
    // it with its units.
    rig.mouse.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    runPendingMessages();
    EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 10 }));
    EXPECT_FLOAT_EQ(knob.GetValueDirect(), 120.0f);
    EXPECT_EQ(readout.getValue(), "120 Hz");

    EXPECT_TRUE(knob.ShowReadoutEditor());
    rig.spy.clear();
    // Escape closes the editor and sends nothing.
    rig.mouse.key(juce::KeyPress(juce::KeyPress::escapeKey));
    runPendingMessages();
    runPendingMessages();
    EXPECT_FALSE(knob.IsReadoutEditing());
    EXPECT_TRUE(rig.spy.codes().empty());

    // The editor takes at most 100 of "0123456789.-".
    knob.ShowReadoutEditor();
    readout.getEditor()->setText({});
    // Text is filtered on insert, so the space and the letters are dropped and "-1.5" stays.
    readout.getEditor()->insertTextAtCaret("-1.5 kHz");
    EXPECT_EQ(readout.getEditor()->getText(), "-1.5");
    knob.HideReadoutEditor();
}
} // namespace
