/*
 * Saves a TonmiraSession as an XML session document, loads it back, and checks how loading handles
 * missing files, out-of-range settings, and unreadable or later-version documents, and how saving
 * handles a folder in the target's place. The fixture writes a mono and a stereo WAV and copies an
 * .ir file into a temporary folder. fillSession then loads these through IRFileParser into slots
 * 0, 4 and 8 and gives each touched slot settings of its own, so a comparison through describe
 * catches any field that is dropped or swapped. Two more tests drive the session from a second
 * thread: one checks that a reader never copies a slot midway through a write, the other loads
 * slots while an engine mixes.
 */
#include "FakeServices.h"
#include "ScopedTempFolder.h"
#include "TestSeams.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"

#include <AudioProcessors/CabinetAudioProcessor.h>
#include <ZELXmlGuard.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Writes a 48 kHz, 24-bit WAV holding a decaying cosine, with channel c scaled by c + 1 so the
// channels of a stereo file differ. It returns an empty File if no writer could be made. The
// stream is released only after the writer exists, because the writer then owns the stream and
// deletes it along with itself.
juce::File writeWav(const juce::File& file, int channels, int frames, double scale)
{
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), 48000.0, juce::AudioChannelSet::discreteChannels(channels), 24, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, (float) (scale * (c + 1) * std::exp(-i / 400.0) * std::cos(0.03 * i)));
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return file;
}

// Everything of a slot but the buffers, as text, to compare two sessions field by field.
juce::String describe(const SESSION_IR& s)
{
    // Doubles are written to 17 decimal places so that any change in a value shows in the text,
    // and booleans go through int. Two slots match only if every listed field matches.
    return juce::StringArray { juce::String(s.index), s.path, s.name, juce::String((int) s.highResolution),
                               juce::String((int) s.nameEditable), juce::String(s.level, 17),
                               juce::String(s.delay, 17), juce::String(s.lowCut, 17), juce::String(s.highCut, 17),
                               juce::String(s.dephase, 17), juce::String((int) s.mute), juce::String((int) s.solo),
                               juce::String((int) s.phaseInvert), juce::String(s.processingMode),
                               juce::String(s.channel), juce::String((int) s.rawDump), juce::String(s.sampleCount) }
        .joinIntoString("|");
}

struct DocumentFixture : ::testing::Test
{
    // The last-session-folder preference is pointed at the temporary folder before the session is
    // built, so the session's default file location is inside it.
    DocumentFixture()
    {
        services.preferences.lastSessionFolder = folder.get().getFullPathName();
        session = std::make_unique<TonmiraSession>(&services);

        mono = writeWav(folder.child("mono cab.wav"), 1, 3000, 0.4);
        stereo = writeWav(folder.child("stereo cab.wav"), 2, 5000, 0.3);
        irFile = folder.child("own.ir");
        // Copying the shared .ir file into the temporary folder keeps every document path inside
        // that folder, which the folder listing in the save test depends on.
        juce::File(TONMIRA_TEST_DATA_DIR).getChildFile("ir_files/golden_cab.ir").copyFileTo(irFile);
    }

    // Fills three slots and sets every field to a value of its own.
    void fillSession()
    {
        // The parser keeps the order of the paths, so records 0, 1 and 2 are the mono WAV, the
        // stereo WAV and the .ir file.
        IRFileParser parser({ mono.getFullPathName(), stereo.getFullPathName(), irFile.getFullPathName() });
        parser.parseFiles();
        juce::Array<IR_DATA*> records;
        parser.getIrData(records);
        ASSERT_EQ(records.size(), 3);
        // Channel 2 takes the stereo file's right channel, which is why the loaded slot 4 is named
        // R-stereo cab.wav.
        records[1]->channel = 2;
        session->loadIrs({ records[0] }, 0);
        session->loadIrs({ records[1] }, 4);
        session->loadIrs({ records[2] }, 8);

        session->setName(0, "Renamed in the slot");
        // Slot 6 has no file, so the round trip must also keep settings on an empty slot. Each
        // value is a function of k: for example, slot 4 gets level -3.25 - 4/7 ≈ -3.821, delay
        // 0.165 and low cut 84, so two slots cannot be swapped unnoticed. Mute is set only on 4,
        // solo only on 0, and phase on every slot but 8.
        for (int k : { 0, 4, 8, 6 })
        {
            session->setLevel(k, -3.25 - k / 7.0);
            session->setDelay(k, 0.125 + k / 100.0);
            session->setLowCut(k, 80.0 + k);
            session->setHighCut(k, 9000.0 + k / 3.0);
            session->setDephase(k, 0.1 * k + 1.0 / 3.0);
            session->setMute(k, k == 4);
            session->setSolo(k, k == 0);
            session->setPhase(k, k != 8);
            session->setIrProcessingMode(k, k == 0 ? eIrModeAutoTrim : eIrModeNone);
        }
        session->setSerialMix(true);
    }

    ScopedTempFolder folder;
    FakeServices services;
    RecordingAlerts alerts;
    // The session is held by pointer so that it is constructed only after the constructor body has
    // set the folder preference it reads.
    std::unique_ptr<TonmiraSession> session;
    juce::File mono, stereo, irFile;
};
} // namespace

using TonmiraSessionDocumentTest = DocumentFixture;

TEST_F(TonmiraSessionDocumentTest, SavedSessionLoadsBackEveryFieldAndSample)
{
    fillSession();
    const juce::File doc = folder.child("My Session.cls");
    ASSERT_TRUE(session->saveDocument(doc).wasOk());
    // A successful save clears the modified flag and takes its session name from the file name
    // without its extension.
    EXPECT_FALSE(session->hasSessionBeenModified());
    juce::String name;
    session->getSessionName(name);
    EXPECT_EQ(name, "My Session");

    std::vector<juce::String> before;
    std::vector<std::vector<double>> samples;
    for (int k = 0; k < 9; ++k)
    {
        before.push_back(describe(session->getSessionIrs()[k]));
        for (int b = 0; b < 3; ++b)
        {
            const double* p = session->getSessionIrs()[k].buffers[b];
            // This stores 27 vectors, three per slot, at index 3k + b. The samples must come back
            // bit for bit, not approximately.
            samples.emplace_back(p, p + 16384);
        }
    }

    // The document is XML with a format version, readable without the session.
    const auto xml = ZELXml_ParseFile(doc, (size_t) TonmiraSession::kMaxDocumentBytes);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TONMIRA_SESSION");
    EXPECT_EQ(xml->getIntAttribute("version"), 1);

    session->newSession();
    ASSERT_EQ(session->getNumLoadedIrs(), 0u);
    // Taking the bus empties it, so the commands checked after the load are only the ones the load
    // ran.
    services.bus.taken();

    ASSERT_TRUE(session->loadFrom(doc, false, false).wasOk());
    EXPECT_TRUE(session->isSerialMix());
    for (int k = 0; k < 9; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(describe(session->getSessionIrs()[k]), before[(size_t) k]);
        for (int b = 0; b < 3; ++b)
        {
            const double* p = session->getSessionIrs()[k].buffers[b];
            ASSERT_EQ(std::vector<double>(p, p + 16384), samples[(size_t) (3 * k + b)]) << b;
        }
    }
    EXPECT_EQ(session->getSessionIrs()[4].name, "R-stereo cab.wav");
    // Slot 8 is named from the record of the .ir file, not from its file name own.ir.
    EXPECT_EQ(session->getSessionIrs()[8].name, "Golden Cab 4x12");

    EXPECT_FALSE(session->hasSessionBeenModified());
    // After a load the session matches its document, so it is unmodified, but the IR mix is
    // flagged as changed.
    EXPECT_TRUE(session->hasIRMixBeenModified());
    EXPECT_EQ(session->getDocumentTitle(), "My Session.cls");
    session->getSessionName(name);
    EXPECT_EQ(name, "My Session");
    const auto commands = services.bus.taken();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 1070);
    EXPECT_TRUE(alerts.taken().empty());
    EXPECT_TRUE(session->getLastLoadFailures().isEmpty());
}

// A stereo file whose channel the user has not chosen yet is kept as such: the slot holds
// the file but no samples until a channel is chosen.
TEST_F(TonmiraSessionDocumentTest, AStereoSlotWithoutAChosenChannelStaysSoAcrossSaveAndLoad)
{
    IRFileParser parser { juce::StringArray(stereo.getFullPathName()) };
    parser.parseFiles();
    juce::Array<IR_DATA*> records;
    parser.getIrData(records);
    ASSERT_EQ(records[0]->channel, 3u);
    session->loadIrs({ records[0] }, 2);

    const juce::File doc = folder.child("undecided.cls");
    ASSERT_TRUE(session->saveDocument(doc).wasOk());
    session->newSession();
    ASSERT_TRUE(session->loadDocument(doc).wasOk());

    const SESSION_IR& s = session->getSessionIrs()[2];
    EXPECT_EQ(s.path, stereo.getFullPathName());
    EXPECT_EQ(s.channel, 3u);
    EXPECT_EQ(s.name, "stereo cab.wav");
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 16384; i += 7)
            ASSERT_EQ(s.buffers[b][i], 0.0) << b << " " << i;
}

// The stereo WAV is deleted after the save, so exactly one slot fails when the document is loaded.
// That slot ends empty with zero samples instead of keeping old data. Its path is listed in
// getLastLoadFailures, and slots 0 and 8 still load.
TEST_F(TonmiraSessionDocumentTest, MissingFilesAreReportedAndTheOtherSlotsLoad)
{
    fillSession();
    const juce::File doc = folder.child("s.cls");
    ASSERT_TRUE(session->saveDocument(doc).wasOk());
    ASSERT_TRUE(stereo.deleteFile());

    session->newSession();
    ASSERT_TRUE(session->loadDocument(doc).wasOk());
    EXPECT_EQ(session->getSessionIrs()[0].path, mono.getFullPathName());
    EXPECT_EQ(session->getSessionIrs()[8].path, irFile.getFullPathName());
    EXPECT_TRUE(session->getSessionIrs()[4].path.isEmpty());
    EXPECT_EQ(session->getSessionIrs()[4].buffers[0][0], 0.0);
    EXPECT_EQ(session->getLastLoadFailures(), juce::StringArray(stereo.getFullPathName()));
    // Whoever opens the document reports the failures (the import report); the session says nothing.
    EXPECT_TRUE(alerts.taken().empty());
}

TEST_F(TonmiraSessionDocumentTest, SettingsOutsideTheMixerRangesAreBroughtIntoThem)
{
    const juce::File doc = folder.child("edited.cls");
    // Every value is outside its range, and the load must bring each one to the nearest end. Level
    // is kept in -68 to 12 (1e300 becomes 12, -500 becomes -68). Delay is kept in 0 to 1, low cut
    // in 20 to 200, and dephase in 0 to 10. A high cut that is NaN or 99999 becomes 20000.
    // Processing mode 9 falls back to the preference. The newline and tab in the name become
    // underscores.
    ASSERT_TRUE(doc.replaceWithText(
        "<TONMIRA_SESSION version=\"1\">"
        "<SLOT index=\"0\" path=\"" + mono.getFullPathName() + "\" level=\"1e300\" delay=\"-4\" lowCut=\"5000\""
        " highCut=\"nan\" processingMode=\"9\" channel=\"1\" dephase=\"55\" name=\"Two&#10;lines&#9;tab\"/>"
        "<SLOT index=\"1\" level=\"-500\" lowCut=\"1\" highCut=\"99999\" delay=\"12\" dephase=\"-3\"/>"
        "</TONMIRA_SESSION>"));
    ASSERT_TRUE(session->loadDocument(doc).wasOk());

    const SESSION_IR& a = session->getSessionIrs()[0];
    EXPECT_EQ(a.path, mono.getFullPathName());
    EXPECT_EQ(a.level, 12.0);
    EXPECT_EQ(a.delay, 0.0);
    EXPECT_EQ(a.lowCut, 200.0);
    EXPECT_EQ(a.highCut, 20000.0);
    EXPECT_EQ(a.processingMode, 2u); // the preferences' default
    EXPECT_EQ(a.dephase, 10.0);
    EXPECT_EQ(a.name, "Two_lines_tab");
    const SESSION_IR& b = session->getSessionIrs()[1];
    EXPECT_EQ(b.level, -68.0);
    EXPECT_EQ(b.lowCut, 20.0);
    EXPECT_EQ(b.highCut, 20000.0);
    EXPECT_EQ(b.delay, 1.0);
    EXPECT_EQ(b.dephase, 0.0);

    // A name set in the slot is kept as it is shown.
    session->setName(0, "Esc\x1b[0m and\nnewline");
    juce::String shown;
    session->getName(0, shown);
    EXPECT_EQ(shown, "Esc_[0m and_newline");
}

TEST_F(TonmiraSessionDocumentTest, DocumentsThatCannotBeReadLeaveTheOpenSessionAlone)
{
    fillSession();
    const juce::File good = folder.child("good.cls");
    ASSERT_TRUE(session->saveDocument(good).wasOk());
    const juce::String goodText = good.loadFileAsString();

    struct Case
    {
        const char* file;
        juce::String text;
    };
    // Each case must fail. The cases are: no XML, an empty file, a wrong root, a missing version,
    // a later version, slot index 9 past the last slot, the same index twice, a good document
    // padded with 1,600,000 bytes of comments, and inputs that hang or overflow the framework's
    // parser.
    const Case cases[] = {
        { "text.cls", "just some words" },
        { "empty.cls", "" },
        { "root.cls", "<OTHER version=\"1\"/>" },
        { "noversion.cls", "<TONMIRA_SESSION/>" },
        { "newer.cls", "<TONMIRA_SESSION version=\"2\"/>" },
        { "index.cls", "<TONMIRA_SESSION version=\"1\"><SLOT index=\"9\" path=\"\"/></TONMIRA_SESSION>" },
        { "twice.cls", "<TONMIRA_SESSION version=\"1\"><SLOT index=\"1\"/><SLOT index=\"1\"/></TONMIRA_SESSION>" },
        { "huge.cls", goodText + juce::String::repeatedString("<!-- padding -->", 100000) },
        // The framework's parser loops for ever on a processing instruction in the body...
        { "instruction.cls", "<TONMIRA_SESSION version=\"1\"><?x?>?</TONMIRA_SESSION>" },
        // ...and recurses once per level: 50,000 levels (350 KB) overflow its stack.
        { "deep.cls", "<TONMIRA_SESSION version=\"1\">" + juce::String::repeatedString("<a>", 50000)
                          + juce::String::repeatedString("</a>", 50000) + "</TONMIRA_SESSION>" },
        // What the fuzzing found, cut down: the parser looped for ever on it.
        { "fuzzed.cls", "<ONMIRA_SESSION version=\"1\"riesMix=\"1\">\r\n  <SLOT in.0\" encoding=\"UTF-8\"?>\r\n!\n"
                        "<TONMIRA_SES9ame=\"\" hsoluable=\"0\"\r\n        ighC<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "\r\n!\n<TONMIRA_SES9ame=\"\" hsolu" },
    };

    const juce::String before0 = describe(session->getSessionIrs()[0]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const juce::File f = folder.child(c.file);
        ASSERT_TRUE(f.replaceWithText(c.text));
        // The flag is set before each load, so a failed load that reset the session or cleared the
        // flag would show in the checks below.
        session->setSessionModifiedFlag(true);
        const juce::Result r = session->loadDocument(f);
        EXPECT_TRUE(r.failed());
        EXPECT_FALSE(r.getErrorMessage().isEmpty());
        EXPECT_EQ(describe(session->getSessionIrs()[0]), before0);
        EXPECT_TRUE(session->hasSessionBeenModified());
    }
    // Bytes that are not UTF-8, ending inside a multi-byte character.
    const juce::File binary = folder.child("binary.cls");
    const unsigned char garbage[] = { 0xbc, 0x0a, 0x32, 0x48, 0xfc };
    ASSERT_TRUE(binary.replaceWithData(garbage, sizeof(garbage)));
    EXPECT_TRUE(session->loadDocument(binary).failed());
    EXPECT_EQ(describe(session->getSessionIrs()[0]), before0);

    // A path that does not exist and a path that names a folder are refused as well.
    EXPECT_TRUE(session->loadDocument(folder.child("absent.cls")).failed());
    EXPECT_TRUE(session->loadDocument(folder.get()).failed());
}

// The format version tells a document of a later Tonmira from one that is no session at all:
// a later one, whatever way its number is written, is refused as such.
TEST_F(TonmiraSessionDocumentTest, ALaterFormatVersionIsToldAsSuchAndOtherVersionsAreNoSession)
{
    // A number above 1 counts as newer, including fractions, numbers with surrounding spaces, and
    // numbers too large for 64 bits. Zero, negatives, an empty value, text, exponent form and
    // fractions below one count as not a session at all.
    const struct
    {
        const char* version;
        bool newer; // else: not a session
    } cases[] = {
        { "2", true },        { "1.1", true },  { "2.0", true },      { "10", true },  { "3000000000", true },
        { "99999999999999999999", true },       { " 2 ", true },      { "0", false },  { "-1", false },
        { "", false },        { "v2", false },  { "1e3", false },     { "0.5", false }, { "two", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("version \"") + c.version + "\"");
        const juce::File f = folder.child("v.cls");
        ASSERT_TRUE(f.replaceWithText(juce::String("<TONMIRA_SESSION version=\"") + c.version + "\"/>"));
        const juce::Result r = session->loadDocument(f);
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.getErrorMessage(), c.newer ? "The session v.cls was saved by a newer version of Tonmira and cannot be opened."
                                              : "The file v.cls is not a Tonmira session.");
    }
    // Version 1, written as the number it is, opens.
    const juce::File one = folder.child("one.cls");
    // Version 1.0 equals 1 and opens.
    ASSERT_TRUE(one.replaceWithText("<TONMIRA_SESSION version=\"1.0\"/>"));
    EXPECT_TRUE(session->loadDocument(one).wasOk());
}

TEST_F(TonmiraSessionDocumentTest, SavingReplacesTheOldDocumentWholeOrNotAtAll)
{
    fillSession();
    const juce::File doc = folder.child("s.cls");
    ASSERT_TRUE(doc.replaceWithText("old contents"));
    ASSERT_TRUE(session->saveDocument(doc).wasOk());
    // The old contents are replaced whole, so afterwards the file begins with the XML declaration.
    EXPECT_TRUE(doc.loadFileAsString().startsWith("<?xml"));

    // A folder where the document should go: refused, nothing lost, no stray file.
    const juce::File blocked = folder.child("blocked.cls");
    ASSERT_TRUE(blocked.createDirectory());
    ASSERT_TRUE(blocked.getChildFile("keep.txt").replaceWithText("keep"));
    session->setSessionModifiedFlag(true);
    EXPECT_TRUE(session->saveDocument(blocked).failed());
    EXPECT_TRUE(blocked.isDirectory());
    EXPECT_EQ(blocked.getChildFile("keep.txt").loadFileAsString(), "keep");
    EXPECT_TRUE(session->hasSessionBeenModified());
    // This exact listing shows that the refused save left no temporary or partial file next to the
    // blocked folder.
    EXPECT_EQ(folder.entries(),
              juce::StringArray({ "blocked.cls", "mono cab.wav", "own.ir", "s.cls", "stereo cab.wav" }));
}

// The writer puts record a (all 0.25) or record b (all -0.5) into slot 3, and clears it every
// seventh round. Any copy a reader takes must therefore hold one value, 0.25, -0.5 or 0, across
// its first 8192 samples. A mixture of values means the copy overlapped a write.
TEST(TonmiraSessionThreadTest, ReadersOnOtherThreadsNeverSeeASlotHalfWritten)
{
    FakeServices services;
    TonmiraSession session(&services);

    auto a = std::make_unique<IR_DATA>();
    auto b = std::make_unique<IR_DATA>();
    for (auto* r : { a.get(), b.get() })
    {
        r->valid = true;
        r->sampleCount = 8192;
        r->path = r == a.get() ? "/a.wav" : "/b.wav";
        r->name = r == a.get() ? "a" : "b";
        std::fill(r->left, r->left + 8192, r == a.get() ? 0.25 : -0.5);
    }

    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int n = 0; n < 300; ++n)
        {
            session.loadIrs({ (n % 2) != 0 ? a.get() : b.get() }, 3);
            session.setLevel(3, -n / 10.0);
            session.setMute(2, (n % 3) == 0);
            if ((n % 7) == 0)
                session.clearSessionIr(3);
        }
        done = true;
    });

    // A failure stops the reads and is reported after the writer has been joined: a failed
    // assertion that left the test with the writer still running would end the whole suite.
    std::vector<double> copy(16384);
    int reads = 0;
    bool whole = true;
    // The loop runs at least ten reads even if the writer finishes first, and stops at the first
    // torn copy.
    while ((!done || reads < 10) && whole)
    {
        EXPECT_TRUE(session.copyIrBuff(3, eIrBuffLoaded, copy.data(), 16384));
        const double first = copy[0];
        whole = first == 0.25 || first == -0.5 || first == 0.0;
        EXPECT_TRUE(whole) << first;
        for (int i = 1; i < 8192 && whole; ++i)
        {
            whole = copy[(size_t) i] == first;
            EXPECT_TRUE(whole) << "sample " << i << " is " << copy[(size_t) i] << ", sample 0 " << first;
        }
        juce::String path;
        session.getPath(3, path);
        (void) session.getSliderValueDecimal(3, session.isSliderSoloed());
        (void) session.getNumLoadedIrs();
        (void) session.getMute(2);
        (void) session.hasSessionBeenModified();
        ++reads;
    }
    writer.join();
    ASSERT_TRUE(whole);
    // Each of the 300 setLevel calls runs 1068, and so do the mute setters, so more than 300 shows
    // the writer's loop ran through.
    EXPECT_GT(services.bus.count(1068), 300);
}

// The mixer thread keeps asking for and processing a live mix while the main thread loads slots 8
// and 0 in turn. If the session and the engine took their locks in opposite orders, the two
// threads could deadlock and the test would hang. The last load, n = 39, goes to slot 0, so slot 8
// keeps the reference from n = 38 and stays enabled.
TEST(TonmiraSessionThreadTest, LoadingSlotsWhileTheEngineMixesTakesTheLocksInOneOrder)
{
    FakeServices services;
    TonmiraProcessing engine;
    CabinetAudioProcessor processor;
    TonmiraSession session(&services);
    services.session = &session;
    services.processing = &engine;
    engine.initializeClassVariables(&processor, &services, false);

    auto record = std::make_unique<IR_DATA>();
    record->valid = true;
    record->path = "/ref.wav";
    record->sampleCount = 2040;
    for (int i = 0; i < 2040; ++i)
        record->left[i] = std::exp(-i / 50.0);

    std::atomic<bool> done { false };
    std::thread mixer([&] {
        while (!done)
        {
            engine.requestLiveMix();
            engine.processPendingMix();
        }
    });
    for (int n = 0; n < 40; ++n)
    {
        session.loadIrs({ record.get() }, n % 2 == 0 ? 8 : 0);
        session.setLevel(0, -n / 4.0);
    }
    done = true;
    mixer.join();
    EXPECT_TRUE(session.isRefIrEnabled());
}
