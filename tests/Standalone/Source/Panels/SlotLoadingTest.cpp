// IR files reaching the slots: dropped from the desktop through the window's peer, chosen with
// Browse or a slot's hot key, dragged from the IR browser; the import report in between.

#include "PanelTestRig.h"
#include "HandWav.h"
#include "Panels/BrowseDialog.h"
#include "TonmiraPreferences.h"
#include "UI/ZelScrollableListCtrl.h"

namespace
{
// The session reports the change (edit LED, title), then the slot has every slot processed and
// the panels refreshed.
const std::vector<int> kLoadCommands = { eCmdUpdateEditLedOn, eCmdUpdateSessionNameState, eCmdProcessIrs,
                                         eCmdRefreshUiFromSession };
// When every file fails, the session reports no change, so only the processing and refresh
// commands follow the closed report.
const std::vector<int> kNothingLoaded = { eCmdProcessIrs, eCmdRefreshUiFromSession };

// Collects the shown name of each of the eight slots in order, so a whole row compares against one
// vector; an empty slot gives an empty string.
std::vector<juce::String> shownNames(PanelRig& r)
{
    std::vector<juce::String> names;
    for (int i = 0; i < 8; ++i)
        names.push_back(r.shownName(i));
    return names;
}
} // namespace

TEST(SlotLoadingTest, WhereFilesAreDroppedDecidesWhatLoadsAndWhetherAReportComes)
{
    struct Case
    {
        const char* what;
        int slot;
        std::vector<const char*> files; // "-" names a file that does not exist
        // A point inside the slot. With the drawer shut, {267, 63} on the row's last line still
        // loads. With the drawer open, y 64 already lies below the row, so nothing loads.
        juce::Point<int> at;
        bool openDrawerFirst;
        std::vector<juce::String> expected; // shown names of slots 0 to 7 afterwards
        bool report;
        // Only the lines after the fixed header, one per refused file, in the order the files were
        // dropped.
        juce::String reportLines;
        // These are taken after the report closes. The drawer case expects only its own show-tools
        // command, because nothing loads.
        std::vector<int> commands;
    };
    // The first case, traced: a, b and c fill slots 5, 6 and 7, and d finds no slot. In the fourth
    // case, gone.wav and notes.txt are refused without using slot 6, so a takes 6, b takes 7 and c
    // is reported.
    const Case cases[] = {
        { "three files on slot 5 and a fourth without a slot", 5, { "a.wav", "b.wav", "c.wav", "d.wav" }, { 10, 0 },
          false, { "", "", "", "", "", "a.wav", "b.wav", "c.wav" }, true, "d.wav: No free slot for this file.\n",
          kLoadCommands },
        { "eight files on slot 0 at the row's last line", 0,
          { "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "7.wav", "8.wav" }, { 267, 63 }, false,
          { "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "7.wav", "8.wav" }, false, {}, kLoadCommands },
        { "every file failing", 2, { "-gone.wav", "notes.txt" }, { 100, 30 }, false,
          { "", "", "", "", "", "", "", "" }, true,
          "gone.wav: File could not be located.\nnotes.txt: File type not supported.\n", kNothingLoaded },
        { "a failing file takes no slot: two good ones after it fill slots 6 and 7", 6,
          { "-gone.wav", "a.wav", "notes.txt", "b.wav", "c.wav" }, { 10, 10 }, false,
          { "", "", "", "", "", "", "a.wav", "b.wav" }, true,
          "gone.wav: File could not be located.\nnotes.txt: File type not supported.\nc.wav: No free slot for this "
          "file.\n",
          kLoadCommands },
        { "two files on the open drawer of slot 3, below its row", 3, { "a.wav", "b.wav" }, { 100, 64 }, true,
          { "", "", "", "", "", "", "", "" }, false, {}, { eCmdShowIrTools + 3 } },
    };
    // Each case gets a fresh rig, so all slots start empty and no command is left over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PanelRig r;
        juce::StringArray dropped;
        // A leading "-" names a path in the rig's folder that is never written. ".txt" gets two
        // bytes of text. Every other name becomes a real WAV.
        for (juce::String name : c.files)
        {
            if (name.startsWith("-"))
                dropped.add(r.files.child(name.substring(1)).getFullPathName());
            else if (name.endsWith(".txt"))
                dropped.add(r.bytes(name, { 'h', 'i' }).getFullPathName());
            else
                dropped.add(r.wav(name).getFullPathName());
        }
        if (c.openDrawerFirst)
        {
            r.central.toggleAnimationLength(); // the rows below move at once
            r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdShowIrTools + c.slot);
            // The show-tools command must take effect before the drop, or the drop point would
            // still fall on the row.
            runPendingMessages();
        }
        r.drop(c.slot, dropped, c.at);
        // The report is checked while it is still open. No slot shows a name yet, and only the
        // drawer command, if any, has been recorded. The load commands wait until closeReport.
        if (c.report)
        {
            auto* report = r.report();
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->getMessageText(), "The following file(s) could not be imported.\n\n" + c.reportLines);
            EXPECT_EQ(shownNames(r), std::vector<juce::String>(8)) << "nothing loads while the report is open";
            // Builds a vector of zero or one elements, each equal to eCmdShowIrTools + slot.
            EXPECT_EQ(r.commands, std::vector<int>(c.openDrawerFirst ? 1 : 0, eCmdShowIrTools + c.slot));
            r.closeReport();
        }
        // For cases without a report, this checks that none came at all.
        EXPECT_EQ(r.report(), nullptr);
        EXPECT_EQ(shownNames(r), c.expected);
        EXPECT_EQ(r.takeCommands(), c.commands);
        // A strip is enabled exactly when its slot shows a name.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(r.strip(i).isEnabled(), c.expected[(size_t) i].isNotEmpty()) << "strip " << i;
    }
}

TEST(SlotLoadingTest, FilesDraggedOverARowOutlineItUntilTheyLeaveOrDrop)
{
    PanelRig r;
    // The drawer of slot 2 opens at once, so y 64 in that slot is the drawer rather than the row.
    r.central.toggleAnimationLength();
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdShowIrTools + 2);
    runPendingMessages();
    auto* peer = r.window->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::ComponentPeer::DragInfo info;
    info.files.add(r.wav("a.wav").getFullPathName());
    // Converts a point in a slot to the peer's coordinates and sends it as the platform's drag
    // move.
    const auto over = [&](int slot, juce::Point<int> at) {
        info.position = r.inPeer(r.slot(slot), at);
        peer->handleDragMove(info);
    };
    // The slots currently showing the drop outline, in ascending order.
    const auto outlined = [&r] {
        std::vector<int> shown;
        for (int i = 0; i < 8; ++i)
            if (r.slot(i).isShowingDropTarget())
                shown.push_back(i);
        return shown;
    };
    // y 63 is the row's last line, so it is outlined; the next step crosses into the drawer.
    over(2, { 10, 63 });
    EXPECT_EQ(outlined(), std::vector<int> { 2 });
    over(2, { 10, 64 }); // the open drawer takes no drop
    EXPECT_EQ(outlined(), std::vector<int> {});
    // Moving to another slot moves the outline; only one slot shows it at a time.
    over(4, { 200, 0 });
    EXPECT_EQ(outlined(), std::vector<int> { 4 });
    peer->handleDragExit(info);
    EXPECT_EQ(outlined(), std::vector<int> {});
    over(0, { 5, 5 });
    EXPECT_EQ(outlined(), std::vector<int> { 0 });
    peer->handleDragDrop(info); // the framework hands the files over from the message loop
    runPendingMessages();
    // The drop clears the outline. The one file loads into slot 0 with no report.
    EXPECT_EQ(outlined(), std::vector<int> {});
    EXPECT_EQ(r.shownName(0), "a.wav");
}

TEST(SlotLoadingTest, StereoFilesLoadTheChannelChosenInTheReport)
{
    PanelRig r;
    const auto pair = r.wav("pair.wav", 2);
    const auto mono = r.wav("mono.wav");
    const auto other = r.wav("other pair.wav", 2);
    // Two stereo files with a mono file between them, dropped on slot 1, so they fill slots 1 to
    // 3.
    r.drop(1, PanelRig::paths({ pair, mono, other }), { 60, 20 });
    auto* report = r.report();
    ASSERT_NE(report, nullptr);
    // One row per stereo file; the mono file gets none.
    ASSERT_EQ(report->getNumRows(), 2);
    // Right for the first stereo file: a click opens its list, the arrow and Return take the item.
    auto& list = report->getRow(0)->getList();
    PeerDriver(list).click(list.getLocalBounds().getCentre());
    runPendingMessages();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    // The click's list is now the modal component, so the keys below go to it and not to the
    // report.
    ASSERT_NE(menu, report);
    PeerDriver keys(*menu);
    // Down moves from the shown channel to the next item, Right, and Return takes it.
    keys.key(juce::KeyPress(juce::KeyPress::downKey));
    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    saveSnapshot(*report, "slots-stereo-report");
    r.closeReport();

    // The first stereo file was set to Right. The second was left as it came and shows L. The mono
    // file has no prefix.
    EXPECT_EQ(r.shownName(1), "R-pair.wav");
    EXPECT_EQ(r.shownName(2), "mono.wav");
    EXPECT_EQ(r.shownName(3), "L-other pair.wav");
    // Right is stored as channel 2 and left as 1.
    EXPECT_EQ(r.session.getChannel(1), 2u);
    EXPECT_EQ(r.session.getChannel(3), 1u);
    // The right channel's samples are the quieter ones the file holds second.
    EXPECT_LT(std::abs(r.session.getIrBuff(1, eIrBuffLoaded)[0]), std::abs(r.session.getIrBuff(3, eIrBuffLoaded)[0]));
}

TEST(SlotLoadingTest, EveryFileThatCannotLoadIsNamedWithItsReason)
{
    PanelRig r;
    // Writes a HandWav's bytes to a named file in the rig's folder.
    auto wavBytes = [&](const juce::String& name, HandWav w) {
        const auto block = w.bytes();
        const auto* p = static_cast<const uint8_t*>(block.getData());
        return r.bytes(name, std::vector<uint8_t>(p, p + block.getSize()));
    };
    // count × bytesPerFrame bytes, each 0x40; for example, 100 frames of 12 bytes give 1200 bytes.
    auto frames = [](int count, int bytesPerFrame) { return std::vector<uint8_t>((size_t) (count * bytesPerFrame), 0x40); };
    HandWav alaw;
    alaw.format = 6;
    alaw.bits = 8;
    alaw.samples = frames(100, 1);
    HandWav empty;
    empty.samples = {};
    // 12 bytes a frame over 6 channels is two bytes per channel.
    HandWav sixChannels;
    sixChannels.channels = 6;
    sixChannels.samples = frames(100, 12);
    // Format 0xFFFE with two channels loads as the left channel, shown as L-extensible.wav.
    HandWav extensible;
    extensible.format = 0xFFFE;
    extensible.channels = 2;
    extensible.samples = frames(480, 4);
    // A 4800-sample WAV cut to its first 40 bytes, so its samples cannot be read.
    auto truncated = r.wav("truncated.wav", 1, 4800);
    truncated.replaceWithData(WorkerTestFiles::contentsOf(truncated).getData(), 40);
    // One byte flipped at offset 200 of a dump, which the loader then rejects as invalid data.
    auto corrupt = WorkerTestIrFiles::cabDump(3, "Broken", false);
    corrupt[200] ^= 0x11;

    struct Case
    {
        juce::File file;
        juce::String outcome; // the loaded name, or the report's line
    };
    // An outcome starting with the file's name and ": " is a report line; any other outcome is the
    // shown name. Seventeen cases give batches of 8, 8 and 1.
    const Case cases[] = {
        { r.wav("eight bit.wav", 1, 2400, 48000.0, 8), "eight bit.wav" },
        { r.wav("float.wav", 1, 2400, 48000.0, 32), "float.wav" },
        { r.wav("fast.wav", 1, 9600, 192000.0), "fast.wav" },
        { wavBytes("extensible.wav", extensible), "L-extensible.wav" },
        { wavBytes("alaw.wav", alaw), "alaw.wav: File type not supported." },
        { wavBytes("empty.wav", empty), "empty.wav: File contains invalid data." },
        { wavBytes("six.wav", sixChannels), "six.wav: File contains an unsupported number of channels." },
        { truncated, "truncated.wav: File data cannot be read." },
        { r.syx("vantor.syx", "Vantor Cab", 3), "Vantor Cab" },
        { r.syx("corvane.syx", "Corvane Cab", 6), "Corvane Cab" },
        { r.syx("stellix.syx", "Stellix Cab", 7), "Stellix Cab" },
        { r.syx("brevik.syx", "Brevik Cab", 8), "Brevik Cab" },
        { r.syx("quelvar.syx", "Hi Res", 3, true), "quelvar.syx: Quelvar .syx is not supported.*" },
        { r.bytes("corrupt.syx", corrupt), "corrupt.syx: File contains invalid data." },
        { r.bytes("foreign.ir", std::vector<uint8_t>(33000, 0x5a)), "foreign.ir: File contains invalid data." },
        { r.bytes("five.syx", { 0xF0, 0x00, 0x7D, 0x51, 0xF7 }), "five.syx: File contains invalid data." },
        { r.bytes("golden.ir", WorkerTestIrFiles::irFile("Golden Cab")), "Golden Cab" },
    };
    // Chosen in batches of up to eight from slot 0, the report read before each batch loads.
    for (size_t first = 0; first < std::size(cases); first += 8)
    {
        // Clears the slots so each batch starts again at slot 0.
        r.central.removeAllIRs();
        juce::Array<juce::File> batch;
        for (size_t i = first; i < std::min(first + 8, std::size(cases)); ++i)
            batch.add(cases[i].file);
        r.rig.choosers.addAnswer(batch);
        r.select.hotKeyChooseIRs(0);
        runPendingMessages();
        // An empty string when nothing was refused, so the contains checks below simply fail.
        const auto message = r.report() != nullptr ? r.report()->getMessageText() : juce::String();
        if (r.report() != nullptr)
            r.closeReport();
        // Advances only for files that loaded, because a refused file takes no slot.
        int slot = 0;
        for (size_t i = first; i < std::min(first + 8, std::size(cases)); ++i)
        {
            const auto& c = cases[i];
            SCOPED_TRACE(c.file.getFileName());
            if (c.outcome.startsWith(c.file.getFileName() + ": "))
                EXPECT_TRUE(message.contains(c.outcome + "\n")) << message;
            else
                EXPECT_EQ(r.shownName(slot++), c.outcome);
        }
        // The starred footnote appears exactly when a Quelvar line does.
        EXPECT_EQ(message.contains("*To include an Quelvar IR"), message.contains("Quelvar .syx"));
    }
}

TEST(SlotLoadingTest, TheChooserLoadsFromItsSlotAndRemembersTheFolder)
{
    PanelRig r;
    auto& prefs = *r.central.getPreferencesFile();
    // b lies in a sub folder, while a and c lie in the rig's folder.
    const auto a = r.wav("a.wav"), b = r.wav("sub/b.wav");

    // An answer: from slot 6 on, at most two files; the third is named in the report.
    r.rig.choosers.addAnswer(juce::Array<juce::File> { a, b, r.wav("c.wav") });
    // From slot 6 only slots 6 and 7 remain, so c is reported.
    r.select.hotKeyChooseIRs(6);
    runPendingMessages();
    // The chooser records what it was asked; these are the title, patterns and multiple selection
    // it received.
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Select file(s)...");
    EXPECT_EQ(asked[0].patterns, "*.syx;*.wav;*.ir");
    EXPECT_TRUE(asked[0].multiple);
    ASSERT_NE(r.report(), nullptr);
    EXPECT_TRUE(r.report()->getMessageText().contains("c.wav: No free slot for this file."));
    r.closeReport();
    EXPECT_EQ(r.shownName(6), "a.wav");
    EXPECT_EQ(r.shownName(7), "b.wav");
    EXPECT_EQ(r.takeCommands(), kLoadCommands);
    // The rig's folder, where a lies, rather than b's sub folder.
    EXPECT_EQ(prefs.browseDir, r.files.get().getFullPathName());

    // A cancel: nothing asked of anyone else.
    r.rig.choosers.addCancel();
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    EXPECT_EQ(r.report(), nullptr);
    EXPECT_TRUE(r.takeCommands().empty());

    // Only files that fail: the report, no load and no command; the folder still moves.
    r.rig.choosers.addAnswer(r.files.child("missing/gone.wav"));
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    ASSERT_NE(r.report(), nullptr);
    r.closeReport();
    EXPECT_TRUE(r.takeCommands().empty());
    // The remembered folder moves even though the file failed and the folder is missing.
    EXPECT_EQ(prefs.browseDir, r.files.child("missing").getFullPathName());
    EXPECT_EQ(r.shownName(0), "");
    // The next chooser starts in the home folder, the remembered one being gone.
    r.rig.choosers.addCancel();
    r.select.hotKeyChooseIRs(0);
    // Read without running messages: the chooser has already been asked by the time the hot key
    // returns.
    EXPECT_EQ(r.rig.choosers.asked().back().start, juce::File::getSpecialLocation(juce::File::userHomeDirectory));
}

TEST(SlotLoadingTest, TheHotKeysOfTheSlotsOpenTheirChoosers)
{
    PanelRig r;
    const auto a = r.wav("a.wav");
    const auto command = juce::ModifierKeys::commandModifier;
    // Each key as the X11 layer hands it to the window: Ctrl+1 as the digit; Ctrl+2 to Ctrl+7 type
    // control characters, which the framework turns back into their digit keys; Ctrl+8 types DEL.
    const juce::KeyPress delivered[] = {
        { '1', command, '1' }, { '2', command, 0 }, { '3', command, 0 }, { '4', command, 0 },
        { '5', command, 0 },   { '6', command, 0 }, { '7', command, 0 }, { 0x7f, command, 0x7f },
    };
    // For each slot, an answer is queued and the central component takes the focus before its key
    // is sent.
    for (int slot = 0; slot < 8; ++slot)
    {
        r.rig.choosers.addAnswer(a);
        PeerDriver keys(r.central);
        r.central.grabKeyboardFocus();
        // key returns whether the key was handled; the last key arrives as DEL rather than a
        // digit.
        EXPECT_TRUE(keys.key(delivered[slot])) << "Command+" << slot + 1;
        runPendingMessages();
        EXPECT_EQ(r.shownName(slot), "a.wav") << "Command+" << slot + 1;
    }
    // One chooser was asked per key.
    EXPECT_EQ(r.rig.choosers.asked().size(), 8u);
}

TEST(SlotLoadingTest, OnlyTheBrowsersEntriesAreTakenFromAnotherDrag)
{
    PanelRig r;
    const auto a = r.wav("a.wav"), b = r.wav("b.wav"), c = r.wav("c.wav");
    // The IR browser's list with its entries: the cell's tooltip is the file's path.
    auto& list = *r.central.getBrowseDialog()->getList();
    // The items are owned here; the list is given raw pointers to them.
    std::vector<std::unique_ptr<SLC_ITEM>> items;
    juce::Array<SLC_ITEM*> shown;
    for (const auto& f : { a, b, c })
    {
        items.push_back(std::make_unique<SLC_ITEM>());
        items.back()->name = f.getFileName();
        items.back()->tooltip = f.getFullPathName();
        shown.add(items.back().get());
    }
    list.DisplayItems(shown);
    // Entries 0 and 2 are selected; b, between them, is not.
    list.SetCellSelectionState(0, true, true, false);
    list.SetCellSelectionState(2, true, false, false);
    auto* cell = list.GetFirstSelectedCell();
    ASSERT_NE(cell, nullptr);

    auto& slot = r.slot(2);
    // The cell is valid, but the description is not the browser's, so the slot refuses the drag.
    juce::DragAndDropTarget::SourceDetails other("Somewhere else", cell, { 10, 10 });
    EXPECT_FALSE(slot.isInterestedInDragSource(other));
    juce::DragAndDropTarget::SourceDetails browser(TonmiraSlotComponent::kBrowserDragDescription, cell, { 10, 10 });
    ASSERT_TRUE(slot.isInterestedInDragSource(browser));
    // Only the selected entries load, from slot 2 on: a, then c, with slot 4 left empty.
    slot.itemDropped(browser);
    runPendingMessages();
    EXPECT_EQ(r.shownName(2), "a.wav");
    EXPECT_EQ(r.shownName(3), "c.wav");
    EXPECT_EQ(r.shownName(4), "");
    EXPECT_EQ(r.takeCommands(), kLoadCommands);
}
