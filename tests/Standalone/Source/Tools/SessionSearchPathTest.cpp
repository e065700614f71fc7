// Opening a session whose IR files moved: the IR search paths, the report of the files found
// nowhere with locating them by hand, and the report of the files that cannot be imported.

#include "ToolTestRig.h"

#include "IRFileParser.h"
#include "TonmiraSession.h"
#include "TonmiraSessionOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using namespace WorkerTestFiles;

namespace
{
struct SessionSearchRig : ToolRig
{
    SessionSearchRig()
    {
        library = files.child("library");
        moved = files.child("moved");
        library.createDirectory();
        moved.createDirectory();
        document = files.child("mix.cls");
    }

    TonmiraSession& session() { return *central.getSession(); }

    // WAV files loaded into slots 0, 1, ..., then the session saved as mix.cls.
    void saveSessionOf(const juce::StringArray& names)
    {
        juce::StringArray paths;
        for (int i = 0; i < names.size(); ++i)
        {
            const auto f = library.getChildFile(names[i]);
            ASSERT_TRUE(writeWav(f, { decayingIr(600, 0.8f - 0.1f * (float) i) }));
            paths.add(f.getFullPathName());
        }
        IRFileParser parser(paths);
        parser.parseFiles();
        juce::Array<IR_DATA*> records;
        parser.getIrData(records);
        session().loadIrs(records, 0);
        rig.choosers.addAnswer(document);
        central.getTonmiraCommandTarget()->ExecuteCommand(eCmdSaveSessionAs);
        ASSERT_TRUE(document.existsAsFile());
        central.getTonmiraCommandTarget()->ExecuteCommand(eCmdNewSession);
        ASSERT_EQ(path(0), "");
    }

    // Opens mix.cls; the later questions take the answers given.
    void openDocument(const juce::Array<juce::File>& laterAnswers = {})
    {
        rig.choosers.addAnswer(document);
        for (const auto& f : laterAnswers)
            rig.choosers.addAnswer(f);
        central.getTonmiraCommandTarget()->ExecuteCommand(eCmdOpenSession);
        // The search for moved files runs on a worker; its end comes as a message.
        if (auto* opener = central.getSessionOpener())
            opener->waitForSearch();
        runPendingMessages();
    }

    juce::String path(int slot)
    {
        juce::String p;
        session().getPath(slot, p);
        return p;
    }

    IRImportNotification::Window* report() const
    {
        return dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
    }
    void pressReportButton(const juce::String& text)
    {
        auto* r = report();
        ASSERT_NE(r, nullptr);
        for (auto* child : r->getChildren())
            if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == text)
            {
                PeerDriver(*b).click(b->getLocalBounds().getCentre());
                runPendingMessages();
                return;
            }
        FAIL() << "no button " << text;
    }

    juce::File library, moved, document;
};
} // namespace

TEST(SessionSearchPathTest, FilesMovedIntoASearchFolderAreFoundAndTheSessionLoadsWhole)
{
    SessionSearchRig r;
    r.saveSessionOf({ "Cab One.wav", "Cab Two.wav" });
    const auto one = r.moved.getChildFile("pack/deep/Cab One.wav");
    const auto two = r.moved.getChildFile("Cab Two.wav");
    one.getParentDirectory().createDirectory();
    ASSERT_TRUE(r.library.getChildFile("Cab One.wav").moveFileTo(one));
    ASSERT_TRUE(r.library.getChildFile("Cab Two.wav").moveFileTo(two));
    // The first search folder is gone; the second holds both files.
    r.prefs().irSearchPaths = r.files.child("gone").getFullPathName() + ";" + r.moved.getFullPathName();

    r.openDocument();
    EXPECT_EQ(r.report(), nullptr) << "nothing to report";
    EXPECT_TRUE(r.alerts().empty());
    EXPECT_EQ(r.path(0), one.getFullPathName());
    EXPECT_EQ(r.path(1), two.getFullPathName());
    EXPECT_EQ(r.session().getNumLoadedIrs(), 2u);
    // Saved again, the session keeps the new places.
    EXPECT_EQ(r.central.getSessionTitle(), "mix*");
}

TEST(SessionSearchPathTest, AFileFoundNowhereIsLocatedByHandAndACorruptOneIsReported)
{
    for (bool locate : { true, false })
    {
        SCOPED_TRACE(locate ? "located" : "not located");
        SessionSearchRig r;
        r.saveSessionOf({ "Lost.wav", "Broken.wav", "Kept.wav" });
        const auto elsewhere = r.files.child("elsewhere/Found It.wav");
        elsewhere.getParentDirectory().createDirectory();
        ASSERT_TRUE(r.library.getChildFile("Lost.wav").moveFileTo(elsewhere));
        ASSERT_TRUE(writeBytes(r.library.getChildFile("Broken.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 }));
        r.prefs().irSearchPaths = r.moved.getFullPathName();

        r.openDocument(locate ? juce::Array<juce::File> { elsewhere } : juce::Array<juce::File> {});
        auto* missing = r.report();
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->getName(), "Import Notification");
        EXPECT_EQ(missing->getMessageText(),
                  "The following file(s) could not be located.\n\nLost.wav\n\nLocate file(s) manually?");
        EXPECT_EQ(r.path(2), "") << "the session changes only after the reports";
        r.pressReportButton(locate ? "OK" : "Cancel");

        const auto asked = r.rig.choosers.asked();
        if (locate)
        {
            ASSERT_EQ(asked.size(), 3u);
            EXPECT_EQ(asked[2].kind, ZELFileChoosers::Kind::Open);
            EXPECT_EQ(asked[2].title, "Locate Lost.wav");
            EXPECT_EQ(asked[2].start, r.files.get());
        }
        else
            EXPECT_EQ(asked.size(), 2u) << "no chooser after Cancel";

        auto* failed = r.report();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->getMessageText().startsWith("The following files could not be imported.\n\nBroken.wav: "))
            << failed->getMessageText();
        EXPECT_FALSE(failed->getMessageText().contains("Lost.wav"));
        r.pressReportButton("OK");

        EXPECT_EQ(r.report(), nullptr);
        EXPECT_EQ(r.path(0), locate ? elsewhere.getFullPathName() : juce::String());
        EXPECT_EQ(r.path(1), "");
        EXPECT_EQ(r.path(2), r.library.getChildFile("Kept.wav").getFullPathName());
        EXPECT_TRUE(r.alerts().empty()) << "the reports replace the session's own warning";
        EXPECT_EQ(r.central.getSessionTitle(), locate ? "mix*" : "mix");
    }
}

TEST(SessionSearchPathTest, TheSearchTakesEachFolderThenItsSubfoldersAndSurvivesLinkLoops)
{
    ScopedTempFolder tmp;
    for (const auto* path : { "first/x.wav", "first/sub/y.wav", "second/y.wav", "second/a/z.wav", "second/b/z.wav",
                              "second/b/Upper.WAV", "second/~t.wav" })
        ASSERT_TRUE(writeBytes(tmp.child(path), { 1 }));
    // A link back up the tree: searched once.
    ASSERT_EQ(::symlink(tmp.child("second").getFullPathName().toRawUTF8(),
                        tmp.child("second/a/loop").getFullPathName().toRawUTF8()),
              0);

    const juce::StringArray folders { tmp.child("first").getFullPathName(), tmp.child("missing").getFullPathName(),
                                      tmp.child("second").getFullPathName() };
    const auto found = TonmiraSessionOpener::findInFolders({ "x.wav", "y.wav", "z.wav", "upper.wav", "none.wav", "~t.wav" },
                                                           folders);
    ASSERT_EQ(found.size(), 6);
    EXPECT_EQ(found[0], tmp.child("first/x.wav"));
    EXPECT_EQ(found[1], tmp.child("first/sub/y.wav")) << "the first folder's subfolders come before the next folder";
    EXPECT_EQ(found[2], tmp.child("second/a/z.wav")) << "subfolders in name order";
    EXPECT_EQ(found[3], juce::File()) << "the exact name";
    EXPECT_EQ(found[4], juce::File());
    EXPECT_EQ(found[5], tmp.child("second/~t.wav")) << "a name is looked for in the folder, never in the home folder";
}

// The search for moved files runs on a worker of its own: the window goes on handling its
// messages meanwhile, a box with a Cancel button shows, and Cancel ends the search with what it
// found so far; the files it did not find are then offered for locating by hand.
TEST(SessionSearchPathTest, TheSearchRunsOffTheMessageThreadAndCancelKeepsWhatItFound)
{
    SessionSearchRig r;
    r.saveSessionOf({ "Near.wav", "Far.wav" });
    const auto near = r.moved.getChildFile("Near.wav");
    ASSERT_TRUE(r.library.getChildFile("Near.wav").moveFileTo(near));
    ASSERT_TRUE(r.files.child("unsearched").createDirectory());
    ASSERT_TRUE(r.library.getChildFile("Far.wav").moveFileTo(r.files.child("unsearched/Far.wav")));

    // A search that has found the first file and is held until the test lets it go; it hands over
    // what it has once it is let go.
    juce::WaitableEvent started, release;
    std::atomic<bool> cancelled { false };
    TonmiraSessionOpener::Search held = [&](const juce::StringArray& names, const juce::StringArray&,
                                            const TonmiraSessionOpener::KeepGoing& keepGoing) {
        juce::Array<juce::File> found;
        found.resize(names.size());
        found.set(names.indexOf("Near.wav"), near);
        started.signal();
        release.wait(-1);
        cancelled = !keepGoing();
        return found;
    };
    bool opened = false, ended = false;
    TonmiraSessionOpener opener(r.session(), r.document, { r.moved.getFullPathName() }, [&](bool ok) {
        ended = true;
        opened = ok;
    }, held);
    opener.start();
    ASSERT_TRUE(started.wait(10000));

    EXPECT_TRUE(opener.isRunning());
    EXPECT_TRUE(opener.isSearching());
    auto* box = opener.getSearchBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), box);
    EXPECT_EQ(box->getName(), TonmiraSessionOpener::kSearchTitle);
    bool delivered = false;
    juce::MessageManager::callAsync([&] { delivered = true; });
    runPendingMessages();
    EXPECT_TRUE(delivered) << "the message thread is not held by the search";
    EXPECT_EQ(r.path(0), "") << "the session changes only at the end";
    saveSnapshot(*box, "session-search-box");

    juce::Button* cancel = nullptr;
    for (auto* child : box->getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == "Cancel")
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    PeerDriver(*cancel).click(cancel->getLocalBounds().getCentre());
    runPendingMessages();
    release.signal();
    opener.waitForSearch();
    runPendingMessages();
    EXPECT_TRUE(cancelled) << "Cancel asked the search to stop";
    EXPECT_FALSE(opener.isSearching());
    EXPECT_EQ(opener.getSearchBox(), nullptr);

    // The file found nowhere is offered for locating; declined, the session opens without it.
    auto* missing = r.report();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getMessageText(),
              "The following file(s) could not be located.\n\nFar.wav\n\nLocate file(s) manually?");
    r.pressReportButton("Cancel");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(opened);
    EXPECT_EQ(r.path(0), near.getFullPathName());
    EXPECT_EQ(r.path(1), "");
}

// Where a slot's file was, something else may stand now: a folder, a pipe, a link to nothing.
// That is no moved file to look for by name but one that cannot be read, and the session's
// report says so; the other slots load.
TEST(SessionSearchPathTest, SomethingOtherThanAFileWhereTheFileWasIsReportedUnreadable)
{
    SessionSearchRig r;
    r.saveSessionOf({ "Folder.wav", "Pipe.wav", "Dangling.wav", "Kept.wav" });
    // Copies of each name in a search folder: none of them may be taken instead.
    for (const char* name : { "Folder.wav", "Pipe.wav", "Dangling.wav" })
        ASSERT_TRUE(r.library.getChildFile(name).copyFileTo(r.moved.getChildFile(name)));
    const auto folder = r.library.getChildFile("Folder.wav");
    const auto pipe = r.library.getChildFile("Pipe.wav");
    const auto dangling = r.library.getChildFile("Dangling.wav");
    for (const auto& f : { folder, pipe, dangling })
        ASSERT_TRUE(f.deleteFile());
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(::symlink(r.files.child("nowhere.wav").getFullPathName().toRawUTF8(),
                        dangling.getFullPathName().toRawUTF8()),
              0);
    r.prefs().irSearchPaths = r.moved.getFullPathName();

    r.openDocument();
    auto* failed = r.report();
    ASSERT_NE(failed, nullptr) << "nothing was offered for locating: the three are not missing";
    EXPECT_EQ(failed->getMessageText(), "The following files could not be imported.\n\n"
                                        "Folder.wav: File data cannot be read.\n"
                                        "Pipe.wav: File data cannot be read.\n"
                                        "Dangling.wav: File data cannot be read.\n");
    r.pressReportButton("OK");
    EXPECT_EQ(r.path(0), "");
    EXPECT_EQ(r.path(1), "");
    EXPECT_EQ(r.path(2), "");
    EXPECT_EQ(r.path(3), r.library.getChildFile("Kept.wav").getFullPathName());
    EXPECT_EQ(r.central.getSessionTitle(), "mix") << "nothing was found elsewhere";
}

// Session > Open hands the search for moved files to a worker: the command returns at once,
// with the search's box open over the window, and the session changes once the search ends.
TEST(SessionSearchPathTest, OpenReturnsWhileTheSearchRunsWithItsBoxOpen)
{
    SessionSearchRig r;
    r.saveSessionOf({ "Moved.wav" });
    const auto moved = r.moved.getChildFile("deep/er/Moved.wav");
    ASSERT_TRUE(moved.getParentDirectory().createDirectory());
    ASSERT_TRUE(r.library.getChildFile("Moved.wav").moveFileTo(moved));
    r.prefs().irSearchPaths = r.moved.getFullPathName();

    r.rig.choosers.addAnswer(r.document);
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdOpenSession);
    auto* box = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(box, nullptr) << "the command searched on the message thread";
    EXPECT_EQ(box->getName(), "Open Session");
    EXPECT_EQ(r.path(0), "") << "nothing opened yet";

    if (auto* opener = r.central.getSessionOpener())
        opener->waitForSearch();
    runPendingMessages();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(r.path(0), moved.getFullPathName());
    EXPECT_EQ(r.central.getSessionTitle(), "mix*");
}
