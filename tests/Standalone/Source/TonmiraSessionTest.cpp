/*
 * Checks TonmiraSession's nine slots without files or a user interface. It covers the state of a
 * new session, what setters and getters do with indexes outside 0 to 8, how records fill slots and
 * pick a stereo channel, how the normalised buffer is prepared, and how level, mute and solo
 * decide a slot's mix value. It also checks which commands the session runs through the services'
 * bus, and in what order. Records are built by makeRecord instead of being parsed. Most tests
 * share a fixture whose default-mode preference is 3, which tells fixture slots apart from the
 * mode 2 a plain FakeServices gives. Two tests attach a TonmiraProcessing engine to check the
 * reference spectrum and lock order.
 */
#include "FakeServices.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"

#include <AudioProcessors/CabinetAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A record as the importer would fill it, with distinct samples on each channel.
std::unique_ptr<IR_DATA> makeRecord(const juce::String& name, bool stereo, uint32_t channel, uint32_t sampleCount,
                                    double leftScale = 1.0, double rightScale = -2.0)
{
    auto r = std::make_unique<IR_DATA>();
    r->path = "/irs/" + name;
    r->name = name;
    r->fileType = eIrFileWav;
    r->valid = true;
    // A record counts as high resolution exactly when it has 8192 samples.
    r->highResolution = sampleCount == 8192;
    r->stereo = stereo;
    r->channel = channel;
    r->sampleCount = sampleCount;
    r->channelCount = stereo ? 2u : 1u;
    // Left is a decaying cosine. Right is a faster-decaying exponential on stereo records and zero
    // otherwise. The two scales let tests tell records and channels apart by their samples.
    for (uint32_t i = 0; i < sampleCount; ++i)
    {
        r->left[i] = leftScale * std::exp(-(double) i / 300.0) * std::cos(0.05 * i);
        r->right[i] = stereo ? rightScale * std::exp(-(double) i / 200.0) : 0.0;
    }
    return r;
}

struct TonmiraSessionSlotsTest : ::testing::Test
{
    TonmiraSessionSlotsTest()
    {
        // The preference is set before construction so that every slot starts in mode 3. Taking
        // the bus then discards the command the constructor runs, so each test sees only its own
        // commands.
        services.preferences.defaultProcessingMode = 3;
        session = std::make_unique<TonmiraSession>(&services);
        services.session = session.get();
        services.bus.taken();
    }

    void load(IR_DATA* record, int slot) { session->loadIrs({ record }, slot); }

    FakeServices services;
    std::unique_ptr<TonmiraSession> session;
};
} // namespace

TEST(TonmiraSessionTest, NewSessionHasNineEmptySlotsAndRunsTheLedOffCommandFirst)
{
    FakeServices services;
    TonmiraSession session(&services);

    // Construction runs exactly one command, 1069, and leaves both flags clear.
    EXPECT_EQ(services.bus.taken(), (std::vector<int> { 1069 }));
    EXPECT_FALSE(session.hasSessionBeenModified());
    EXPECT_FALSE(session.hasIRMixBeenModified());
    EXPECT_EQ(session.getDocumentTitle(), "New Session");
    juce::String name;
    session.getSessionName(name);
    EXPECT_EQ(name, "New Session");
    EXPECT_EQ(session.getFile().getFileName(), "New Session");
    EXPECT_EQ(session.getFile().getParentDirectory().getFullPathName(), services.preferences.lastSessionFolder);
    EXPECT_EQ(TonmiraSession::getSessionIrsMaxCount(), 9);

    const SESSION_IR* slots = session.getSessionIrs();
    for (int k = 0; k < 9; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(slots[k].index, (uint32_t) k);
        EXPECT_TRUE(slots[k].path.isEmpty());
        EXPECT_EQ(slots[k].lowCut, 20.0);
        EXPECT_EQ(slots[k].highCut, 20000.0);
        // A plain FakeServices gives default mode 2, so every slot starts in that mode.
        EXPECT_EQ(slots[k].processingMode, 2u); // the preferences' default
        EXPECT_EQ(slots[k].channel, 1u);
        EXPECT_EQ(slots[k].sampleCount, 0u);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(slots[k].buffers[b][100], 0.0);
    }
    EXPECT_FALSE(session.isSerialMix());
    EXPECT_EQ(session.getNumLoadedIrs(), 0u);
    EXPECT_FALSE(session.hasMixerIrs());
    EXPECT_FALSE(session.isRefIrEnabled());
}

TEST(TonmiraSessionTest, WithoutServicesNothingRunsAndTheDefaultModeIsNone)
{
    // With null services, getFile is empty and the default mode is none, but loading and setters
    // still store their values.
    TonmiraSession session(nullptr);
    EXPECT_EQ(session.getFile(), juce::File());
    EXPECT_EQ(session.getIrProcessingMode(0), eIrModeNone);

    auto record = makeRecord("a.wav", false, 1, 2040);
    session.loadIrs({ record.get() }, 8);
    EXPECT_EQ(session.getSessionIrs()[8].path, "/irs/a.wav");
    EXPECT_TRUE(session.hasSessionBeenModified());
    session.setLevel(0, -6.0);
    EXPECT_EQ(session.getLevel(0), -6.0);
}

TEST_F(TonmiraSessionSlotsTest, SettersOutsideTheSlotsChangeNothingButStillMarkTheSession)
{
    struct Case
    {
        const char* what;
        std::function<void(TonmiraSession&)> call;
    };
    const std::vector<Case> cases = {
        { "setLevel(9)", [](TonmiraSession& s) { s.setLevel(9, -3.0); } },
        { "setName(-1)", [](TonmiraSession& s) { s.setName(-1, "x"); } },
        { "setLowCut(9)", [](TonmiraSession& s) { s.setLowCut(9, 100.0); } },
        { "setHighCut(100)", [](TonmiraSession& s) { s.setHighCut(100, 5000.0); } },
        { "setMute(9)", [](TonmiraSession& s) { s.setMute(9, true); } },
        { "setSolo(-5)", [](TonmiraSession& s) { s.setSolo(-5, true); } },
        { "setPhase(9)", [](TonmiraSession& s) { s.setPhase(9, true); } },
        { "setIrProcessingMode(12)", [](TonmiraSession& s) { s.setIrProcessingMode(12, eIrModeAutoTrim); } },
        { "setDelay(9)", [](TonmiraSession& s) { s.setDelay(9, 0.5); } },
        { "setDephase(9)", [](TonmiraSession& s) { s.setDephase(9, 0.5); } },
        { "clearSessionIr(9)", [](TonmiraSession& s) { s.clearSessionIr(9); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        session->newSession();
        services.bus.taken();
        c.call(*session);
        EXPECT_TRUE(session->hasSessionBeenModified());
        EXPECT_TRUE(session->hasIRMixBeenModified());
        // An index outside the slots changes no slot, yet the session is still marked and runs
        // 1068 then 1070, as it does for a valid index. The session is reset and the bus emptied
        // before each case so the cases do not leak into one another.
        EXPECT_EQ(services.bus.taken(), (std::vector<int> { 1068, 1070 }));
        for (int k = 0; k < 9; ++k)
        {
            const SESSION_IR& s = session->getSessionIrs()[k];
            EXPECT_EQ(s.level, 0.0);
            EXPECT_FALSE(s.mute || s.solo || s.phaseInvert);
            EXPECT_EQ(s.lowCut, 20.0);
            EXPECT_EQ(s.highCut, 20000.0);
            EXPECT_EQ(s.processingMode, 3u);
            EXPECT_TRUE(s.name.isEmpty());
        }
    }
}

TEST_F(TonmiraSessionSlotsTest, GettersOutsideTheSlotsGiveTheDefaults)
{
    // Out-of-range reads give the defaults: cuts of 20 and 20000, false, mode none (not the
    // fixture's 3), zero, -1 for the slider value, and null buffers. The string outputs and the
    // copy target keep what they held. Buffer index 3 is out of range as well, and none of these
    // reads runs a command.
    for (int bad : { -1, 9, 12, 1000 })
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(session->getLowCut(bad), 20.0);
        EXPECT_EQ(session->getHighCut(bad), 20000.0);
        EXPECT_FALSE(session->getMute(bad));
        EXPECT_FALSE(session->getPhase(bad));
        EXPECT_EQ(session->getIrProcessingMode(bad), eIrModeNone);
        EXPECT_EQ(session->getDelay(bad), 0.0);
        EXPECT_EQ(session->getDephase(bad), 0.0);
        EXPECT_EQ(session->getIrBuff(bad, eIrBuffLoaded), nullptr);
        EXPECT_FALSE(session->isQuelvar(bad));
        EXPECT_FALSE(session->isNameEditable(bad));
        EXPECT_FALSE(session->isRawSyx(bad));
        EXPECT_EQ(session->getNumSamples(bad), 0u);
        EXPECT_EQ(session->getSliderValueDecimal(bad, false), -1.0);
        juce::String s = "kept";
        session->getPath(bad, s);
        EXPECT_EQ(s, "kept");
        session->getName(bad, s);
        EXPECT_EQ(s, "kept");
        double buf[4] = { 7, 7, 7, 7 };
        EXPECT_FALSE(session->copyIrBuff(bad, eIrBuffLoaded, buf, 4));
        EXPECT_EQ(buf[0], 7.0);
    }
    EXPECT_EQ(session->getIrBuff(0, (IR_BUFF_INDEX) 3), nullptr);
    EXPECT_EQ(services.bus.taken(), std::vector<int> {});
}

TEST_F(TonmiraSessionSlotsTest, SettersStoreTheirValueInTheirSlotOnly)
{
    session->setName(3, "Name");
    session->setLevel(3, -12.5);
    session->setLowCut(3, 80.0);
    session->setHighCut(3, 8000.0);
    session->setMute(3, true);
    session->setSolo(3, true);
    session->setPhase(3, true);
    session->setIrProcessingMode(3, eIrModeMinPhase);
    session->setDelay(3, 0.25);
    session->setDephase(3, 0.7);

    juce::String name;
    session->getName(3, name);
    EXPECT_EQ(name, "Name");
    EXPECT_EQ(session->getLevel(3), -12.5);
    EXPECT_EQ(session->getLowCut(3), 80.0);
    EXPECT_EQ(session->getHighCut(3), 8000.0);
    EXPECT_TRUE(session->getMute(3));
    EXPECT_TRUE(session->getSolo(3));
    EXPECT_TRUE(session->getPhase(3));
    EXPECT_EQ(session->getIrProcessingMode(3), eIrModeMinPhase);
    EXPECT_EQ(session->getDelay(3), 0.25);
    EXPECT_EQ(session->getDephase(3), 0.7);

    const SESSION_IR& other = session->getSessionIrs()[2];
    EXPECT_EQ(other.level, 0.0);
    EXPECT_FALSE(other.mute || other.solo || other.phaseInvert);
    EXPECT_EQ(other.processingMode, 3u);

    // Every setter: 1068 while the mix is marked changed, then 1070 for the name.
    const auto commands = services.bus.taken();
    // Ten setters with two commands each make twenty commands.
    ASSERT_EQ(commands.size(), 20u);
    for (size_t i = 0; i < commands.size(); i += 2)
    {
        EXPECT_EQ(commands[i], 1068);
        EXPECT_EQ(commands[i + 1], 1070);
    }
}

TEST_F(TonmiraSessionSlotsTest, StereoRecordsTakeTheChosenChannelAndAPrefixedName)
{
    auto left = makeRecord("cab.wav", true, 1, 8192);
    auto right = makeRecord("cab.wav", true, 2, 8192);
    auto undecided = makeRecord("cab.wav", true, 3, 8192);
    auto mono = makeRecord("mono.wav", false, 1, 8192);
    load(left.get(), 2);
    load(right.get(), 3);
    load(undecided.get(), 4);
    load(mono.get(), 5);

    struct Case
    {
        int slot;
        const char* name;
        const double* source;
    };
    // Channel 1 takes the left samples and the prefix L-. Channel 2 takes the right samples and
    // R-. Channel 3 keeps the plain name and zero buffers. All four slots count as loaded,
    // including the one with no channel chosen.
    for (const Case& c : { Case { 2, "L-cab.wav", left->left }, Case { 3, "R-cab.wav", right->right },
                           Case { 4, "cab.wav", nullptr }, Case { 5, "mono.wav", mono->left } })
    {
        SCOPED_TRACE(c.slot);
        juce::String name;
        session->getName(c.slot, name);
        EXPECT_EQ(name, c.name);
        const double* loaded = session->getIrBuff(c.slot, eIrBuffLoaded);
        const double* processed = session->getIrBuff(c.slot, eIrBuffProcessed);
        for (int i = 0; i < 16384; i += 97)
        {
            const double expected = c.source != nullptr ? c.source[i] : 0.0;
            ASSERT_EQ(loaded[i], expected) << i;
            ASSERT_EQ(processed[i], expected) << i;
        }
    }
    EXPECT_EQ(session->getChannel(2), 1u);
    EXPECT_EQ(session->getChannel(3), 2u);
    EXPECT_EQ(session->getChannel(4), 3u);
    EXPECT_TRUE(session->isQuelvar(2));
    EXPECT_EQ(session->getNumSamples(2), 8192u);
    EXPECT_EQ(session->getNumLoadedIrs(), 4u);
}

TEST_F(TonmiraSessionSlotsTest, BufferOneIsFadedAtTheSampleCountAndAtUnitEnergy)
{
    auto record = makeRecord("dump.syx", false, 1, 2040);
    load(record.get(), 0);

    const double* loaded = session->getIrBuff(0, eIrBuffLoaded);
    const double* prepared = session->getIrBuff(0, eIrBuffNormalised);

    // Independent: a half-cosine over the 64 samples before 2040, then unit energy.
    std::vector<double> expected(record->left, record->left + 2040);
    // Sample 1976 + i is scaled by 0.5 + 0.5·cos(iπ/64), which is 1 at i = 0, 0.5 at i = 32, and
    // about 0.0006 at i = 63. The whole record is then divided by the square root of its energy.
    // The loaded buffer keeps the raw samples.
    for (int i = 0; i < 64; ++i)
        expected[(size_t) (1976 + i)] *= 0.5 + 0.5 * std::cos(i * kPi / 64.0);
    double energy = 0.0;
    for (double v : expected)
        energy += v * v;
    for (double& v : expected)
        v /= std::sqrt(energy);

    double preparedEnergy = 0.0;
    for (int i = 0; i < 2040; ++i)
    {
        ASSERT_NEAR(prepared[i], expected[(size_t) i], 1e-14) << i;
        preparedEnergy += prepared[i] * prepared[i];
    }
    EXPECT_NEAR(preparedEnergy, 1.0, 1e-12);
    for (int i = 2040; i < 16384; ++i)
        ASSERT_EQ(prepared[i], 0.0) << i;
    for (int i = 0; i < 2040; ++i)
        ASSERT_EQ(loaded[i], record->left[i]) << i;
}

TEST_F(TonmiraSessionSlotsTest, RecordsFillConsecutiveSlotsAndStopAfterTheReference)
{
    auto a = makeRecord("a.wav", false, 1, 8192, 1.0);
    auto b = makeRecord("b.wav", false, 1, 8192, 2.0);
    auto c = makeRecord("c.wav", false, 1, 8192, 3.0);
    // Three records starting at slot 7 fill slots 7 and 8. Record c is dropped because slot 8 is
    // the last one. Slot 8 is the reference, so only 0 to 7 count as loaded.
    session->loadIrs({ a.get(), b.get(), c.get() }, 7);

    juce::String p7, p8;
    session->getPath(7, p7);
    session->getPath(8, p8);
    EXPECT_EQ(p7, "/irs/a.wav");
    EXPECT_EQ(p8, "/irs/b.wav");
    for (int k = 0; k < 7; ++k)
        EXPECT_TRUE(session->getSessionIrs()[k].path.isEmpty());
    EXPECT_EQ(session->getNumLoadedIrs(), 1u); // slot 8 does not count
    EXPECT_TRUE(session->hasMixerIrs());
    EXPECT_TRUE(session->isRefIrEnabled());
    session->setMute(8, true);
    EXPECT_FALSE(session->isRefIrEnabled());

    // One modification for the whole batch.
    EXPECT_EQ(services.bus.count(1070), 2);
}

TEST_F(TonmiraSessionSlotsTest, NullAndInvalidRecordsLeaveTheirSlotUnchanged)
{
    auto a = makeRecord("a.wav", false, 1, 8192);
    auto bad = makeRecord("bad.wav", false, 1, 8192);
    bad->valid = false;
    bad->error = eIrErrorUnreadable;
    // Null and invalid records are skipped but still use up their slot position, so record a lands
    // in slot 2, not slot 0.
    session->loadIrs({ nullptr, bad.get(), a.get() }, 0);

    EXPECT_TRUE(session->getSessionIrs()[0].path.isEmpty());
    EXPECT_TRUE(session->getSessionIrs()[1].path.isEmpty());
    EXPECT_EQ(session->getSessionIrs()[2].path, "/irs/a.wav");
    EXPECT_EQ(session->getIrBuff(1, eIrBuffLoaded)[0], 0.0);
    EXPECT_TRUE(session->hasSessionBeenModified());

    services.bus.taken();
    session->newSession();
    services.bus.taken();
    // An empty list changes nothing: the session stays unmodified and no command runs.
    session->loadIrs({}, 0);
    EXPECT_FALSE(session->hasSessionBeenModified());
    EXPECT_EQ(services.bus.taken(), std::vector<int> {});
}

TEST_F(TonmiraSessionSlotsTest, ReloadingAFilledSlotKeepsItsSettingsAndAnEmptySlotGetsDefaults)
{
    auto first = makeRecord("first.wav", false, 1, 8192);
    auto second = makeRecord("second.wav", false, 1, 2040);
    load(first.get(), 1);
    session->setLevel(1, -9.0);
    session->setDelay(1, 0.5);
    session->setLowCut(1, 120.0);
    session->setHighCut(1, 6000.0);
    session->setMute(1, true);
    session->setSolo(1, true);
    session->setPhase(1, true);
    session->setIrProcessingMode(1, eIrModeNone);
    session->setDephase(1, 0.3);

    // A file loaded into a slot that already holds one keeps every setting. Only the sample count
    // changes, here from 8192 to 2040.
    load(second.get(), 1);
    EXPECT_EQ(session->getLevel(1), -9.0);
    EXPECT_EQ(session->getDelay(1), 0.5);
    EXPECT_EQ(session->getLowCut(1), 120.0);
    EXPECT_EQ(session->getHighCut(1), 6000.0);
    EXPECT_TRUE(session->getMute(1));
    EXPECT_TRUE(session->getSolo(1));
    EXPECT_TRUE(session->getPhase(1));
    EXPECT_EQ(session->getIrProcessingMode(1), eIrModeNone);
    EXPECT_EQ(session->getDephase(1), 0.3);
    EXPECT_EQ(session->getNumSamples(1), 2040u);
    EXPECT_FALSE(session->isQuelvar(1));

    // Settings left on an empty slot are reset when it is filled.
    session->setLevel(6, -20.0);
    session->setMute(6, true);
    session->setIrProcessingMode(6, eIrModeNone);
    services.preferences.defaultProcessingMode = 2;
    // An empty slot is reset when it is filled, and its mode comes from the preference at that
    // moment, so 2 gives eIrModeMinPhase.
    load(first.get(), 6);
    EXPECT_EQ(session->getLevel(6), 0.0);
    EXPECT_FALSE(session->getMute(6));
    EXPECT_EQ(session->getIrProcessingMode(6), eIrModeMinPhase);

    session->clearSessionIr(1);
    const SESSION_IR& cleared = session->getSessionIrs()[1];
    EXPECT_TRUE(cleared.path.isEmpty());
    EXPECT_EQ(cleared.index, 1u);
    EXPECT_EQ(cleared.level, 0.0);
    // Clearing the slot also takes the current preference: 2, not the fixture's 3.
    EXPECT_EQ(cleared.processingMode, 2u);
    EXPECT_EQ(cleared.buffers[0][10], 0.0);
}

TEST_F(TonmiraSessionSlotsTest, MixParticipationFollowsLevelMuteAndSolo)
{
    auto record = makeRecord("a.wav", false, 1, 8192);
    load(record.get(), 0);
    load(record.get(), 1);

    struct Case
    {
        double level;
        bool mute, solo, soloCheck;
        double expected;
    };
    // A level gives the gain 10^(level/20), so -6 gives 0.50119 and 12 gives about 3.98. At -68
    // and below the slot leaves the mix (-1), while -67.9 still gives about 0.000403. Mute takes
    // the slot out. With the solo check on, only a soloed slot counts, and mute wins over solo.
    const Case cases[] = {
        { 0.0, false, false, false, 1.0 },
        { -6.0, false, false, false, 0.5011872336272722 },
        { -68.0, false, false, false, -1.0 },
        { -67.9, false, false, false, std::pow(10.0, -67.9 / 20.0) },
        { 12.0, false, false, false, std::pow(10.0, 12.0 / 20.0) },
        { 0.0, true, false, false, -1.0 },
        { 0.0, false, false, true, -1.0 },
        { 0.0, false, true, true, 1.0 },
        { 0.0, true, true, true, -1.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        session->setLevel(0, c.level);
        session->setMute(0, c.mute);
        session->setSolo(0, c.solo);
        EXPECT_NEAR(session->getSliderValueDecimal(0, c.soloCheck), c.expected, 1e-15);
        EXPECT_EQ(session->isSliderSoloed(), c.solo);
    }
    EXPECT_NEAR(session->getSliderValueDecimal(0, false), -1.0, 0.0); // muted, from the last case
    // This matches the gain 10^(-67.9/20) ≈ 0.000403 to within 1e-6.
    EXPECT_NEAR(TonmiraSession::convertDecimalValueToPercent(-67.9), 0.000402, 1e-6);
    EXPECT_EQ(session->getSliderValueDecimal(2, false), -1.0); // empty slot
}

TEST_F(TonmiraSessionSlotsTest, DefaultModeReachesOnlyEmptyMixerSlots)
{
    auto record = makeRecord("a.wav", false, 1, 8192);
    load(record.get(), 0);
    session->setIrProcessingMode(0, eIrModeNone);
    services.bus.taken();
    const bool wasModified = session->hasSessionBeenModified();

    // Preference 1 is eIrModeAutoTrim. The filled slot 0 keeps mode none, empty slot 8 now reads
    // AutoTrim, and slots 1 to 7 read none. Neither the modified flag nor the bus changes.
    services.preferences.defaultProcessingMode = 1;
    session->setDefaultIrProcessingMode();
    EXPECT_EQ(session->getIrProcessingMode(0), eIrModeNone);
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(session->getIrProcessingMode(k), eIrModeNone) << k;
    EXPECT_EQ(session->getIrProcessingMode(8), eIrModeAutoTrim);
    EXPECT_EQ(session->hasSessionBeenModified(), wasModified);
    EXPECT_EQ(services.bus.taken(), std::vector<int> {});
}

TEST_F(TonmiraSessionSlotsTest, FlagsAndTheirCommands)
{
    session->setSessionModifiedFlag(true);
    EXPECT_TRUE(session->hasSessionBeenModified());
    session->clearSessionModifiedFlag();
    EXPECT_FALSE(session->hasSessionBeenModified());
    EXPECT_EQ(services.bus.taken(), std::vector<int> {});

    session->setIRMixModifiedFlag(true);
    EXPECT_TRUE(session->hasIRMixBeenModified());
    session->clearIRMixModifiedFlag();
    EXPECT_FALSE(session->hasIRMixBeenModified());
    // The session flag runs no command. Setting the mix flag runs 1068, clearing it runs 1069,
    // setSerialMix runs 1068 and 1070, and newSession runs only 1069 and turns serial mix off.
    EXPECT_EQ(services.bus.taken(), (std::vector<int> { 1068, 1069 }));

    session->setSerialMix(true);
    EXPECT_TRUE(session->isSerialMix());
    EXPECT_EQ(services.bus.taken(), (std::vector<int> { 1068, 1070 }));
    session->newSession();
    EXPECT_FALSE(session->isSerialMix());
    EXPECT_EQ(services.bus.taken(), (std::vector<int> { 1069 }));
}

namespace
{
// A command target that reads the session back while the session runs a command, as the
// application's edit LED and title do.
class ReadingBackBus : public TonmiraCommandBus
{
public:
    bool ExecuteCommand(int commandId) override
    {
        // The session is read back on every command, while the session is still inside the call
        // that ran it. If that call held a lock these reads could not take, the test would hang
        // here.
        if (session != nullptr)
        {
            seenModified.push_back(session->hasSessionBeenModified());
            juce::String name;
            session->getSessionName(name);
        }
        commands.push_back(commandId);
        return true;
    }
    TonmiraSession* session = nullptr;
    std::vector<int> commands;
    std::vector<bool> seenModified;
};

class ReadingBackServices : public FakeServices
{
public:
    TonmiraCommandBus* getTonmiraCommandTarget() override { return &readingBus; }
    ReadingBackBus readingBus;
};
} // namespace

TEST(TonmiraSessionTest, CommandsMayReadTheSessionBackWhileItsLockIsHeld)
{
    ReadingBackServices services;
    TonmiraSession session(&services);
    services.readingBus.session = &session;
    session.setLevel(0, -1.0);
    // The constructor's 1069 runs before the bus knows the session, so only setLevel's two
    // commands record a flag. Both see the session already modified, which means the flag is set
    // before these commands run.
    EXPECT_EQ(services.readingBus.commands, (std::vector<int> { 1069, 1068, 1070 }));
    EXPECT_EQ(services.readingBus.seenModified, (std::vector<bool> { true, true }));
}

TEST(TonmiraSessionTest, LoadingTheReferenceSlotGivesTheEngineItsSpectrum)
{
    FakeServices services;
    TonmiraProcessing engine;
    CabinetAudioProcessor processor;
    TonmiraSession session(&services);
    services.session = &session;
    services.processing = &engine;
    engine.initializeClassVariables(&processor, &services, false);

    // An impulse at sample d: a flat magnitude and a linear phase, whatever the fade.
    const int d = 3;
    // The record is a single 0.5 at sample 3 of 2040. The fade touches only samples 1976 and on,
    // and normalisation scales 0.5 up to 1, so the prepared buffer is a unit impulse. Its
    // transform is cos(2πkd/N) with a sine imaginary part, which is compared without its sign and
    // checked on every fifth bin.
    auto record = makeRecord("ref.syx", false, 1, 2040);
    std::fill(record->left, record->left + 16384, 0.0);
    record->left[d] = 0.5;
    session.loadIrs({ record.get() }, 8);

    std::vector<double> re, im;
    engine.getReferenceSpectrum(re, im);
    ASSERT_EQ(re.size(), 16384u);
    for (int k = 0; k < 16384; k += 5)
    {
        ASSERT_NEAR(re[(size_t) k], std::cos(2.0 * kPi * k * d / 16384.0), 1e-12) << k;
        ASSERT_NEAR(std::abs(im[(size_t) k]), std::abs(std::sin(2.0 * kPi * k * d / 16384.0)), 1e-12) << k;
    }
    const double* prepared = session.getIrBuff(8, eIrBuffNormalised);
    EXPECT_EQ(prepared[d], 1.0);

    // Other slots leave the spectrum alone.
    auto other = makeRecord("other.wav", false, 1, 8192);
    // Loading slot 0 must leave the reference spectrum exactly as it was.
    session.loadIrs({ other.get() }, 0);
    std::vector<double> re2, im2;
    engine.getReferenceSpectrum(re2, im2);
    EXPECT_EQ(re2, re);
}
