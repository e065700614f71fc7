/*
 * Tests a batch worker that turns WAV impulse responses into .syx dump files under an output
 * folder, and writes an error log. Each test writes inputs into a temporary tree and builds the
 * worker through the fixture's makeWorker. It then either calls run() on the test's own thread or
 * startWorker() on the worker's thread. Outputs are read back with DUMP::read and compared with
 * expectations built by the local helpers, and log lines are checked through logLines. The
 * IrChannelDumps naming and length rules are also checked directly, and the thread tests use the
 * file-finished callback to cancel or hold the worker in the middle of a batch.
 */
#include "WorkerTestFiles.h"
#include "WorkerTestEngine.h"
#include "WorkerTestIrFiles.h"

#include <FakeServices.h>
#include <IRCipher.h>
#include <IRUtilities.h>
#include <ScopedFailingWrite.h>
#include <TestSeams.h>
#include <Viv2UzaThread.h>
#include <ZELFileUtilities.h>
#include <ZELSysexMsg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace WorkerTestFiles;
using WorkerTestIrFiles::DUMP;

namespace
{
// Each test gets its own temporary folder, with in, out and logs as children of it. Members are
// built in declaration order, so services exists before engine takes a reference to it, and tmp
// outlives everything else.
class Viv2UzaFixture : public ::testing::Test
{
protected:
    juce::File in() const { return tmp.child("in"); }
    juce::File out() const { return tmp.child("out"); }
    juce::File logFolder() const { return tmp.child("logs"); }
    // Path of an output under out/SYX, the subfolder that every conversion test here expects its
    // dumps in.
    juce::File syx(const juce::String& relative) const { return out().getChildFile("SYX").getChildFile(relative); }

    // Format and mode are passed as plain ints and cast, so a test can pass values with no named
    // enumerator, such as format 5. In these tests format 2 gives enciphered dumps, mode 2 gives
    // minimum phase and mode 3 gives auto trim. The log folder is set to the temporary tree,
    // because without it the log goes to the desktop, as the log test shows.
    std::unique_ptr<Viv2UzaThread> makeWorker(const juce::Array<juce::File>& files, int format = 1, int mode = 1)
    {
        auto w = std::make_unique<Viv2UzaThread>(files, files.size(), in(), out(), &progress,
                                                 static_cast<IR_PROCESSING_MODE>(mode),
                                                 static_cast<TONMIRA_OUTPUT_FORMAT_ID>(format));
        w->setErrorLogFolder(logFolder());
        return w;
    }

    // A missing log file loads as an empty string, so a batch that logged nothing gives an empty
    // list. Blank lines and the logger's session lines are removed, leaving only the worker's own
    // messages in the order they were written.
    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines(logFolder().getChildFile("Tonmira-Viv2Uza-Batch-Errors.log").loadFileAsString());
        lines.removeEmptyStrings();
        // The framework's logger opens each session of the log with a banner and a time.
        juce::StringArray errors;
        for (const auto& line : lines)
            if (!line.startsWith("*****") && !line.startsWith("Log started: "))
                errors.add(line);
        return errors;
    }

    ScopedTempFolder tmp;
    FakeServices services;
    WorkerTestIrFiles::ScanEngine engine { services };
    // Starts at 0.5, a value the worker must overwrite: the tests expect 0.0 once a run has ended.
    std::atomic<double> progress { 0.5 };
};

// Widens the samples to double and zero-pads or cuts them to 16384, so asDeviceIr can always read
// from index 2040 onward without going out of range.
std::vector<double> asDoubles(const std::vector<float>& x)
{
    std::vector<double> d(16384, 0.0);
    for (size_t i = 0; i < x.size() && i < d.size(); ++i)
        d[i] = x[i];
    return d;
}

// What a Standard device IR keeps of an IR: 2040 samples, faded out over the last 64 when
// the IR goes on after them.
std::vector<double> asDeviceIr(std::vector<double> x)
{
    // The fade applies only when something non-zero lies past sample 2040. It scales samples 1976
    // to 2039 by a raised cosine: i = 0 keeps 1, i = 32 gives 0.5 and i = 63 gives about 0.0006. A
    // shorter IR comes back unchanged.
    if (std::any_of(x.begin() + 2040, x.end(), [](double v) { return v != 0.0; }))
        for (int i = 0; i < 64; ++i)
            x[(size_t) (1976 + i)] *= 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / 64);
    return x;
}

// Checks the 2040 samples of a Standard dump against the expected IR, sample by sample.
void expectSamples(const DUMP& dump, const std::vector<double>& expected, double tolerance)
{
    // ASSERT_NEAR returns from this helper at the first bad sample, naming its index. The calling
    // test goes on to its next check.
    for (int i = 0; i < 2040; ++i)
        ASSERT_NEAR(dump.sample(i), expected[static_cast<size_t>(i)], tolerance) << "sample " << i;
}
} // namespace

using Viv2UzaThreadTest = Viv2UzaFixture;

// 3000 samples is more than the 2040 a dump keeps and they are non-zero past that point, so the
// expected samples also pass through the device fade. The size, model and format values are the
// constants this output format is expected to carry.
TEST_F(Viv2UzaThreadTest, StereoFileGivesOneDumpPerChannelNamedAfterIt)
{
    const auto left = decayingIr(3000, 0.9f), right = decayingIr(3000, -0.4f, 0.99f);
    ASSERT_TRUE(writeWav(in().getChildFile("Cab.wav"), { left, right }, 48000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Cab.wav") });
    worker->run();

    EXPECT_EQ(worker->getNumIrsConverted(), 2);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/Cab_L.syx", "SYX/Cab_R.syx" }));

    const auto l = DUMP::read(syx("Cab_L.syx"));
    const auto r = DUMP::read(syx("Cab_R.syx"));
    ASSERT_TRUE(l.valid && r.valid);
    EXPECT_EQ(l.size, 10905u);
    EXPECT_EQ(l.model, 7);
    EXPECT_EQ(l.name, "Cab_L");
    EXPECT_EQ(r.name, "Cab_R");
    EXPECT_EQ(l.format, 0x80);
    expectSamples(l, asDeviceIr(fadedAndNormalised(asDoubles(left), 3000)), 1e-6);
    expectSamples(r, asDeviceIr(fadedAndNormalised(asDoubles(right), 3000)), 1e-6);
    EXPECT_EQ(progress.load(), 0.0);
    EXPECT_TRUE(logLines().isEmpty());
}

// The channel suffix is chosen per file from its own channel count: A has two channels and gives 2
// dumps, B has one and gives 1, for 3 in total.
TEST_F(Viv2UzaThreadTest, MonoFileAfterAStereoFileHasNoSuffix)
{
    ASSERT_TRUE(writeWav(in().getChildFile("A.wav"), { decayingIr(100), decayingIr(100) }));
    ASSERT_TRUE(writeWav(in().getChildFile("B.wav"), { decayingIr(100) }));
    auto worker = makeWorker({ in().getChildFile("A.wav"), in().getChildFile("B.wav") });
    worker->run();

    EXPECT_EQ(worker->getNumIrsConverted(), 3);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/A_L.syx", "SYX/A_R.syx", "SYX/B.syx" }));
    EXPECT_EQ(DUMP::read(syx("B.syx")).name, "B");
}

// The file names keep all 35 characters of the stem. The device name holds 29 of them plus the
// suffix, 31 characters in all.
TEST_F(Viv2UzaThreadTest, LongNamesEndWithTheChannelSuffixInsideTheDeviceName)
{
    const juce::String stem = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; // 36 characters
    ASSERT_TRUE(writeWav(in().getChildFile(stem.substring(0, 35) + ".wav"), { decayingIr(100), decayingIr(100) }));
    auto worker = makeWorker({ in().getChildFile(stem.substring(0, 35) + ".wav") });
    worker->run();

    const auto l = DUMP::read(syx(stem.substring(0, 35) + "_L.syx"));
    const auto r = DUMP::read(syx(stem.substring(0, 35) + "_R.syx"));
    EXPECT_EQ(l.name, stem.substring(0, 29) + "_L");
    EXPECT_EQ(r.name, stem.substring(0, 29) + "_R");
}

// Read from the cases: a stem shorter than 30 characters gets the suffix appended. From 30
// characters on, the suffix takes positions 29 and 30 and the characters after them are kept, so
// the 34-character stem keeps "234". An empty stem gives the suffix alone.
TEST(Viv2UzaNamesTest, ChannelSuffixPlacement)
{
    struct Case
    {
        const char* stem;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        { "Cab", "", "Cab" },
        { "Cab", "_L", "Cab_L" },
        { "123456789012345678901234567890", "_R", "12345678901234567890123456789_R" },       // 30 >= 30
        { "12345678901234567890123456789", "_L", "12345678901234567890123456789_L" },        // 29: appended
        { "1234567890123456789012345678901234", "_L", "12345678901234567890123456789_L234" }, // rest kept
        { "", "_L", "_L" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IrChannelDumps::makeIrName(c.stem, c.suffix), c.expected) << c.stem << c.suffix;
}

// The frames are scaled by 48000 / rate, rounded up and then capped at 8192. For example, 1000 at
// 44.1 kHz is 1088.4 and gives 1089, and 16384 at 88.2 kHz is about 8916 and gives 8192. The cap
// applies after the scaling, which is why 12000 at 96 kHz counts as 6000.
TEST(Viv2UzaNamesTest, ImportedLengthIsCountedAt48kHz)
{
    struct Case
    {
        uint32_t frames;
        double rate;
        int expected;
    };
    const Case cases[] = {
        { 1000, 48000.0, 1000 }, { 1000, 44100.0, 1089 }, { 1000, 96000.0, 500 },  { 10000, 44100.0, 8192 },
        { 8192, 96000.0, 4096 }, { 20, 48000.0, 20 },    { 0, 48000.0, 0 },
        { 8191, 48000.0, 8191 }, { 9000, 48000.0, 8192 },
        // A faster file gives the import more than 8192 frames: all of them count.
        { 12000, 96000.0, 6000 }, { 20000, 96000.0, 8192 }, { 30000, 192000.0, 7500 }, { 16384, 88200.0, 8192 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IrChannelDumps::importedLengthAt48k(c.frames, c.rate), c.expected) << c.frames << " @ " << c.rate;
}

// With a second argument of 3, 6, 7 or 8 the output goes under SYX, and with 1 it goes under IR.
// The path relative to the input root is kept below that folder.
TEST_F(Viv2UzaThreadTest, OutputPathMirrorsTheRealRelativePath)
{
    auto worker = makeWorker({});
    const auto root = in().getFullPathName();

    EXPECT_EQ(worker->getOutputFilePath(root + "/Sub/Cab.syx", 7), out().getFullPathName() + "/SYX/Sub/Cab.syx");
    EXPECT_EQ(worker->getOutputFilePath(root + "/Cab.syx", 3), out().getFullPathName() + "/SYX/Cab.syx");
    EXPECT_EQ(worker->getOutputFilePath(root + "/Cab.syx", 6), out().getFullPathName() + "/SYX/Cab.syx");
    EXPECT_EQ(worker->getOutputFilePath(root + "/Cab.syx", 8), out().getFullPathName() + "/SYX/Cab.syx");
    EXPECT_EQ(worker->getOutputFilePath(root + "/Cab.syx", 1), out().getFullPathName() + "/IR/Cab.syx");

    // The root's own text repeated deeper in the tree does not cut the path there.
    const auto deep = root + root + "/Cab.syx";
    // The root only matches at the start of the path, so the repeated copy of its text remains as
    // a folder path under SYX.
    EXPECT_EQ(worker->getOutputFilePath(deep, 7), out().getFullPathName() + "/SYX" + root + "/Cab.syx");
    EXPECT_EQ(worker->getOutputFilePath(root + "/in/in/Cab.syx", 7), out().getFullPathName() + "/SYX/in/in/Cab.syx");

    // A source outside the root keeps its name only.
    EXPECT_EQ(worker->getOutputFilePath(tmp.child("elsewhere/X.syx").getFullPathName(), 7),
              out().getFullPathName() + "/SYX/X.syx");
}

// Mixes depths, channel counts, bit depths (16, 24, 32), sample rates and lengths, including one
// longer than 8192. Every output must be a valid dump named after its own file stem.
TEST_F(Viv2UzaThreadTest, NestedTreeIsMirroredAndEveryOutputUnpacks)
{
    // Dropping the leading separator turns the root's absolute path into a relative one, which
    // recreates the whole root path inside the root.
    const auto deepRoot = in().getChildFile(in().getFullPathName().substring(1)); // the root's text again
    const juce::Array<juce::File> files = {
        in().getChildFile("Top.wav"),
        in().getChildFile("Sub/Mid.wav"),
        in().getChildFile("Sub/in/Deep.wav"),
        deepRoot.getChildFile("Repeat.wav"),
        in().getChildFile("Sub/Rate44.wav"),
        in().getChildFile("Sub/Int16.wav"),
    };
    ASSERT_TRUE(writeWav(files[0], { decayingIr(500) }, 48000.0, 24));
    ASSERT_TRUE(writeWav(files[1], { decayingIr(9000), decayingIr(9000, 0.3f) }, 48000.0, 32));
    ASSERT_TRUE(writeWav(files[2], { decayingIr(64) }, 48000.0, 16));
    ASSERT_TRUE(writeWav(files[3], { decayingIr(300) }, 48000.0, 24));
    ASSERT_TRUE(writeWav(files[4], { decayingIr(4000) }, 44100.0, 24));
    ASSERT_TRUE(writeWav(files[5], { decayingIr(2000) }, 48000.0, 16));

    auto worker = makeWorker(files);
    worker->run();

    const juce::String repeat = "SYX/" + in().getFullPathName().substring(1) + "/Repeat.syx";
    juce::StringArray expected = { "SYX/Top.syx",      "SYX/Sub/Mid_L.syx",  "SYX/Sub/Mid_R.syx", "SYX/Sub/in/Deep.syx",
                                   repeat,             "SYX/Sub/Rate44.syx", "SYX/Sub/Int16.syx" };
    // The expected list is built in no particular order, and filesUnder is compared with it
    // element by element, so it is sorted here first.
    expected.sort(false);
    EXPECT_EQ(filesUnder(out()), expected);
    EXPECT_EQ(worker->getNumIrsConverted(), 7);
    for (const auto& relative : expected)
    {
        const auto dump = DUMP::read(out().getChildFile(relative));
        EXPECT_TRUE(dump.valid) << relative;
        EXPECT_EQ(dump.size, 10905u) << relative;
        EXPECT_EQ(dump.name, juce::File(relative).getFileNameWithoutExtension()) << relative;
        // Energy is summed over the 2040 kept samples only. A unit-energy IR that runs longer
        // loses some energy to the cut, so the sum must be above 0 and at most 1 within rounding.
        double energy = 0.0;
        for (int i = 0; i < 2040; ++i)
            energy += dump.sample(i) * dump.sample(i);
        EXPECT_GT(energy, 0.0) << relative;
        EXPECT_LE(energy, 1.0 + 1e-5) << relative;
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().joinIntoString("\n");
}

// Each length is normalised and faded over its own frame count, down to a single frame. Each pass
// uses a new name, so earlier outputs in the shared out folder do not interfere.
TEST_F(Viv2UzaThreadTest, ShortWavFadesInsideItsOwnLength)
{
    for (const int frames : { 1000, 64, 20, 1 })
    {
        const auto name = "Short" + juce::String(frames);
        const auto ir = decayingIr(frames, 0.75f, 0.97f);
        ASSERT_TRUE(writeWav(in().getChildFile(name + ".wav"), { ir }, 48000.0, 32));
        auto worker = makeWorker({ in().getChildFile(name + ".wav") });
        worker->run();
        ASSERT_EQ(worker->getNumIrsConverted(), 1) << frames;

        const auto dump = DUMP::read(syx(name + ".syx"));
        ASSERT_TRUE(dump.valid) << frames;
        expectSamples(dump, fadedAndNormalised(asDoubles(ir), frames), 1e-6);
    }
}

TEST_F(Viv2UzaThreadTest, FadeOfAResampledFileEndsWhereItsSamplesEnd)
{
    // 1000 frames at 44.1 kHz are 1089 samples at 48 kHz: the fade reaches sample 1088
    // and every later sample is 0.
    std::vector<float> flat(1000, 0.25f);
    ASSERT_TRUE(writeWav(in().getChildFile("Flat44.wav"), { flat }, 44100.0, 32));
    auto worker = makeWorker({ in().getChildFile("Flat44.wav") });
    worker->run();

    const auto dump = DUMP::read(syx("Flat44.syx"));
    ASSERT_TRUE(dump.valid);
    for (int i = 1089; i < 2040; ++i)
        ASSERT_EQ(dump.sample(i), 0.0) << i;
    // Before the fade the flat IR keeps its level; at its last sample it has almost gone.
    const double level = dump.sample(500);
    EXPECT_GT(level, 0.0);
    // At sample 1024 the flat level must still hold to within 0.1%.
    EXPECT_NEAR(dump.sample(1024), level, level * 1e-3);
    EXPECT_LT(std::abs(dump.sample(1088)), level * 0.01);
}

TEST_F(Viv2UzaThreadTest, FadeOfAFasterFileKeepsAllOfItsSamples)
{
    // 12000 frames at 96 kHz are 6000 samples at 48 kHz, more than 8192 / 2: the IR keeps
    // them all, so it is normalised over 6000 samples of a flat level, not cut at 4096.
    std::vector<float> flat(12000, 0.25f);
    ASSERT_TRUE(writeWav(in().getChildFile("Flat96.wav"), { flat }, 96000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Flat96.wav") });
    worker->run();
    ASSERT_EQ(worker->getNumIrsConverted(), 1);

    const auto dump = DUMP::read(syx("Flat96.syx"));
    ASSERT_TRUE(dump.valid);
    // Unit energy over about 6000 equal samples (the resampler's edges and the fade take
    // off a few dozen).
    EXPECT_NEAR(dump.sample(1000), 1.0 / std::sqrt(6000.0 - 40.0), 0.002 / std::sqrt(6000.0));
    // 1975 is the last sample before the device fade, which begins at 1976.
    EXPECT_NEAR(dump.sample(1975), dump.sample(1000), 1e-6);
    // The IR goes on past the 2040 samples a Standard device IR keeps: it fades out there.
    EXPECT_NEAR(dump.sample(2000), dump.sample(1000) * (0.5 + 0.5 * std::cos(24 * juce::MathConstants<double>::pi / 64)),
                1e-6);
}

// The stereo Cab.wav writes Cab_L.syx and Cab_R.syx, and the mono Cab_L.wav would also write
// Cab_L.syx. The first input keeps the name, and the second is logged twice and not counted.
TEST_F(Viv2UzaThreadTest, TwoInputsNeverWriteTheSameOutput)
{
    const auto stereoLeft = decayingIr(400, 0.9f);
    ASSERT_TRUE(writeWav(in().getChildFile("Cab.wav"), { stereoLeft, decayingIr(400, 0.2f) }, 48000.0, 32));
    ASSERT_TRUE(writeWav(in().getChildFile("Cab_L.wav"), { decayingIr(400, -0.5f) }, 48000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Cab.wav"), in().getChildFile("Cab_L.wav") });
    worker->run();

    EXPECT_EQ(worker->getNumIrsConverted(), 2);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/Cab_L.syx", "SYX/Cab_R.syx" }));
    const auto l = DUMP::read(syx("Cab_L.syx"));
    // 400 samples end well before 2040, so the device fade would change nothing and is left out of
    // the expected values.
    expectSamples(l, fadedAndNormalised(asDoubles(stereoLeft), 400), 1e-6); // the first input kept it

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Output file already written by this batch, skipped: " + syx("Cab_L.syx").getFullPathName()
                            + ". Source IR: " + in().getChildFile("Cab_L.wav").getFullPathName());
    EXPECT_EQ(lines[1], "Error converting IR: " + in().getChildFile("Cab_L.wav").getFullPathName());
}

// An input whose write failed claims nothing: the next input for the same name is written.
TEST_F(Viv2UzaThreadTest, AFailedInputLeavesItsOutputNameToTheNext)
{
    ASSERT_TRUE(writeWav(in().getChildFile("Cab.wav"), { decayingIr(400, 0.9f), decayingIr(400, 0.2f) }, 48000.0, 32));
    const auto mono = decayingIr(400, -0.5f);
    ASSERT_TRUE(writeWav(in().getChildFile("Cab_L.wav"), { mono }, 48000.0, 32));

    // The injector installs itself as the global fault injector on construction and removes itself
    // on destruction, so it acts only for the lifetime of this object.
    struct FailFirstWriteOf : ZELFileFaultInjector
    {
        explicit FailFirstWriteOf(juce::File f) : target(std::move(f)) { ZELFile_SetFaultInjector(this); }
        ~FailFirstWriteOf() override { ZELFile_SetFaultInjector(nullptr); }
        bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File& t) override
        {
            // Because of the short-circuit, failures only increments on the replace stage of the
            // target file. Only the first such write fails, which is the one from Cab.wav's left
            // channel.
            return stage == eZELFileStageReplace && t == target && failures++ == 0;
        }
        juce::File target;
        int failures = 0;
    };

    FailFirstWriteOf failing(syx("Cab_L.syx"));
    auto worker = makeWorker({ in().getChildFile("Cab.wav"), in().getChildFile("Cab_L.wav") });
    worker->run();

    // The 2 counted dumps are Cab_R from the stereo file and Cab_L from the mono file, which may
    // now claim the name.
    EXPECT_EQ(worker->getNumIrsConverted(), 2);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/Cab_L.syx", "SYX/Cab_R.syx" }));
    expectSamples(DUMP::read(syx("Cab_L.syx")), fadedAndNormalised(asDoubles(mono), 400), 1e-6);
}

// The inputs are an empty file, a 5-byte header fragment, a three-channel WAV, a file that is
// never written, and one good file. Each bad input logs a single line, and the batch still
// converts the last file.
TEST_F(Viv2UzaThreadTest, InvalidWavFilesAreLoggedAndTheBatchGoesOn)
{
    const juce::Array<juce::File> files = { in().getChildFile("Empty.wav"), in().getChildFile("Five.wav"),
                                            in().getChildFile("Three.wav"), in().getChildFile("Missing.wav"),
                                            in().getChildFile("Good.wav") };
    ASSERT_TRUE(writeBytes(files[0], {}));
    ASSERT_TRUE(writeBytes(files[1], { 'R', 'I', 'F', 'F', 0 }));
    ASSERT_TRUE(writeWav(files[2], { decayingIr(10), decayingIr(10), decayingIr(10) }));
    ASSERT_TRUE(writeWav(files[4], { decayingIr(100) }));

    auto worker = makeWorker(files);
    worker->run();

    EXPECT_EQ(worker->getNumIrsConverted(), 1);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/Good.syx" }));
    juce::StringArray expected;
    for (int i = 0; i < 3; ++i)
        expected.add("Invalid .wav IR: " + files[i].getFullPathName());
    expected.add("Skipped, cannot be read (the file is gone): " + files[3].getFullPathName());
    EXPECT_EQ(logLines(), expected);
}

TEST_F(Viv2UzaThreadTest, FailedWriteKeepsTheOldFileAndIsLogged)
{
    ASSERT_TRUE(writeWav(in().getChildFile("Cab.wav"), { decayingIr(100) }));
    ASSERT_TRUE(writeBytes(syx("Cab.syx"), { 'o', 'l', 'd' }));

    {
        // The inner scope ends the write failure before the second run below.
        ScopedFailingWrite failing(eZELFileStageReplace);
        auto worker = makeWorker({ in().getChildFile("Cab.wav") });
        worker->run();
        EXPECT_EQ(worker->getNumIrsConverted(), 0);
    }

    // The failed replace leaves the earlier bytes untouched and no extra file in the out tree.
    EXPECT_EQ(contentsOf(syx("Cab.syx")), juce::MemoryBlock("old", 3));
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/Cab.syx" })); // no temporary file left
    const auto source = in().getChildFile("Cab.wav").getFullPathName();
    juce::StringArray expected;
    expected.add("Error writing .syx file to disk (the file could not be replaced). Source IR: " + source);
    expected.add("Error converting IR: " + source);
    EXPECT_EQ(logLines(), expected);

    // Without the failure the same batch replaces the old file.
    auto worker = makeWorker({ in().getChildFile("Cab.wav") });
    worker->run();
    EXPECT_TRUE(DUMP::read(syx("Cab.syx")).valid);
}

// Two batches write into the same log file, so it holds one line from each once the session lines
// are removed.
TEST_F(Viv2UzaThreadTest, LogAppendsAcrossBatchesAndDefaultsToTheDesktop)
{
    ASSERT_TRUE(writeBytes(in().getChildFile("Bad.wav"), { 1 }));
    for (int batch = 0; batch < 2; ++batch)
    {
        auto worker = makeWorker({ in().getChildFile("Bad.wav") });
        worker->run();
    }
    EXPECT_EQ(logLines().size(), 2);

    // Built without setErrorLogFolder and never run, only so its default log path can be read.
    Viv2UzaThread fresh({}, 0, in(), out(), &progress, eIrModeNone, eOutputFormatStandard);
    EXPECT_EQ(fresh.getErrorLogFile(),
              juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getChildFile("Tonmira-Viv2Uza-Batch-Errors.log"));
}

// Format 2 writes a dump with format byte 0xA0 and enciphered samples. After deciphering, the lone
// 0.5 impulse is scaled to 1.0 to reach unit energy, and every other kept sample is exactly 0.
TEST_F(Viv2UzaThreadTest, QuelvarDumpCarriesTheConvertedIrEnciphered)
{
    // An impulse: the converted IR is the impulse alone (its rest is 0 from sample 1 on).
    std::vector<float> impulse(300, 0.0f);
    impulse[0] = 0.5f;
    ASSERT_TRUE(writeWav(in().getChildFile("Imp.wav"), { impulse }, 48000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Imp.wav") }, 2);
    worker->run();

    const auto dump = DUMP::read(syx("Imp.syx"));
    ASSERT_TRUE(dump.valid);
    EXPECT_EQ(dump.format, 0xA0);
    EXPECT_EQ(dump.name, "Imp");
    const auto plain = dump.decipheredSamples();
    EXPECT_FLOAT_EQ(plain[0], 1.0f); // unit energy
    for (int i = 1; i < 2040; ++i)
        ASSERT_EQ(plain[static_cast<size_t>(i)], 0.0f) << i;
}

// An unknown format stops the batch before anything is written, and out is not even created. Two
// inputs still give a single alert, and it is only shown when the owner calls showPendingAlerts.
TEST_F(Viv2UzaThreadTest, InvalidFormatWritesNothingAndLeavesAMessageForTheDialog)
{
    RecordingAlerts alerts;
    ASSERT_TRUE(writeWav(in().getChildFile("Cab.wav"), { decayingIr(100) }));
    auto worker = makeWorker({ in().getChildFile("Cab.wav"), in().getChildFile("Cab.wav") }, 5);
    worker->run();

    EXPECT_EQ(worker->getNumIrsConverted(), 0);
    EXPECT_FALSE(out().exists());
    EXPECT_TRUE(alerts.taken().empty()); // nothing shown from the worker itself
    worker->showPendingAlerts();
    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "Invalid Output Format detected.");
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
}

// The trimmed IR starts at index 100, where the small 0.005 sample lies, not at the peak at 101.
// The norm is sqrt(1.000025), about 1.0000125.
TEST_F(Viv2UzaThreadTest, AutoTrimMovesTheOnsetToTheStart)
{
    std::vector<float> late(300, 0.0f);
    late[100] = 0.005f;
    late[101] = 1.0f;
    ASSERT_TRUE(writeWav(in().getChildFile("Late.wav"), { late }, 48000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Late.wav") }, 1, 3);
    worker->run();

    const auto dump = DUMP::read(syx("Late.syx"));
    ASSERT_TRUE(dump.valid);
    const double norm = std::sqrt(0.005 * 0.005 + 1.0);
    EXPECT_NEAR(dump.sample(0), 0.005 / norm, 1e-6);
    EXPECT_NEAR(dump.sample(1), 1.0 / norm, 1e-6);
}

// Mode 2 turns the delayed -0.5 impulse into +1.0 at sample 0, with every later sample at 0.
TEST_F(Viv2UzaThreadTest, MinimumPhaseMovesADelayedImpulseToTheStart)
{
    // A delayed impulse is an impulse at sample 0 once it is minimum phase (unit energy).
    std::vector<float> late(300, 0.0f);
    late[100] = -0.5f;
    ASSERT_TRUE(writeWav(in().getChildFile("Delayed.wav"), { late }, 48000.0, 32));
    auto worker = makeWorker({ in().getChildFile("Delayed.wav") }, 1, 2);
    worker->run();

    const auto dump = DUMP::read(syx("Delayed.syx"));
    ASSERT_TRUE(dump.valid);
    EXPECT_NEAR(dump.sample(0), 1.0, 1e-6);
    for (int i = 1; i < 2040; ++i)
        ASSERT_NEAR(dump.sample(i), 0.0, 1e-6) << i;
}

// Files 3 to 9 are not valid WAV files, so an empty log shows that none of them was touched after
// the run flag was cleared.
TEST_F(Viv2UzaThreadTest, CancelMidBatchStopsAfterTheFileInHandAndLeavesOnlyWholeFiles)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < 10; ++i)
    {
        files.add(in().getChildFile("F" + juce::String(i) + ".wav"));
        // Files 3 and later are not WAV files: converting one would log a line.
        if (i < 3)
            ASSERT_TRUE(writeWav(files.getLast(), { decayingIr(200) }));
        else
            ASSERT_TRUE(writeBytes(files.getLast(), { 0 }));
    }

    auto worker = makeWorker(files);
    std::vector<double> progressSeen;
    // The callback runs on the worker thread after each file. progressSeen is only read after
    // waitForThreadToExit has returned.
    worker->setFileFinishedCallback([&](int index) {
        progressSeen.push_back(progress.load());
        if (index == 2)
            worker->setRunFlag(false);
    });
    ASSERT_TRUE(worker->startWorker());
    worker->waitForThreadToExit(-1);

    EXPECT_EQ(worker->getNumIrsConverted(), 3);
    // After file i the progress is (i + 1) / 10, and it is compared as an exact double.
    EXPECT_EQ(progressSeen, (std::vector<double> { 0.1, 0.2, 0.3 }));
    EXPECT_EQ(progress.load(), 0.0);
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/F0.syx", "SYX/F1.syx", "SYX/F2.syx" }));
    for (const auto& f : filesUnder(out()))
        EXPECT_TRUE(DUMP::read(out().getChildFile(f)).valid) << f;
}

// With a single file, progress after it is 0.9999 rather than 1.0, and it drops to 0.0 only when
// run returns.
TEST_F(Viv2UzaThreadTest, LastFileLeavesProgressJustBelowOneUntilTheRunEnds)
{
    ASSERT_TRUE(writeWav(in().getChildFile("Only.wav"), { decayingIr(100) }));
    auto worker = makeWorker({ in().getChildFile("Only.wav") });
    double seen = -1.0;
    worker->setFileFinishedCallback([&](int) { seen = progress.load(); });
    worker->run();
    EXPECT_EQ(seen, 0.9999);
    EXPECT_EQ(progress.load(), 0.0);
}

TEST_F(Viv2UzaThreadTest, StoppingTheWorkerWaitsForTheFileInHand)
{
    // Thread behaviour: stopping from the owner while a file is being converted lets that
    // file finish whole and converts no further one.
    juce::Array<juce::File> files;
    for (int i = 0; i < 4; ++i)
    {
        files.add(in().getChildFile("S" + juce::String(i) + ".wav"));
        ASSERT_TRUE(writeWav(files.getLast(), { decayingIr(200) }));
    }
    auto worker = makeWorker(files);
    juce::WaitableEvent firstDone, release;
    // For file 0 the callback signals the test and then blocks until released, so the stop arrives
    // while that file is still in hand.
    worker->setFileFinishedCallback([&](int index) {
        if (index == 0)
        {
            firstDone.signal();
            release.wait(-1);
        }
    });
    ASSERT_TRUE(worker->startWorker());
    firstDone.wait(-1);
    worker->signalThreadShouldExit(); // what the stop asks first, before the file is done
    // release is signalled from another thread because stopWorker is called on this one. Only S0
    // must have been written.
    std::thread opener([&] { release.signal(); });
    worker->stopWorker();
    opener.join();

    EXPECT_EQ(worker->getNumIrsConverted(), 1);
    EXPECT_EQ(filesUnder(out()), juce::StringArray({ "SYX/S0.syx" }));
}

TEST_F(Viv2UzaThreadTest, ConnectedModelIsNeverChangedWhileABatchPacks)
{
    // The MIDI thread reads the connected model while the worker packs model-7 dumps: it
    // must never see another value.
    juce::Array<juce::File> files;
    for (int i = 0; i < 3; ++i)
    {
        files.add(in().getChildFile("M" + juce::String(i) + ".wav"));
        ASSERT_TRUE(writeWav(files.getLast(), { decayingIr(200), decayingIr(200) }));
    }
    // g_deviceId is a global, so its value is saved here and stored back at the end of the test.
    const auto saved = ZELSysexMsg::g_deviceId.load();
    ZELSysexMsg::g_deviceId.store(ZELSysexMsg::MODEL_VANTOR);

    auto worker = makeWorker(files, 2);
    ASSERT_TRUE(worker->startWorker());
    int changes = 0;
    // Polls for as long as the worker thread runs and counts every read that differs from
    // MODEL_VANTOR. Any count above 0 fails the test.
    while (worker->isThreadRunning())
    {
        changes += ZELSysexMsg::g_deviceId.load() != ZELSysexMsg::MODEL_VANTOR ? 1 : 0;
        std::this_thread::yield(); // leave the core to the worker on a busy machine
    }
    worker->waitForThreadToExit(-1);

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), ZELSysexMsg::MODEL_VANTOR);
    // 3 stereo files give 6 dumps.
    EXPECT_EQ(worker->getNumIrsConverted(), 6);
    ZELSysexMsg::g_deviceId.store(saved);
}
