/*
 * Drives the IR rename dialog inside the running application through a ToolRig. Each test opens
 * the dialog with the rename command, loads a file by dropping it on the file field or through the
 * scripted chooser, edits the name with real key events, sets the rename-file toggle and presses
 * OK. It then checks the bytes and names of the files on disk, the dialog's fields and the
 * recorded alerts. RenameRig writes its fixtures into the rig's files folder, so each test can
 * compare a file's bytes before and after. Every test loads a file before editing the name.
 */
#include "ToolTestRig.h"

#include "Tools/IRRenameDialog.h"
#include "UI/ZELDrawableButton.h"
#include "UI/ZELLabelComponent.h"
#include "ZELFileUtilities.h"

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
// The alert texts are compared exactly. kInvalidFile is for a file refused on loading or gone when
// OK is pressed, kIrFailed for a failed rewrite of the content, and kFileFailed for a file name
// that cannot be given.
const juce::String kInvalidFile = "Invalid file.";
const juce::String kIrFailed = "An error was encountered while renaming the IR.";
const juce::String kFileFailed = "An error was encountered while renaming the file.";

// Members are set up in the order they are declared. toolWindow comes first, so open() has shown
// the dialog before getIRRenameDialog() is dereferenced. Keep that order in the declarations.
struct RenameRig : ToolRig
{
    RenameRig() : toolWindow(open(eCmdIrRename)), dialog(*central.getIRRenameDialog()) {}

    // Writes a cab dump that holds irName, the quelvar flag and the cab number. Dump fields are
    // read back later with DUMP::read.
    juce::File syx(const juce::String& file, const juce::String& irName, bool quelvar = false, uint16_t cab = 5)
    {
        const auto f = files.child(file);
        // EXPECT is used rather than ASSERT because the gtest ASSERT macros return void and cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(writeBytes(f, WorkerTestIrFiles::cabDump(7, irName, quelvar, cab)));
        return f;
    }
    juce::File ir(const juce::String& file, const juce::String& irName)
    {
        const auto f = files.child(file);
        EXPECT_TRUE(writeBytes(f, WorkerTestIrFiles::irFile(irName)));
        return f;
    }

    // The file dropped on the file field.
    void dropFile(const juce::File& f) { drop(dialog, { f.getFullPathName() }, dialog.getDropZone().getCentre()); }

    // Types the text into the name's editor (opening it when closed) and presses Return.
    void typeName(const juce::String& text)
    {
        auto* label = dialog.getNameLabel();
        ASSERT_NE(label, nullptr);
        // The editor may still be open from an earlier call, and a click on it then would not
        // reopen it. A click at the label's centre is sent only when the editor is closed.
        if (!label->isBeingEdited())
        {
            PeerDriver(dialog).click(dialog.getLocalPoint(label, label->getLocalBounds().getCentre()));
            runPendingMessages();
        }
        ASSERT_TRUE(label->isBeingEdited());
        PeerDriver driver(dialog);
        // Command+A selects the whole text so the typed characters replace it. For empty text no
        // character overwrites the selection, so Delete clears it.
        driver.key(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        if (text.isEmpty())
            driver.key(juce::KeyPress(juce::KeyPress::deleteKey));
        for (auto c : text)
            driver.key(juce::KeyPress((int) c, {}, c));
        // Return commits the edit, and the queued messages are run so that the dialog has taken
        // the name before the caller checks it.
        driver.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
    }

    void setToggle(bool on)
    {
        // Clicks only when the state differs, so calling it with the current state leaves the
        // toggle as it is.
        if (dialog.getRenameFileToggle()->getToggleState() != on)
            click(dialog, "renameFileToggle");
    }

    void pressOk() { click(dialog, "OkayButton"); }

    juce::DialogWindow* toolWindow;
    IRRenameDialog& dialog;
};
} // namespace

TEST(IRRenameDialogTest, NameToggleAndBothAsTheUserDoesThem)
{
    struct Case
    {
        const char* what;
        bool irFile;
        // The .ir case has a 64-character name and an empty nameAfter, so the expected header is
        // built from typed: 4 × "0123456789abcdef" fills all 64 bytes with no padding.
        juce::String typed; // empty: the name is not edited
        bool toggle;
        juce::String fileAfter;
        juce::String nameAfter;
    };
    const Case cases[] = {
        { "a 5-character .syx name", false, "Short", false, "cab.syx", "Short" },
        { "the name alone", false, "Renamed IR", false, "cab.syx", "Renamed IR" },
        { "the toggle alone", false, {}, true, "Old Name.syx", "Old Name" },
        // Renamed beside itself, not moved to the home folder.
        { "a name beginning with a tilde", false, "~Room", true, "~Room.syx", "~Room" },
        { "both", false, "Renamed IR", true, "Renamed IR.syx", "Renamed IR" },
        { "a 64-character .ir name", true, juce::String::repeatedString("0123456789abcdef", 4), false, "cab.ir", {} },
        { "both on an .ir file", true, "Room B", true, "Room B.ir", "Room B" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenameRig r;
        // The .syx fixture is written with cab 9. That number is checked after the rename to show
        // that it is kept.
        const auto file = c.irFile ? r.ir("cab.ir", "Old Name") : r.syx("cab.syx", "Old Name", true, 9);
        const auto before = bytesOf(file);
        r.dropFile(file);
        EXPECT_EQ(r.dialog.getCurrentFile(), file);
        EXPECT_EQ(r.dialog.getNameLabel()->getText(), "Old Name");
        EXPECT_FALSE(r.dialog.getOkButton()->isEnabled());
        if (c.typed.isNotEmpty())
            r.typeName(c.typed);
        r.setToggle(c.toggle);
        EXPECT_TRUE(r.dialog.getOkButton()->isEnabled());
        r.pressOk();
        EXPECT_TRUE(r.alerts().empty());

        const auto after = r.files.child(c.fileAfter);
        ASSERT_TRUE(after.existsAsFile()) << c.fileAfter;
        // Exactly one entry shows that the old file name is gone and that nothing else was left in
        // the folder.
        EXPECT_EQ(r.files.entries(), juce::StringArray(c.fileAfter));
        EXPECT_EQ(r.dialog.getCurrentFile(), after) << "the dialog follows the file";
        EXPECT_EQ(r.dialog.getFileTextBox()->getText(), after.getFullPathName());
        const auto bytes = bytesOf(after);
        if (c.irFile)
        {
            // An .ir file holds its name in bytes 0 to 63, padded with spaces. For example, "Room
            // B" is followed by 58 spaces. Every later byte must match the file as it was loaded.
            const auto expected = (c.nameAfter.isEmpty() ? c.typed : c.nameAfter).paddedRight(' ', 64);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 64), expected.toStdString());
            ASSERT_EQ(bytes.size(), before.size());
            EXPECT_TRUE(std::equal(bytes.begin() + 64, bytes.end(), before.begin() + 64)) << "only bytes 0 to 63";
        }
        else
        {
            const auto dump = DUMP::read(after);
            EXPECT_EQ(dump.name, c.nameAfter);
            EXPECT_EQ(dump.paddedName, c.nameAfter.paddedRight(' ', 31));
            EXPECT_EQ(dump.format, 0xA0) << "the format byte is kept";
            EXPECT_EQ(dump.cabNumber, 9);
            // When only the toggle is used, the dump's bytes are identical: only the file's name
            // changes.
            if (c.typed.isEmpty())
            {
                EXPECT_EQ(bytes, before) << "the file moves unchanged";
            }
        }
        // "IR renamed!" after a rewrite, and OK stays off until the next change.
        EXPECT_EQ(r.dialog.getBubble().isVisible(), c.typed.isNotEmpty());
        EXPECT_EQ(r.dialog.getOkButton()->isEnabled(), c.typed.isEmpty());
        // Only the cases that both retype the name and rename the file save the snapshot.
        if (c.typed.isNotEmpty() && c.toggle)
            saveSnapshot(r.dialog, "tools-irrename-done");
    }
}

// Each name is refused as a file name. "../x" and "a/b" reach outside the folder, ".hid" starts
// with a dot, "Taken" would overwrite Taken.syx, and "" and "  " are blank. The file's content is
// left unchanged too, although a new IR name was typed.
TEST(IRRenameDialogTest, FileNamesThatCannotBeUsedChangeNothing)
{
    for (const juce::String name : { "../x", "", "a/b", ".hid", "Taken", "  " })
    {
        SCOPED_TRACE(name);
        RenameRig r;
        const auto file = r.syx("cab.syx", "Old");
        const auto taken = r.syx("Taken.syx", "Other");
        const auto before = bytesOf(file), takenBefore = bytesOf(taken);
        r.dropFile(file);
        r.typeName(name);
        r.setToggle(true);
        r.pressOk();
        const auto shown = r.alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, kFileFailed);
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(bytesOf(taken), takenBefore);
        EXPECT_EQ(r.files.entries(), juce::StringArray({ "Taken.syx", "cab.syx" }));
        EXPECT_TRUE(r.dialog.getOkButton()->isEnabled()) << "OK can be tried again";
    }
}

TEST(IRRenameDialogTest, FilesThatAreNotRenamableIRsAreRefusedAndLeftAlone)
{
    RenameRig r;
    const auto good = r.syx("good.syx", "Good");
    r.dropFile(good);

    // The refused contents are derived from one good dump: cut short by 100 bytes, doubled, an .ir
    // with a byte of its header flipped, and three stray bytes. ".SYX" in capitals is refused like
    // ".wav", with the type message.
    auto whole = WorkerTestIrFiles::cabDump(7, "Whole", false);
    auto truncated = whole;
    truncated.resize(whole.size() - 100);
    auto twoDumps = whole;
    twoDumps.insert(twoDumps.end(), whole.begin(), whole.end());
    auto foreignIr = WorkerTestIrFiles::irFile("Foreign");
    foreignIr[70] ^= 0x01; // the banner is not the program's
    const juce::String wrongType = "\n\nTonmira can only rename .syx and .ir files.";
    const struct
    {
        juce::String name;
        std::vector<uint8_t> content;
        juce::String message;
    } cases[] = {
        { "truncated.syx", truncated, kInvalidFile },
        { "two.syx", twoDumps, kInvalidFile },
        { "foreign.ir", foreignIr, kInvalidFile },
        { "short.ir", { 'a', 'b', 'c' }, kInvalidFile },
        { "Upper.SYX", whole, "Invalid file type detected - .SYX" + wrongType },
        { "cab.wav", whole, "Invalid file type detected - .wav" + wrongType },
    };
    for (const auto& c : cases)
    {
        const auto file = r.files.child(c.name);
        ASSERT_TRUE(writeBytes(file, c.content));
        r.dropFile(file);
        const auto shown = r.alerts();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message, c.message) << c.name;
        EXPECT_EQ(bytesOf(file), c.content) << c.name;
        // Each refusal keeps good.syx loaded, so the same rig serves every case.
        EXPECT_EQ(r.dialog.getCurrentFile(), good) << "the file loaded before stays";
    }

    // The chooser offers .wav files, and loading one is refused.
    const auto wav = r.files.child("room.wav");
    ASSERT_TRUE(writeWav(wav, { decayingIr(64) }));
    // The chooser returns a .wav file. It fails with the plain kInvalidFile message, not the type
    // message, and its path is still stored as the browse folder preference.
    r.rig.choosers.addAnswer(wav);
    r.click(r.dialog, "browse");
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Select file...");
    EXPECT_EQ(asked[0].patterns, "*.syx;*.wav;*.ir");
    auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, kInvalidFile);
    EXPECT_EQ(r.prefs().irRenameBrowseDir, wav.getFullPathName());

    // A drop outside the file field does nothing.
    r.drop(r.dialog, { r.files.child("two.syx").getFullPathName() }, { 4, 190 });
    // The point (4, 190) lies outside the drop zone, so two.syx, which would be refused, raises no
    // alert.
    EXPECT_TRUE(r.alerts().empty());
    EXPECT_EQ(r.dialog.getCurrentFile(), good);
}

TEST(IRRenameDialogTest, AFileChangedSinceItLoadedIsReadAgainAndAFailedWriteLeavesItWhole)
{
    RenameRig r;
    const auto file = r.syx("cab.syx", "Old", false, 5);
    r.dropFile(file);
    r.typeName("New");
    // Another program replaces the file meanwhile: the name goes into what it holds now.
    ASSERT_TRUE(writeBytes(file, WorkerTestIrFiles::cabDump(7, "Other", true, 12)));
    r.pressOk();
    EXPECT_TRUE(r.alerts().empty());
    auto dump = DUMP::read(file);
    EXPECT_EQ(dump.name, "New");
    EXPECT_EQ(dump.cabNumber, 12);
    EXPECT_EQ(dump.format, 0xA0);

    // The write fails: the file stays byte-identical, OK stays on for another try.
    struct FailWrites : ZELFileFaultInjector
    {
        // Registering in the constructor and clearing in the destructor limit the fault to the
        // inner block. Only the OK press inside that block sees failing writes.
        FailWrites() { ZELFile_SetFaultInjector(this); }
        ~FailWrites() override { ZELFile_SetFaultInjector(nullptr); }
        // Only the write stage fails; every other stage passes.
        bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File&) override { return stage == eZELFileStageWrite; }
    };
    const auto before = bytesOf(file);
    r.typeName("Never");
    r.setToggle(true);
    {
        FailWrites failing;
        r.pressOk();
    }
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, kIrFailed);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(r.files.entries(), juce::StringArray("cab.syx")) << "no move after a failed rewrite";
    EXPECT_TRUE(r.dialog.getOkButton()->isEnabled());
    // After the failure the typed name is kept as an edit, so another OK press can retry it.
    EXPECT_TRUE(r.dialog.isNameEdited());

    // The file gone from under the dialog: nothing is written.
    ASSERT_TRUE(file.deleteFile());
    // The file is deleted before OK is pressed. The dialog reports kInvalidFile and creates no
    // file.
    r.pressOk();
    const auto gone = r.alerts();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].message, kInvalidFile);
    EXPECT_TRUE(r.files.entries().isEmpty());
}

TEST(IRRenameDialogTest, TheNameEditorTakesOnlyWhatTheFileCanHold)
{
    RenameRig r;
    r.dropFile(r.syx("cab.syx", "Old"));
    // 31 characters at most in a dump, printable ASCII only.
    r.typeName(juce::String::repeatedString("x", 40));
    // 40 typed characters are cut to the 31 that a dump's name can hold.
    EXPECT_EQ(r.dialog.getNameLabel()->getText(), juce::String::repeatedString("x", 31));
    // "é" is two UTF-8 bytes outside printable ASCII. The editor drops it, leaving "Caf 1".
    r.typeName(juce::CharPointer_UTF8("Caf\xc3\xa9 1"));
    EXPECT_EQ(r.dialog.getNameLabel()->getText(), "Caf 1");
    saveSnapshot(r.dialog, "tools-irrename-editing");
}
