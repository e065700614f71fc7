// The session commands on their own, over a session without panels and an owner that records what
// it is told: Save of a session never saved asks where and then saves in place, New and Open offer
// to save unsaved changes first and go on only when those were saved or given up, a document that
// cannot be written is an error that leaves the session as it was. A session is changed as the
// panels change it (a level set).

#include "FakeServices.h"
#include "MessagePump.h"
#include "ShellTestRig.h"
#include "TonmiraSession.h"
#include "TonmiraSessionCommands.h"
#include "TonmiraSessionOpener.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingOwner : TonmiraSessionCommands::Owner
{
    void sessionReplaced() override { ++replaced; }
    void sessionSaved() override { ++saved; }
    int replaced = 0, saved = 0;
};

struct Rig
{
    Rig() : session(&services), commands(session, services.preferences, owner)
    {
        folder = shell.home.get().getChildFile("sessions");
        folder.createDirectory();
        services.preferences.saveDirSession = folder.getFullPathName();
    }

    ShellTestRig shell;
    FakeServices services;
    TonmiraSession session;
    RecordingOwner owner;
    TonmiraSessionCommands commands;
    juce::File folder;
};
} // namespace

TEST(TonmiraSessionCommandsTest, SaveOfASessionNeverSavedAsksWhereThenSavesInPlace)
{
    Rig r;
    r.session.setLevel(0, -3.0);
    // Chosen without the extension: it is added.
    r.shell.choosers.addAnswer(r.folder.getChildFile("mine"));
    r.commands.saveSession(eCmdSaveSession);
    const auto file = r.folder.getChildFile("mine.cls");
    EXPECT_TRUE(file.existsAsFile());
    ASSERT_EQ(r.shell.choosers.asked().size(), 1u);
    EXPECT_EQ(r.shell.choosers.asked()[0].kind, ZELFileChoosers::Kind::Save);
    EXPECT_EQ(r.shell.choosers.asked()[0].title, "Save Session");
    EXPECT_EQ(r.owner.saved, 1);
    EXPECT_FALSE(r.session.hasSessionBeenModified());
    EXPECT_EQ(r.services.preferences.lastSessionFolder, r.folder.getFullPathName());

    // Save again: in place, no question.
    r.session.setLevel(0, -3.0);
    r.commands.saveSession(eCmdSaveSession);
    EXPECT_EQ(r.shell.choosers.asked().size(), 1u);
    EXPECT_EQ(r.owner.saved, 2);
    EXPECT_FALSE(r.session.hasSessionBeenModified());

    // Save As asks again; a cancelled chooser saves nothing.
    r.session.setLevel(0, -3.0);
    r.shell.choosers.addCancel();
    r.commands.saveSession(eCmdSaveSessionAs);
    EXPECT_EQ(r.shell.choosers.asked().size(), 2u);
    EXPECT_EQ(r.owner.saved, 2);
    EXPECT_TRUE(r.session.hasSessionBeenModified());
    EXPECT_TRUE(r.shell.alerts.taken().empty());
}

TEST(TonmiraSessionCommandsTest, NewOffersToSaveUnsavedChangesAndGoesOnOnlyWhenSavedOrGivenUp)
{
    struct Case
    {
        ZELAlerts::Answer answer;
        bool chooserAnswers;
        int replaced, saved;
    };
    for (const auto& c : { Case { ZELAlerts::Answer::Cancel, false, 0, 0 }, Case { ZELAlerts::Answer::No, false, 1, 0 },
                           Case { ZELAlerts::Answer::Yes, true, 1, 1 }, Case { ZELAlerts::Answer::Yes, false, 0, 0 } })
    {
        SCOPED_TRACE((int) c.answer);
        SCOPED_TRACE(c.chooserAnswers);
        Rig r;
        r.session.setLevel(0, -3.0);
        r.shell.alerts.threeWayAnswer = c.answer;
        if (c.answer == ZELAlerts::Answer::Yes)
        {
            if (c.chooserAnswers)
                r.shell.choosers.addAnswer(r.folder.getChildFile("kept.cls"));
            else
                r.shell.choosers.addCancel();
        }
        r.commands.newSession();
        const auto shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, "The session has unsaved changes. Would you like to save them first?");
        EXPECT_EQ(r.owner.replaced, c.replaced);
        EXPECT_EQ(r.owner.saved, c.saved);
        EXPECT_EQ(r.folder.getChildFile("kept.cls").existsAsFile(), c.saved == 1);
    }

    // Nothing unsaved: no question.
    Rig r;
    r.commands.newSession();
    EXPECT_TRUE(r.shell.alerts.taken().empty());
    EXPECT_EQ(r.owner.replaced, 1);
}

TEST(TonmiraSessionCommandsTest, OpenTellsTheOwnerOnceTheDocumentIsInAndKeepsItsFolder)
{
    Rig r;
    const auto file = r.folder.getChildFile("saved.cls");
    r.shell.choosers.addAnswer(file);
    r.commands.saveSession(eCmdSaveSessionAs);
    ASSERT_TRUE(file.existsAsFile());
    r.services.preferences.lastSessionFolder = {};

    r.shell.choosers.addAnswer(file);
    r.commands.loadSession();
    ASSERT_NE(r.commands.getSessionOpener(), nullptr);
    ASSERT_TRUE(pumpMessagesUntil([&] { return !r.commands.getSessionOpener()->isRunning(); }));
    EXPECT_EQ(r.owner.replaced, 1);
    EXPECT_EQ(r.services.preferences.lastSessionFolder, r.folder.getFullPathName());
    const auto asked = r.shell.choosers.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, ZELFileChoosers::Kind::Open);
    EXPECT_EQ(asked[1].title, "Load Session");
    EXPECT_EQ(asked[1].patterns, "*.cls");

    // A document that cannot be read is an error: the owner hears nothing.
    const auto bad = r.folder.getChildFile("broken.cls");
    ASSERT_TRUE(bad.replaceWithText("<TONMIRA_SESSION version=\"1\"><SLOT"));
    r.shell.choosers.addAnswer(bad);
    r.commands.loadSession();
    if (auto* opener = r.commands.getSessionOpener())
    {
        ASSERT_TRUE(pumpMessagesUntil([&] { return !opener->isRunning(); }));
    }
    const auto shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(r.owner.replaced, 1);
}

TEST(TonmiraSessionCommandsTest, ADocumentThatCannotBeWrittenIsAnErrorAndTheSessionStaysUnsaved)
{
    Rig r;
    r.session.setLevel(0, -3.0);
    const auto taken = r.folder.getChildFile("taken.cls");
    ASSERT_TRUE(taken.createDirectory());
    r.shell.choosers.addAnswer(taken);
    r.commands.saveSession(eCmdSaveSessionAs);
    const auto shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(r.owner.saved, 0);
    EXPECT_TRUE(r.session.hasSessionBeenModified());
}
