// The IR2Syx batch over the tree of every kind of IR file: what it writes for each, read back with
// the project's dump reader and compared with what the file held, with the export of the same
// samples through a session, and with the fade worked out by hand.

#include "BatchToolTree.h"

#include <IR2SyxThread.h>
#include <IRConversions.h>
#include <ToolBatchThread.h>

#include <gtest/gtest.h>

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
struct IR2SyxRun
{
    IR2SyxRun(int format, uint8_t model) : tree(tmp.child("in"))
    {
        EXPECT_TRUE(tree.ok);
        ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
        version.model = model;
        files = ToolBatchThread::findFiles(tree.root, IR2SyxThread::kPatterns, true);
        IR2SyxThread worker(files, tree.root, out(), &progress,
                            (TONMIRA_OUTPUT_FORMAT_ID) format, version, {});
        worker.setErrorLogFolder(tmp.child("desktop"));
        worker.run();
        converted = worker.getNumIrsConverted();
        notConverted = worker.getNumFilesNotConverted();
        log = BatchToolTree::logLines(worker.getErrorLogFile());
    }

    juce::File out() const { return tmp.child("out"); }
    juce::File syx(const juce::String& relative) const { return out().getChildFile("SYX/" + relative); }

    ScopedTempFolder tmp;
    BatchToolTree::Tree tree;
    BatchToolTree::SessionEngine reference;
    std::atomic<double> progress { 0.0 };
    juce::Array<juce::File> files;
    int converted = 0, notConverted = 0;
    juce::StringArray log;
};

juce::StringArray lines(std::initializer_list<juce::String> texts) { return juce::StringArray(texts); }

double fadeWindow(int i) { return 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / 64); }
} // namespace

TEST(IR2SyxThreadTest, EveryDumpAndIrFileBecomesADumpOfTheConnectedModel)
{
    IR2SyxRun r(eOutputFormatStandard, 7);

    // WAV files are Viv2Uza's: the list holds only dumps and .ir files.
    for (const auto& f : r.files)
        EXPECT_FALSE(f.hasFileExtension("wav")) << f.getFullPathName();
    EXPECT_EQ(r.files.size(), 6);

    EXPECT_EQ(filesUnder(r.out()),
              juce::StringArray({ "SYX/Corvane Raw.syx", "SYX/Vantor Cab.syx", "SYX/sub/Own.syx" }));
    EXPECT_EQ(r.converted, 3);
    EXPECT_EQ(r.notConverted, 3);
    EXPECT_TRUE(r.tree.sourcesUnchanged());
    EXPECT_EQ(r.progress.load(), 0.0);

    // A Standard model-3 dump becomes a Stellix dump of the same samples, bit for bit, and name.
    const auto vantor = DUMP::read(r.syx("Vantor Cab.syx"));
    ASSERT_TRUE(vantor.valid);
    EXPECT_EQ(vantor.size, 10905u);
    EXPECT_EQ(vantor.model, 7);
    EXPECT_EQ(vantor.cabNumber, 16383); // for no slot
    EXPECT_EQ(vantor.format, 0x80);
    EXPECT_EQ(vantor.name, "Vantor Cab");
    EXPECT_TRUE(std::equal(vantor.words.begin() + 8, vantor.words.end(), r.tree.standardDumpWords.begin() + 8));

    // The raw capture's 8192 samples: the 2040 a device IR keeps, faded out over the last 64 since
    // the IR goes on after them; named after the file, since a raw dump carries no name.
    const auto raw = DUMP::read(r.syx("Corvane Raw.syx"));
    ASSERT_TRUE(raw.valid);
    EXPECT_EQ(raw.name, "Corvane Raw");
    for (int i = 0; i < 2040; ++i)
    {
        float source;
        std::memcpy(&source, &r.tree.rawWords[(size_t) i], 4);
        const double expected = source * (i >= 1976 ? fadeWindow(i - 1976) : 1.0);
        ASSERT_NEAR(raw.sample(i), expected, 1e-7) << i;
    }

    // The .ir file: byte for byte what Save Mix to File writes for a session that holds it alone.
    r.reference.load(0, r.tree.ownIr);
    const auto exported = r.reference.exportMix(eOutputFormatStandard, 7, "My own IR");
    EXPECT_EQ(bytesOf(r.syx("sub/Own.syx")), exported);

    // The Quelvar dump has no samples to give a Standard dump; the broken dump and the other
    // program's .ir cannot be read. Each is listed once.
    EXPECT_EQ(r.log, lines({ "Invalid IR file: " + r.tree.brokenDump.getFullPathName(),
                                         "Invalid IR file: " + r.tree.foreignIr.getFullPathName(),
                                         "A Quelvar dump cannot be converted to Standard: "
                                             + r.tree.quelvarDump.getFullPathName() }));
}

TEST(IR2SyxThreadTest, QuelvarOutputForAVantorKeepsAQuelvarDumpsEncipheredWords)
{
    IR2SyxRun r(eOutputFormatQuelvar, 3);

    EXPECT_EQ(filesUnder(r.out()), juce::StringArray({ "SYX/Corvane Raw.syx", "SYX/Vantor Cab.syx",
                                                       "SYX/sub/Own.syx", "SYX/sub/Stellix Q.syx" }));
    EXPECT_EQ(r.converted, 4);
    EXPECT_TRUE(r.tree.sourcesUnchanged());

    // The Quelvar dump, repacked for a Vantor: its enciphered samples as they were, its name.
    const auto q = DUMP::read(r.syx("sub/Stellix Q.syx"));
    ASSERT_TRUE(q.valid);
    EXPECT_EQ(q.size, 10904u);
    EXPECT_EQ(q.model, 3);
    EXPECT_EQ(q.cabNumber, 127);
    EXPECT_EQ(q.format, 0xA0);
    EXPECT_EQ(q.name, "Stellix Q");
    EXPECT_TRUE(std::equal(q.words.begin() + 8, q.words.end(), r.tree.quelvarDumpWords.begin() + 8));

    // The .ir file through the export's Quelvar conversion, as Save Mix to File does it.
    r.reference.load(0, r.tree.ownIr);
    EXPECT_EQ(bytesOf(r.syx("sub/Own.syx")), r.reference.exportMix(eOutputFormatQuelvar, 3, "My own IR"));

    // The Standard dump in Quelvar: the export's conversion of its samples, enciphered.
    const auto v = DUMP::read(r.syx("Vantor Cab.syx"));
    ASSERT_TRUE(v.valid);
    EXPECT_EQ(v.format, 0xA0);
    const auto deciphered = v.decipheredSamples();
    auto expected = r.tree.standardSamples;
    IRConversions::calcQuelvarData(expected.data());
    for (int i = 0; i < 2040; ++i)
        ASSERT_NEAR(deciphered[(size_t) i], expected[(size_t) i], 1e-7) << i;

    EXPECT_EQ(r.log, lines({ "Invalid IR file: " + r.tree.brokenDump.getFullPathName(),
                                         "Invalid IR file: " + r.tree.foreignIr.getFullPathName() }));
}

TEST(IR2SyxThreadTest, NamesComeFromInsideTheFileElseFromItsNameAsTheDeviceKeepsThem)
{
    const juce::File source("/irs/My File.syx");
    const struct
    {
        juce::String inner, expected;
    } cases[] = {
        { "Inner Name", "Inner Name" },
        { "  padded  ", "padded" },
        { "", "My File" },
        { "   ", "My File" },
        { "A name of this system's own .ir files, 64 characters long......", "A name of this system's own .ir" },
        { juce::String::fromUTF8("Caf\xc3\xa9 \xe2\x82\xac"), "Caf_ _" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IR2SyxThread::deviceIrName(c.inner, source), c.expected) << c.inner;

    EXPECT_EQ(IR2SyxThread::outputFileFor(juce::File("/a/in"), juce::File("/b/out"), juce::File("/a/in/x/y/Cab.ir")),
              juce::File("/b/out/SYX/x/y/Cab.syx"));
}

// Save Mix to File's pair of one mix (its dump and its .ir file), in either format, converted to
// either format: one output, from the dump, which converts without loss, unless it is a Quelvar
// dump and Standard is chosen; then from the .ir file. The other file of the pair is not listed
// and not counted; when neither can be converted both are. Whichever file the list holds first.
TEST(IR2SyxThreadTest, TheApplicationsOwnPairGivesOneOutput)
{
    enum Output { dumpAsItIs, dumpInQuelvar, irInStandard, none };
    const struct
    {
        int saved, chosen;
        bool irReadable;
        Output output;
        bool dumpListed; // "A Quelvar dump cannot be converted to Standard"
    } rows[] = {
        { eOutputFormatStandard, eOutputFormatStandard, true, dumpAsItIs, false },
        { eOutputFormatStandard, eOutputFormatQuelvar, true, dumpInQuelvar, false },
        { eOutputFormatQuelvar, eOutputFormatStandard, true, irInStandard, false },
        { eOutputFormatQuelvar, eOutputFormatQuelvar, true, dumpAsItIs, false },
        // An .ir file of the name that is not this system's: the dump alone says what is written.
        { eOutputFormatStandard, eOutputFormatStandard, false, dumpAsItIs, false },
        { eOutputFormatQuelvar, eOutputFormatStandard, false, none, true },
        { eOutputFormatQuelvar, eOutputFormatQuelvar, false, dumpAsItIs, false },
    };
    ScopedTempFolder mixes;
    const auto wav = mixes.child("Long.wav");
    ASSERT_TRUE(writeWav(wav, { decayingIr(6000, 0.8f, 0.999f) }));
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
            const auto listed = ToolBatchThread::findFiles(in, IR2SyxThread::kPatterns, true);
            ASSERT_EQ(listed, juce::Array<juce::File>({ ir, syx }));

            std::atomic<double> progress { 0.0 };
            ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
            version.model = 7;
            IR2SyxThread worker(dumpFirst ? juce::Array<juce::File> { syx, ir } : listed, in, out, &progress,
                                (TONMIRA_OUTPUT_FORMAT_ID) row.chosen, version, {});
            worker.setErrorLogFolder(tmp.child("desktop"));
            worker.run();

            juce::StringArray log;
            if (!row.irReadable && row.output == none)
                log.add("Invalid IR file: " + ir.getFullPathName());
            if (row.dumpListed)
                log.add("A Quelvar dump cannot be converted to Standard: " + syx.getFullPathName());
            EXPECT_EQ(BatchToolTree::logLines(worker.getErrorLogFile()).joinIntoString("\n"), log.joinIntoString("\n"));
            EXPECT_EQ(worker.getNumIrsConverted(), row.output == none ? 0 : 1);
            EXPECT_EQ(worker.getNumFilesNotConverted(), log.size());
            EXPECT_EQ(filesUnder(out), row.output == none ? juce::StringArray() : juce::StringArray { "SYX/Mix.syx" });

            const auto written = out.getChildFile("SYX/Mix.syx");
            const auto dump = DUMP::read(written), source = DUMP::read(syx);
            switch (row.output)
            {
                case dumpAsItIs: EXPECT_EQ(bytesOf(written), bytesOf(syx)); break;
                case dumpInQuelvar:
                {
                    // The dump's own 2040 samples through the Quelvar conversion.
                    ASSERT_TRUE(dump.valid && source.valid);
                    EXPECT_EQ(dump.format, 0xA0);
                    EXPECT_EQ(dump.name, "Mix");
                    std::vector<double> expected(16384, 0.0);
                    for (int i = 0; i < 2040; ++i)
                        expected[(size_t) i] = source.sample(i);
                    IRConversions::calcQuelvarData(expected.data());
                    const auto deciphered = dump.decipheredSamples();
                    for (int i = 0; i < 2040; ++i)
                        ASSERT_NEAR(deciphered[(size_t) i], expected[(size_t) i], 1e-7) << i;
                    break;
                }
                case irInStandard:
                {
                    // The .ir file's first 2040 samples, faded out over the last 64 since the IR
                    // goes on after them.
                    ASSERT_TRUE(dump.valid);
                    EXPECT_EQ(dump.format, 0x80);
                    EXPECT_EQ(dump.name, "Mix");
                    juce::String name;
                    std::vector<double> samples(16384, 0.0);
                    ASSERT_EQ(IR_DecodeIrFile(contentsOf(ir), name, samples.data()), eIRFileReadOk);
                    ASSERT_NE(samples[3000], 0.0);
                    for (int i = 0; i < 2040; ++i)
                    {
                        const double fade = i >= 1976 ? fadeWindow(i - 1976) : 1.0;
                        ASSERT_NEAR(dump.sample(i), samples[(size_t) i] * fade, 1e-7) << i;
                    }
                    break;
                }
                case none: break;
            }
        }
}
