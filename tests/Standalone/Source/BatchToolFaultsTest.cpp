// What the three batch tools keep when things go wrong, each over the tree of every kind of IR
// file: a write that fails (for the one file, or for the whole destination), a batch cancelled in
// the middle, existing files the user did not agree to replace, and a destination that would put
// an output on a source. Every destination file is
// whole or absent afterwards and every source is byte for byte as it was.

#include "BatchToolTree.h"
#include "ScopedFailingWrite.h"

#include <IR2SyxThread.h>
#include <IRPhaseInvertThread.h>
#include <IRWavLayout.h>
#include <RefIrBatchThread.h>
#include <ToolBatchThread.h>
#include <ZELFileUtilities.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace WorkerTestFiles;

namespace
{
struct TOOL
{
    const char* name;
    const char* patterns;
    const char* writeError; // the log line of a failed write begins with it, the reason follows
    // The worker over the files, and where it writes the output of a source.
    std::function<std::unique_ptr<ToolBatchThread>(BatchToolTree::SessionEngine&, const juce::Array<juce::File>&,
                                                   const juce::File& in, const juce::File& out, std::atomic<double>*)>
        make;
    std::function<juce::File(const juce::File& in, const juce::File& out, const juce::File& source)> outputOf;
};

std::vector<TOOL> tools()
{
    return {
        { "IR2Syx", IR2SyxThread::kPatterns, "Error writing .syx file to disk",
          [](auto&, const auto& files, const auto& in, const auto& out, auto* progress) -> std::unique_ptr<ToolBatchThread>
          {
              ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
              version.model = 7;
              return std::make_unique<IR2SyxThread>(files, in, out, progress, eOutputFormatStandard,
                                                    version, ZELSysexMsg::PAYLOAD_GET_SYSINFO {});
          },
          [](const auto& in, const auto& out, const auto& source) { return IR2SyxThread::outputFileFor(in, out, source); } },
        { "IR Phase Invert", IRPhaseInvertThread::kPatterns, "Error writing the inverted file to disk",
          [](auto&, const auto& files, const auto& in, const auto& out, auto* progress) -> std::unique_ptr<ToolBatchThread>
          { return std::make_unique<IRPhaseInvertThread>(files, in, out, progress); },
          [](const auto& in, const auto& out, const auto& source)
          { return IRPhaseInvertThread::outputFileFor(in, out, source); } },
        { "Ref IR Batch", RefIrBatchThread::kPatterns, "Error writing .syx file to disk",
          [](auto&, const auto& files, const auto& in, const auto& out, auto* progress) -> std::unique_ptr<ToolBatchThread>
          {
              RefIrBatchThread::REFERENCE spectrum;
              EXPECT_EQ(RefIrBatchThread::makeReference(in.getChildFile("Vantor Cab.syx"), 1, spectrum),
                        RefIrBatchThread::ReferenceResult::ok);
              return std::make_unique<RefIrBatchThread>(files, in, out, progress, eOutputFormatQuelvar,
                                                        spectrum);
          },
          // A mono source's dump, as Viv2Uza names it.
          [](const auto& in, const auto& out, const auto& source)
          { return ToolBatchThread::mirroredPath(in, out, source, "SYX", source.getFileNameWithoutExtension() + ".syx"); } },
    };
}

// True when the file is a whole file of its kind: a dump that checks out, a WAV file the
// importer reads, an .ir file of this system.
bool whole(const juce::File& file)
{
    const auto data = contentsOf(file);
    if (file.hasFileExtension("syx"))
        return IR_UnpackSysexToUint(data, nullptr, nullptr) || IR_UnpackRawSysexToUint(data, nullptr);
    if (file.hasFileExtension("ir"))
    {
        juce::String name;
        std::vector<double> samples(8192);
        return IR_DecodeIrFile(data, name, samples.data()) == eIRFileReadOk;
    }
    juce::MemoryInputStream in(data, false);
    const auto layout = IR_ReadWavLayout(in, (juce::int64) data.getSize());
    return layout.kind == IR_WAV_LAYOUT::eWavReadable && layout.frames > 0;
}

// Every file under the folder is whole, and none is a temporary file left by a write.
void expectOnlyWholeFiles(const juce::File& folder, const char* tool)
{
    for (const auto& name : filesUnder(folder))
    {
        const auto file = folder.getChildFile(name);
        EXPECT_FALSE(file.getFileName().startsWith(".")) << tool << ": " << name;
        EXPECT_TRUE(whole(file)) << tool << ": " << name;
    }
}

// The tree, an engine with a session for the reference, and the output folder of one tool's run.
struct RUN
{
    explicit RUN(const TOOL& t) : tool(t), tree(tmp.child("in")) { EXPECT_TRUE(tree.ok) << t.name; }

    std::unique_ptr<ToolBatchThread> worker(const juce::Array<juce::File>& files)
    {
        auto w = tool.make(session, files, tree.root, out, &progress);
        w->setErrorLogFolder(tmp.child("desktop"));
        return w;
    }
    juce::Array<juce::File> allFiles() const { return ToolBatchThread::findFiles(tree.root, tool.patterns, true); }
    juce::File outputOf(const juce::File& source) const { return tool.outputOf(tree.root, out, source); }

    const TOOL& tool;
    ScopedTempFolder tmp;
    BatchToolTree::Tree tree;
    BatchToolTree::SessionEngine session;
    juce::File out = tmp.child("out");
    std::atomic<double> progress { 0.0 };
};
} // namespace

TEST(BatchToolFaultsTest, AFailedWriteKeepsTheOldFileAndTheBatchGoesOn)
{
    for (const auto& tool : tools())
    {
        RUN r(tool);
        // The output of the Standard dump exists from before and its replacement fails.
        const auto target = r.outputOf(r.tree.standardDump);
        ASSERT_TRUE(writeBytes(target, { 'o', 'l', 'd' }));
        auto worker = r.worker(r.allFiles());
        {
            ScopedFailingWrite failing(eZELFileStageReplace, target);
            worker->run();
        }

        EXPECT_EQ(contentsOf(target), juce::MemoryBlock("old", 3)) << tool.name;
        EXPECT_TRUE(BatchToolTree::logLines(worker->getErrorLogFile()).joinIntoString("\n").contains(
            "Source IR: " + r.tree.standardDump.getFullPathName()))
            << tool.name;
        EXPECT_GT(worker->getNumIrsConverted(), 1) << tool.name;
        EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.name;
        // Everything else written is whole, and no temporary file is left behind.
        ASSERT_TRUE(target.deleteFile());
        expectOnlyWholeFiles(r.out, tool.name);
    }
}

// A write that fails for a reason of the whole destination (a full disk or quota, a read-only file
// system, a failing disk) stops the batch at that file, as a destination that cannot be written
// does: no later file is written, and the user is told once. A reason of the one file (no
// permission for it, a name too long) is logged and the batch goes on. Either way the failed
// file's line names the reason in the system's words, its old file stays, and nothing half
// written is left.
TEST(BatchToolFaultsTest, AWriteFailingForTheWholeDestinationStopsTheBatchAndOneFailingForItsFileDoesNot)
{
    const struct
    {
        int error;
        const char* reason;
        bool stops;
    } cases[] = {
        { ENOSPC, "no space left on device", true },  { EDQUOT, "disk quota exceeded", true },
        { EROFS, "read-only file system", true },     { EIO, "input/output error", true },
        { EACCES, "permission denied", false },       { ENAMETOOLONG, "file name too long", false },
    };
    for (const auto& tool : tools())
    {
        // What the whole batch writes.
        int all = 0;
        {
            RUN r(tool);
            auto worker = r.worker(r.allFiles());
            worker->run();
            all = worker->getNumIrsConverted();
        }
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(tool.name) + ", " + c.reason);
            RUN r(tool);
            const auto files = r.allFiles();
            const auto target = r.outputOf(r.tree.standardDump);
            ASSERT_TRUE(writeBytes(target, { 'o', 'l', 'd' }));
            auto worker = r.worker(files);
            {
                ScopedFailingWrite failing(eZELFileStageWrite, target, c.error);
                worker->run();
            }

            EXPECT_EQ(worker->getPhase(), c.stops ? ToolBatchThread::Phase::stopped : ToolBatchThread::Phase::finished);
            EXPECT_EQ(worker->hasPendingAlert(), c.stops);
            EXPECT_EQ(contentsOf(target), juce::MemoryBlock("old", 3));
            const auto log = BatchToolTree::logLines(worker->getErrorLogFile());
            EXPECT_TRUE(log.contains(juce::String(tool.writeError) + " (" + c.reason
                                     + "). Source IR: " + r.tree.standardDump.getFullPathName()))
                << log.joinIntoString("\n");
            if (c.stops)
            {
                // Nothing after the file in hand.
                EXPECT_LT(worker->getNumIrsConverted(), all - 1);
                for (int i = files.indexOf(r.tree.standardDump) + 1; i < files.size(); ++i)
                    EXPECT_FALSE(r.outputOf(files[i]).exists()) << r.outputOf(files[i]).getFullPathName();
            }
            else
            {
                EXPECT_EQ(worker->getNumIrsConverted(), all - 1);
            }
            EXPECT_TRUE(r.tree.sourcesUnchanged());
            ASSERT_TRUE(target.deleteFile());
            expectOnlyWholeFiles(r.out, tool.name);
        }
    }
}

TEST(BatchToolFaultsTest, ACancelInTheMiddleLeavesWholeFilesForWhatWasDoneAndNothingElse)
{
    for (const auto& tool : tools())
    {
        RUN r(tool);
        const auto files = r.allFiles();
        ASSERT_GT(files.size(), 4);
        auto worker = r.worker(files);
        worker->setFileFinishedCallback(
            [&worker](int index)
            {
                if (index == 3)
                    worker->setRunFlag(false); // as the Cancel button does, with the fourth file done
            });
        worker->run();

        EXPECT_EQ(worker->getFileInHand(), -1) << tool.name;
        EXPECT_EQ(r.progress.load(), 0.0) << tool.name;
        for (int i = 4; i < files.size(); ++i)
            EXPECT_FALSE(r.outputOf(files[i]).exists()) << tool.name << ": " << r.outputOf(files[i]).getFullPathName();
        EXPECT_FALSE(filesUnder(r.out).isEmpty()) << tool.name;
        expectOnlyWholeFiles(r.out, tool.name);
        EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.name;
    }
}

TEST(BatchToolFaultsTest, ExistingFilesAreReplacedOnlyWhenTheUserAgreed)
{
    for (const auto& tool : tools())
    {
        for (const bool agreed : { false, true })
        {
            RUN r(tool);
            const auto target = r.outputOf(r.tree.standardDump);
            ASSERT_TRUE(writeBytes(target, { 'o', 'l', 'd' }));
            auto worker = r.worker({ r.tree.standardDump, r.tree.ownIr });
            worker->setReplaceExisting(agreed);
            worker->run();

            EXPECT_EQ(worker->getNumIrsConverted(), agreed ? 2 : 1) << tool.name;
            EXPECT_EQ(contentsOf(target) == juce::MemoryBlock("old", 3), !agreed) << tool.name;
            EXPECT_TRUE(r.outputOf(r.tree.ownIr).existsAsFile()) << tool.name;
            const auto log = BatchToolTree::logLines(worker->getErrorLogFile());
            if (agreed)
                EXPECT_TRUE(log.isEmpty()) << tool.name << ": " << log.joinIntoString("\n");
            else
                EXPECT_EQ(log[0], "Output file already exists and was not replaced: " + target.getFullPathName()
                                      + ". Source IR: " + r.tree.standardDump.getFullPathName())
                    << tool.name;
        }
    }
}

// The search follows a link to a folder only once; what is not a regular file, or is larger than
// the cap for its kind, is skipped without being opened (a pipe would block the reader) and listed.
TEST(BatchToolFaultsTest, TheSearchWalksEachFolderOnceAndPipesAndHugeFilesAreSkippedAndListed)
{
    for (const auto& tool : tools())
    {
        RUN r(tool);
        const auto sub = r.tree.root.getChildFile("sub");
        ASSERT_TRUE(sub.createSymbolicLink(r.tree.root.getChildFile("again"), true));   // walked already
        ASSERT_TRUE(r.tree.root.createSymbolicLink(sub.getChildFile("up"), true));      // a loop
        const auto pipe = r.tree.root.getChildFile("pipe.syx"), huge = r.tree.root.getChildFile("huge.syx");
        ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE(writeBytes(huge, std::vector<uint8_t>(257 * 1024, 0xF0)));

        // Each file once, by its own name: the tree's files of the tool's kinds, the pipe and the
        // large dump.
        const auto files = r.allFiles();
        juce::Array<juce::File> expected { pipe, huge };
        for (const auto& f : r.tree.all())
            for (const auto& pattern : juce::StringArray::fromTokens(tool.patterns, ";", {}))
                if (f.getFileName().matchesWildcard(pattern, true))
                    expected.addIfNotAlreadyThere(f);
        expected.sort();
        const auto paths = [](const juce::Array<juce::File>& list)
        {
            juce::StringArray p;
            for (const auto& f : list)
                p.add(f.getFullPathName());
            return p.joinIntoString("\n");
        };
        EXPECT_EQ(paths(files), paths(expected)) << tool.name;

        auto worker = r.worker(files);
        worker->run();
        const auto log = BatchToolTree::logLines(worker->getErrorLogFile());
        EXPECT_TRUE(log.contains("Skipped, not a regular file: " + pipe.getFullPathName()))
            << tool.name << ": " << log.joinIntoString("\n");
        EXPECT_TRUE(log.contains("Skipped, larger than 256 KiB: " + huge.getFullPathName()))
            << tool.name << ": " << log.joinIntoString("\n");
        EXPECT_TRUE(r.tree.sourcesUnchanged()) << tool.name;
    }
}

// A destination above the source folder can make an output's path that of a source: the source
// is never written, and the batch says so.
TEST(BatchToolFaultsTest, AnOutputThatWouldLandOnASourceIsNotWritten)
{
    ScopedTempFolder tmp;
    BatchToolTree::Tree tree(tmp.child("SYX"));
    ASSERT_TRUE(tree.ok);
    BatchToolTree::SessionEngine session;
    std::atomic<double> progress { 0.0 };

    // IR2Syx from <dest>/SYX to <dest>: each dump's output is the dump itself.
    const auto all = tools();
    auto ir2syx = all[0].make(session, { tree.standardDump }, tree.root, tmp.get(), &progress);
    ir2syx->setErrorLogFolder(tmp.child("desktop"));
    ir2syx->run();
    EXPECT_EQ(ir2syx->getNumIrsConverted(), 0);
    EXPECT_EQ(BatchToolTree::logLines(ir2syx->getErrorLogFile()),
              juce::StringArray("Output file is a source file of this batch, not written: "
                                + tree.standardDump.getFullPathName()
                                + ". Source IR: " + tree.standardDump.getFullPathName()));

    // IR Phase Invert from <dest>/SYX to <dest>: SYX/SYX/x.wav would land on SYX/x.wav, here with the
    // source folder named through a link, so that only the file system tells the two names apart.
    const auto nested = tree.root.getChildFile("SYX/Mono 48k.wav");
    ASSERT_TRUE(nested.getParentDirectory().createDirectory() && tree.monoWav.copyFileTo(nested));
    const auto link = tmp.child("link");
    ASSERT_TRUE(tree.root.createSymbolicLink(link, true));
    auto invert = all[1].make(session, { link.getChildFile("Mono 48k.wav"), link.getChildFile("SYX/Mono 48k.wav") },
                              link, tmp.get(), &progress);
    invert->setErrorLogFolder(tmp.child("desktop2"));
    invert->run();
    EXPECT_EQ(invert->getNumIrsConverted(), 1);
    EXPECT_EQ(invert->getNumFilesNotConverted(), 1);
    EXPECT_TRUE(tree.sourcesUnchanged());
    EXPECT_EQ(bytesOf(nested), bytesOf(tree.monoWav));
}

TEST(BatchToolFaultsTest, NamesBeginningWithATildeAreWrittenUnderTheDestination)
{
    // A folder or file named "~..." in the source tree is a name like any other, never the home folder.
    const juce::File in("/tmp/in");
    const juce::File out("/tmp/out");
    const juce::File sources[] = { in.getChildFile("./~ Cab.syx"), in.getChildFile("./~Sub/Cab.wav"),
                                   in.getChildFile("Sub/~ Cab.ir") };
    for (const auto& tool : tools())
        for (const auto& source : sources)
        {
            SCOPED_TRACE(juce::String(tool.name) + ": " + source.getFullPathName());
            const auto output = tool.outputOf(in, out, source);
            EXPECT_TRUE(output.isAChildOf(out)) << output.getFullPathName();
            EXPECT_TRUE(output.getFullPathName().contains("~")) << output.getFullPathName();
        }
    EXPECT_TRUE(ToolBatchThread::mirroredPath(in, out, in.getChildFile("./~"), "SYX", "~.syx").isAChildOf(out));
}
