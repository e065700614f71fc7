// An IR slot's own controls: renaming the IR inside its file, the processing mode menu, the dephase
// knob, Send and the selection outline.

#include "PanelTestRig.h"
#include "IRUtilities.h"
#include "ZELFileUtilities.h"
#include "TonmiraTooltipWindow.h"
#include "XClicks.h"

namespace
{
void type(PeerDriver& keys, const juce::String& text)
{
    for (auto c : text)
        keys.key(juce::KeyPress((int) c, {}, c));
}

// Loads the files from slot 0 on through the chooser, closing a report if one opens.
void choose(PanelRig& r, const juce::Array<juce::File>& files, int slot = 0)
{
    r.rig.choosers.addAnswer(files);
    r.select.hotKeyChooseIRs(slot);
    runPendingMessages();
    if (r.report() != nullptr)
        r.closeReport();
    r.takeCommands();
}

// Opens the slot's name editor with a double-click, as the user does.
juce::TextEditor* openNameEditor(PanelRig& r, int slot)
{
    return openLabelEditor(*r.slot(slot).getNameLabel());
}

void openDrawerAtOnce(PanelRig& r, int slot)
{
    if (r.central.isAnimationEnabled())
        r.central.toggleAnimationLength();
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdShowIrTools + slot);
    runPendingMessages();
}

// Picks the item of the open pop-up menu with the keys: Escape (item 0) dismisses it.
void pickMenuItem(int item)
{
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(menu, nullptr);
    PeerDriver keys(*menu);
    if (item == 0)
        keys.key(juce::KeyPress(juce::KeyPress::escapeKey));
    for (int k = 0; k < item; ++k)
        keys.key(juce::KeyPress(juce::KeyPress::downKey));
    if (item > 0)
        keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
}

// Whether the label shows less than the whole name: what the framework lays out for the label's
// text in its font and box, on one line at full width, is not the name itself.
bool labelCuts(const ZELLabelComponent& label, const juce::String& name)
{
    juce::GlyphArrangement glyphs;
    const auto area = label.getBorderSize().subtractedFrom(label.getLocalBounds()).toFloat();
    glyphs.addFittedText(label.GetLabelFont(), name, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    juce::String drawn;
    for (auto& glyph : glyphs)
        drawn << juce::String::charToString(glyph.getCharacter());
    return drawn != name;
}
} // namespace

TEST(SlotControlsTest, RenamingWritesTheNameIntoTheFileFirst)
{
    struct Case
    {
        const char* file;
        std::vector<uint8_t> content;
        int longest;
    };
    const Case cases[] = {
        { "cab.syx", WorkerTestIrFiles::cabDump(3, "Old Name", false), 31 },
        { "cab.ir", WorkerTestIrFiles::irFile("Old Name"), 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        PanelRig r;
        const auto file = r.bytes(c.file, c.content);
        choose(r, { file });
        ASSERT_EQ(r.shownName(0), "Old Name");
        auto& label = *r.slot(0).getNameLabel();

        // A single click never edits; a double-click does.
        PeerDriver(label).click(label.getLocalBounds().getCentre());
        EXPECT_EQ(label.getCurrentTextEditor(), nullptr);
        auto* editor = openNameEditor(r, 0);
        ASSERT_NE(editor, nullptr);
        PeerDriver keys(*editor);
        editor->selectAll();
        // Only printable ASCII, typed or pasted, and no more than the file's name holds.
        editor->insertTextAtCaret(juce::String::fromUTF8("N\xc3\xa9w\tName\x01"));
        EXPECT_EQ(editor->getText(), "NwName");
        editor->selectAll();
        type(keys, juce::String::repeatedString("x", c.longest + 9));
        EXPECT_EQ(editor->getText().length(), c.longest);
        editor->selectAll();
        type(keys, "New Name");
        keys.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();

        EXPECT_EQ(WorkerTestIrFiles::nameInFile(file), "New Name");
        juce::String stored;
        r.session.getName(0, stored);
        EXPECT_EQ(stored, "New Name");
        EXPECT_EQ(r.shownName(0), "New Name");
        EXPECT_TRUE(r.rig.alerts.taken().empty());
    }
}

TEST(SlotControlsTest, AFailedRenameChangesNeitherTheFileNorTheNameShown)
{
    struct FailEveryReplacement : ZELFileFaultInjector
    {
        bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override
        {
            return stage == eZELFileStageReplace;
        }
    } fail;
    PanelRig r;
    const auto file = r.syx("cab.syx", "Old Name");
    choose(r, { file });
    const auto before = WorkerTestFiles::contentsOf(file);

    auto* editor = openNameEditor(r, 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    PeerDriver keys(*editor);
    type(keys, "New Name");
    ZELFile_SetFaultInjector(&fail);
    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    ZELFile_SetFaultInjector(nullptr);

    EXPECT_TRUE(WorkerTestFiles::contentsOf(file) == before);
    juce::String stored;
    r.session.getName(0, stored);
    EXPECT_EQ(stored, "Old Name");
    EXPECT_EQ(r.shownName(0), "Old Name");
    const auto alerts = r.rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "The IR cannot be renamed.");
}

TEST(SlotControlsTest, AnEmptyNameBringsTheOldOneBackAndAsksAgain)
{
    PanelRig r;
    const auto file = r.syx("cab.syx", "Old Name");
    choose(r, { file });
    const auto before = WorkerTestFiles::contentsOf(file);
    auto* editor = openNameEditor(r, 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    PeerDriver keys(*editor);
    keys.key(juce::KeyPress(juce::KeyPress::backspaceKey));
    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();

    EXPECT_EQ(r.shownName(0), "Old Name");
    EXPECT_TRUE(WorkerTestFiles::contentsOf(file) == before);
    const auto alerts = r.rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "You must enter a new name for the IR.");
    // Once the box is read, the editor is open again.
    EXPECT_FALSE(r.slot(0).getNameLabel()->isBeingEdited());
    r.rig.alerts.dismissAll();
    EXPECT_TRUE(r.slot(0).getNameLabel()->isBeingEdited());

    // A name of blanks only is a name.
    auto* again = r.slot(0).getNameLabel()->getCurrentTextEditor();
    ASSERT_NE(again, nullptr);
    again->selectAll();
    PeerDriver more(*again);
    type(more, "   ");
    more.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    juce::String stored;
    r.session.getName(0, stored);
    EXPECT_EQ(stored, "   ");
}

TEST(SlotControlsTest, OnlyFilesThatCarryANameCanBeRenamed)
{
    PanelRig r;
    choose(r, { r.wav("plain.wav"), r.syx("cab.syx", "A Cab"), r.bytes("cab.ir", WorkerTestIrFiles::irFile("An IR")) });
    EXPECT_EQ(openNameEditor(r, 0), nullptr);
    EXPECT_NE(openNameEditor(r, 1), nullptr);
    r.slot(1).getNameLabel()->hideEditor(true);
    EXPECT_NE(openNameEditor(r, 2), nullptr);
    r.slot(2).getNameLabel()->hideEditor(true);
    // A name of 32 characters or more is shown whole in the tooltip.
    const juce::String longName = "A name of thirty-two characters!";
    ASSERT_EQ(longName.length(), 32);
    choose(r, { r.bytes("long.ir", WorkerTestIrFiles::irFile(longName)) }, 3);
    EXPECT_EQ(r.slot(3).getNameLabel()->getTooltip(), longName);
    EXPECT_EQ(r.slot(1).getNameLabel()->getTooltip(), "");
}

// The name is shown whole in the label's tooltip exactly when the label cuts it, whether the slot
// loaded the name with its file or the user renamed the IR to it: a device dump's longest name
// (31 characters) is cut as well as an .ir file's (64).
TEST(SlotControlsTest, TheWholeNameIsInTheTooltipWhenTheLabelCutsItLoadedOrRenamed)
{
    const struct
    {
        const char* what;
        const char* file;
        juce::String name;
        bool cut;
    } names[] = {
        { "a short name", "cab.syx", "Cab A", false },
        { "a name the label cuts", "cab.ir", "WWWW MMMM WWWW MMMM WWWW", true },
        { "a 31-character .syx name", "cab.syx", "Mesa 4x12 V30 SM57 Cap Edge 1in", true },
        { "a 31-character .syx name the label shows whole", "cab.syx", juce::String::repeatedString("il", 15) + "i",
          false },
        { "a 64-character .ir name", "cab.ir",
          "Mesa Boogie 4x12 Oversized Vintage 30 Shure SM57 Cap Edge 1in 01", true },
    };
    ASSERT_EQ(names[2].name.length(), 31);
    ASSERT_EQ(names[3].name.length(), 31);
    ASSERT_EQ(names[4].name.length(), 64);
    for (const auto& n : names)
        for (const bool renamed : { false, true })
        {
            SCOPED_TRACE(juce::String(n.what) + (renamed ? ", renamed" : ", loaded"));
            PanelRig r;
            const auto inFile = renamed ? juce::String("Old Name") : n.name;
            const auto content = juce::String(n.file).endsWith(".syx") ? WorkerTestIrFiles::cabDump(3, inFile, false)
                                                                       : WorkerTestIrFiles::irFile(inFile);
            const auto file = r.bytes(n.file, content);
            choose(r, { file });
            auto& label = *r.slot(0).getNameLabel();
            if (renamed)
            {
                EXPECT_EQ(label.getTooltip(), "");
                auto* editor = openNameEditor(r, 0);
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                PeerDriver keys(*editor);
                type(keys, n.name);
                keys.key(juce::KeyPress(juce::KeyPress::returnKey));
                runPendingMessages();
                ASSERT_EQ(WorkerTestIrFiles::nameInFile(file), n.name);
            }
            ASSERT_EQ(label.getText(), n.name);
            ASSERT_EQ(labelCuts(label, n.name), n.cut) << "the row's name is not what it says";
            EXPECT_EQ(label.getTooltip(), n.cut ? n.name : juce::String());
        }
}

TEST(SlotControlsTest, TheProcessingModeMenuSetsTheModeAndTheDephaseKnob)
{
    PanelRig r;
    choose(r, { r.wav("a.wav") });
    r.engine.stopThread(-1); // the pending-mix flag stays for the test to read
    openDrawerAtOnce(r, 0);
    auto& slot = r.slot(0);
    auto& label = *slot.getModeLabel();
    auto& knob = *slot.getDephaseKnob();
    r.session.setDephase(0, 2.5);
    r.central.refreshUIFromSession();
    r.takeCommands();

    struct Step
    {
        int item;            // 0: dismissed
        const char* shown;
        IR_PROCESSING_MODE mode;
        bool knobEnabled;
        const char* readout;
        bool processes;
    };
    const Step steps[] = {
        { 1, "None", eIrModeNone, false, "0.00", true },
        { 0, "None", eIrModeNone, false, "0.00", false },
        { 2, "Min Phase", eIrModeMinPhase, true, "2.50", true },
        { 2, "Min Phase", eIrModeMinPhase, true, "2.50", true }, // the same mode again processes again
        { 3, "Auto Trim", eIrModeAutoTrim, false, "0.00", true },
        { 2, "Min Phase", eIrModeMinPhase, true, "2.50", true },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(juce::String(s.item) + " " + s.shown);
        r.engine.updatePendingMixChangeFlag(false);
        PeerDriver(label).click(label.getLocalBounds().getCentre());
        runPendingMessages();
        pickMenuItem(s.item);
        EXPECT_EQ(label.getText(), s.shown);
        EXPECT_EQ(r.session.getIrProcessingMode(0), s.mode);
        EXPECT_EQ(knob.isEnabled(), s.knobEnabled);
        EXPECT_EQ(knob.GetReadout()->getValue(), s.readout);
        EXPECT_DOUBLE_EQ(r.session.getDephase(0), 2.5) << "leaving Min Phase keeps the amount";
        std::vector<int> expected { eCmdClearSelectedParam };
        if (s.processes)
            for (int id : { (int) eCmdUpdateEditLedOn, (int) eCmdUpdateSessionNameState, eCmdProcessIr + 0 })
                expected.push_back(id);
        EXPECT_EQ(r.takeCommands(), expected);
        EXPECT_EQ(r.engine.isMixPending(), s.processes);
    }

    // Auto Trim while the knob is selected drops the selection.
    knob.broadcastChangeCode(eParamFocused, true);
    EXPECT_EQ(slot.getSelectedControl(), &knob);
    PeerDriver(label).click(label.getLocalBounds().getCentre());
    runPendingMessages();
    pickMenuItem(3);
    EXPECT_EQ(slot.getSelectedControl(), nullptr);
}

TEST(SlotControlsTest, DephaseStepsClampsAndTypedAmounts)
{
    PanelRig r;
    choose(r, { r.wav("a.wav") });
    r.session.setIrProcessingMode(0, eIrModeMinPhase);
    r.central.refreshUIFromSession();
    openDrawerAtOnce(r, 0);
    auto& knob = *r.slot(0).getDephaseKnob();
    ASSERT_TRUE(knob.isEnabled());

    struct Case
    {
        double from;
        int code;
        const char* typed; // for code 10
        double to;
        const char* readout;
    };
    const Case cases[] = {
        { 9.5, eParamStepUp, nullptr, 10.0, "10.00" },
        { 2.0, eParamStepUpGranularity1, nullptr, 2.1, "2.10" },
        { 3.0, eParamStepDown, nullptr, 2.0, "2.00" },
        { 0.05, eParamStepDownGranularity1, nullptr, 0.0, "0.00" },
        { 4.0, eParamSetToDefault, nullptr, 0.0, "0.00" },
        { 1.0, eParamTypedValue, "12", 10.0, "10.00" },
        { 1.0, eParamTypedValue, "-3", 0.0, "0.00" },
        { 1.0, eParamTypedValue, "7.25", 7.25, "7.25" },
        { 1.0, eParamFocused, nullptr, 1.0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " code " + juce::String(c.code));
        r.session.setDephase(0, c.from);
        r.takeCommands();
        if (c.typed != nullptr)
        {
            auto* readout = knob.GetReadout();
            readout->displayEditor(true);
            auto* editor = readout->getEditor();
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            PeerDriver keys(*editor);
            type(keys, c.typed);
            keys.key(juce::KeyPress(juce::KeyPress::returnKey));
            runPendingMessages();
        }
        else
            knob.broadcastChangeCode((PARAM_CHANGE_CODE) c.code, true);
        EXPECT_NEAR(r.session.getDephase(0), c.to, 1e-12);
        if (c.readout != nullptr)
        {
            EXPECT_EQ(knob.GetReadout()->getValue(), c.readout);
            EXPECT_EQ(r.takeCommands(),
                      (std::vector<int> { eCmdUpdateEditLedOn, eCmdUpdateSessionNameState, eCmdProcessIr + 0 }));
        }
        else
            EXPECT_TRUE(r.takeCommands().empty());
        // Every message of the knob selects it.
        EXPECT_EQ(r.slot(0).getSelectedControl(), &knob);
    }

    // A drag sets ten times the pointer's place, unrounded.
    r.session.setDephase(0, 1.0);
    r.central.refreshUIFromSession();
    const float before = knob.GetKnobPositionPercent();
    PeerDriver(knob).drag({ 18, 20 }, { 18 + 30, 20 - 30 });
    runPendingMessages();
    EXPECT_GT(knob.GetKnobPositionPercent(), before);
    EXPECT_NEAR(r.session.getDephase(0), 10.0 * knob.GetKnobPositionPercent(), 1e-6);
}

TEST(SlotControlsTest, SendOffersTheNameTheDeviceShouldShow)
{
    PanelRig r;
    choose(r, { r.syx("named.syx", "Inside Name"), r.wav("plain.wav"), r.syx("CAPS.SYX", "Caps Inside"),
                r.bytes("raw.syx", WorkerTestIrFiles::rawDump(3)),
                r.bytes("kept.ir", WorkerTestIrFiles::irFile("Ir Inside")) });
    // The name inside the file, unless that is a raw capture or the extension is not the
    // program's own spelling; then the file name.
    const char* expected[] = { "Inside Name", "plain", "CAPS", "raw", "Ir Inside" };
    // No device here: the heartbeat would switch Send off again on its next tick.
    r.window->holdHeartbeat();
    r.select.irSendButtonsSetEnabled(true, false);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(r.slot(i).getNameForSend(), expected[i]);
        auto& send = *r.slot(i).getSendButton();
        ASSERT_TRUE(send.isEnabled());
        PeerDriver(send).click(send.getLocalBounds().getCentre());
        runPendingMessages();
        EXPECT_EQ(r.slot(i).getBubbleAnchor(), &send) << "the bubble will show under the button pressed";
    }
    EXPECT_FALSE(r.slot(5).getSendButton()->isEnabled()) << "an empty slot sends nothing";
}

// One rule decides, from the slot's file, whether its name can be renamed and how long the name
// may be: a device dump holds 31 characters and an .ir file 64, whatever the case of the
// extension; a WAV file and a raw capture dump hold none. The name lights up under the pointer
// only where a double-click can rename it, and what the editor takes is what the file gets.
TEST(SlotControlsTest, TheFileDecidesTheNameRulesInAnyCaseAndTheHoverLookFollowsThem)
{
    const struct
    {
        const char* file;
        std::vector<uint8_t> content;
        int limit; // 0: not renamable
    } cases[] = {
        { "plain.wav", {}, 0 },
        { "cab.syx", WorkerTestIrFiles::cabDump(3, "A Cab", false), 31 },
        { "CAB.SYX", WorkerTestIrFiles::cabDump(3, "A Cab", false), 31 },
        { "cab.ir", WorkerTestIrFiles::irFile("An IR"), 64 },
        { "CAB.IR", WorkerTestIrFiles::irFile("An IR"), 64 },
        { "raw.syx", WorkerTestIrFiles::rawDump(3), 0 },
    };
    const juce::Colour hoverBackground(0xff30363d); // the skin's mouse-over background of the name
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        PanelRig r;
        const auto file = c.content.empty() ? r.wav(c.file) : r.bytes(c.file, c.content);
        choose(r, { file });
        auto& label = *r.slot(0).getNameLabel();
        const bool renamable = c.limit > 0;
        EXPECT_EQ(label.isEditableOnDoubleClick(), renamable);
        EXPECT_EQ(label.HasMouseOverLook(), renamable);

        // The real pointer goes where the test's mouse goes: the window opened under the pointer's
        // first place, and the server's late word of it (on a slow machine, after the test's own
        // move) would take the mouse off the name.
        auto* peer = label.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto window = reinterpret_cast<unsigned long>(peer->getNativeHandle());
        const auto centre = label.getLocalBounds().getCentre();
        const auto inWindow = peer->getComponent().getLocalPoint(&label, centre);
        ASSERT_TRUE(movePointerFromAnotherClient(window, inWindow.x, inWindow.y));
        ASSERT_TRUE(pumpMessagesUntil([&] {
            return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &label;
        }));
        PeerDriver mouse(label);
        mouse.move(centre);
        runPendingMessages();
        const auto corner = label.createComponentSnapshot(label.getLocalBounds()).getPixelAt(label.getWidth() - 2, 2);
        EXPECT_EQ(corner == hoverBackground, renamable) << corner.toString();
        ASSERT_TRUE(movePointerFromAnotherClient(window, -40, -40));
        mouse.move({ -20, -20 });

        auto* editor = openNameEditor(r, 0);
        EXPECT_EQ(editor != nullptr, renamable);
        if (editor == nullptr)
            continue;
        editor->selectAll();
        PeerDriver keys(*editor);
        type(keys, juce::String::repeatedString("n", c.limit + 15));
        EXPECT_EQ(editor->getText().length(), c.limit);
        keys.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
        EXPECT_EQ(WorkerTestIrFiles::nameInFile(file), juce::String::repeatedString("n", c.limit));
        EXPECT_TRUE(r.rig.alerts.taken().empty());
    }
}

// A slot whose .ir file is replaced by a dump in capitals takes the dump's limit at once.
TEST(SlotControlsTest, ADumpLoadedOverAnIrFileTakesTheDumpsLimit)
{
    PanelRig r;
    choose(r, { r.bytes("first.ir", WorkerTestIrFiles::irFile("An IR")) });
    const auto dump = r.bytes("SECOND.SYX", WorkerTestIrFiles::cabDump(3, "A Cab", false));
    choose(r, { dump });
    auto* editor = openNameEditor(r, 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    PeerDriver keys(*editor);
    type(keys, juce::String::repeatedString("d", 46));
    EXPECT_EQ(editor->getText().length(), 31);
    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_EQ(WorkerTestIrFiles::nameInFile(dump), juce::String::repeatedString("d", 31));
    juce::String stored;
    r.session.getName(0, stored);
    EXPECT_EQ(stored, juce::String::repeatedString("d", 31)) << "the session holds what the file holds";
}

// A name too long for its slot shows whole in a tooltip. The tooltip goes as the name starts
// being edited, by the user's double-click or by the slot itself (as after a refused name), and
// does not come back over the editor while the mouse rests on it and the user types; once the
// editor has closed, it shows again.
TEST(SlotControlsTest, TheNamesTooltipGoesWhileTheNameIsEdited)
{
    PanelRig r;
    const juce::String longName("A Name Longer Than The Slot Can Show 0123");
    choose(r, { r.bytes("long.ir", WorkerTestIrFiles::irFile(longName)) });
    auto& label = *r.slot(0).getNameLabel();
    ASSERT_EQ(label.getTooltip(), longName);
    auto* tips = r.central.getTooltipWindow();
    ASSERT_NE(tips, nullptr);
    PeerDriver mouse(label);
    const auto centre = label.getLocalBounds().getCentre();
    // The real pointer rests on the name too: the framework moves its mouse to where the real
    // pointer is whenever components change (a tip that hides, an editor that closes), and a
    // real pointer elsewhere would take the mouse off the name between the test's own moves.
    auto* peer = label.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto inWindow = peer->getComponent().getLocalPoint(&label, centre);
    ASSERT_TRUE(movePointerFromAnotherClient(reinterpret_cast<unsigned long>(peer->getNativeHandle()),
                                             inWindow.x, inWindow.y));
    runPendingMessages();

    const std::pair<const char*, std::function<void()>> starts[] = {
        { "a double-click", [&] { mouse.doubleClick(centre); } },
        { "the slot opens the editor", [&] { label.showEditor(); } },
    };
    for (const auto& [how, startEditing] : starts)
    {
        SCOPED_TRACE(how);
        mouse.advance(1000); // no double-click with the clicks of the row before
        mouse.move(centre.translated(1, 0));
        mouse.move(centre);
        runPendingMessages();
        tips->showTipNow();
        ASSERT_TRUE(tips->isVisible());
        ASSERT_EQ(tips->getTipShown(), longName);

        startEditing();
        runPendingMessages();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(tips->isVisible()) << "the tip stays as the editor opens";

        // The mouse rests on the editor while the user types: what the timer would show, nothing.
        PeerDriver onEditor(*editor);
        onEditor.move(editor->getLocalBounds().getCentre().translated(3, 0));
        runPendingMessages();
        tips->showTipNow();
        EXPECT_FALSE(tips->isVisible()) << "the tip comes back over the editor";
        onEditor.key(juce::KeyPress('x', {}, 'x'));
        tips->showTipNow();
        EXPECT_FALSE(tips->isVisible()) << "the tip comes back while the user types";

        onEditor.key(juce::KeyPress(juce::KeyPress::escapeKey));
        runPendingMessages();
        ASSERT_FALSE(label.isBeingEdited());
        mouse.move(centre.translated(2, 0));
        runPendingMessages();
        tips->showTipNow();
        EXPECT_TRUE(tips->isVisible()) << "no tip once the editing is over";
        EXPECT_EQ(tips->getTipShown(), longName);
        tips->hideTip();
    }
}
