// The spin control: disabled with its overlays at first, stepping within its range, three
// digits at most, and a number held to the range whenever editing ends.

#include "ControlTestRig.h"

#include "UI/ZELSpinControl.h"

namespace
{
// The IR capture dialog's slot number: field 62 wide, buttons beside it, slots 1 to 16.
struct SpinRig
{
    explicit SpinRig(const juce::String& initial = "1")
        : spin(&controlSkin(), 64, 1, 16, 1, initial),
          spy(spin, [this] { return spin.getLastChangeMessage(); })
    {
        spin.setBounds(20, 20, 90, 28);
        window.add(spin);
    }

    void clickOn(juce::Component* target)
    {
        ASSERT_NE(target, nullptr);
        PeerDriver(*target).click(target->getLocalBounds().getCentre().withY(4));
    }

    TestWindow window;
    ZELSpinControl spin;
    ChangeSpy spy;
};

TEST(ZELSpinControlTest, ItStartsDisabledUnderItsOverlaysAndAnOverlayClickEnablesAndActs)
{
    SpinRig rig;
    auto& spin = rig.spin;
    EXPECT_EQ(spin.getField().getText(), "1");
    EXPECT_FALSE(spin.getField().isEnabled());
    EXPECT_FALSE(spin.getIncrementButton()->isEnabled());
    EXPECT_TRUE(spin.getFieldOverlay()->isVisible());
    EXPECT_TRUE(spin.getIncrementOverlay()->isVisible());
    EXPECT_TRUE(spin.getDecrementOverlay()->isVisible());
    EXPECT_EQ(spin.getIncrementButton()->getBounds(), juce::Rectangle<int>(62, 0, 24, 14));
    EXPECT_EQ(spin.getDecrementButton()->getBounds(), juce::Rectangle<int>(62, 14, 24, 14));

    rig.clickOn(spin.getIncrementOverlay());
    runPendingMessages();
    EXPECT_TRUE(spin.getField().isEnabled());
    EXPECT_FALSE(spin.getIncrementOverlay()->isVisible());
    EXPECT_EQ(spin.getValue(), 2);
    EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 0 }));

    spin.setEnabled(false);
    PeerDriver(*spin.getFieldOverlay()).click({ 10, 10 });
    EXPECT_TRUE(spin.getField().hasKeyboardFocus(false)) << "the field overlay focuses the field";
    runPendingMessages();
    EXPECT_EQ(spin.getValue(), 2);

    // At the maximum the overlay still enables and reports, but the number stays.
    spin.getField().setText("16");
    spin.setEnabled(false);
    rig.spy.clear();
    rig.clickOn(spin.getIncrementOverlay());
    runPendingMessages();
    EXPECT_EQ(spin.getValue(), 16);
    EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 0 }));

    // The decrement overlay lies over the lower half.
    spin.setEnabled(false);
    PeerDriver(*spin.getDecrementOverlay()).click({ 12, 4 });
    EXPECT_EQ(spin.getValue(), 15);
}

TEST(ZELSpinControlTest, TheButtonsStepWithinTheRange)
{
    SpinRig rig("2");
    auto& spin = rig.spin;
    spin.setEnabled(true);
    PeerDriver down(*spin.getDecrementButton()), up(*spin.getIncrementButton());
    down.click({ 12, 7 });
    EXPECT_EQ(spin.getField().getText(), "1");
    down.click({ 12, 7 });
    EXPECT_EQ(spin.getField().getText(), "1") << "the minimum";
    spin.getField().setText("15");
    up.click({ 12, 7 });
    up.click({ 12, 7 });
    EXPECT_EQ(spin.getField().getText(), "16") << "the maximum";

    spin.setRange(1, 1000, 1);
    spin.getField().setText("999");
    up.click({ 12, 7 });
    EXPECT_EQ(spin.getField().getText(), "1000") << "the buttons may write a fourth digit";
}

TEST(ZELSpinControlTest, TypingTakesThreeDigitsAndEndingTheEditHoldsTheNumberToTheRange)
{
    SpinRig rig;
    auto& spin = rig.spin;
    spin.setEnabled(true);
    auto& field = spin.getField();
    field.grabKeyboardFocus();
    field.setText({});
    runPendingMessages(); // the editor's own update of its text, before the typing
    field.insertTextAtCaret("9a-87 6");
    EXPECT_EQ(field.getText(), "987");
    EXPECT_EQ(spin.getValue(), 16) << "read within the range even while typed";

    PeerDriver keys(field);
    const struct
    {
        const char* typed;
        int key;
        const char* written;
    } cases[] = {
        { "987", juce::KeyPress::returnKey, "16" },
        { "0", juce::KeyPress::escapeKey, "1" },
        { "", juce::KeyPress::returnKey, "1" },
        { "7", juce::KeyPress::returnKey, "7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        field.grabKeyboardFocus();
        field.setText(c.typed);
        runPendingMessages();
        rig.spy.clear();
        keys.key(juce::KeyPress(c.key));
        runPendingMessages();
        EXPECT_EQ(field.getText(), c.written);
        EXPECT_FALSE(field.hasKeyboardFocus(false)) << "the focus is given away";
        EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 1 }));
    }

    // Losing the focus ends the edit too, silently.
    juce::TextEditor elsewhere;
    elsewhere.setBounds(200, 20, 80, 20);
    rig.window.add(elsewhere);
    field.grabKeyboardFocus();
    field.setText("44");
    rig.spy.clear();
    elsewhere.grabKeyboardFocus();
    runPendingMessages();
    EXPECT_EQ(field.getText(), "16");
    EXPECT_TRUE(rig.spy.codes().empty());

    // A narrower range holds the number too: the slot shown is the slot saved to.
    spin.setRange(1, 4, 1);
    EXPECT_EQ(field.getText(), "4");
    EXPECT_EQ(spin.getValue(), 4);
}

TEST(ZELSpinControlTest, WithoutASkinThereIsOnlyTheField)
{
    TestWindow window;
    ZELSpinControl spin(nullptr, 64, 0, 9, 1, "3");
    EXPECT_EQ(spin.getIncrementButton(), nullptr);
    EXPECT_EQ(spin.getFieldOverlay(), nullptr);
    EXPECT_FALSE(spin.getField().isEnabled());
    spin.setEnabled(true);
    EXPECT_TRUE(spin.getField().isEnabled());
    EXPECT_EQ(spin.getValue(), 3);
}
} // namespace
