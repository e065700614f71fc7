// The spin control: disabled with its overlays at first, stepping within its range, as many digits
// as the largest number of its range (three at least), and a number kept as it was typed.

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

TEST(ZELSpinControlTest, TheFieldTakesTheDigitsOfTheLargestNumberAndKeepsWhatWasTyped)
{
    SpinRig rig;
    auto& spin = rig.spin;
    spin.setEnabled(true);
    auto& field = spin.getField();
    PeerDriver keys(field);
    auto typeInto = [&](const juce::String& text) {
        field.grabKeyboardFocus();
        field.setText({});
        runPendingMessages(); // the editor's own update of its text, before the typing
        for (auto c : text)
            keys.key(juce::KeyPress((int) c, {}, c));
    };

    // Digits only; as many as the largest number has, three at the least. A device may have up
    // to 4096 user cabs: a four-digit slot number is typed whole, never cut to another slot.
    const struct
    {
        int maximum;
        const char* typed;
        const char* kept;
    } typing[] = {
        { 16, "9a-87 6", "987" },  { 16, "1234", "123" },  { 1200, "1100", "1100" },
        { 1200, "12000", "1200" }, { 4096, "4096", "4096" }, { 99999, "123456", "12345" },
    };
    for (const auto& c : typing)
    {
        SCOPED_TRACE(juce::String(c.maximum) + " " + c.typed);
        spin.setRange(1, c.maximum, 1);
        EXPECT_EQ(spin.getMaxDigits(), juce::jmax(3, juce::String(c.maximum).length()));
        typeInto(c.typed);
        EXPECT_EQ(field.getText(), c.kept);
        EXPECT_EQ(spin.getValue(), juce::String(c.kept).getIntValue()) << "read as typed, in range or not";
    }

    // A paste that does not fit is not taken at all, rather than cut to another number.
    spin.setRange(1, 1200, 1);
    typeInto("");
    field.insertTextAtCaret("11000");
    EXPECT_EQ(field.getText(), "");
    field.insertTextAtCaret("1100");
    EXPECT_EQ(field.getText(), "1100");

    // Return, Escape and a lost focus end the edit and leave the number as typed, also outside
    // the range: the owner refuses it and says why.
    const struct
    {
        const char* typed;
        int key;
    } ending[] = { { "987", juce::KeyPress::returnKey }, { "0", juce::KeyPress::escapeKey }, { "", juce::KeyPress::returnKey } };
    spin.setRange(1, 16, 1);
    for (const auto& c : ending)
    {
        SCOPED_TRACE(c.typed);
        typeInto(c.typed);
        rig.spy.clear();
        keys.key(juce::KeyPress(c.key));
        runPendingMessages();
        EXPECT_EQ(field.getText(), c.typed);
        EXPECT_FALSE(field.hasKeyboardFocus(false)) << "the focus is given away";
        EXPECT_EQ(rig.spy.codes(), std::vector<int>({ 1 }));
    }
    juce::TextEditor elsewhere;
    elsewhere.setBounds(200, 20, 80, 20);
    rig.window.add(elsewhere);
    typeInto("44");
    rig.spy.clear();
    elsewhere.grabKeyboardFocus();
    runPendingMessages();
    EXPECT_EQ(field.getText(), "44");
    EXPECT_TRUE(rig.spy.codes().empty());
    spin.setRange(1, 4, 1);
    EXPECT_EQ(field.getText(), "44") << "a new range leaves the number alone";
    EXPECT_EQ(spin.getValue(), 44);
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
