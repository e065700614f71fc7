// The Ref IR Batch over the tree of every kind of IR file: each IR corrected as the engine corrects
// a slot while the same reference is loaded in slot 8 (a real session, loaded as the main window
// loads it), and each dump what Save Mix to File writes for that corrected slot alone.

#include "BatchToolTree.h"

#include <RefIrBatchThread.h>
#include <ToolBatchThread.h>

#include <gtest/gtest.h>

#include <map>

using namespace WorkerTestFiles;

namespace
{
// A reference with a colour of its own: a few taps of a resonance, then silence.
std::vector<float> ampResponse(int n)
{
    std::vector<float> x((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (std::exp(-i / 12.0) * std::cos(i * 0.7) * (i == 0 ? 1.0 : 0.6));
    return x;
}

struct RefRun
{
    RefRun(const juce::File& referenceFile, int channel, int format) : tree(tmp.child("in")), reference(referenceFile)
    {
        EXPECT_TRUE(tree.ok);
        RefIrBatchThread::REFERENCE spectrum;
        EXPECT_EQ(RefIrBatchThread::makeReference(referenceFile, channel, spectrum),
                  RefIrBatchThread::ReferenceResult::ok);
        files = ToolBatchThread::findFiles(tree.root, RefIrBatchThread::kPatterns, true);
        RefIrBatchThread worker(files, tree.root, out(), &progress,
                                (TONMIRA_OUTPUT_FORMAT_ID) format, spectrum);
        worker.setErrorLogFolder(tmp.child("desktop"));
        worker.setChannelPreparedCallback([this](const juce::File& source, int c, const double* x)
                                          { corrected[source.getFileName() + "/" + juce::String(c)].assign(x, x + 16384); });
        worker.run();
        converted = worker.getNumIrsConverted();
        log = BatchToolTree::logLines(worker.getErrorLogFile());
    }

    juce::File out() const { return tmp.child("out"); }

    ScopedTempFolder tmp;
    BatchToolTree::Tree tree;
    BatchToolTree::SessionEngine session;
    juce::File reference;
    std::atomic<double> progress { 0.0 };
    juce::Array<juce::File> files;
    std::map<juce::String, std::vector<double>> corrected;
    int converted = 0;
    juce::StringArray log;
};

// Each IR of the tree and its outputs, against the engine's correction of the same pair.
void expectEngineCorrection(RefRun& r, int format, int referenceChannel)
{
    struct OUTPUT
    {
        juce::File source;
        int channel;
        juce::String dump, name;
    };
    const OUTPUT outputs[] = {
        { r.tree.monoWav, 0, "Mono 48k.syx", "Mono 48k" },
        { r.tree.stereoWav, 0, "Stereo 44k_L.syx", "Stereo 44k_L" },
        { r.tree.stereoWav, 1, "Stereo 44k_R.syx", "Stereo 44k_R" },
        { r.tree.floatWav, 0, "sub/Mono 96k.syx", "Mono 96k" },
        { r.tree.standardDump, 0, "Vantor Cab.syx", "Vantor Cab" },
        { r.tree.rawDump, 0, "Corvane Raw.syx", "Corvane Raw" },
        { r.tree.ownIr, 0, "sub/Own.syx", "Own" },
    };
    for (const auto& o : outputs)
    {
        BatchToolTree::SessionEngine engine;
        engine.load(8, r.reference, referenceChannel);
        const auto slot = engine.load(0, o.source, o.channel + 1);

        const auto& mine = r.corrected[o.source.getFileName() + "/" + juce::String(o.channel)];
        ASSERT_EQ(mine.size(), 16384u) << o.dump;
        for (size_t i = 0; i < mine.size(); ++i)
            ASSERT_NEAR(mine[i], slot[i], 1e-12) << o.dump << " sample " << i;

        // Written as Save Mix to File writes that slot alone, for a Stellix.
        EXPECT_EQ(bytesOf(r.out().getChildFile("SYX/" + o.dump)), engine.exportMix(format, 7, o.name)) << o.dump;
    }
}
} // namespace

TEST(RefIrBatchThreadTest, EveryIrIsCorrectedAsTheEngineCorrectsASlotAndWrittenAsViv2UzaWrites)
{
    ScopedTempFolder refs;
    const auto amp = refs.child("Amp.wav");
    ASSERT_TRUE(writeWav(amp, { ampResponse(300) }, 48000.0, 24));

    RefRun r(amp, 1, eOutputFormatStandard);
    EXPECT_EQ(r.files.size(), 9);
    EXPECT_EQ(filesUnder(r.out()),
              juce::StringArray(juce::Array<juce::String> { "SYX/Corvane Raw.syx", "SYX/Mono 48k.syx",
                                                            "SYX/Stereo 44k_L.syx", "SYX/Stereo 44k_R.syx",
                                                            "SYX/Vantor Cab.syx", "SYX/sub/Mono 96k.syx",
                                                            "SYX/sub/Own.syx" }));
    EXPECT_EQ(r.converted, 7);
    EXPECT_TRUE(r.tree.sourcesUnchanged());
    // The Quelvar dump cannot be read as samples, as the slots cannot read it.
    juce::StringArray expectedLog;
    for (const auto& f : { r.tree.brokenDump, r.tree.foreignIr })
        expectedLog.add("Invalid IR file: " + f.getFullPathName());
    expectedLog.add("A Quelvar dump cannot be converted to Standard: " + r.tree.quelvarDump.getFullPathName());
    EXPECT_EQ(r.log, expectedLog);
    expectEngineCorrection(r, eOutputFormatStandard, 1);

    // The correction is a division by the reference: the reference itself comes out as a unit
    // impulse (to the regularisation of its weakest bins).
    ASSERT_TRUE(refs.child("in").createDirectory() && amp.copyFileTo(refs.child("in/Amp.wav")));
    RefIrBatchThread::REFERENCE spectrum;
    ASSERT_EQ(RefIrBatchThread::makeReference(amp, 1, spectrum), RefIrBatchThread::ReferenceResult::ok);
    std::atomic<double> progress { 0.0 };
    RefIrBatchThread self({ refs.child("in/Amp.wav") }, refs.child("in"), refs.child("out"),
                          &progress, eOutputFormatStandard, spectrum);
    std::vector<double> corrected;
    self.setChannelPreparedCallback([&](const juce::File&, int, const double* x) { corrected.assign(x, x + 16384); });
    self.run();
    ASSERT_EQ(corrected.size(), 16384u);
    EXPECT_NEAR(corrected[0], 1.0, 1e-4);
    for (size_t i = 1; i < corrected.size(); ++i)
        ASSERT_NEAR(corrected[i], 0.0, 1e-3) << i;
}

TEST(RefIrBatchThreadTest, TheRightChannelOfAStereoReferenceInQuelvar)
{
    ScopedTempFolder refs;
    const auto amp = refs.child("Amp Stereo.wav");
    auto right = ampResponse(500);
    for (auto& v : right)
        v *= -0.7f;
    ASSERT_TRUE(writeWav(amp, { ampResponse(200), right }, 44100.0, 32));

    RefRun r(amp, 2, eOutputFormatQuelvar);
    EXPECT_EQ(r.converted, 7);
    // The Quelvar dump is listed with the reason that holds for a Quelvar output.
    juce::StringArray expectedLog;
    for (const auto& f : { r.tree.brokenDump, r.tree.foreignIr })
        expectedLog.add("Invalid IR file: " + f.getFullPathName());
    expectedLog.add("A Quelvar dump cannot be corrected (its samples are enciphered and low-passed): "
                    + r.tree.quelvarDump.getFullPathName());
    EXPECT_EQ(r.log.joinIntoString("\n"), expectedLog.joinIntoString("\n"));
    expectEngineCorrection(r, eOutputFormatQuelvar, 2);
}

TEST(RefIrBatchThreadTest, AReferenceThatCannotBeReadOrIsSilentGivesNoSpectrum)
{
    ScopedTempFolder tmp;
    BatchToolTree::SessionEngine session;
    const auto silentWav = tmp.child("Silent.wav"), silentDump = tmp.child("Silent.syx"), stereo = tmp.child("Two.wav");
    ASSERT_TRUE(writeWav(silentWav, { std::vector<float>(400, 0.0f) }));
    ASSERT_TRUE(writeBytes(silentDump, BatchToolTree::dumpBytes(7, 1, BatchToolTree::standardWords(
                                                                           "Nothing", std::vector<double>(2048, 0.0)))));
    ASSERT_TRUE(writeWav(stereo, { ampResponse(100), std::vector<float>(100, 0.0f) }));
    ASSERT_TRUE(writeBytes(tmp.child("Garbage.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 }));
    ASSERT_TRUE(writeBytes(tmp.child("Huge.syx"), std::vector<uint8_t>(300 * 1024, 0xF0)));
    tmp.child("Folder.wav").createDirectory();

    using R = RefIrBatchThread::ReferenceResult;
    const struct
    {
        juce::File file;
        int channel;
        R expected;
        bool stereo;
    } cases[] = {
        { silentWav, 1, R::silent, false },
        { silentDump, 1, R::silent, false },
        { stereo, 1, R::ok, true },
        { stereo, 2, R::silent, true }, // its right channel is silent
        { tmp.child("Garbage.wav"), 1, R::unreadable, false },
        { tmp.child("Huge.syx"), 1, R::unreadable, false },
        { tmp.child("Folder.wav"), 1, R::unreadable, false },
        { tmp.child("Missing.ir"), 1, R::unreadable, false },
    };
    for (const auto& c : cases)
    {
        RefIrBatchThread::REFERENCE spectrum;
        bool isStereo = !c.stereo;
        EXPECT_EQ(RefIrBatchThread::makeReference(c.file, c.channel, spectrum, &isStereo), c.expected)
            << c.file.getFileName() << " channel " << c.channel;
        EXPECT_EQ(isStereo, c.stereo) << c.file.getFileName();
        EXPECT_EQ(spectrum.re.empty(), c.expected != R::ok) << c.file.getFileName();
    }

    // A worker without a spectrum converts nothing.
    std::atomic<double> progress { 0.0 };
    ASSERT_TRUE(writeWav(tmp.child("in/Cab.wav"), { ampResponse(100) }));
    RefIrBatchThread worker({ tmp.child("in/Cab.wav") }, tmp.child("in"), tmp.child("out"),
                            &progress, eOutputFormatStandard, {});
    worker.run();
    EXPECT_EQ(worker.getNumIrsConverted(), 0);
    EXPECT_FALSE(tmp.child("out").exists());
}

// Save Mix to File's pair of one mix (its dump and its .ir file), in either format, corrected to
// either format: one output, from the .ir file, which holds the whole IR, and nothing listed or
// counted for the dump. Only when the .ir file cannot be read does the dump give the output, or,
// a Quelvar dump, get listed with the reason of the chosen format. Whichever file the list holds
// first.
TEST(RefIrBatchThreadTest, TheApplicationsOwnPairGivesOneOutput)
{
    const struct
    {
        int saved, chosen;
        bool irReadable;
        const char* dumpLine; // the dump's line when it cannot be corrected
    } rows[] = {
        { eOutputFormatStandard, eOutputFormatStandard, true, nullptr },
        { eOutputFormatStandard, eOutputFormatQuelvar, true, nullptr },
        { eOutputFormatQuelvar, eOutputFormatStandard, true, nullptr },
        { eOutputFormatQuelvar, eOutputFormatQuelvar, true, nullptr },
        // An .ir file of the name that is not this system's: the dump alone says what is written.
        { eOutputFormatStandard, eOutputFormatStandard, false, nullptr },
        { eOutputFormatStandard, eOutputFormatQuelvar, false, nullptr },
        { eOutputFormatQuelvar, eOutputFormatStandard, false, "A Quelvar dump cannot be converted to Standard: " },
        { eOutputFormatQuelvar, eOutputFormatQuelvar, false,
          "A Quelvar dump cannot be corrected (its samples are enciphered and low-passed): " },
    };
    ScopedTempFolder files;
    const auto wav = files.child("Long.wav"), amp = files.child("Amp.wav");
    ASSERT_TRUE(writeWav(wav, { decayingIr(6000, 0.8f, 0.999f) }));
    ASSERT_TRUE(writeWav(amp, { ampResponse(300) }, 48000.0, 24));
    RefIrBatchThread::REFERENCE spectrum;
    ASSERT_EQ(RefIrBatchThread::makeReference(amp, 1, spectrum), RefIrBatchThread::ReferenceResult::ok);
    for (const auto& row : rows)
        for (const bool dumpFirst : { false, true })
        {
            SCOPED_TRACE(juce::String("saved ") + (row.saved == eOutputFormatQuelvar ? "Quelvar" : "Standard")
                         + ", chosen " + (row.chosen == eOutputFormatQuelvar ? "Quelvar" : "Standard")
                         + (row.irReadable ? "" : ", the .ir file not this system's")
                         + (dumpFirst ? ", the dump listed first" : ""));
            ScopedTempFolder tmp;
            const auto in = tmp.child("in"), out = tmp.child("out");
            ASSERT_TRUE(BatchToolTree::saveMixPair(wav, row.saved, in));
            const auto syx = in.getChildFile("Mix.syx"), ir = in.getChildFile("Mix.ir");
            if (!row.irReadable)
            {
                ASSERT_TRUE(writeBytes(ir, std::vector<uint8_t>((size_t) IR_FILE_BYTES, 0x41)));
            }
            const auto listed = ToolBatchThread::findFiles(in, RefIrBatchThread::kPatterns, true);
            ASSERT_EQ(listed, juce::Array<juce::File>({ ir, syx }));

            std::atomic<double> progress { 0.0 };
            RefIrBatchThread worker(dumpFirst ? juce::Array<juce::File> { syx, ir } : listed, in, out, &progress,
                                    (TONMIRA_OUTPUT_FORMAT_ID) row.chosen, spectrum);
            worker.setErrorLogFolder(tmp.child("desktop"));
            worker.run();

            juce::StringArray log;
            if (!row.irReadable)
                log.add("Invalid IR file: " + ir.getFullPathName());
            if (row.dumpLine != nullptr)
                log.add(row.dumpLine + syx.getFullPathName());
            EXPECT_EQ(BatchToolTree::logLines(worker.getErrorLogFile()).joinIntoString("\n"), log.joinIntoString("\n"));
            const bool written = row.dumpLine == nullptr;
            EXPECT_EQ(worker.getNumIrsConverted(), written ? 1 : 0);
            EXPECT_EQ(worker.getNumFilesNotConverted(), log.size());
            EXPECT_EQ(filesUnder(out), written ? juce::StringArray { "SYX/Mix.syx" } : juce::StringArray());

            // What Save Mix to File writes for the source the output came from, corrected in a slot
            // while the reference is loaded in slot 8.
            if (written)
            {
                BatchToolTree::SessionEngine engine;
                engine.load(8, amp);
                engine.load(0, row.irReadable ? ir : syx);
                EXPECT_EQ(bytesOf(out.getChildFile("SYX/Mix.syx")), engine.exportMix(row.chosen, 7, "Mix"));
            }
        }
}
