// Auditions from the IR browser against the device emulator, through the real MIDI processing
// thread: what arrives on the device's scratchpad, in which format, after which processing,
// and what is refused. Expected samples are worked out here from the files the test writes.

#include "BrowseDialogTestRig.h"

#include "DeviceEmulator.h"
#include "HandWav.h"
#include "IRCipher.h"
#include "Panels/IRImportNotification.h"
#include "TonmiraCommunicator.h"
#include "TonmiraProcessing.h"
#include "ZELMidiProcessing.h"

#include <cmath>
#include <cstring>
#include <numeric>

using namespace WorkerTestFiles;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The fade every IR ends in: w[k] = 0.5 + 0.5 cos(k pi / 64).
double fade(int k) { return 0.5 + 0.5 * std::cos(k * kPi / 64.0); }

// What the browser must make of a mono 48 kHz WAV file's samples: faded over the 64 samples
// before its length (within the file for a shorter one), zero from there, unit energy.
std::vector<double> prepared(const std::vector<float>& file)
{
    const int n = std::min<int>((int) file.size(), 8192);
    std::vector<double> x(16384, 0.0);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = file[(size_t) i];
    for (int k = 0; k < 64; ++k)
        if (n - 64 + k >= 0)
            x[(size_t) (n - 64 + k)] *= fade(k);
    double energy = 0.0;
    for (int i = 0; i < 8192; ++i)
        energy += x[(size_t) i] * x[(size_t) i];
    if (energy > 0.0)
        for (auto& v : x)
            v /= std::sqrt(energy);
    return x;
}

float asFloat(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, sizeof(f));
    return f;
}

IRImportNotification::Window* openReport()
{
    return dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
}
} // namespace

TEST(BrowseDialogAuditionTest, EachFormatAndModeSendsThePreparedIRToTheScratchpad)
{
    // A decay whose loudest sample comes late: minimum phase and auto-trim both change it.
    std::vector<float> ir(3000, 0.0f);
    ir[100] = 0.004f;
    ir[200] = 0.008f;
    for (int i = 250; i < 3000; ++i)
        ir[(size_t) i] = (float) (std::pow(0.997, i - 250) * (i % 2 == 0 ? 1.0 : -0.6));
    const auto expected = prepared(ir);

    struct Case
    {
        const char* what;
        int format, mode;
    };
    const Case cases[] = {
        { "Standard, no processing", 1, 1 }, { "Standard, minimum phase", 1, 2 }, { "Standard, auto-trim", 1, 3 },
        { "Quelvar, no processing", 2, 1 },  { "no preference set", 0, 1 },
    };
    AuditionRig a;
    ASSERT_TRUE(writeWav(a.r.tmp.child("Late Peak.wav"), { ir }, 48000.0, 32));
    a.r.browseTo(a.r.tmp.get());
    auto& prefs = *a.r.central.getPreferencesFile();
    int dumps = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        prefs.outputFormat = c.format;
        prefs.defaultProcessingMode = c.mode;
        a.auditionByReturn("Late Peak.wav");
        ASSERT_TRUE(a.waitForTransfers(++dumps));
        const auto dump = a.emu.storedDump(a.scratchpadCab(1));
        ASSERT_TRUE(dump.has_value());
        EXPECT_EQ(a.emu.storedDumpCount(), 1) << "always scratchpad 1";
        auto words = dump->words;
        const uint8_t formatByte = (uint8_t) (words[7] >> 24);
        juce::String name;
        for (int i = 0; i < 31; ++i)
            name << juce::String::charToString((juce::juce_wchar) ((words[(size_t) (i / 4)] >> (8 * (i % 4))) & 0xFF));
        EXPECT_EQ(name.trimEnd(), "Late Peak.wav");

        if (c.format == 2)
        {
            EXPECT_EQ(formatByte, 0xA0);
            // Each block of two words is enciphered with the start key plus its index.
            const uint32_t* start = IR_CipherStartKey();
            for (uint32_t j = 0; j < 1020; ++j)
            {
                const uint32_t key[4] = { start[0] + j, start[1] + j, start[2] + j, start[3] + j };
                IR_Decipher(&words[8 + 2 * j], key);
            }
            // The Quelvar layout keeps the first 1024 samples as they are.
            for (int i = 0; i < 1024; ++i)
                ASSERT_NEAR(asFloat(words[(size_t) (8 + i)]), expected[(size_t) i], 1e-6) << i;
            continue;
        }

        EXPECT_EQ(formatByte, 0x80);
        std::vector<float> sent;
        for (int i = 0; i < 2040; ++i)
            sent.push_back(asFloat(words[(size_t) (8 + i)]));
        if (c.mode == 1)
        {
            for (int i = 0; i < 2040; ++i)
                ASSERT_NEAR(sent[(size_t) i], expected[(size_t) i], 1e-6) << i;
        }
        else if (c.mode == 2)
        {
            // Minimum phase: no IR of the same spectrum gathers its energy sooner. The partial
            // energy of what was sent is never below that of the source.
            double sentEnergy = 0.0, sourceEnergy = 0.0;
            for (int i = 0; i < 2040; ++i)
            {
                sentEnergy += (double) sent[(size_t) i] * sent[(size_t) i];
                sourceEnergy += expected[(size_t) i] * expected[(size_t) i];
                ASSERT_GE(sentEnergy, sourceEnergy - 1e-4) << i;
            }
            EXPECT_GT(std::abs(sent[0]), 0.05f) << "the energy moves to the start";
        }
        else
        {
            // The 1 % rule: the loudest sample at or below 1 % of the peak before the first one
            // above it starts the IR (here sample 200, 0.8 % of the peak).
            for (int i = 0; i < 2040; ++i)
                ASSERT_NEAR(sent[(size_t) i], expected[(size_t) (i + 200)], 1e-6) << i;
        }
    }
}

TEST(BrowseDialogAuditionTest, TheFadeFallsAtTheFilesLengthAndTheRightChannelIsSentWhenChosen)
{
    AuditionRig a;
    const auto right = decayingIr(3000, 0.9f, 0.99f);
    std::vector<float> left(3000, 0.0f);
    left[0] = 1.0f;
    ASSERT_TRUE(writeWav(a.r.tmp.child("Stereo.wav"), { left, right }, 48000.0, 32));
    ASSERT_TRUE(writeWav(a.r.tmp.child("Long 5000.wav"), { decayingIr(5000, 0.9f, 0.9995f) }, 48000.0, 32));
    ASSERT_TRUE(writeWav(a.r.tmp.child("Long 20000.wav"), { decayingIr(20000, 0.9f, 0.9999f) }, 48000.0, 32));
    const std::vector<float> ten { 0.9f, -0.5f, 0.4f, -0.3f, 0.25f, -0.2f, 0.15f, -0.1f, 0.05f, -0.02f };
    ASSERT_TRUE(writeWav(a.r.tmp.child("Ten.wav"), { ten }, 48000.0, 32));
    ASSERT_TRUE(writeWav(a.r.tmp.child("Silent.wav"), { std::vector<float>(500, 0.0f) }, 48000.0, 32));
    ASSERT_TRUE(writeWav(a.r.tmp.child("Rate 44100.wav"), { std::vector<float>(4410, 0.25f) }, 44100.0, 32));
    a.r.browseTo(a.r.tmp.get());

    // Stereo: the report asks for the channel; Right is chosen.
    a.auditionByReturn("Stereo.wav");
    auto* report = openReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->getName(), "Audition Notification");
    ASSERT_EQ(report->getNumRows(), 1);
    report->getRow(0)->getList().setSelectedId(2);
    PeerDriver(*report).key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(a.waitForTransfers(1));
    const auto expectedRight = prepared(right);
    const auto sent = a.sentSamples(1);
    ASSERT_EQ(sent.size(), 2040u);
    for (int i = 0; i < 2040; ++i)
        ASSERT_NEAR(sent[(size_t) i], expectedRight[(size_t) i], 1e-6) << i;

    // Where the fade falls, seen in the prepared source: the file's own length below 8192
    // samples, else 8192.
    struct Case
    {
        const char* file;
        int fadeEnd;
    };
    for (const Case c : { Case { "Long 5000.wav", 5000 }, Case { "Long 20000.wav", 8192 }, Case { "Ten.wav", 10 } })
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(a.auditionByReturnAndWait(c.file));
        const double* source = a.r.browser.getAuditionSource();
        const auto file = c.fadeEnd == 10 ? ten : decayingIr(c.fadeEnd == 5000 ? 5000 : 20000, 0.9f,
                                                             c.fadeEnd == 5000 ? 0.9995f : 0.9999f);
        // Faded over the 64 samples before the end (those inside the file), zero from the end.
        const auto expected = prepared(file);
        for (int i = 0; i < 16384; ++i)
            ASSERT_NEAR(source[i], expected[(size_t) i], 1e-9) << i;
        EXPECT_NE(source[c.fadeEnd - 1], 0.0);
        EXPECT_EQ(source[c.fadeEnd], 0.0);
    }

    // A file at 44.1 kHz fades where its 4410 frames end at 48 kHz: at sample 4800.
    ASSERT_TRUE(a.auditionByReturnAndWait("Rate 44100.wav"));
    {
        const double* source = a.r.browser.getAuditionSource();
        EXPECT_NE(source[4790], 0.0);
        for (int i = 4800; i < 16384; ++i)
            ASSERT_EQ(source[i], 0.0) << i;
    }

    EXPECT_TRUE(a.r.rig.alerts.taken().empty());

    // A silent file is no IR to audition, as a silent mix is none to send: it is refused with
    // a message that says so, and the device is sent nothing.
    const int dumps = a.emu.receivedCount(AuditionRig::kDumpStart);
    a.auditionByReturn("Silent.wav");
    runPendingMessages();
    EXPECT_FALSE(a.r.browser.isTransferBusy());
    EXPECT_FALSE(a.comm->isStateMachineExecuting());
    EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), dumps);
    const auto shown = a.r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "The IR \"Silent.wav\" is silent: all of its samples are zero, so there is nothing "
                                "to audition.");
}

TEST(BrowseDialogAuditionTest, TheBrowsersScratchpadAndANameOutsideAsciiArriveAsTheyShould)
{
    AuditionRig a;
    ASSERT_TRUE(writeWav(a.r.tmp.child(juce::String::fromUTF8("Cab \xc3\x9c" "n\xc3\xaf" "code.wav")),
                         { decayingIr(300) }, 48000.0, 32));
    a.r.browseTo(a.r.tmp.get());
    // Scratch Pad 3, chosen in the menu the label opens.
    a.r.click("scratchpadLabel");
    ASSERT_TRUE(pumpMessagesUntil([] {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        return menu != nullptr && menu->getName() == "menu";
    })) << "no menu opened";
    for (int i = 0; i < 3; ++i)
        juce::Component::getCurrentlyModalComponent()->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    juce::Component::getCurrentlyModalComponent()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_EQ(a.r.central.getTonmiraProcessing()->getScratchPadIndexBrowser(), 3);
    EXPECT_EQ(a.r.widget<juce::Label>("scratchpadLabel").getText(), "Scratch Pad 3");
    a.auditionByReturn(a.r.shownNames()[0]);
    ASSERT_TRUE(a.waitForTransfers(1));
    const auto dump = a.emu.storedDump(a.scratchpadCab(3));
    ASSERT_TRUE(dump.has_value());
    juce::String name;
    for (int i = 0; i < 31; ++i)
        name << juce::String::charToString((juce::juce_wchar) ((dump->words[(size_t) (i / 4)] >> (8 * (i % 4))) & 0xFF));
    EXPECT_EQ(name.trimEnd(), "Cab _n_code.wav");
}

TEST(BrowseDialogAuditionTest, AFileThatCannotBeReadIsReportedAndNothingIsSent)
{
    AuditionRig a;
    ASSERT_TRUE(writeWav(a.r.tmp.child("Gone.wav"), { decayingIr(300) }));
    HandWav six;
    six.channels = 6;
    six.samples.assign(6 * 2 * 100, 0x10);
    ASSERT_TRUE(a.r.tmp.child("Six.wav").replaceWithData(six.bytes().getData(), six.bytes().getSize()));
    a.r.browseTo(a.r.tmp.get());
    ASSERT_TRUE(a.r.tmp.child("Gone.wav").deleteFile());

    struct Case
    {
        const char* file;
        const char* reason;
    };
    for (const Case c : { Case { "Gone.wav", "File could not be located." },
                          Case { "Six.wav", "File contains an unsupported number of channels." } })
    {
        SCOPED_TRACE(c.file);
        a.auditionByReturn(c.file);
        auto* report = openReport();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->getName(), "Audition Notification");
        EXPECT_EQ(report->getMessageText(),
                  "The following file(s) could not be auditioned.\n\n" + juce::String(c.file) + ": " + c.reason + "\n");
        PeerDriver(*report).key(juce::KeyPress(juce::KeyPress::returnKey));
        a.runUntil([&] { return openReport() == nullptr; });
        EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 0);
    }

    // A record whose samples are not numbers is never packed: the user is told instead.
    IR_DATA record;
    record.valid = true;
    record.fileType = eIrFileSyx;
    record.sampleCount = 2040;
    record.name = "Broken";
    record.left[3] = std::nan("");
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo {};
    a.comm->getDeviceInfo(version);
    a.comm->getSystemInfo(sysinfo);
    EXPECT_FALSE(a.r.browser.prepareAudition(record, 1, 1, 1, version, sysinfo));
    record.left[3] = 0.5;
    EXPECT_TRUE(a.r.browser.prepareAudition(record, 1, 1, 1, version, sysinfo));
}

TEST(BrowseDialogAuditionTest, AutoAuditionSendsOnePerArrowKeyAndNothingWhileBusyInLiveModeOrWithoutADevice)
{
    AuditionRig a;
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(writeWav(a.r.tmp.child("IR " + juce::String(i) + ".wav"), { decayingIr(200) }));
    a.r.browseTo(a.r.tmp.get());
    a.r.clickEntry("IR 1.wav");
    ASSERT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 0) << "a click moves the selection only";
    auto down = [&a] { a.r.key(juce::KeyPress(juce::KeyPress::downKey)); };

    // With Auto-Audition on, each move of the selection auditions the entry it lands on (the EZ
    // setup, which would open first, has been told not to).
    a.r.central.getEasyCabData().dontShow = true;
    a.r.click("autoAudition");
    EXPECT_EQ(a.emu.receivedCount(AuditionRig::kPresetName), 0) << "no preset read";
    ASSERT_TRUE(a.r.browser.isAutoAuditionOn());
    down();
    EXPECT_TRUE(a.r.browser.isTransferBusy());
    EXPECT_FALSE(a.r.list().isEnabled()) << "the list waits for the transfer";
    down(); // taken by no one: the list is disabled
    ASSERT_TRUE(a.waitForTransfers(1));
    EXPECT_TRUE(a.r.list().isEnabled());
    EXPECT_TRUE(a.r.list().hasKeyboardFocus(true)) << "the keys come back to the list";
    down();
    ASSERT_TRUE(a.waitForTransfers(2));
    EXPECT_EQ(a.r.list().GetCellIndex(a.r.list().GetFirstSelectedCell()), 2);
    a.runUntil([&] { return false; }, 50);
    EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 2);
    EXPECT_EQ(a.emu.storedDump(a.scratchpadCab(1))->words[0] & 0xFF, (uint32_t) 'I');

    // Live Mode: a move sends nothing and switches Auto-Audition off, with the message once.
    auto* engine = a.r.central.getTonmiraProcessing();
    engine->setLiveModeEnabled(true);
    down();
    down();
    a.runUntil([&] { return false; }, 50);
    EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 2);
    EXPECT_FALSE(a.r.browser.isAutoAuditionOn());
    auto shown = a.r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, TonmiraProcessing::kLiveModeRefusal);
    // Return, and pressing Auto-Audition, say so each time; Auto-Audition stays off.
    a.r.key(juce::KeyPress(juce::KeyPress::returnKey));
    a.r.click("autoAudition");
    // Each comes with the change message of the list or the button (loaded machines deliver
    // them late).
    size_t said = 0;
    a.runUntil([&] {
        said += a.r.rig.alerts.taken().size();
        return said >= 2;
    }, 5000);
    EXPECT_FALSE(a.r.browser.isAutoAuditionOn());
    EXPECT_EQ(said, 2u);
    engine->setLiveModeEnabled(false);

    // No device asked for, or a device whose model is not known yet: nothing goes out and
    // nothing is said.
    struct Case
    {
        const char* what;
        std::function<void()> cut, mend;
    };
    const Case cases[] = {
        { "no device", [] { ZELSysexMsg::g_deviceId = 254; }, [] { ZELSysexMsg::g_deviceId = 3; } },
        { "model not known", [&] { a.comm->resetModelFlag(); },
          [&] {
              a.runUntil([&] { return a.comm->isModelSet() && !a.comm->isStateMachineExecuting(); });
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.cut();
        a.r.key(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 2);
        EXPECT_TRUE(a.r.rig.alerts.taken().empty());
        c.mend();
    }
    // And with everything in place again, Return auditions.
    a.r.key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(a.waitForTransfers(3));

    // The device unplugged: the heartbeat finds the link down, the browser hears it and
    // auditions nothing.
    a.emu.setPresent(false);
    ASSERT_TRUE(a.runUntil([&] { return !a.r.browser.isDeviceLinkUp(); }));
    EXPECT_FALSE(a.r.widget("autoAudition").isEnabled());
    a.r.key(juce::KeyPress(juce::KeyPress::returnKey));
    a.runUntil([&] { return false; }, 50);
    EXPECT_EQ(a.emu.receivedCount(AuditionRig::kDumpStart), 3);
    a.r.rig.alerts.taken(); // the heartbeat's report of the lost device
}
