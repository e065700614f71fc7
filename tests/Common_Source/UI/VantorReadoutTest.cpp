// The value readout: its units, its in-place editor and the rules for what is typed into it,
// driven with real events through the window.

#include "ControlTestRig.h"
#include "TestSeams.h"

#include "UI/VantorReadout.h"

namespace
{
std::unique_ptr<VantorReadout> makeReadout()
{
    const auto font = juce::Font(13.0f);
    return std::make_unique<VantorReadout>(20, 20, 0, 0, "delay", skinImage("controls/field-60x20.png"), &font,
                                           13.0f, 0xffe4e7eb, juce::Justification::centred, juce::Rectangle<int>());
}

// A readout on its own window with a manual clock: editing begins with a click on the readout.
struct EditingRig
{
    EditingRig() : placed(makeReadout()), readout(*placed.control) { readout.SetUnits(eUnitsMilliseconds); }

    void open()
    {
        placed.mouse.click({ 30, 10 });
        ASSERT_TRUE(readout.isBeingEdited());
    }

    void type(const juce::String& text) { readout.getEditor()->setText(text); }
    bool press(int keyCode) { return placed.mouse.key(juce::KeyPress(keyCode)); }
    // A click on the window, away from the readout, the given time after the editor opened.
    void clickAwayAfter(uint32_t ms)
    {
        clock.advance(ms);
        PeerDriver(placed.window).click({ 300, 200 });
    }

    ManualClock clock;
    Placed<VantorReadout> placed;
    VantorReadout& readout;
};

TEST(VantorReadoutTest, TheUnitsAreAppendedOnceAndStrippedForEditing)
{
    auto readout = makeReadout();
    EXPECT_EQ(readout->getBounds(), juce::Rectangle<int>(20, 20, 60, 20)) << "the size of the background";
    readout->setValue("12.5");
    EXPECT_EQ(readout->getValue(), "12.5") << "no units";
    readout->SetUnits(eUnitsDecibel);
    EXPECT_TRUE(readout->IsStrippingUnitsInEditor());
    readout->setValue("12.5");
    EXPECT_EQ(readout->getValue(), "12.5 dB");
    readout->setValue("12.5 dB");
    EXPECT_EQ(readout->getValue(), "12.5 dB");
    EXPECT_FLOAT_EQ(readout->GetValueDirect(), 12.5f);

    juce::String out;
    readout->StripUnitsFromString("-4.50 dB", out);
    EXPECT_EQ(out, "-4.50");
    readout->StripUnitsFromString("OFF", out);
    EXPECT_EQ(out, "OFF") << "nothing of a number: the whole text";

    readout->SetUnits("kg");
    EXPECT_EQ(readout->GetUnitsText(), "kg") << "a text outside the table becomes the units text";
    EXPECT_EQ(readout->GetUnits(), eUnitsDecibel);
    readout->SetUnits("Hz");
    EXPECT_EQ(readout->GetUnits(), eUnitsHertz);
}

TEST(VantorReadoutTest, ReturnAcceptsOnceEscapeCancelsAndTheEditorShowsTheNumberAlone)
{
    EditingRig rig;
    rig.readout.setValue("0.12");
    rig.open();
    runPendingMessages();
    EXPECT_EQ(rig.placed.spy.codes(), std::vector<int>({ 1 }));
    EXPECT_EQ(rig.readout.getEditor()->getText(), "0.12");
    EXPECT_EQ(rig.readout.getEditor()->getHighlightedRegion().getLength(), 4) << "all selected";

    rig.placed.spy.clear();
    rig.type("0.50");
    EXPECT_TRUE(rig.press(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited());
    EXPECT_EQ(rig.readout.getValue(), "0.50 ms");
    EXPECT_EQ(rig.placed.spy.codes(), std::vector<int>({ 10 }));

    rig.placed.spy.clear();
    rig.open();
    rig.type("0.99");
    rig.press(juce::KeyPress::escapeKey);
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited());
    EXPECT_EQ(rig.readout.getValue(), "0.50 ms");
    EXPECT_EQ(rig.placed.spy.last(), 0);
}

// A panel holds dozens of readouts that are never typed into: each text field is made as its
// readout opens for typing, and takes the limits its owner gave before it existed.
TEST(VantorReadoutTest, TheTextFieldIsMadeWhenTheReadoutOpensAndTakesTheLimitsGivenBefore)
{
    EditingRig rig;
    EXPECT_EQ(rig.readout.getNumChildComponents(), 0) << "a text field before anything was typed";
    rig.readout.setInputRestrictions(4, "0123456789.");
    EXPECT_EQ(rig.readout.getNumChildComponents(), 0);
    rig.open();
    ASSERT_EQ(rig.readout.getNumChildComponents(), 1);
    auto* editor = rig.readout.getEditor();
    ASSERT_EQ(rig.readout.getChildComponent(0), editor);
    EXPECT_EQ(editor->getBounds(), rig.readout.getLocalBounds());
    EXPECT_TRUE(editor->hasKeyboardFocus(true));
    editor->setText({});
    editor->insertTextAtCaret("12a3.456");
    EXPECT_EQ(editor->getText(), "123.") << "the characters and the length given";
    rig.readout.setInputRestrictions(2, "0123456789");
    editor->setText({});
    editor->insertTextAtCaret("9.87");
    EXPECT_EQ(editor->getText(), "98") << "limits given afterwards go to the field made";
}

TEST(VantorReadoutTest, AClickElsewhereCommitsOnlyOnceTheOpeningClickIsOver)
{
    EditingRig rig;
    rig.readout.setValue("1");
    rig.open();
    rig.type("7");
    runPendingMessages();
    rig.placed.spy.clear();

    rig.clickAwayAfter(5);
    EXPECT_TRUE(rig.readout.isBeingEdited()) << "5 ms: taken for the click that opened the editor";
    rig.clickAwayAfter(6);
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited()) << "11 ms";
    EXPECT_EQ(rig.readout.getValue(), "7 ms");
    EXPECT_EQ(rig.placed.spy.codes(), std::vector<int>({ 10 }));

    // A click on the editor itself, however late, neither commits nor closes.
    rig.open();
    rig.clock.advance(50);
    rig.placed.mouse.click({ 30, 10 });
    EXPECT_TRUE(rig.readout.isBeingEdited());
    rig.readout.hideEditor();

    // The same at 11 ms with a text the rules refuse: closed, nothing kept, nothing sent.
    rig.readout.ValidateNumericEntry(true, true, false, false, 0.0f, 0.0f);
    rig.placed.spy.clear();
    rig.open();
    runPendingMessages();
    rig.placed.spy.clear();
    rig.type("7.7.7");
    rig.clickAwayAfter(11);
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited());
    EXPECT_EQ(rig.readout.getValue(), "7 ms");
    EXPECT_TRUE(rig.placed.spy.codes().empty());
}

TEST(VantorReadoutTest, NumericRulesDecideWhatIsTakenAndClampIt)
{
    auto readout = makeReadout();
    const struct
    {
        const char* typed;
        bool sign, clamp;
        bool accepted;
        const char* kept;
    } cases[] = {
        { "15", false, true, true, "10" },       { "5.5", false, true, true, "5.5" },
        { "1.2.3", false, false, false, "1.2.3" }, { "-3", false, false, false, "-3" },
        { "-3", true, true, true, "0" },       { "-3", true, false, true, "-3" },
        { "-", true, false, false, "-" },        { ".", true, false, false, "." },
        { "-.", true, false, false, "-." },      { "", true, false, false, "" },
        { "4a", true, false, false, "4a" },      { "+2.5", true, false, true, "+2.5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("\"") + c.typed + "\"" + (c.sign ? " sign" : "") + (c.clamp ? " clamp" : ""));
        readout->ValidateNumericEntry(true, true, c.sign, c.clamp, 0.0f, 10.0f);
        juce::String text(c.typed);
        EXPECT_EQ(readout->ValidateEnteredText(text), c.accepted);
        EXPECT_EQ(text, c.kept);
    }
    readout->ValidateNumericEntry(false, true, false, false, 0.0f, 10.0f);
    juce::String free("anything at all");
    EXPECT_TRUE(readout->ValidateEnteredText(free));

    // A refused text on Return keeps the editor open as typed and sends nothing.
    EditingRig rig;
    rig.readout.ValidateNumericEntry(true, true, false, false, 0.0f, 0.0f);
    rig.open();
    runPendingMessages();
    rig.placed.spy.clear();
    rig.type("-");
    EXPECT_TRUE(rig.press(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_TRUE(rig.readout.isBeingEdited());
    EXPECT_EQ(rig.readout.getEditor()->getText(), "-");
    EXPECT_TRUE(rig.placed.spy.codes().empty());
}

TEST(VantorReadoutTest, LosingTheFocusClosesTheEditorWithoutACode)
{
    EditingRig rig;
    juce::TextEditor other;
    other.setBounds(200, 100, 80, 20);
    rig.placed.window.add(other);
    rig.open();
    runPendingMessages();
    rig.placed.spy.clear();
    rig.type("99");

    other.grabKeyboardFocus();
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited());
    EXPECT_TRUE(rig.placed.spy.codes().empty());
    EXPECT_EQ(rig.readout.getValue(), "");

    // A click on another control that takes the focus still commits the typed text first.
    rig.open();
    rig.type("42");
    rig.clock.advance(20);
    PeerDriver(other).click({ 10, 10 });
    runPendingMessages();
    EXPECT_FALSE(rig.readout.isBeingEdited());
    EXPECT_EQ(rig.readout.getValue(), "42 ms");
    EXPECT_EQ(rig.placed.spy.last(), 10);
}

TEST(VantorReadoutTest, AReadoutMovedToAnotherWindowWhileEditingLeavesNoListenerBehind)
{
    ManualClock clock;
    TestWindow first;
    auto readout = makeReadout();
    first.add(*readout);
    PeerDriver(*readout).click({ 30, 10 });
    ASSERT_TRUE(readout->isBeingEdited());

    TestWindow second;
    second.setTopLeftPosition(first.getRight() + 40, 0); // apart, so each window gets its own clicks
    second.add(*readout);
    readout.reset();
    clock.advance(100);
    // Were the listener still on the first window, this click would reach a deleted readout.
    PeerDriver(first).click({ 300, 200 });
    runPendingMessages();
    SUCCEED();
}
} // namespace
