// What the window does with typed text: every value readout of the slots and strips and every name
// field, each given the same inputs a user types (the text left as it opened, an emptied field,
// "OFF", letters, a number out of range, too many characters, a paste), through the real editors.
// Each row says what the field then shows, what the session holds and whether it is marked
// changed ("*" in the title and a new mix).

#include "PanelTestRig.h"
#include "Panels/SaveExportDialog.h"
#include "TestSeams.h"
#include "IRUtilities.h"
#include "UI/VantorReadout.h"

namespace
{
void type(PeerDriver& keys, const juce::String& text)
{
    for (auto c : text)
        keys.key(juce::KeyPress((int) c, {}, c));
}

// The session as the test left it: no change since, no mix asked for, the title without "*".
void settle(PanelRig& r)
{
    runPendingMessages();
    r.session.clearSessionModifiedFlag();
    r.central.updateSessionName(false);
    r.engine.updatePendingMixChangeFlag(false);
}

// A bubble shown over the window, as the name fields tell of a cut paste.
bool bubbleShown(juce::Component& anyInWindow)
{
    auto* top = anyInWindow.getTopLevelComponent();
    for (auto* child : top->getChildren())
        if (dynamic_cast<juce::BubbleMessageComponent*>(child) != nullptr && child->isVisible())
            return true;
    return false;
}

// Hides the bubbles a case before left over the window (they would go by themselves later).
void hideBubbles(juce::Component& anyInWindow)
{
    for (auto* child : anyInWindow.getTopLevelComponent()->getChildren())
        if (dynamic_cast<juce::BubbleMessageComponent*>(child) != nullptr)
            child->setVisible(false);
}

bool markedChanged(PanelRig& r)
{
    return r.session.hasSessionBeenModified() && r.central.getSessionTitle().endsWith("*");
}

bool remixAsked(PanelRig& r)
{
    const bool pending = r.engine.isMixPending();
    r.engine.updatePendingMixChangeFlag(false);
    return pending;
}

// What the user does in an open editor before the field closes.
enum class Input
{
    unchangedReturn,     // nothing typed, Return
    unchangedClickAway,  // nothing typed, a click elsewhere in the window
    emptied,             // Backspace over the whole text, Return
    off,                 // "off" typed, Return
    letters,             // "abc" typed, Return
    outOfRange,          // the field's number past its range, Return
    tooLong,             // 120 nines typed, Return
    pasted,              // the field's clipboard text pasted, Return
};

const char* nameOf(Input input)
{
    switch (input)
    {
        case Input::unchangedReturn: return "unchanged, Return";
        case Input::unchangedClickAway: return "unchanged, click elsewhere";
        case Input::emptied: return "emptied";
        case Input::off: return "OFF";
        case Input::letters: return "letters";
        case Input::outOfRange: return "out of range";
        case Input::tooLong: return "too many characters";
        case Input::pasted: return "paste";
    }
    return "";
}

// One value field of the window and the session value behind it.
struct NumberField
{
    const char* name;
    std::function<VantorReadout*(PanelRig&)> readout;
    std::function<void(PanelRig&, double)> store; // into the session, then shown
    std::function<double(PanelRig&)> stored;
    double start;
    const char* startShown;
    const char* outOfRange;
    const char* clipboard;
};

// What a row expects: the text shown and the value stored afterwards; changed when the session
// took a new value (marked "*" and remixed).
struct Outcome
{
    const char* shown;
    double stored;
    bool changed;
};
} // namespace

TEST(TypedInputTest, EveryValueReadoutTakesOnlyANumberOrOffAndCommitsNothingUnchanged)
{
    ManualClock clock;
    PanelRig r;
    r.rig.choosers.addAnswer(juce::Array<juce::File> { r.syx("cab.syx", "A Cab") });
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    r.engine.stopThread(-1);
    // The drawer open at once, so that its knobs take clicks.
    r.central.toggleAnimationLength();
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdShowIrTools + 0);
    r.engine.session_SetProcessingMode(0, eIrModeMinPhase);
    r.central.refreshUIFromSession();
    runPendingMessages();

    auto& strip = r.strip(0);
    auto refresh = [](PanelRig& rig) { rig.central.refreshUIFromSession(); };
    const NumberField fields[] = {
        { "level", [](PanelRig& g) { return g.strip(0).getLevelSlider()->GetReadout(); },
          [&](PanelRig& g, double v) { g.session.setLevel(0, v); refresh(g); },
          [](PanelRig& g) { return g.session.getLevel(0); }, -6.0, "-6.00 dB", "20", "-12.5 dB" },
        { "delay", [](PanelRig& g) { return g.strip(0).getDelayKnob()->GetReadout(); },
          [&](PanelRig& g, double v) { g.session.setDelay(0, v); refresh(g); },
          [](PanelRig& g) { return g.session.getDelay(0); }, 0.5, "0.50 ms", "5", "0.25 ms" },
        { "low cut", [](PanelRig& g) { return g.strip(0).getLowCutKnob()->GetReadout(); },
          [&](PanelRig& g, double v) { g.session.setLowCut(0, v); refresh(g); },
          [](PanelRig& g) { return g.session.getLowCut(0); }, 100.0, "100 Hz", "500", "150 Hz" },
        { "high cut", [](PanelRig& g) { return g.strip(0).getHighCutKnob()->GetReadout(); },
          [&](PanelRig& g, double v) { g.session.setHighCut(0, v); refresh(g); },
          [](PanelRig& g) { return g.session.getHighCut(0); }, 5000.0, "5000 Hz", "30000", "8000 Hz" },
        { "dephase", [](PanelRig& g) { return g.slot(0).getDephaseKnob()->GetReadout(); },
          [&](PanelRig& g, double v) { g.session.setDephase(0, v); refresh(g); },
          [](PanelRig& g) { return g.session.getDephase(0); }, 2.5, "2.50", "12", "3.5" },
    };
    // Per field, in the order of Input; the first field's rows read: the level shows "OFF" for
    // -68 dB and takes "OFF" typed in any case; the knobs take no letters at all.
    const Outcome outcomes[][8] = {
        { { "-6.00 dB", -6.0, false }, { "-6.00 dB", -6.0, false }, { "-6.00 dB", -6.0, false }, { "OFF", -68.0, true },
          { "-6.00 dB", -6.0, false }, { "12.00 dB", 12.0, true }, { "12.00 dB", 12.0, true },
          { "-12.50 dB", -12.5, true } },
        { { "0.50 ms", 0.5, false }, { "0.50 ms", 0.5, false }, { "0.50 ms", 0.5, false }, { "0.50 ms", 0.5, false },
          { "0.50 ms", 0.5, false }, { "1.00 ms", 1.0, true }, { "1.00 ms", 1.0, true }, { "0.25 ms", 0.25, true } },
        { { "100 Hz", 100.0, false }, { "100 Hz", 100.0, false }, { "100 Hz", 100.0, false }, { "100 Hz", 100.0, false },
          { "100 Hz", 100.0, false }, { "200 Hz", 200.0, true }, { "200 Hz", 200.0, true }, { "150 Hz", 150.0, true } },
        { { "5000 Hz", 5000.0, false }, { "5000 Hz", 5000.0, false }, { "5000 Hz", 5000.0, false },
          { "5000 Hz", 5000.0, false }, { "5000 Hz", 5000.0, false }, { "20000 Hz", 20000.0, true },
          { "20000 Hz", 20000.0, true }, { "8000 Hz", 8000.0, true } },
        { { "2.50", 2.5, false }, { "2.50", 2.5, false }, { "2.50", 2.5, false }, { "2.50", 2.5, false },
          { "2.50", 2.5, false }, { "10.00", 10.0, true }, { "10.00", 10.0, true }, { "3.50", 3.5, true } },
    };
    const Input inputs[] = { Input::unchangedReturn, Input::unchangedClickAway, Input::emptied, Input::off,
                             Input::letters,         Input::outOfRange,         Input::tooLong, Input::pasted };

    for (size_t f = 0; f < std::size(fields); ++f)
        for (size_t i = 0; i < std::size(inputs); ++i)
        {
            const auto& field = fields[f];
            const auto input = inputs[i];
            const auto& want = outcomes[f][i];
            SCOPED_TRACE(juce::String(field.name) + ", " + nameOf(input));
            field.store(r, field.start);
            settle(r);
            auto* readout = field.readout(r);
            ASSERT_NE(readout, nullptr);
            ASSERT_TRUE(readout->isShowing());
            ASSERT_EQ(readout->getValue(), field.startShown);

            PeerDriver(*readout).click(readout->getLocalBounds().getCentre());
            auto* editor = readout->getEditor();
            ASSERT_TRUE(readout->isBeingEdited());
            PeerDriver keys(*editor);
            switch (input)
            {
                case Input::unchangedReturn:
                case Input::unchangedClickAway: break;
                case Input::emptied: keys.key(juce::KeyPress(juce::KeyPress::backspaceKey)); break;
                case Input::off: type(keys, "off"); break;
                case Input::letters: type(keys, "abc"); break;
                case Input::outOfRange: type(keys, field.outOfRange); break;
                case Input::tooLong: type(keys, juce::String::repeatedString("9", 120)); break;
                case Input::pasted:
                    juce::SystemClipboard::copyTextToClipboard(field.clipboard);
                    keys.key(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
                    break;
            }
            if (input == Input::unchangedClickAway)
            {
                clock.advance(50);
                PeerDriver(r.slot(1)).click({ 2, 2 });
            }
            else
                keys.key(juce::KeyPress(juce::KeyPress::returnKey));
            runPendingMessages();

            EXPECT_FALSE(readout->isBeingEdited());
            EXPECT_EQ(readout->getValue(), want.shown);
            EXPECT_DOUBLE_EQ(field.stored(r), want.stored);
            EXPECT_EQ(markedChanged(r), want.changed);
            EXPECT_EQ(remixAsked(r), want.changed);
        }
    EXPECT_TRUE(r.rig.alerts.taken().empty());
    EXPECT_EQ(&strip, &r.strip(0));
}

TEST(TypedInputTest, NameFieldsHoldTheirLimitAsTypedAndTellWhenAPasteIsCut)
{
    PanelRig r;
    const auto syx = r.syx("cab.syx", "Old Name");
    const auto ir = r.bytes("cab.ir", WorkerTestIrFiles::irFile("Old Name"));
    r.rig.choosers.addAnswer(juce::Array<juce::File> { syx, ir });
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    r.engine.stopThread(-1);

    struct Field
    {
        const char* what;
        int slot;        // the slot's name, or -1 for the mix's name
        juce::File file; // the file that holds the slot's name
        int limit;
    };
    const Field fields[] = { { ".syx", 0, syx, 31 }, { ".ir", 1, ir, 64 }, { "mix", -1, {}, 31 } };
    // What the user puts into the opened field: a text typed over the whole name, then a text
    // pasted at its end. A paste cut by any number of characters is told, and only a paste.
    struct Entry
    {
        const char* what;
        std::function<juce::String(int limit)> typed, pasted;
    };
    const auto letters = [](const char* run, int count) {
        return juce::String::repeatedString(run, count).substring(0, count);
    };
    const Entry entries[] = {
        { "typed past the limit", [&](int limit) { return letters("abcdefghij", limit + 9); },
          [](int) { return juce::String(); } },
        { "a long paste", [](int) { return juce::String(); },
          [&](int limit) { return letters("ABCDEFGHIJ", limit + 9); } },
        { "two pasted, one kept", [&](int limit) { return letters("k", limit - 1); },
          [](int) { return juce::String("XY"); } },
        { "one pasted into a full field", [&](int limit) { return letters("f", limit); },
          [](int) { return juce::String("Z"); } },
        { "a paste that fits", [&](int limit) { return letters("p", limit - 2); },
          [](int) { return juce::String("XY"); } },
    };
    for (const auto& field : fields)
        for (const auto& entry : entries)
        {
            SCOPED_TRACE(juce::String(field.what) + ", " + entry.what);
            auto& label = field.slot >= 0 ? *r.slot(field.slot).getNameLabel()
                                          : *r.central.getSaveExportDialog()->getNameLabel();
            settle(r);
            hideBubbles(label);
            const auto typed = entry.typed(field.limit), pasted = entry.pasted(field.limit);
            const auto kept = (typed + pasted).substring(0, field.limit);
            const bool cut = pasted.isNotEmpty() && typed.length() + pasted.length() > field.limit;
            auto* editor = openLabelEditor(label);
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            PeerDriver keys(*editor);
            if (typed.isEmpty())
                keys.key(juce::KeyPress(juce::KeyPress::backspaceKey));
            else
                type(keys, typed);
            if (pasted.isNotEmpty())
            {
                juce::SystemClipboard::copyTextToClipboard(pasted);
                keys.key(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
            }
            // The editor holds the limit; a paste cut to it says so beside the editor.
            EXPECT_EQ(editor->getText(), kept);
            EXPECT_EQ(bubbleShown(label), cut);
            if (cut)
            {
                EXPECT_EQ(label.getPasteCutMessage(),
                          "The pasted text was cut to " + juce::String(field.limit) + " characters.");
            }
            EXPECT_TRUE(label.isBeingEdited()) << "the editor keeps the focus and the text";
            if (cut && field.slot == 0 && typed.isEmpty())
                saveSnapshot(*r.window, "slot-name-paste-cut");
            keys.key(juce::KeyPress(juce::KeyPress::returnKey));
            runPendingMessages();

            EXPECT_EQ(label.getText(), kept);
            if (field.slot >= 0)
            {
                EXPECT_EQ(WorkerTestIrFiles::nameInFile(field.file), kept);
                EXPECT_TRUE(markedChanged(r)) << "a slot's name is part of the session";
            }
            else
                EXPECT_FALSE(markedChanged(r)) << "the mix's name is not";
        }

    // A name left as it opened renames nothing and marks nothing.
    settle(r);
    const auto before = WorkerTestFiles::contentsOf(syx);
    auto& label = *r.slot(0).getNameLabel();
    ASSERT_NE(openLabelEditor(label), nullptr);
    PeerDriver(*label.getCurrentTextEditor()).key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_TRUE(WorkerTestFiles::contentsOf(syx) == before);
    EXPECT_FALSE(markedChanged(r));
    EXPECT_TRUE(r.rig.alerts.taken().empty());
}
