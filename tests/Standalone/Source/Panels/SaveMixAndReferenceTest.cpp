// The export panel's file saving and reference IR, in the whole application: the chooser's
// question, the .syx and .ir files written (checked by unpacking and decoding them), the
// questions before files are replaced, failed writes, and loading, muting and removing the
// reference IR.

#include "SendTestRig.h"

#include "IRUtilities.h"
#include "Panels/IRImportNotification.h"
#include "ScopedTempFolder.h"
#include "ZELFileUtilities.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Fails one stage of the writes of the files whose name ends with the suffix.
class FailingWrites : public ZELFileFaultInjector
{
public:
    FailingWrites(juce::String s, ZEL_FILE_WRITE_STAGE st) : suffix(std::move(s)), stage(st)
    {
        ZELFile_SetFaultInjector(this);
    }
    ~FailingWrites() override { ZELFile_SetFaultInjector(nullptr); }
    bool shouldFail(ZEL_FILE_WRITE_STAGE s, const juce::File& file) override
    {
        return s == stage && file.getFileName().endsWith(suffix);
    }
    juce::String suffix;
    ZEL_FILE_WRITE_STAGE stage;
};

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

// The words of a dump and its cab number, or none when it does not unpack.
std::vector<uint32_t> wordsOf(const juce::MemoryBlock& dump)
{
    std::vector<uint32_t> words(2048);
    if (IR_UnpackSysexDump(dump, words.data(), nullptr) != eIRDumpOk)
        return {};
    return words;
}

// The mix faded out over 64 samples up to 8192, zero after it, worked out from the engine's mix.
std::vector<double> fadedMix(TonmiraProcessing& engine)
{
    std::vector<double> mix;
    engine.getCurrentMix(mix);
    mix.resize(16384, 0.0);
    for (int i = 0; i < 64; ++i)
        mix[(size_t) (8128 + i)] *= 0.5 + 0.5 * std::cos(i * kPi / 64);
    std::fill(mix.begin() + 8192, mix.end(), 0.0);
    return mix;
}

void writeWav(const juce::File& file, int seed)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 48000.0, 1, 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();
    juce::AudioBuffer<float> buffer(1, 2048);
    buffer.clear();
    juce::Random random(seed);
    for (int i = 0; i < 600; ++i)
        buffer.setSample(0, i, (float) ((random.nextDouble() * 2.0 - 1.0) * std::exp(-i / 90.0)));
    buffer.setSample(0, 2, 0.9f);
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

} // namespace

TEST(SaveMixToFileTest, WritesTheSyxOfASendAndTheIrOfTheFadedMix)
{
    SendTestRig r;
    ScopedTempFolder temp;
    r.load({ "Crunch", "Lead" });
    r.tick();
    r.central->getPreferencesFile()->saveDir = temp.get().getFullPathName();
    r.panel->loadPrefs();
    r.panel->getNameLabel()->setText("Mix: 4x12 <bright>", juce::dontSendNotification);
    r.shell.choosers.addAnswer(temp.child("Mix 4x12 bright.syx"));
    ASSERT_TRUE(r.enabled("saveAsFile"));
    r.click("saveAsFile");

    // The chooser proposed the cleaned name in the save folder.
    const auto asked = r.shell.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ZELFileChoosers::Kind::Save);
    EXPECT_EQ(asked[0].title, "Save Mix to File");
    EXPECT_EQ(asked[0].start, temp.child("Mix 4x12 bright.syx"));
    EXPECT_EQ(asked[0].patterns, "*.syx");
    EXPECT_TRUE(r.shell.alerts.taken().empty());

    // Without a device the .syx is a Stellix dump; its words are those a send of the mix carries.
    const auto syx = bytesOf(temp.child("Mix 4x12 bright.syx"));
    ASSERT_EQ(syx.getSize(), 10905u);
    EXPECT_EQ((uint8_t) syx[4], 7);
    ZELSysexMsg::PAYLOAD_QUERY_VERSION stellix;
    stellix.model = 7;
    ASSERT_TRUE(r.engine->createNewIr(eIRExportScratchpad2, stellix, {}, padIrName("Mix: 4x12 <bright>", false)));
    const auto sent = r.engine->getMixedIrSysex();
    const auto sentWords = wordsOf(juce::MemoryBlock(sent.data(), 10905));
    ASSERT_FALSE(sentWords.empty());
    EXPECT_EQ(wordsOf(syx), sentWords);
    juce::String name;
    ASSERT_TRUE(IR_ParseNameFromSysex(syx, name));
    EXPECT_EQ(name, "Mix: 4x12 <bright>");

    // The .ir decodes to the mix faded out at 8192 samples.
    juce::String irName;
    std::vector<double> samples(8192);
    ASSERT_EQ(IR_DecodeIrFile(bytesOf(temp.child("Mix 4x12 bright.ir")), irName, samples.data()), eIRFileReadOk);
    EXPECT_EQ(irName, "Mix: 4x12 <bright>");
    const auto faded = fadedMix(*r.engine);
    double peak = 0.0, worst = 0.0;
    for (int i = 0; i < 8192; ++i)
    {
        peak = std::max(peak, std::abs(faded[(size_t) i]));
        worst = std::max(worst, std::abs(samples[(size_t) i] - faded[(size_t) i]));
    }
    EXPECT_LT(worst, peak * 1.0e-6);

    EXPECT_TRUE(r.panel->getBubble().isVisible()) << "File saved!";
    EXPECT_EQ(r.central->getPreferencesFile()->saveDir, temp.get().getFullPathName());
    saveSnapshot(*r.panel, "export-panel-file-saved");
}

TEST(SaveMixToFileTest, NamesWithNothingLeftAreUntitledAndTheConnectedModelIsWritten)
{
    SendTestRig r(3);
    r.device.setFirmware(16, 0);
    r.device.setUserCabCount(100); // a Vantor with that firmware has 100
    ScopedTempFolder temp;
    r.load({ "A" });
    r.connect();
    r.central->getPreferencesFile()->saveDir = temp.get().getFullPathName();
    r.panel->loadPrefs();
    r.panel->getNameLabel()->setText("<|>", juce::dontSendNotification);
    r.shell.choosers.addAnswer(temp.child("Untitled.syx"));
    r.click("saveAsFile");
    ASSERT_EQ(r.shell.choosers.asked().size(), 1u);
    EXPECT_EQ(r.shell.choosers.asked()[0].start, temp.child("Untitled.syx"));
    const auto syx = bytesOf(temp.child("Untitled.syx"));
    EXPECT_EQ(syx.getSize(), 10904u) << "a Vantor dump";
    EXPECT_EQ((uint8_t) syx[4], 3);
    EXPECT_TRUE(temp.child("Untitled.ir").existsAsFile());

    // An empty name is refused before any question.
    r.panel->getNameLabel()->setText({}, juce::dontSendNotification);
    r.click("saveAsFile");
    EXPECT_EQ(r.shell.choosers.asked().size(), 1u);
    const auto shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "You must specify a name for the new IR.");
}

TEST(SaveMixToFileTest, FilesItWouldReplaceAreAskedAboutAndFailedWritesLeaveTheOldOnes)
{
    SendTestRig r;
    ScopedTempFolder temp;
    r.load({ "Mix" });
    r.tick();
    const auto syxFile = temp.child("Mix.syx"), irFile = temp.child("Mix.ir");
    const juce::MemoryBlock oldSyx("old syx", 7), oldIr("old ir", 6);
    auto reset = [&] {
        syxFile.replaceWithData(oldSyx.getData(), oldSyx.getSize());
        irFile.replaceWithData(oldIr.getData(), oldIr.getSize());
    };

    // The chooser asked about the .syx it returned; the .ir of the same stem is asked about here.
    reset();
    r.shell.alerts.answer = false;
    r.shell.choosers.addAnswer(syxFile);
    r.click("saveAsFile");
    auto shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Save Mix to File");
    EXPECT_EQ(shown[0].message, "\"Mix.ir\" already exists. Do you want to replace it?");
    EXPECT_EQ(bytesOf(syxFile), oldSyx);
    EXPECT_EQ(bytesOf(irFile), oldIr);

    // A name chosen without the extension: both files are asked about.
    r.shell.choosers.addAnswer(temp.child("Mix"));
    r.click("saveAsFile");
    shown = r.shell.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "\"Mix.syx\" and \"Mix.ir\" already exist. Do you want to replace them?");
    EXPECT_EQ(bytesOf(syxFile), oldSyx);

    // Failed writes: the file that failed is named, and the pair stays as it was: both files are
    // written beside their targets before either replaces its target. Only a move of the .ir that
    // fails once the .syx has moved leaves the new .syx beside the old .ir.
    r.shell.alerts.answer = true;
    const char* const syxAlert = "An error was encountered while saving the .syx file to disk. Please try re-saving the file.";
    const char* const irAlert = "An error was encountered while saving the .ir file to disk. Please try re-saving the file.";
    const struct
    {
        const char* failing;
        ZEL_FILE_WRITE_STAGE stage;
        const char* alert;
        bool syxReplaced;
    } cases[] = {
        { ".syx", eZELFileStageWrite, syxAlert, false },
        { ".ir", eZELFileStageWrite, irAlert, false },
        { ".syx", eZELFileStageReplace, syxAlert, false },
        { ".ir", eZELFileStageReplace, irAlert, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.failing) + (c.stage == eZELFileStageWrite ? " written" : " moved"));
        reset();
        FailingWrites failing(c.failing, c.stage);
        r.shell.choosers.addAnswer(syxFile);
        r.click("saveAsFile");
        shown = r.shell.alerts.taken();
        ASSERT_EQ(shown.size(), 2u) << "the question, then the failure";
        EXPECT_EQ(shown[1].title, "Error");
        EXPECT_EQ(shown[1].message, c.alert);
        EXPECT_EQ(bytesOf(irFile), oldIr);
        EXPECT_EQ(bytesOf(syxFile) == oldSyx, !c.syxReplaced);
        EXPECT_FALSE(r.panel->getBubble().isVisible());
        EXPECT_EQ(temp.entries(), juce::StringArray({ "Mix.ir", "Mix.syx" })) << "no temporary file left";
    }

    // Cancelled chooser: nothing at all.
    reset();
    r.shell.choosers.addCancel();
    r.click("saveAsFile");
    EXPECT_TRUE(r.shell.alerts.taken().empty());
    EXPECT_EQ(bytesOf(syxFile), oldSyx);
}

TEST(ReferenceIrTest, LoadedMutedAndRemovedItReprocessesEverySlot)
{
    SendTestRig r;
    ScopedTempFolder temp;
    r.load({ "One", "Two" });
    std::vector<double> plain, withReference, muted, removed;
    r.engine->getCurrentMix(plain);

    const auto file = temp.child("Power amp.wav");
    writeWav(file, 5);
    r.central->getPreferencesFile()->browseRefIrDir = temp.get().getFullPathName();
    r.panel->loadPrefs();
    r.shell.choosers.addAnswer(file);
    r.click("loadReferenceIR");
    const auto asked = r.shell.choosers.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Select file...");
    EXPECT_EQ(asked[0].patterns, "*.syx;*.wav;*.ir");
    EXPECT_EQ(asked[0].start, temp.get());
    r.waitForMix();

    juce::String path;
    r.session->getPath(8, path);
    EXPECT_EQ(path, file.getFullPathName());
    EXPECT_EQ(r.central->getPreferencesFile()->browseRefIrDir, file.getFullPathName());
    auto& label = dynamic_cast<juce::Label&>(r.control("referenceIRLabel"));
    EXPECT_EQ(label.getText(), "Power amp.wav");
    EXPECT_EQ(dynamic_cast<juce::TooltipClient&>(label).getTooltip(), file.getFullPathName());
    EXPECT_TRUE(r.control("muteReferenceIR").isVisible());
    EXPECT_FALSE(r.control("unmuteReferenceIR").isVisible());
    r.engine->getCurrentMix(withReference);
    EXPECT_NE(withReference, plain) << "every slot was processed against the reference";
    saveSnapshot(*r.panel, "export-panel-reference");

    // Muted: the buttons swap and the mix is the plain one again.
    r.click("muteReferenceIR");
    r.waitForMix();
    EXPECT_FALSE(r.control("muteReferenceIR").isVisible());
    EXPECT_TRUE(r.control("unmuteReferenceIR").isVisible());
    r.engine->getCurrentMix(muted);
    EXPECT_EQ(muted, plain);
    r.click("unmuteReferenceIR");
    r.waitForMix();
    std::vector<double> again;
    r.engine->getCurrentMix(again);
    EXPECT_EQ(again, withReference);

    // Removed: slot 8 empties, the label returns to its invitation, the mix is the plain one.
    r.click("removeReferenceIR");
    r.waitForMix();
    r.session->getPath(8, path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(label.getText(), "Load an optional Reference IR");
    r.engine->getCurrentMix(removed);
    EXPECT_EQ(removed, plain);

    // A file dropped on the panel loads like Load.
    r.panel->filesDropped({ file.getFullPathName() }, 100, 400);
    r.waitForMix();
    r.session->getPath(8, path);
    EXPECT_EQ(path, file.getFullPathName());
    EXPECT_TRUE(r.shell.alerts.taken().empty());
}

TEST(ReferenceIrTest, AnUnusableFileIsReportedAndChangesNothing)
{
    SendTestRig r;
    ScopedTempFolder temp;
    r.load({ "One" });
    std::vector<double> before, after;
    r.engine->getCurrentMix(before);
    const auto file = temp.child("not audio.wav");
    file.replaceWithText("this is not a WAV file");
    r.shell.choosers.addAnswer(file);
    r.click("loadReferenceIR");
    ASSERT_EQ(IRImportNotification::getNumOpen(), 1) << "the import report names the file and why";
    auto* report = dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->getMessageText().contains("not audio.wav"));
    report->exitModalState(1); // the user closes it
    runPendingMessages();
    EXPECT_EQ(IRImportNotification::getNumOpen(), 0);
    r.waitForMix();
    juce::String path;
    r.session->getPath(8, path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(dynamic_cast<juce::Label&>(r.control("referenceIRLabel")).getText(), "Load an optional Reference IR");
    r.engine->getCurrentMix(after);
    EXPECT_EQ(after, before);
}
