#include "CountingAllocator.h"
#include "ScopedTempFolder.h"

#include <ZELFileUtilities.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace
{
juce::MemoryBlock bytesOf(const char* text) { return juce::MemoryBlock(text, std::strlen(text)); }

juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Fails one stage of every replacement while installed; with stage -1, fails none but
// flips one byte of the temporary file once it is written, as a failing disk would.
class FailingStage : public ZELFileFaultInjector
{
public:
    explicit FailingStage(int s) : stage(s) { ZELFile_SetFaultInjector(this); }
    ~FailingStage() override { ZELFile_SetFaultInjector(nullptr); }
    bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File&) override { return s == stage; }
    void temporaryWritten(const juce::File& temporary, const juce::File&) override
    {
        if (stage >= 0)
            return;
        juce::MemoryBlock bytes;
        ASSERT_TRUE(temporary.loadFileAsData(bytes));
        ASSERT_GT(bytes.getSize(), 3u);
        static_cast<char*>(bytes.getData())[3] ^= 0x01;
        ASSERT_TRUE(temporary.replaceWithData(bytes.getData(), bytes.getSize()));
    }

private:
    int stage;
};

mode_t modeOf(const juce::File& file)
{
    struct stat info {};
    ::stat(file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}
} // namespace

TEST(ZELFileUtilitiesTest, ReplaceWritesExactlyTheBytesAndLeavesNothingElse)
{
    ScopedTempFolder tmp;
    const auto target = tmp.child("cab.syx");

    ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("first version")), eZELFileWriteOk);
    EXPECT_EQ(contentsOf(target), bytesOf("first version"));

    ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("v2")), eZELFileWriteOk);
    EXPECT_EQ(contentsOf(target), bytesOf("v2")) << "a shorter file must not keep the old tail";

    ASSERT_EQ(ZELFile_ReplaceContents(target, nullptr, 0), eZELFileWriteOk);
    EXPECT_TRUE(target.existsAsFile());
    EXPECT_EQ(target.getSize(), 0);

    EXPECT_EQ(tmp.entries(), juce::StringArray("cab.syx"));
}

TEST(ZELFileUtilitiesTest, ReplaceWorksForNamesAtTheFileSystemsLimit)
{
    // 255 bytes is the longest name most file systems take; the temporary file beside the
    // target must still fit. Two-byte characters make sure the name is not cut inside one.
    ScopedTempFolder tmp;
    struct Case
    {
        const char* what;
        juce::String name;
    };
    const Case cases[] = {
        { "ASCII", juce::String::repeatedString("a", 251) + ".syx" },
        { "two-byte characters", juce::String::repeatedString(juce::String(juce::CharPointer_UTF8("\xc3\xa9")), 125)
                                     + "x.syx" },
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(c.name.getNumBytesAsUTF8(), 255u) << c.what;
        const auto target = tmp.child(c.name);
        ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("first")), eZELFileWriteOk) << c.what;
        ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("second")), eZELFileWriteOk) << c.what;
        EXPECT_EQ(contentsOf(target), bytesOf("second")) << c.what;
    }
    EXPECT_EQ(tmp.entries().size(), 2);
}

TEST(ZELFileUtilitiesTest, ReplaceCreatesMissingFolders)
{
    ScopedTempFolder tmp;
    const auto target = tmp.child("a/b/c/cab.ir");
    ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("data")), eZELFileWriteOk);
    EXPECT_EQ(contentsOf(target), bytesOf("data"));
}

TEST(ZELFileUtilitiesTest, ReplaceThroughASymbolicLinkReplacesTheLinkedFileAndKeepsTheLink)
{
    ScopedTempFolder tmp;
    const auto real = tmp.child("real.syx");
    const auto link = tmp.child("link.syx");
    ASSERT_TRUE(real.replaceWithData("old", 3));
    ASSERT_TRUE(real.createSymbolicLink(link, false));

    ASSERT_EQ(ZELFile_ReplaceContents(link, bytesOf("new contents")), eZELFileWriteOk);
    EXPECT_TRUE(link.isSymbolicLink());
    EXPECT_EQ(contentsOf(real), bytesOf("new contents"));
}

TEST(ZELFileUtilitiesTest, ReplaceFollowsAChainOfLinksToTheRealFile)
{
    ScopedTempFolder tmp;
    const auto real = tmp.child("real.syx");
    const auto middle = tmp.child("sub/middle.syx");
    const auto first = tmp.child("first.syx");
    ASSERT_TRUE(real.replaceWithData("old", 3));
    ASSERT_TRUE(tmp.child("sub").createDirectory().wasOk());
    // A relative link in another folder, pointed at by an absolute one.
    ASSERT_EQ(::symlink("../real.syx", middle.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(middle.createSymbolicLink(first, false));

    ASSERT_EQ(ZELFile_ReplaceContents(first, bytesOf("through two links")), eZELFileWriteOk);
    EXPECT_EQ(contentsOf(real), bytesOf("through two links"));
    EXPECT_TRUE(first.isSymbolicLink());
    EXPECT_TRUE(middle.isSymbolicLink());
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "first.syx", "real.syx", "sub" }));

    // Links that point at each other lead nowhere: refused, both left as they are.
    const auto a = tmp.child("a.syx");
    const auto b = tmp.child("b.syx");
    ASSERT_TRUE(a.createSymbolicLink(b, false));
    ASSERT_TRUE(b.createSymbolicLink(a, false));
    EXPECT_EQ(ZELFile_ReplaceContents(a, bytesOf("x")), eZELFileWriteTargetNotAFile);
    EXPECT_TRUE(a.isSymbolicLink());
    EXPECT_TRUE(b.isSymbolicLink());
}

TEST(ZELFileUtilitiesTest, ReplaceKeepsThePermissionsAndRefusesAReadOnlyFile)
{
    ScopedTempFolder tmp;
    const auto target = tmp.child("cab.syx");
    ASSERT_TRUE(target.replaceWithData("old", 3));

    // The replacement keeps the old file's bits, and its group where the system allows.
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &before), 0);
    const bool groupChanged = ::chown(target.getFullPathName().toRawUTF8(), static_cast<uid_t>(-1), before.st_gid + 1) == 0;
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &before), 0);
    ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("new")), eZELFileWriteOk);
    EXPECT_EQ(modeOf(target), 0640u);
    struct stat after {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &after), 0);
    if (groupChanged)
    {
        EXPECT_EQ(after.st_gid, before.st_gid);
    }

    // Read-only for everyone: refused as it stands, whoever runs the program.
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_EQ(ZELFile_ReplaceContents(target, bytesOf("must not land")), eZELFileWriteNotWritable);
    EXPECT_EQ(contentsOf(target), bytesOf("new"));
    EXPECT_EQ(modeOf(target), 0444u);
    EXPECT_EQ(tmp.entries(), juce::StringArray("cab.syx"));
    EXPECT_TRUE(ZELFile_WriteResultText(eZELFileWriteNotWritable).contains("read-only"));

    // The same through a link: the link's own bits do not count, the file's do.
    const auto link = tmp.child("link.syx");
    ASSERT_TRUE(target.createSymbolicLink(link, false));
    EXPECT_EQ(ZELFile_ReplaceContents(link, bytesOf("must not land")), eZELFileWriteNotWritable);
    EXPECT_EQ(contentsOf(target), bytesOf("new"));
}

TEST(ZELFileUtilitiesTest, AWriteRemovesTheTemporaryFilesAKilledWriteOfTheSameTargetLeft)
{
    ScopedTempFolder tmp;
    const auto target = tmp.child("cab.syx");
    ASSERT_TRUE(target.replaceWithData("old", 3));
    // What writes killed before their rename leave: some with tags of fewer digits.
    for (const char* stale : { ".cab.syx.0123456789abcdef.tmp", ".cab.syx.7f.tmp" })
        ASSERT_TRUE(tmp.child(stale).replaceWithText("half written"));
    // Files that are not temporary files of this target stay.
    const char* const others[] = { ".other.syx.0123456789abcdef.tmp", ".cab.syx.notes.tmp", "cab.syx.0123.tmp",
                                   ".cab.syx.x.0123456789abcdef.tmp" };
    for (const char* other : others)
        ASSERT_TRUE(tmp.child(other).replaceWithText("keep"));

    ASSERT_EQ(ZELFile_ReplaceContents(target, bytesOf("new")), eZELFileWriteOk);
    EXPECT_EQ(contentsOf(target), bytesOf("new"));
    juce::StringArray expected(others, 4);
    expected.add("cab.syx");
    expected.sort(false);
    EXPECT_EQ(tmp.entries(), expected);
}

// Every way a replacement can fail leaves the old file byte-identical and no temporary file.
TEST(ZELFileUtilitiesTest, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile)
{
    const juce::MemoryBlock original = bytesOf("the user's only copy of this IR");

    struct Case
    {
        const char* what;
        int stage; // -1: nothing fails, but the temporary file changes on disk after it is written
        ZEL_FILE_WRITE_RESULT expected;
    };
    const Case cases[] = {
        { "temporary file cannot be opened", eZELFileStageOpenTemp, eZELFileWriteTempNotCreated },
        { "write fails", eZELFileStageWrite, eZELFileWriteFailed },
        { "read-back differs", -1, eZELFileWriteVerifyFailed },
        { "rename over the target fails", eZELFileStageReplace, eZELFileWriteReplaceFailed },
    };

    for (const auto& c : cases)
    {
        ScopedTempFolder tmp;
        const auto target = tmp.child("cab.syx");
        ASSERT_EQ(ZELFile_ReplaceContents(target, original), eZELFileWriteOk);

        FailingStage failing(c.stage);
        EXPECT_EQ(ZELFile_ReplaceContents(target, bytesOf("replacement that must not land")), c.expected) << c.what;
        EXPECT_EQ(contentsOf(target), original) << c.what;
        EXPECT_EQ(tmp.entries(), juce::StringArray("cab.syx")) << c.what;
    }
}

// Files replaced together (an IR's .syx and .ir): a failure before the moves leaves both old;
// a failing move stops the ones after it; no temporary file is left either way.
TEST(ZELFileUtilitiesTest, FilesReplacedTogetherAreAllNewOrAllOldUnlessAMoveFails)
{
    // Fails one stage of the replacement of the file of one name.
    class FailingTarget : public ZELFileFaultInjector
    {
    public:
        FailingTarget(int s, const char* n) : stage(s), name(n) { ZELFile_SetFaultInjector(this); }
        ~FailingTarget() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File& target) override
        {
            return s == stage && target.getFileName() == name;
        }

    private:
        int stage;
        juce::String name;
    };

    struct Case
    {
        const char* what;
        int stage; // -1: none fails
        const char* failing;
        ZEL_FILE_WRITE_RESULT expected;
        int failedIndex;
        bool syxNew, irNew;
    };
    const Case cases[] = {
        { "both written", -1, "", eZELFileWriteOk, -1, true, true },
        { "the first cannot be opened", eZELFileStageOpenTemp, "cab.syx", eZELFileWriteTempNotCreated, 0, false, false },
        { "the first cannot be written", eZELFileStageWrite, "cab.syx", eZELFileWriteFailed, 0, false, false },
        { "the second cannot be written", eZELFileStageWrite, "cab.ir", eZELFileWriteFailed, 1, false, false },
        { "the first cannot be moved", eZELFileStageReplace, "cab.syx", eZELFileWriteReplaceFailed, 0, false, false },
        { "the second cannot be moved", eZELFileStageReplace, "cab.ir", eZELFileWriteReplaceFailed, 1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedTempFolder tmp;
        const auto syx = tmp.child("cab.syx"), ir = tmp.child("cab.ir");
        ASSERT_TRUE(syx.replaceWithText("old syx") && ir.replaceWithText("old ir"));
        FailingTarget failing(c.stage, c.failing);
        int failedIndex = 7;
        EXPECT_EQ(ZELFile_ReplaceContentsTogether({ { syx, bytesOf("new syx") }, { ir, bytesOf("new ir") } },
                                                  &failedIndex),
                  c.expected);
        EXPECT_EQ(failedIndex, c.failedIndex);
        EXPECT_EQ(contentsOf(syx), bytesOf(c.syxNew ? "new syx" : "old syx"));
        EXPECT_EQ(contentsOf(ir), bytesOf(c.irNew ? "new ir" : "old ir"));
        EXPECT_EQ(tmp.entries(), juce::StringArray({ "cab.ir", "cab.syx" }));
    }
}

// What a process killed between the two moves leaves: the first file new, the second old, and
// the second's new contents in a hidden temporary file beside it (which the next write of that
// file removes). Seen from inside the replacement, at the moment the second move is due.
TEST(ZELFileUtilitiesTest, BetweenTheMovesOfFilesReplacedTogetherTheFirstIsNewAndTheSecondOld)
{
    class Watcher : public ZELFileFaultInjector
    {
    public:
        explicit Watcher(const ScopedTempFolder& f) : folder(f) { ZELFile_SetFaultInjector(this); }
        ~Watcher() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File& target) override
        {
            if (stage == eZELFileStageReplace && target.getFileName() == "cab.ir")
            {
                entries = folder.entries();
                syx = contentsOf(folder.child("cab.syx"));
                ir = contentsOf(folder.child("cab.ir"));
                temporary = contentsOf(folder.child(entries[0]));
            }
            return false;
        }
        const ScopedTempFolder& folder;
        juce::StringArray entries;
        juce::MemoryBlock syx, ir, temporary;
    };

    ScopedTempFolder tmp;
    ASSERT_TRUE(tmp.child("cab.syx").replaceWithText("old syx") && tmp.child("cab.ir").replaceWithText("old ir"));
    Watcher watcher(tmp);
    ASSERT_EQ(ZELFile_ReplaceContentsTogether(
                  { { tmp.child("cab.syx"), bytesOf("new syx") }, { tmp.child("cab.ir"), bytesOf("new ir") } }),
              eZELFileWriteOk);
    EXPECT_EQ(watcher.syx, bytesOf("new syx"));
    EXPECT_EQ(watcher.ir, bytesOf("old ir"));
    ASSERT_EQ(watcher.entries.size(), 3);
    EXPECT_TRUE(watcher.entries[0].startsWith(".cab.ir.") && watcher.entries[0].endsWith(".tmp")) << watcher.entries[0];
    EXPECT_EQ(watcher.temporary, bytesOf("new ir"));
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "cab.ir", "cab.syx" }));
    EXPECT_EQ(contentsOf(tmp.child("cab.ir")), bytesOf("new ir"));
}

TEST(ZELFileUtilitiesTest, ReplaceRefusesWhenSomethingElseIsInTheWay)
{
    ScopedTempFolder tmp;

    // A folder where the file should be: it stays, with what it holds.
    const auto folderTarget = tmp.child("cab.syx");
    ASSERT_TRUE(folderTarget.createDirectory().wasOk());
    ASSERT_TRUE(folderTarget.getChildFile("inside.txt").replaceWithText("keep"));
    EXPECT_EQ(ZELFile_ReplaceContents(folderTarget, bytesOf("x")), eZELFileWriteTargetNotAFile);
    EXPECT_TRUE(folderTarget.isDirectory());
    EXPECT_EQ(folderTarget.getChildFile("inside.txt").loadFileAsString(), "keep");

    // A regular file where the folder should be.
    const auto fileAsFolder = tmp.child("notAFolder");
    ASSERT_TRUE(fileAsFolder.replaceWithText("plain file"));
    EXPECT_EQ(ZELFile_ReplaceContents(fileAsFolder.getChildFile("cab.syx"), bytesOf("x")), eZELFileWriteNoFolder);
    EXPECT_EQ(ZELFile_ReplaceContents(fileAsFolder.getChildFile("deeper/cab.syx"), bytesOf("x")),
              eZELFileWriteNoFolder);
    EXPECT_EQ(fileAsFolder.loadFileAsString(), "plain file");

    EXPECT_EQ(ZELFile_ReplaceContents(juce::File(), bytesOf("x")), eZELFileWriteTargetNotAFile);
    EXPECT_EQ(ZELFile_ReplaceContents(tmp.child("a.syx"), nullptr, 4), eZELFileWriteBadArguments);

    EXPECT_EQ(tmp.entries(), juce::StringArray({ "cab.syx", "notAFolder" }));
}

// The target's folder moved away (renamed) at each moment of a write: the write fails, the moved
// folder keeps no temporary file and gets no new file (an old one moves along unchanged), and
// nothing is made at the folder's old path.
TEST(ZELFileUtilitiesTest, AFolderMovedWhileItsFileIsWrittenKeepsNothingOfTheWrite)
{
    // Renames the folder once, at the stage given (-1: once the temporary file is written).
    class Mover : public ZELFileFaultInjector
    {
    public:
        Mover(int s, juce::File f, juce::File t) : stage(s), from(std::move(f)), to(std::move(t))
        {
            ZELFile_SetFaultInjector(this);
        }
        ~Mover() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File&) override
        {
            if (static_cast<int>(s) == stage)
                move();
            return false;
        }
        void temporaryWritten(const juce::File&, const juce::File&) override
        {
            if (stage < 0)
                move();
        }
        bool moved = false;

    private:
        void move()
        {
            if (! moved)
                moved = ::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
        }
        int stage;
        juce::File from, to;
    };

    const struct
    {
        const char* when;
        int stage;
    } cases[] = {
        { "as the temporary file is made", eZELFileStageOpenTemp },
        { "before the data is written", eZELFileStageWrite },
        { "once the data is written", -1 },
        { "as the new file is moved over the old", eZELFileStageReplace },
    };
    for (const auto& c : cases)
        for (const bool replacing : { false, true })
        {
            SCOPED_TRACE(juce::String(c.when) + (replacing ? ", over an old file" : ", a new file"));
            ScopedTempFolder tmp;
            const auto folder = tmp.child("dest"), moved = tmp.child("moved");
            ASSERT_TRUE(folder.createDirectory().wasOk());
            if (replacing)
            {
                ASSERT_TRUE(folder.getChildFile("cab.syx").replaceWithText("old"));
            }

            Mover mover(c.stage, folder, moved);
            EXPECT_NE(ZELFile_ReplaceContents(folder.getChildFile("cab.syx"), bytesOf("new")), eZELFileWriteOk);
            ASSERT_TRUE(mover.moved);

            EXPECT_EQ(tmp.entries(), juce::StringArray("moved"));
            juce::StringArray left;
            for (const auto& entry : juce::RangedDirectoryIterator(moved, false, "*", juce::File::findFilesAndDirectories))
                left.add(entry.getFile().getFileName());
            EXPECT_EQ(left, replacing ? juce::StringArray("cab.syx") : juce::StringArray());
            if (replacing)
            {
                EXPECT_EQ(contentsOf(moved.getChildFile("cab.syx")), bytesOf("old"));
            }
        }
}

// A failed write gives the caller that asks the system's reason: the error number a stage failed
// with (here made to fail as the system would), or the system's own; 0 for a write that succeeded
// and for a failure that is no error of the system's. The old file stays and no temporary file does.
TEST(ZELFileUtilitiesTest, AFailedWriteGivesTheSystemsReasonToTheCallerThatAsks)
{
    class FailingWithError : public ZELFileFaultInjector
    {
    public:
        FailingWithError(int s, int e) : stage(s), error(e) { ZELFile_SetFaultInjector(this); }
        ~FailingWithError() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File&) override { return s == stage; }
        int failureError(ZEL_FILE_WRITE_STAGE, const juce::File&) override { return error; }

    private:
        int stage, error;
    };

    const struct
    {
        const char* what;
        int stage, error;
        ZEL_FILE_WRITE_RESULT expected;
    } cases[] = {
        { "a full disk as the temporary file is made", eZELFileStageOpenTemp, ENOSPC, eZELFileWriteTempNotCreated },
        { "a full disk as the data is written", eZELFileStageWrite, ENOSPC, eZELFileWriteFailed },
        { "a full quota as the data is written", eZELFileStageWrite, EDQUOT, eZELFileWriteFailed },
        { "a failing disk as the data is written", eZELFileStageWrite, EIO, eZELFileWriteFailed },
        { "a read-only file system at the move", eZELFileStageReplace, EROFS, eZELFileWriteReplaceFailed },
        { "a failure without a reason", eZELFileStageWrite, 0, eZELFileWriteFailed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedTempFolder tmp;
        const auto target = tmp.child("cab.syx");
        ASSERT_TRUE(target.replaceWithText("old"));
        FailingWithError failing(c.stage, c.error);
        int error = -1;
        EXPECT_EQ(ZELFile_ReplaceContents(target, bytesOf("new"), &error), c.expected);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(contentsOf(target), bytesOf("old"));
        EXPECT_EQ(tmp.entries(), juce::StringArray("cab.syx"));
    }

    ScopedTempFolder tmp;
    int error = -1;
    // The system's own: a name longer than a file system takes (the temporary file's is shortened).
    const auto tooLong = tmp.child(juce::String::repeatedString("a", 300) + ".syx");
    EXPECT_EQ(ZELFile_ReplaceContents(tooLong, bytesOf("new"), &error), eZELFileWriteReplaceFailed);
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_TRUE(tmp.entries().isEmpty());
    // A file where the folder should be made.
    ASSERT_TRUE(tmp.child("file").replaceWithText("plain"));
    error = -1;
    EXPECT_EQ(ZELFile_ReplaceContents(tmp.child("file/sub/cab.syx"), bytesOf("new"), &error), eZELFileWriteNoFolder);
    EXPECT_EQ(error, EEXIST);
    // Not the system's: the written file reads back otherwise (FailingStage -1 changes it).
    {
        FailingStage changed(-1);
        error = -1;
        EXPECT_EQ(ZELFile_ReplaceContents(tmp.child("cab.syx"), bytesOf("new contents"), &error),
                  eZELFileWriteVerifyFailed);
        EXPECT_EQ(error, 0);
    }
    error = -1;
    EXPECT_EQ(ZELFile_ReplaceContents(tmp.child("cab.syx"), bytesOf("new"), &error), eZELFileWriteOk);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(tmp.entries(), juce::StringArray({ "cab.syx", "file" }));

    // The system's words for the reasons a batch names.
    EXPECT_EQ(ZELFile_SystemErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(ZELFile_SystemErrorText(EROFS), "Read-only file system");
}

TEST(ZELFileUtilitiesTest, LoadWholeReadsWithinTheLimitAndRefusesTheRest)
{
    ScopedTempFolder tmp;
    const auto exact = tmp.child("exact.syx");
    ASSERT_TRUE(exact.replaceWithData(juce::String::repeatedString("a", 100).toRawUTF8(), 100));
    const auto empty = tmp.child("empty.syx");
    ASSERT_TRUE(empty.create().wasOk());
    const auto folder = tmp.child("folder.syx");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto fifo = tmp.child("pipe.syx");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        juce::File file;
        juce::int64 limit;
        ZEL_FILE_LOAD_RESULT expected;
        size_t size;
    };
    const Case cases[] = {
        { exact, 100, eZELFileLoadOk, 100 },
        { exact, 99, eZELFileLoadTooLarge, 0 },
        { empty, 100, eZELFileLoadOk, 0 },
        { folder, 100, eZELFileLoadNotAFile, 0 },
        { tmp.child("missing.syx"), 100, eZELFileLoadMissing, 0 },
        { juce::File(), 100, eZELFileLoadMissing, 0 },
        // A device reads as whatever it gives (nothing, here), not as an empty file.
        { juce::File("/dev/null"), 100, eZELFileLoadNotAFile, 0 },
        // A pipe named like a dump is refused before it is opened, which would wait for a writer.
        { fifo, 100, eZELFileLoadNotAFile, 0 },
    };
    // The loader of files a listing named regular opens before it asks: it gives the same
    // answers, and it never waits on the pipe either.
    for (const auto load : { &ZELFile_LoadWhole, &ZELFile_LoadListedFile })
        for (const auto& c : cases)
        {
            juce::MemoryBlock block(bytesOf("untouched"));
            EXPECT_EQ(load(c.file, block, c.limit), c.expected)
                << c.file.getFullPathName() << (load == &ZELFile_LoadWhole ? " (whole)" : " (listed)");
            if (c.expected == eZELFileLoadOk)
                EXPECT_EQ(block.getSize(), c.size);
            else
                EXPECT_EQ(block, bytesOf("untouched")) << "a failed load must not touch the block";
        }
}

// The walk meets the same files in the same order as the framework's recursive iterator (the
// reference), through nested and hidden folders, links to folders (one leading back up, which
// must not loop), a link to a file, a broken link, a pipe and names made of dots; and it tells
// which are regular files as a stat of each would.
TEST(ZELFileUtilitiesTest, WalkFilesMeetsWhatTheFrameworksIteratorMeetsInItsOrder)
{
    ScopedTempFolder tmp;
    for (const char* name : { "a.wav", "b.syx", ".hidden.ir", "...", "Sub/c.wav", "Sub/Deeper/d.ir",
                              ".dot/e.syx", "Other/f.txt", "Other/g h.wav" })
    {
        ASSERT_TRUE(tmp.child(name).getParentDirectory().createDirectory());
        ASSERT_TRUE(tmp.child(name).replaceWithText("x")) << name;
    }
    ASSERT_EQ(::mkfifo(tmp.child("Sub/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(tmp.child("Other").createSymbolicLink(tmp.child("Sub/to other"), false));
    ASSERT_TRUE(tmp.get().createSymbolicLink(tmp.child("Sub/Deeper/to top"), false));
    ASSERT_TRUE(tmp.child("a.wav").createSymbolicLink(tmp.child("Other/to a.wav"), false));
    ASSERT_TRUE(tmp.child("gone").createSymbolicLink(tmp.child("broken.wav"), false));

    juce::StringArray expected;
    for (const auto& e : juce::RangedDirectoryIterator(tmp.get(), true, "*", juce::File::findFiles,
                                                       juce::File::FollowSymlinks::noCycles))
    {
        struct stat info;
        const bool regular = ::stat(e.getFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
        expected.add(e.getFile().getFullPathName() + (regular ? " regular" : " other"));
    }
    juce::StringArray walked;
    ZELFile_WalkFiles(tmp.get(), [&](const juce::File& file, bool regular) {
        walked.add(file.getFullPathName() + (regular ? " regular" : " other"));
        return true;
    });
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(walked.contains(tmp.child("Sub/to other/g h.wav").getFullPathName() + " regular"));
    EXPECT_TRUE(walked.contains(tmp.child("Sub/pipe.wav").getFullPathName() + " other"));
    EXPECT_TRUE(walked.contains(tmp.child("broken.wav").getFullPathName() + " other"));

    // Asked to stop, it visits nothing more.
    int visits = 0;
    ZELFile_WalkFiles(tmp.get(), [&](const juce::File&, bool) { return ++visits < 3; });
    EXPECT_EQ(visits, 3);
}

// What the walk makes on the heap: for a folder, the string of its path (which its files share)
// and the system's listing of it; for a file, its name. The names of a long listing are made one
// after the other and kept: anything else made beside them and freed only later would leave gaps
// among them, which the next listing's names fill one here and one there, holding on to the
// pages of the whole listing before them once that is freed.
TEST(ZELFileUtilitiesTest, AWalkMakesEachFolderItsPathAndEachFileItsNameAndNothingElse)
{
    if (!AllocationCounter::isActive())
        GTEST_SKIP() << "the sanitizers own the heap";
    ScopedTempFolder tmp;
    constexpr int kPacks = 3, kFoldersEach = 4, kFilesEach = 5;
    for (int p = 0; p < kPacks; ++p)
        for (int f = 0; f < kFoldersEach; ++f)
            for (int k = 0; k < kFilesEach; ++k)
            {
                const auto file = tmp.child("Pack " + juce::String(p) + "/Mic " + juce::String(f) + "/Cab "
                                            + juce::String(k) + ".wav");
                ASSERT_TRUE(file.getParentDirectory().createDirectory());
                ASSERT_TRUE(file.replaceWithText("x"));
            }
    constexpr int kFolders = 1 + kPacks + kPacks * kFoldersEach, kFiles = kPacks * kFoldersEach * kFilesEach;

    int visited = 0;
    size_t made = 0;
    {
        AllocationCounter counter;
        ZELFile_WalkListedFiles(tmp.get(), [&](const ZEL_LISTED_FILE&) { return ++visited > 0; });
        made = counter.count();
    }
    EXPECT_EQ(visited, kFiles);
    // One more: the walk's list of the folders it entered.
    EXPECT_LE(made, size_t(kFiles + 2 * kFolders + 1));
}

// A file a walk is visiting loads in the walk's open folder exactly as by its path: the same
// answer and the same bytes for files, links to a file and to a folder, a link to a device, a
// broken link, a pipe (refused at once), a file over the limit, and names with spaces and dots.
// Each entry's name is its name in its folder.
TEST(ZELFileUtilitiesTest, AListedFileLoadsInItsOpenFolderAsByItsPath)
{
    ScopedTempFolder tmp;
    for (const char* name : { "a.syx", "Sub/b c.ir", "Sub/Deeper/..d.syx", "big.syx" })
    {
        ASSERT_TRUE(tmp.child(name).getParentDirectory().createDirectory());
        ASSERT_TRUE(tmp.child(name).replaceWithText(juce::String(name) + " holds this")) << name;
    }
    ASSERT_TRUE(tmp.child("big.syx").replaceWithText(juce::String::repeatedString("x", 300)));
    ASSERT_TRUE(tmp.child("empty.ir").create().wasOk());
    ASSERT_EQ(::mkfifo(tmp.child("Sub/pipe.syx").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(tmp.child("a.syx").createSymbolicLink(tmp.child("Sub/to a.syx"), false));
    ScopedTempFolder outside;
    ASSERT_TRUE(outside.child("e.syx").replaceWithText("e.syx holds this"));
    ASSERT_TRUE(outside.get().createSymbolicLink(tmp.child("outside link"), false));
    ASSERT_TRUE(juce::File("/dev/null").createSymbolicLink(tmp.child("null.syx"), false));
    ASSERT_TRUE(tmp.child("gone").createSymbolicLink(tmp.child("broken.syx"), false));

    juce::StringArray seen;
    int loaded = 0;
    ZELFile_WalkListedFiles(tmp.get(), [&](const ZEL_LISTED_FILE& listed) {
        EXPECT_EQ(listed.name, listed.file().getFileName());
        juce::MemoryBlock byName(bytesOf("untouched")), byPath(bytesOf("untouched"));
        const auto inFolder = ZELFile_LoadListedFile(listed, byName, 100);
        EXPECT_EQ(inFolder, ZELFile_LoadListedFile(listed.file(), byPath, 100)) << listed.file().getFullPathName();
        // Compared as bytes: the framework's comparison of two empty blocks hands null to memcmp.
        const auto* a = static_cast<const uint8_t*>(byName.getData());
        const auto* b = static_cast<const uint8_t*>(byPath.getData());
        EXPECT_EQ(std::vector<uint8_t>(a, a + byName.getSize()), std::vector<uint8_t>(b, b + byPath.getSize()))
            << listed.file().getFullPathName();
        loaded += inFolder == eZELFileLoadOk ? 1 : 0;
        seen.add(listed.file().getRelativePathFrom(tmp.get()) + " " + ZELFile_LoadResultText(inFolder));
        return true;
    });
    seen.sort(false);
    EXPECT_EQ(seen, juce::StringArray({ "Sub/Deeper/..d.syx The file was read.", "Sub/b c.ir The file was read.",
                                        "Sub/pipe.syx This is not a file.", "Sub/to a.syx The file was read.",
                                        "a.syx The file was read.", "big.syx The file is too large.",
                                        "broken.syx The file does not exist.", "empty.ir The file was read.",
                                        "null.syx This is not a file.", "outside link/e.syx The file was read." }));
    EXPECT_EQ(loaded, 6);
}

TEST(ZELFileUtilitiesTest, NamesFromOutsideStayBelowTheirFolder)
{
    // The framework reads a path that begins with "~" as the home folder and one with "/" as the
    // root; a name found in a folder or typed by the user means a child of the folder.
    const juce::File folder("/tmp/out");
    struct Case
    {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        { "Cab.syx", "/tmp/out/Cab.syx" },
        { "~ Cab.syx", "/tmp/out/~ Cab.syx" },
        { "~", "/tmp/out/~" },
        { "~/x.syx", "/tmp/out/~/x.syx" },
        { "/etc/passwd", "/tmp/out/etc/passwd" },
        { "Sub/~Cab.wav", "/tmp/out/Sub/~Cab.wav" },
        { "a ~b", "/tmp/out/a ~b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZELFile_ChildOf(folder, c.name).getFullPathName(), juce::String(c.path));
    }
}
