/*
 * Tests of the session commands run on a central component without a main window: save, save as,
 * open, new, the question about unsaved changes, unreadable or unwritable files, and the check for
 * updates. SessionRig wires the dialog to its command target and processing engine and points the
 * session save folder at a folder under the shell rig's home. loadIr puts one real WAV into slot 0
 * so the session counts as modified. Each test then runs commands through ExecuteCommand, with the
 * file choosers and alert answers scripted in advance through the ShellTestRig. The tests check
 * what was asked, what was written to disk and the window title.
 */
#include "IRFileParser.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "WorkerTestFiles.h"

#include <gtest/gtest.h>

namespace
{
// The central component with its commands, a folder of real IR files and one loaded IR.
struct SessionRig
{
    SessionRig()
    {
        // The UI elements are built before the command target is given the dialog and before the
        // engine is initialised with it.
        dialog.initializeUIElements();
        target().SetTonmiraContentComp(&dialog);
        dialog.getTonmiraProcessing()->initializeClassVariables(nullptr, &dialog, false);
        sessions = rig.home.get().getChildFile("sessions");
        sessions.createDirectory();
        // The save folder is set here, so the first chooser starts at "New Session.cls" inside
        // this folder.
        dialog.getPreferencesFile()->saveDirSession = sessions.getFullPathName();
    }

    TonmiraCommandTarget& target() { return *dialog.getTonmiraCommandTarget(); }
    TonmiraSession& session() { return *dialog.getSession(); }

    // A WAV impulse on disk, loaded into slot 0: the session now has unsaved changes.
    void loadIr()
    {
        const auto wav = rig.home.get().getChildFile("impulse.wav");
        // The file holds a 256-sample decaying impulse in one channel, so the parser must return
        // exactly one valid record.
        ASSERT_TRUE(WorkerTestFiles::writeWav(wav, { WorkerTestFiles::decayingIr(256) }));
        IRFileParser parser(juce::StringArray(wav.getFullPathName()));
        parser.parseFiles();
        juce::Array<IR_DATA*> records;
        parser.getIrData(records);
        ASSERT_EQ(records.size(), 1);
        ASSERT_TRUE(records[0]->valid);
        // Loading into slot 0 is what marks the session as modified, and the assertion below
        // depends on it.
        session().loadIrs(records, 0);
        ASSERT_TRUE(dialog.hasSessionBeenModified());
    }

    juce::String slot0()
    {
        juce::String path;
        // The path stays empty while slot 0 holds no IR, which is how the tests see that New or a
        // failed open emptied or kept the session.
        session().getPath(0, path);
        return path;
    }

    // Members are built in declaration order, so the rig exists before the dialog and is destroyed
    // after it.
    ShellTestRig rig;
    TonmiraDialog dialog;
    juce::File sessions;
};
} // namespace

TEST(TonmiraDialogSessionTest, SaveOfANewSessionAsksWhereAndLaterSavesInPlace)
{
    SessionRig r;
    r.loadIr();
    EXPECT_EQ(r.dialog.getSessionTitle(), "New Session*");

    // Cancelled: nothing written, nothing changed.
    r.rig.choosers.addCancel();
    // A cancelled chooser still counts as a handled command, so the command reports true while
    // nothing is written.
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdSaveSession));
    EXPECT_TRUE(r.dialog.hasSessionBeenModified());
    EXPECT_TRUE(r.sessions.findChildFiles(juce::File::findFiles, false).isEmpty());

    // Chosen without the extension: saved as "mix.cls".
    r.rig.choosers.addAnswer(r.sessions.getChildFile("mix"));
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdSaveSession));
    const auto asked = r.rig.choosers.asked();
    // The first request was the cancelled one, so the save just made is the second entry.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, ZELFileChoosers::Kind::Save);
    EXPECT_EQ(asked[1].title, "Save Session");
    EXPECT_EQ(asked[1].patterns, "*.cls");
    EXPECT_EQ(asked[1].start, r.sessions.getChildFile("New Session.cls"));
    const auto saved = r.sessions.getChildFile("mix.cls");
    ASSERT_TRUE(saved.existsAsFile());
    EXPECT_FALSE(r.dialog.hasSessionBeenModified());
    EXPECT_EQ(r.dialog.getSessionTitle(), "mix");
    // A successful save records its folder both as the last session folder and as the save
    // directory.
    EXPECT_EQ(r.dialog.getPreferencesFile()->lastSessionFolder, r.sessions.getFullPathName());
    EXPECT_EQ(r.dialog.getPreferencesFile()->saveDirSession, r.sessions.getFullPathName());

    // Save again: no question, the same file.
    r.session().setLevel(0, -6.0);
    EXPECT_EQ(r.dialog.getSessionTitle(), "mix*");
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdSaveSession));
    EXPECT_EQ(r.rig.choosers.asked().size(), 2u);
    EXPECT_TRUE(saved.loadFileAsString().contains("-6"));
    EXPECT_EQ(r.dialog.getSessionTitle(), "mix");

    // Save As always asks.
    r.rig.choosers.addAnswer(r.sessions.getChildFile("copy.cls"));
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdSaveSessionAs));
    EXPECT_EQ(r.rig.choosers.asked().size(), 3u);
    // Save As starts its chooser at the current file rather than at "New Session".
    EXPECT_EQ(r.rig.choosers.asked()[2].start, r.sessions.getChildFile("mix.cls"));
    EXPECT_TRUE(r.sessions.getChildFile("copy.cls").existsAsFile());
    EXPECT_TRUE(r.rig.alerts.taken().empty());
}

TEST(TonmiraDialogSessionTest, OpenAndNewOfferToSaveUnsavedChangesFirst)
{
    SessionRig r;
    r.loadIr();
    r.rig.choosers.addAnswer(r.sessions.getChildFile("kept.cls"));
    ASSERT_TRUE(r.target().ExecuteCommand(eCmdSaveSession));
    // The session was just saved, so New asks nothing and empties it straight away.
    r.target().ExecuteCommand(eCmdNewSession); // no unsaved changes: no question
    EXPECT_TRUE(r.rig.alerts.taken().empty());
    EXPECT_TRUE(r.slot0().isEmpty());
    EXPECT_EQ(r.dialog.getSessionTitle(), "New Session");

    r.loadIr();
    // Cancel: nothing happens.
    r.rig.alerts.threeWayAnswer = ZELAlerts::Answer::Cancel;
    r.target().ExecuteCommand(eCmdOpenSession);
    auto shown = r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[0].message, "The session has unsaved changes. Would you like to save them first?");
    EXPECT_EQ(r.rig.choosers.asked().size(), 1u) << "no chooser after Cancel";
    EXPECT_TRUE(r.dialog.hasSessionBeenModified());

    // Don't Save: the chosen session opens, its IR re-imported, and a live mix is asked for.
    r.rig.alerts.threeWayAnswer = ZELAlerts::Answer::No;
    // The engine's worker stays stopped: it would take the request before the check below.
    r.dialog.getTonmiraProcessing()->stopThread(-1);
    // The flag is cleared so that the pending-mix check after the open can only come from the open
    // itself.
    r.dialog.getTonmiraProcessing()->updatePendingMixChangeFlag(false);
    r.rig.choosers.addAnswer(r.sessions.getChildFile("kept.cls"));
    r.target().ExecuteCommand(eCmdOpenSession);
    const auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, ZELFileChoosers::Kind::Open);
    EXPECT_EQ(asked[1].title, "Load Session");
    EXPECT_EQ(asked[1].patterns, "*.cls");
    EXPECT_FALSE(r.dialog.hasSessionBeenModified());
    EXPECT_EQ(r.dialog.getSessionTitle(), "kept");
    EXPECT_FALSE(r.slot0().isEmpty());
    EXPECT_TRUE(r.dialog.getTonmiraProcessing()->isMixPending());

    // Save: New asks, saves over the open session, then empties it.
    r.session().setLevel(0, -3.0);
    r.rig.alerts.threeWayAnswer = ZELAlerts::Answer::Yes;
    r.target().ExecuteCommand(eCmdNewSession);
    // With Yes, New first saves the level change over kept.cls and only then empties the session.
    EXPECT_TRUE(r.sessions.getChildFile("kept.cls").loadFileAsString().contains("-3"));
    EXPECT_TRUE(r.slot0().isEmpty());
    EXPECT_EQ(r.dialog.getSessionTitle(), "New Session");
}

TEST(TonmiraDialogSessionTest, ADocumentThatCannotBeReadOrWrittenIsAnErrorAndTheSessionStays)
{
    SessionRig r;
    r.loadIr();
    r.rig.alerts.threeWayAnswer = ZELAlerts::Answer::No;
    const auto bad = r.sessions.getChildFile("broken.cls");
    // The document stops inside an unclosed element, so it cannot be read.
    ASSERT_TRUE(bad.replaceWithText("<TONMIRA_SESSION version=\"1\"><SLOT"));
    r.rig.choosers.addAnswer(bad);
    r.target().ExecuteCommand(eCmdOpenSession);
    auto shown = r.rig.alerts.taken();
    // The first alert is the unsaved-changes question, answered No; the second is the error, which
    // names the file.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Error");
    EXPECT_TRUE(shown[1].message.contains("broken.cls"));
    EXPECT_FALSE(r.slot0().isEmpty()) << "the open session stays";
    EXPECT_TRUE(r.dialog.hasSessionBeenModified());

    // A folder where the file should go cannot be written.
    const auto folder = r.sessions.getChildFile("taken.cls");
    // A folder with the session's name takes the place where the file would be written.
    ASSERT_TRUE(folder.createDirectory());
    r.rig.choosers.addAnswer(folder);
    r.target().ExecuteCommand(eCmdSaveSessionAs);
    shown = r.rig.alerts.taken();
    // Save As does not ask about unsaved changes, so the error is the only alert, and the session
    // stays modified.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_TRUE(r.dialog.hasSessionBeenModified());
}

TEST(TonmiraDialogSessionTest, CheckForUpdatesSaysThisBuildCannot)
{
    SessionRig r;
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdCheckForUpdates));
    const auto shown = r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Info);
    EXPECT_TRUE(shown[0].message.contains("cannot check for updates"));
    // The message names version 3.3.2 and must not claim the program is up to date.
    EXPECT_TRUE(shown[0].message.contains("3.3.2"));
    EXPECT_FALSE(shown[0].message.containsIgnoreCase("up to date"));
}
