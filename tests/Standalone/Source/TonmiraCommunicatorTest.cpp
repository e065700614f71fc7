// The device communicator end to end: the real MIDI processing thread and streamer talking
// to the device emulator, with the manual clock.

#include "CommunicatorScenes.h"
#include "EffectManager.h"

#include <gtest/gtest.h>

using Fault = DeviceEmulator::Fault;

TEST(CommunicatorTest, ConnectsAndIdentifiesEachModel)
{
    for (uint8_t model : { uint8_t(3), uint8_t(6), uint8_t(7), uint8_t(8) })
    {
        SCOPED_TRACE(int(model));
        CommunicatorRig rig(model);
        rig.emu.setFirmware(20, 4);
        rig.emu.setUserCabCount(300);

        ASSERT_TRUE(rig.comm->whoAmI());
        EXPECT_FALSE(rig.comm->whoAmI()); // refused while it runs
        ASSERT_TRUE(rig.finish(kOpWhoAmI));
        EXPECT_EQ(rig.comm->getModelNumber(), model);
        EXPECT_FALSE(rig.comm->isModelSet());

        ASSERT_TRUE(rig.comm->queryDevice());
        ASSERT_TRUE(rig.finish(kOpQueryDevice));
        EXPECT_TRUE(rig.comm->isModelSet());
        ZELSysexMsg::PAYLOAD_QUERY_VERSION v;
        rig.comm->getDeviceInfo(v);
        EXPECT_EQ(v.majorVersion, 20u);
        EXPECT_EQ(v.minorVersion, 4u);
        EXPECT_EQ(v.model, model);
        ZELSysexMsg::PAYLOAD_GET_SYSINFO s;
        rig.comm->getSystemInfo(s);
        EXPECT_EQ(s.values[2], 300);
        EXPECT_TRUE(rig.comm->isUserCabCountKnown());
        EXPECT_EQ(rig.emu.getDisconnectCount(), 1);

        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 2, 3, 4, 5 }));
        EXPECT_TRUE(rig.alerts.taken().empty());
        // Quick operations show the wait cursor, not the progress bar, and always hide both.
        const auto commands = rig.bus.taken();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 1101), 0);
        EXPECT_GT(std::count(commands.begin(), commands.end(), 1103), 0);
        EXPECT_EQ(commands.back(), 1104);
    }
}

TEST(CommunicatorTest, WhoAmIWithoutAnswerIsSentElevenTimes)
{
    CommunicatorRig rig(3);
    rig.emu.addFault({ Fault::Kind::Drop, 0x00 });
    ASSERT_TRUE(rig.comm->whoAmI());
    for (int i = 0; i < 11; ++i)
        rig.timeOutNext(0x00, i);
    ASSERT_TRUE(rig.finish(kOpWhoAmI));

    EXPECT_EQ(rig.emu.receivedCount(0x00), 11);
    EXPECT_EQ(rig.comm->getModelNumber(), 254);
    EXPECT_EQ(rig.comm->getOperation(kOpWhoAmI).GetExitCode(), eSMExitTimeOut);
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Communication time-out");
    EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Who am I : 2 <no user-readable text>");
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 2, 1 }));
    // Long enough for the progress bar, which goes with the wait cursor at the end.
    const auto commands = rig.bus.taken();
    EXPECT_GT(std::count(commands.begin(), commands.end(), 1101), 0);
    EXPECT_EQ(std::vector<int>(commands.end() - 2, commands.end()), (std::vector<int> { 1102, 1104 }));
}

TEST(CommunicatorTest, VersionQueryTimeOutNamesTheFirmwareForModelsWithDrivers)
{
    const juce::String base =
        "A time-out has occurred while attempting to query the firmware version. Please verify the following:\n\n"
        "1) The connected device matches the selected device.\n2) The device is connected to the computer and "
        "powered on.";
    const std::pair<uint8_t, juce::String> rows[] = {
        { 6, base + "\n3) The device driver is properly installed.\n4) The device is running firmware version 13.00 or later." },
        { 8, base },
    };
    for (const auto& [model, text] : rows)
    {
        CommunicatorRig rig(model);
        rig.emu.addFault({ Fault::Kind::Drop, 0x08 });
        ASSERT_TRUE(rig.comm->queryDevice());
        for (int i = 0; i < 11; ++i)
            rig.timeOutNext(0x08, i);
        ASSERT_TRUE(rig.finish(kOpQueryDevice));
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, text);
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 4, 1 }));
        EXPECT_FALSE(rig.comm->isModelSet());
    }
}

// Each step left unanswered is passed over; without the mute release (a device that has not
// said who it is) only the goodbye goes.
TEST(CommunicatorTest, AppDisconnectPassesOverUnansweredSteps)
{
    for (const bool releaseMute : { true, false })
    {
        SCOPED_TRACE(releaseMute ? "mute released" : "no mute to release");
        CommunicatorRig rig(6);
        rig.emu.addFault({ Fault::Kind::Drop, -1 });
        ASSERT_TRUE(rig.comm->appDisconnect(releaseMute));
        if (releaseMute)
            rig.timeOutNext(0x3E, 0);
        rig.timeOutNext(0x42, 0);
        ASSERT_TRUE(rig.finish(kOpAppDisconnect));
        EXPECT_EQ(rig.emu.receivedCount(0x3E), releaseMute ? 1 : 0);
        EXPECT_EQ(rig.emu.receivedCount(0x42), 1);
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 30, 31 }));
        EXPECT_TRUE(rig.alerts.taken().empty());
    }
}

TEST(CommunicatorTest, HardwareMuteOutcomes)
{
    {
        CommunicatorRig rig(3);
        ASSERT_TRUE(rig.comm->muteOutput(true));
        ASSERT_TRUE(rig.finish(kOpHardwareMute));
        EXPECT_EQ(rig.emu.getMuteValue(), 2);
        ASSERT_TRUE(rig.comm->muteOutput(false));
        ASSERT_TRUE(rig.finish(kOpHardwareMute));
        EXPECT_EQ(rig.emu.getMuteValue(), 1);
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 32, 33, 32, 33 }));
    }
    {
        // No answer: sent once (no retries), then the time-out alert and code 1.
        CommunicatorRig rig(3);
        rig.emu.addFault({ Fault::Kind::Drop, 0x3E });
        ASSERT_TRUE(rig.comm->muteOutput(true));
        rig.timeOutNext(0x3E, 0);
        ASSERT_TRUE(rig.finish(kOpHardwareMute));
        EXPECT_EQ(rig.emu.receivedCount(0x3E), 1);
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Hardware Mute : mute");
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 32, 1 }));
    }
    {
        // A refused mute is not reported as done.
        CommunicatorRig rig(3);
        rig.emu.addFault({ Fault::Kind::StatusResult, 0x3E, 0, 0, 2 });
        ASSERT_TRUE(rig.comm->muteOutput(true));
        ASSERT_TRUE(rig.finish(kOpHardwareMute));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 32, 1 }));
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Hardware Mute : mute");
    }
}

TEST(CommunicatorTest, RefreshCabNamesOnBrevikNumbersFactoryUserAndScratchpadCabs)
{
    CommunicatorRig rig(8);
    rig.emu.setFirmware(20, 0);
    rig.emu.setFactoryCabs(factoryCabs(100));
    rig.emu.setUserCabCount(512);
    rig.emu.setUserCab(0, { "   ", 0x80 });
    rig.emu.setUserCab(511, { "  MY CAB 4X12 ", 0x80 });
    connectAndQuery(rig);

    ASSERT_TRUE(rig.comm->refreshCabNames());
    ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 35 }));
    EXPECT_EQ(cabNameRequests(rig.emu), (std::vector<uint32_t> { 16383, 612, 613, 614, 615 }));
    EXPECT_EQ(rig.comm->getCabinetCount(), 612);
    EXPECT_EQ(rig.comm->getUserCabStartIndex(), 100);

    struct Row
    {
        uint16_t index;
        const char* label;
        const char* name;
    };
    const Row rows[] = {
        { 0, "F001", "Factory Cab 1" }, { 99, "F100", "Factory Cab 100" }, { 100, "U001", "EMPTY" },
        { 611, "U512", "MY CAB 4X12" }, { 612, "S001", "Scratchpad 1" },  { 615, "S004", "Scratchpad 4" },
    };
    for (const auto& r : rows)
    {
        juce::String name, label;
        ASSERT_TRUE(rig.comm->getCabName(ZELSysexMsg::CAB_INDEX(r.index), name, label)) << r.index;
        EXPECT_EQ(label, r.label);
        EXPECT_EQ(name, r.name);
    }
    juce::String name = "keep", label = "keep";
    EXPECT_FALSE(rig.comm->getCabName(ZELSysexMsg::CAB_INDEX(616), name, label));
    EXPECT_EQ(name, "keep");

    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    rig.comm->GetCabNames(names, numbers);
    ASSERT_EQ(names.size(), 512);
    EXPECT_EQ(numbers.getFirst(), ZELSysexMsg::CAB_NUMBER(0));
    EXPECT_EQ(numbers.getLast(), ZELSysexMsg::CAB_NUMBER(511));
    names.clear();
    juce::Array<ZELSysexMsg::CAB_INDEX> everyCab;
    rig.comm->GetCabNames(names, everyCab);
    ASSERT_EQ(everyCab.size(), 612);
    EXPECT_EQ(everyCab[100], ZELSysexMsg::CAB_INDEX(100));
    EXPECT_EQ(names[100].trimEnd(), "");

    names.clear();
    juce::Array<ZELSysexMsg::CAB_INDEX> indexes;
    juce::Array<uint8_t> formats;
    rig.comm->GetScratchPadCabs(names, indexes, formats);
    EXPECT_EQ(trimmed(names), juce::StringArray({ "SCRATCHPAD 1", "SCRATCHPAD 2", "SCRATCHPAD 3", "SCRATCHPAD 4" }));
    EXPECT_EQ(formats.size(), 4);
    formats.clear();
    rig.comm->GetCabFormat(formats);
    EXPECT_EQ(formats.size(), 612);
    EXPECT_EQ(formats[0], 0x80);
    EXPECT_EQ(indexes, (juce::Array<ZELSysexMsg::CAB_INDEX> { ZELSysexMsg::CAB_INDEX(612), ZELSysexMsg::CAB_INDEX(613),
                                                                ZELSysexMsg::CAB_INDEX(614), ZELSysexMsg::CAB_INDEX(615) }));
}

TEST(CommunicatorTest, LostScratchpadReplyAsksTheSameScratchpadAgain)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 10, 20, false);

    // The third CABNAME request (the second scratchpad) goes unanswered once.
    rig.emu.addFault({ Fault::Kind::Drop, 0x12, 3, 0, 0, true });
    ASSERT_TRUE(rig.comm->refreshCabNames());
    rig.timeOutNext(0x12, 2);
    ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 35 }));
    EXPECT_EQ(cabNameRequests(rig.emu), (std::vector<uint32_t> { 16383, 30, 31, 31, 32, 33 }));

    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_INDEX> indexes;
    juce::Array<uint8_t> formats;
    rig.comm->GetScratchPadCabs(names, indexes, formats);
    EXPECT_EQ(trimmed(names), juce::StringArray({ "SCRATCHPAD 1", "SCRATCHPAD 2", "SCRATCHPAD 3", "SCRATCHPAD 4" }));
    EXPECT_EQ(indexes, (juce::Array<ZELSysexMsg::CAB_INDEX> { ZELSysexMsg::CAB_INDEX(30), ZELSysexMsg::CAB_INDEX(31),
                                                                ZELSysexMsg::CAB_INDEX(32), ZELSysexMsg::CAB_INDEX(33) }));
}

TEST(CommunicatorTest, CabListShorterThanTheUserCabCountHasOnlyFactoryCabs)
{
    // A Corvane below firmware 20 counts 512 user cabs whatever its list holds.
    CommunicatorRig rig(6);
    rig.emu.setFirmware(19, 0);
    rig.emu.setFactoryCabs(factoryCabs(10));
    rig.emu.setUserCabCount(20);
    connectAndQuery(rig);

    ASSERT_TRUE(rig.comm->refreshCabNames());
    ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
    EXPECT_EQ(rig.comm->getCabinetCount(), 30);
    EXPECT_EQ(rig.comm->getUserCabStartIndex(), 30);
    // The scratchpads follow the list's size plus the user cab count; this device refuses
    // the first of them, which fails the operation.
    EXPECT_EQ(cabNameRequests(rig.emu), (std::vector<uint32_t> { 16383, 542 }));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 1 }));
    EXPECT_EQ(rig.alerts.taken().size(), 1u);

    juce::String name, label;
    ASSERT_TRUE(rig.comm->getCabName(ZELSysexMsg::CAB_INDEX(29), name, label));
    EXPECT_EQ(label, "F030");
    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    rig.comm->GetCabNames(names, numbers);
    EXPECT_TRUE(names.isEmpty());
}


TEST(CommunicatorTest, LoadPresetFillsTheEasySetupData)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 10, 20, true);
    setUpPreset(rig.emu);
    const auto before = rig.emu.receivedCount();

    uint16_t number = 0, scene = 0;
    EXPECT_FALSE(rig.comm->getCurrentPresetNum(number, scene));
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 36, 37 }));
    const auto fns = functionsReceived(rig.emu);
    EXPECT_EQ(std::vector<uint8_t>(fns.begin() + before, fns.end()),
              (std::vector<uint8_t> { 0x35, 0x0E, 0x14, 0x20, 0x01, 0x01, 0x0F }));

    ASSERT_TRUE(rig.comm->getCurrentPresetNum(number, scene));
    EXPECT_EQ(number, 132);
    EXPECT_EQ(scene, 3);
    juce::String presetName;
    rig.comm->getCurrentPresetName(presetName);
    EXPECT_EQ(presetName, "CRUNCH LEAD");

    bool leftUsed = false, rightUsed = false;
    juce::String left, right;
    ASSERT_TRUE(rig.comm->fillSmartCabData(108, leftUsed, left, rightUsed, right));
    EXPECT_TRUE(leftUsed);
    EXPECT_EQ(left, "F006: Factory Cab 6");
    EXPECT_TRUE(rightUsed);
    EXPECT_EQ(right, "S001: Scratchpad 1");

    // 109 runs in Y: its values were stored as Y values and read back from there.
    ASSERT_TRUE(rig.comm->fillSmartCabData(109, leftUsed, left, rightUsed, right));
    EXPECT_EQ(left, "U003: USER CAB 3");
    EXPECT_FALSE(rightUsed);
    EXPECT_EQ(right, "");
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
    EXPECT_TRUE(rig.comm->getEffectManager()->GetCurrentValue(109, 0, eXYStateY, value));
    EXPECT_FALSE(rig.comm->getEffectManager()->GetCurrentValue(109, 0, eXYStateX, value));

    int xy = 7;
    EXPECT_FALSE(rig.comm->getEffectXYState(0, xy));
    EXPECT_FALSE(rig.comm->getEffectXYState(110, xy));
    EXPECT_EQ(xy, 7);
    EXPECT_TRUE(rig.comm->getEffectXYState(108, xy));
    EXPECT_EQ(xy, eXYStateX);

    EXPECT_FALSE(rig.comm->fillSmartCabData(110, leftUsed, left, rightUsed, right));
    EXPECT_FALSE(leftUsed);
    EXPECT_EQ(left, "");
}

TEST(CommunicatorTest, LoadPresetForgetsThePreviousPreset)
{
    CommunicatorRig rig(6);
    rig.emu.setFirmware(20, 0);
    connectAndQuery(rig);
    setUpPreset(rig.emu);
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));

    // The next preset has one mono cab block without a mode parameter.
    rig.emu.setGrid({ { 108, 1 } });
    rig.emu.setParams(108, { { 0, 7, "7" } });
    rig.emu.setParams(109, {});
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));

    bool leftUsed = false, rightUsed = false;
    juce::String left, right;
    ASSERT_TRUE(rig.comm->fillSmartCabData(108, leftUsed, left, rightUsed, right));
    EXPECT_TRUE(leftUsed);
    EXPECT_FALSE(rightUsed);
    EXPECT_FALSE(rig.comm->fillSmartCabData(109, leftUsed, left, rightUsed, right));
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
    EXPECT_FALSE(rig.comm->getEffectManager()->GetCurrentValue(109, 0, eXYStateY, value));
}

TEST(CommunicatorTest, LoadPresetWithABadParameterDumpEndsWithCode1)
{
    CommunicatorRig rig(7);
    rig.emu.setFirmware(20, 0);
    connectAndQuery(rig);
    setUpPreset(rig.emu);
    // The dump announces its items, then carries one more.
    rig.emu.addFault({ Fault::Kind::ItemDelta, 0x01, 1, 0, 1 });
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 36, 1 }));
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Load Preset : cab1_query_params");
    EXPECT_EQ(rig.emu.receivedCount(0x0F), 0); // nothing after the failed step
}

TEST(CommunicatorTest, SetMultipleParamsSendsEachInOrder)
{
    CommunicatorRig rig(8);
    EXPECT_FALSE(rig.comm->setMultiParameters({}));
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> params;
    for (uint16_t i = 0; i < 3; ++i)
    {
        ZELSysexMsg::PAYLOAD_PARAM_SET_OUT p;
        p.effectId = 108;
        p.paramId = static_cast<uint16_t>(i + 1);
        p.value = static_cast<uint16_t>(612 + i);
        params.add(p);
    }
    ASSERT_TRUE(rig.comm->setMultiParameters(params));
    EXPECT_FALSE(rig.comm->setMultiParameters(params));
    ASSERT_TRUE(rig.finish(kOpSetMultipleParams));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 38, 39 }));
    const auto stored = rig.emu.params(108);
    ASSERT_EQ(stored.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(stored[i].paramId, i + 1);
        EXPECT_EQ(stored[i].value, 612 + i);
    }
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
    ASSERT_TRUE(rig.comm->getEffectManager()->GetCurrentValue(108, 3, eXYStateX, value));
    EXPECT_EQ(value.value, 614);
}

TEST(CommunicatorTest, SendIRLandsInTheChosenSlotForEachModel)
{
    struct Row
    {
        uint8_t model;
        uint32_t firmware;
        int userCabs;
    };
    // The Vantor before firmware 20 has 100 user cabs whatever it reports.
    const Row rows[] = { { 3, 19, 100 }, { 6, 20, 512 }, { 7, 20, 256 }, { 8, 20, 512 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(int(r.model));
        CommunicatorRig rig(r.model);
        rig.emu.setFirmware(r.firmware, 0);
        rig.emu.setUserCabCount(r.userCabs);
        connectAndQuery(rig);

        // A user cab, then each scratchpad, which follow the user cabs.
        std::vector<uint32_t> cabs { 5u };
        for (int k = 0; k < 4; ++k)
            cabs.push_back(static_cast<uint32_t>(r.userCabs + k));
        for (auto cab : cabs)
        {
            const auto words = wordsFrom(cab);
            const auto dump = makeDump(r.model, cab, words);
            ASSERT_EQ(dump.size(), r.model == 3 ? 10904u : 10905u);
            ASSERT_TRUE(rig.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size())));
            EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRRunning);
            ASSERT_TRUE(rig.finish(kOpSendIR));
            EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRComplete);
            EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 6, 7 }));
            const auto stored = rig.emu.storedDump(cab);
            ASSERT_TRUE(stored.has_value()) << cab;
            EXPECT_EQ(stored->words, words);
            ASSERT_EQ(stored->messages.size(), 66u);
        }
        EXPECT_TRUE(rig.alerts.taken().empty());
        EXPECT_EQ(rig.emu.storedDumpCount(), 5);
    }
}

TEST(CommunicatorTest, SendIRFailuresAreReportedNeverAsComplete)
{
    struct Row
    {
        const char* what;
        Fault fault;
        bool moveClock;
        std::vector<SEND_IR_OUTCOME> outcomes;
        std::vector<juce::String> texts;
        std::vector<int> lastCodes; // 7 when Send IR reaches its end step, 1 when the lost link stops it
        bool stored = false;        // the device stored the dump all the same
    };
    const juce::String prefix = "The IR transfer did not complete: ";
    const juce::String unconfirmed =
        "The device did not confirm the last part of the transfer; the IR may have been stored.";
    const Row rows[] = {
        { "device error at message 30", { Fault::Kind::StatusResult, -1, 0, 30, 3 }, false,
          { eSendIRDeviceError }, { prefix + "the device reported an error." }, { 7 } },
        { "no answer at message 10", { Fault::Kind::Drop, -1, 0, 10, 0 }, true,
          { eSendIRTimeOut }, { prefix + "the device did not answer in time." }, { 7 } },
        { "unplugged at message 20", { Fault::Kind::Vanish, -1, 0, 20, 0 }, true,
          { eSendIRTimeOut, eSendIRDisconnected },
          { prefix + "the device did not answer in time.", prefix + "the connection to the device was lost." },
          { 7, 1 } },
        // The last message reached the device, which stored the dump, but its acknowledgement was
        // lost, garbled or unreadable: the user is told the IR may be there, the transfer still failed.
        { "no answer to the last message", { Fault::Kind::Drop, -1, 0, 66, 0 }, true,
          { eSendIRTimeOut }, { unconfirmed }, { 7 }, true },
        { "garbled answer to the last message", { Fault::Kind::BadChecksum, -1, 0, 66, 0 }, true,
          { eSendIRTimeOut }, { unconfirmed }, { 7 }, true },
        { "answer to the last message for another one", { Fault::Kind::Corrupt, -1, 0, 66, 0 }, true,
          { eSendIRTimeOut, eSendIRDeviceError }, { unconfirmed }, { 7 }, true },
        // A refusal of the last message is a refusal: nothing was stored.
        { "device error at the last message", { Fault::Kind::StatusResult, -1, 0, 66, 3 }, false,
          { eSendIRDeviceError }, { prefix + "the device reported an error." }, { 7 } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        CommunicatorRig rig(6);
        rig.emu.setFirmware(20, 0);
        rig.emu.setUserCabCount(64);
        connectAndQuery(rig);
        rig.emu.addFault(r.fault);

        const auto dump = makeDump(6, 3, wordsFrom(3));
        ASSERT_TRUE(rig.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size())));
        if (r.moveClock)
        {
            const auto before = rig.emu.receivedCount();
            rig.runUntil([&] { return rig.emu.receivedCount() >= before + r.fault.dumpMessage; });
            rig.clock.advance(3001);
        }
        ASSERT_TRUE(rig.finish(kOpSendIR));

        const auto outcome = rig.comm->getSendIROutcome();
        EXPECT_NE(std::find(r.outcomes.begin(), r.outcomes.end(), outcome), r.outcomes.end()) << outcome;
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), alerts[0].message), r.texts.end())
            << alerts[0].message;
        const auto codes = rig.takeCodes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), 6);
        EXPECT_NE(std::find(r.lastCodes.begin(), r.lastCodes.end(), codes.back()), r.lastCodes.end()) << codes.back();
        EXPECT_EQ(rig.emu.storedDump(3).has_value(), r.stored);
        EXPECT_EQ(rig.comm->wasSendIRLastPartUnconfirmed(), r.stored);
    }
}

TEST(CommunicatorTest, SendIRIsRefusedWhileTheUserCabCountIsUnknown)
{
    CommunicatorRig rig(8);
    rig.emu.setFirmware(20, 0);
    rig.emu.setUserCabCount(512);
    rig.emu.setSysInfoRefused(true);
    ASSERT_TRUE(rig.comm->queryDevice());
    ASSERT_TRUE(rig.finish(kOpQueryDevice));
    EXPECT_TRUE(rig.comm->isModelSet());
    EXPECT_FALSE(rig.comm->isUserCabCountKnown());
    // The device is not taken as verified without its user cab count.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 4, 1 }));
    const auto refused = rig.alerts.taken();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message, juce::String(kTimeOutPrefix) + "Query device : query_sys_info");

    // With a count of 0, scratchpad 1 would be cab number 0, the first user cab.
    const auto dump = makeDump(8, 0, wordsFrom(1));
    ASSERT_TRUE(rig.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size())));
    ASSERT_TRUE(rig.finish(kOpSendIR));
    EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRNotSent);
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 6, 7 }));
    EXPECT_EQ(rig.emu.receivedCount(0x7A), 0);
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "The IR was not sent: the device has not reported its number of user cab slots.");

    // No dump at all (a model without cab IRs): the destination alert, still code 7.
    ASSERT_TRUE(rig.comm->sendSysexIR(nullptr, 0));
    ASSERT_TRUE(rig.finish(kOpSendIR));
    EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRNotSent);
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 6, 7 }));
    const auto second = rig.alerts.taken();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].title, "Import Cab Ir");
    EXPECT_EQ(second[0].message, "Error: Unable to set destination cab slot for import operation.");
}

TEST(CommunicatorTest, CaptureStepsAndTheirData)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 4, 512, false);
    auto cabWords = wordsFrom(77);
    auto rawWords = wordsFrom(5, 8192);
    rawWords[0] = 0x3F800000u; // 1.0f
    rawWords[1] = 0xBF000000u; // -0.5f
    rig.emu.setCaptureData(cabWords, rawWords);

    ASSERT_TRUE(rig.comm->controlIRCapture(0, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpIRCaptureGUI));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 8, 8 }));

    ASSERT_TRUE(rig.comm->controlIRCapture(7, 1, 16, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpSetCaptureMode));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 10, 11 }));
    EXPECT_EQ(rig.comm->getIRCaptureMode(), 1);
    EXPECT_EQ(rig.comm->getIRCaptureMethod(), 16);
    const auto sent = rig.emu.received();
    EXPECT_EQ(sent.back().getRawData()[7], 17); // mode OR method

    ASSERT_TRUE(rig.comm->controlIRCapture(1, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpCaptureTest));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 18, 19 }));

    // Perform: name, capture, two "still busy" polls, then the raw dump.
    rig.emu.setCapturePollsBusy(2);
    ASSERT_TRUE(rig.comm->controlIRCapture(2, 0, 0, "My Capture", ZELSysexMsg::CAB_NUMBER(9)));
    ASSERT_TRUE(rig.finish(kOpPerformCapture));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 20, 21 }));
    EXPECT_EQ(lastCaptureName(rig.emu), "My Capture");
    EXPECT_EQ(rig.emu.getCaptureSlot(), 9);
    EXPECT_EQ(rig.emu.captureOperations(), (std::vector<int> { 0, 7, 1, 2, 6, 6, 6, 5 }));
    const double* raw = rig.comm->getCapturedRawIRFloatingPtData();
    EXPECT_EQ(raw[0], 1.0);
    EXPECT_EQ(raw[1], -0.5);

    const CONTROL_IRCAP_OPERATION dumpCab = ZELSysexMsg::IRCAP_DUMP_CAB;
    ASSERT_TRUE(rig.comm->controlIRCapture(dumpCab, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpDumpCab));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 24, 25 }));
    EXPECT_EQ(std::vector<uint32_t>(rig.comm->getCapturedCabIRWords(), rig.comm->getCapturedCabIRWords() + 2048),
              cabWords);
    // Packed as a dump that addresses no slot (cab number 16383 on this model).
    const auto expected = makeDump(6, 16383, cabWords);
    EXPECT_EQ(std::vector<uint8_t>(rig.comm->getCapturedIRDataSysex(), rig.comm->getCapturedIRDataSysex() + 10905),
              expected);

    ASSERT_TRUE(rig.comm->controlIRCapture(3, 0, 0, "Saved", ZELSysexMsg::CAB_NUMBER(12)));
    ASSERT_TRUE(rig.finish(kOpSaveToUserCab));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 26, 27 }));
    ASSERT_TRUE(rig.emu.storedDump(12).has_value());
    EXPECT_EQ(lastCaptureName(rig.emu), "Saved");
    EXPECT_TRUE(rig.alerts.taken().empty());
}

TEST(CommunicatorTest, RefusedCaptureStepEndsWithCode1)
{
    CommunicatorRig rig(6);
    rig.emu.addFault({ Fault::Kind::StatusResult, 0x40, 0, 0, 2 });
    ASSERT_TRUE(rig.comm->controlIRCapture(1, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpCaptureTest));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 18, 1 }));
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "An error has occurred in the IR capture process.");

    // A refused capture does not go on polling.
    rig.emu.clearFaults();
    rig.emu.addFault({ Fault::Kind::StatusResult, 0x40, 0, 0, 2 });
    ASSERT_TRUE(rig.comm->controlIRCapture(2, 0, 0, "x", ZELSysexMsg::CAB_NUMBER(1)));
    ASSERT_TRUE(rig.finish(kOpPerformCapture));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 20, 1 }));
    EXPECT_EQ(rig.emu.receivedCount(0x40), 2); // the test above and this capture, no polls
}

TEST(CommunicatorTest, CapturePollingHasADeadline)
{
    CommunicatorRig rig(7);
    rig.emu.setCapturePollsBusy(1000000);
    ASSERT_TRUE(rig.comm->controlIRCapture(2, 0, 0, "x", ZELSysexMsg::CAB_NUMBER(1)));
    ASSERT_TRUE(rig.runUntil(
        [&] {
            rig.clock.advance(250);
            return ! rig.comm->getOperation(kOpPerformCapture).IsEnabled();
        },
        5000));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 20, 1 }));
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Perform IR Capture : query_ir_capture");
}

// A capture saved to a user cab whose acknowledgement never comes (lost, or garbled and so
// dropped): the device got the save and may well hold the capture, which the time-out says, on
// every model. Lost earlier (the slot never set) or refused, nothing was stored and it says no more.
TEST(CommunicatorTest, ACaptureSaveLeftUnconfirmedSaysTheIRMayHaveBeenStored)
{
    struct Row
    {
        const char* what;
        Fault fault;
        const char* title;
        juce::String message;
        bool stored;
    };
    const juce::String prefix = juce::String(kTimeOutPrefix) + "Save IR Capture to user cab slot : ";
    const juce::String unconfirmed =
        "\n\nThe device did not confirm the save to the user cab; the IR may have been stored.";
    const Row rows[] = {
        { "save unanswered", { Fault::Kind::Drop, 0x40 }, "Communication time-out",
          prefix + "ir_capture_save_to_user_cab_slot" + unconfirmed, true },
        { "save answered garbled", { Fault::Kind::BadChecksum, 0x40 }, "Communication time-out",
          prefix + "ir_capture_save_to_user_cab_slot" + unconfirmed, true },
        { "slot unanswered", { Fault::Kind::Drop, 0x3F }, "Communication time-out",
          prefix + "ir_capture_set_cab_slot", false },
        { "save refused", { Fault::Kind::Refuse, 0x40, 0, 0, 2 }, "Error",
          "An error has occurred in the IR capture process.", false },
    };
    for (const uint8_t model : { uint8_t(3), uint8_t(6), uint8_t(7), uint8_t(8) })
        for (const auto& r : rows)
        {
            SCOPED_TRACE(juce::String(model) + ", " + r.what);
            CommunicatorRig rig(model);
            rig.emu.addFault(r.fault);
            const auto slot = ZELSysexMsg::CAB_NUMBER(3);
            ASSERT_TRUE(rig.comm->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, "Kept", slot));
            ASSERT_TRUE(rig.finishWithTime(kOpSaveToUserCab));
            EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 26, 1 })) << "never told as saved";
            const auto alerts = rig.alerts.taken();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, r.title);
            EXPECT_EQ(alerts[0].message, r.message);
            EXPECT_EQ(rig.emu.storedDump(3).has_value(), r.stored);
        }
}

TEST(CommunicatorTest, RefusedCallsKeepTheRunningOperationsArguments)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 4, 64, false);

    ASSERT_TRUE(rig.comm->controlIRCapture(2, 0, 0, "First", ZELSysexMsg::CAB_NUMBER(3)));
    EXPECT_FALSE(rig.comm->controlIRCapture(2, 0, 0, "Second", ZELSysexMsg::CAB_NUMBER(9)));
    EXPECT_FALSE(rig.comm->controlIRCapture(5, 0, 0, "Third", ZELSysexMsg::CAB_NUMBER(1)));
    EXPECT_FALSE(rig.comm->controlIRCapture(6, 0, 0, "Third", ZELSysexMsg::CAB_NUMBER(1)));
    EXPECT_EQ(rig.comm->getIRCaptureName(), "First");
    EXPECT_EQ(rig.comm->getIRCaptureCabSlot(), ZELSysexMsg::CAB_NUMBER(3));

    const auto first = makeDump(6, 1, wordsFrom(1));
    const auto second = makeDump(6, 2, wordsFrom(2));
    ASSERT_TRUE(rig.comm->sendSysexIR(first.data(), static_cast<int>(first.size())));
    EXPECT_FALSE(rig.comm->sendSysexIR(second.data(), static_cast<int>(second.size())));

    ASSERT_TRUE(rig.finish(kOpPerformCapture));
    ASSERT_TRUE(rig.finish(kOpSendIR));
    EXPECT_EQ(lastCaptureName(rig.emu), "First");
    EXPECT_EQ(rig.emu.getCaptureSlot(), 3);
    EXPECT_TRUE(rig.emu.storedDump(1).has_value());
    EXPECT_FALSE(rig.emu.storedDump(2).has_value());

    // The mode and method, and the save's name and slot, the same way.
    ASSERT_TRUE(rig.comm->controlIRCapture(7, 1, 16, {}, ZELSysexMsg::CAB_NUMBER(0)));
    EXPECT_FALSE(rig.comm->controlIRCapture(7, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    ASSERT_TRUE(rig.finish(kOpSetCaptureMode));
    EXPECT_EQ(rig.comm->getIRCaptureMode(), 1);
    EXPECT_EQ(rig.comm->getIRCaptureMethod(), 16);
    EXPECT_EQ(rig.emu.received().back().getRawData()[7], 17);

    ASSERT_TRUE(rig.comm->controlIRCapture(3, 0, 0, "Kept", ZELSysexMsg::CAB_NUMBER(7)));
    EXPECT_FALSE(rig.comm->controlIRCapture(3, 0, 0, "Lost", ZELSysexMsg::CAB_NUMBER(8)));
    ASSERT_TRUE(rig.finish(kOpSaveToUserCab));
    EXPECT_EQ(lastCaptureName(rig.emu), "Kept");
    EXPECT_EQ(rig.emu.getCaptureSlot(), 7);
}

TEST(CommunicatorTest, HigherPriorityOperationTakesOver)
{
    CommunicatorRig rig(6);
    rig.emu.setFirmware(20, 0);
    connectAndQuery(rig);

    // Load Preset waits behind Refresh Cab Names.
    ASSERT_TRUE(rig.comm->refreshCabNames());
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));
    auto codes = rig.takeCodes();
    EXPECT_EQ(codes, (std::vector<int> { 34, 35, 36, 37 }));

    // Who am I started while Load Preset waits for a reply runs first; Load Preset then
    // sends its current request again.
    rig.emu.addFault({ Fault::Kind::Late, 0x0E, 0, 0, 100, true });
    ASSERT_TRUE(rig.comm->loadPresetData());
    rig.runUntil([&] { return rig.emu.receivedCount(0x0E) == 2; });
    ASSERT_TRUE(rig.comm->whoAmI());
    for (int i = 0; i < 5; ++i)
        rig.tick();
    rig.clock.advance(101);
    rig.emu.deliverDue();
    ASSERT_TRUE(rig.finish(kOpLoadPreset));
    codes = rig.takeCodes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), 36);
    EXPECT_EQ(codes.back(), 37);
    const auto whoStart = std::find(codes.begin(), codes.end(), 2);
    const auto whoEnd = std::find(codes.begin(), codes.end(), 3);
    ASSERT_NE(whoStart, codes.end());
    ASSERT_NE(whoEnd, codes.end());
    EXPECT_GT(std::count(codes.begin(), codes.end(), 2), 1); // repeated while the foreign reply is out
    EXPECT_LT(whoStart, whoEnd);
    EXPECT_EQ(rig.emu.receivedCount(0x0E), 3);
}

TEST(CommunicatorTest, StopsWithoutPortsBroadcastAndHideProgress)
{
    {
        // The cancel pass on an operation between two requests.
        CommunicatorRig rig(3);
        ASSERT_TRUE(rig.comm->loadPresetData());
        rig.bus.taken();
        rig.comm->processLoop(true);
        EXPECT_FALSE(rig.comm->getOperation(kOpLoadPreset).IsEnabled());
        EXPECT_EQ(rig.comm->getOperation(kOpLoadPreset).GetExitCode(), eSMExitCancelled);
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 1 }));
        EXPECT_EQ(rig.bus.taken(), (std::vector<int> { 1102, 1104 }));
    }
    {
        // The ports go down while Load Preset waits for a reply.
        CommunicatorRig rig(3);
        rig.emu.addFault({ Fault::Kind::Drop, 0x0E });
        ASSERT_TRUE(rig.comm->loadPresetData());
        rig.runUntil([&] { return rig.emu.receivedCount(0x0E) == 1; });
        rig.emu.setPresent(false);
        rig.clock.advance(3001);
        ASSERT_TRUE(rig.finish(kOpLoadPreset));
        EXPECT_EQ(rig.comm->getOperation(kOpLoadPreset).GetExitCode(), eSMExitNoConnection);
        const auto codes = rig.takeCodes();
        EXPECT_EQ(codes.back(), 1);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 37), 0);
        const auto commands = rig.bus.taken();
        EXPECT_EQ(std::vector<int>(commands.end() - 2, commands.end()), (std::vector<int> { 1102, 1104 }));
        EXPECT_TRUE(rig.alerts.taken().empty());
    }
}

TEST(CommunicatorTest, ClosingThePortsForgetsTheVerifiedDevice)
{
    CommunicatorRig rig(6);
    rig.comm->setRequestedDevice(6);
    connectAndQuery(rig);
    rig.comm->closeMidiPorts();
    EXPECT_FALSE(rig.comm->isModelSet());
    EXPECT_EQ(rig.comm->getModelNumber(), 254);
    EXPECT_EQ(rig.comm->getRequestedDevice(), 254);
    EXPECT_EQ(ZELSysexMsg::g_deviceId.load(), 254);
    EXPECT_FALSE(rig.comm->isDeviceConnected());
}

TEST(CommunicatorTest, StartAndEndCodesOfEachOperation)
{
    CommunicatorRig rig(6);
    rig.emu.setFirmware(20, 0);
    rig.emu.setUserCabCount(64);
    rig.emu.setCaptureData(wordsFrom(1), wordsFrom(2, 8192));
    connectAndQuery(rig);
    setUpPreset(rig.emu);
    const auto dump = makeDump(6, 64, wordsFrom(9));
    ZELSysexMsg::PAYLOAD_PARAM_SET_OUT param;
    param.effectId = 108;

    struct Row
    {
        const char* name;
        int priority;
        std::function<bool()> start;
        std::vector<int> codes;
    };
    auto* c = rig.comm.get();
    const Row rows[] = {
        { "Who am I", kOpWhoAmI, [c] { return c->whoAmI(); }, { 2, 3 } },
        { "Query device", kOpQueryDevice, [c] { return c->queryDevice(); }, { 4, 5 } },
        { "Send IR", kOpSendIR, [c, &dump] { return c->sendSysexIR(dump.data(), int(dump.size())); }, { 6, 7 } },
        { "IR Capture GUI", kOpIRCaptureGUI, [c] { return c->controlIRCapture(0, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { 8, 8 } },
        { "Set IR Capture mode and method", kOpSetCaptureMode, [c] { return c->controlIRCapture(7, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { 10, 11 } },
        { "IR Capture test", kOpCaptureTest, [c] { return c->controlIRCapture(1, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { 18, 19 } },
        { "Perform IR Capture", kOpPerformCapture, [c] { return c->controlIRCapture(2, 0, 0, "a", ZELSysexMsg::CAB_NUMBER(1)); }, { 20, 21 } },
        { "IR Capture dump cab", kOpDumpCab, [c] { return c->controlIRCapture(4, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { 24, 25 } },
        { "Save IR Capture to user cab slot", kOpSaveToUserCab, [c] { return c->controlIRCapture(3, 0, 0, "a", ZELSysexMsg::CAB_NUMBER(1)); }, { 26, 27 } },
        { "App Disconnect", kOpAppDisconnect, [c] { return c->appDisconnect(); }, { 30, 31 } },
        { "Hardware Mute", kOpHardwareMute, [c] { return c->muteOutput(true); }, { 32, 33 } },
        { "Refresh Cab Names", kOpRefreshCabNames, [c] { return c->refreshCabNames(); }, { 34, 35 } },
        { "Load Preset", kOpLoadPreset, [c] { return c->loadPresetData(); }, { 36, 37 } },
        { "Set Multiple Params", kOpSetMultipleParams, [c, param] { return c->setMultiParameters({ param }); }, { 38, 39 } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        juce::String name;
        rig.comm->getOperation(r.priority).GetName(name);
        EXPECT_EQ(name, r.name);
        ASSERT_TRUE(r.start());
        ASSERT_TRUE(rig.finish(r.priority));
        EXPECT_EQ(rig.comm->getOperation(r.priority).GetExitCode(), eSMExitComplete);
        EXPECT_EQ(rig.takeCodes(), r.codes);
    }
    EXPECT_TRUE(rig.alerts.taken().empty());
}

TEST(CommunicatorThreadTest, RunsOnTheMidiThreadWithoutCommandTarget)
{
    // The MIDI processing thread really runs here, and the emulator answers from a thread
    // of its own, as a device behind a MIDI input would.
    DeviceEmulator emu(7);
    emu.setThreadedDelivery(true);
    RecordingAlerts alerts;
    ZELSysexMsg::g_deviceId = 7;
    ZELMidiProcessing midi;
    ASSERT_TRUE(midi.openMidiIn("VANTOR MIDI"));
    ASSERT_TRUE(midi.openMidiOut("VANTOR MIDI"));
    ASSERT_TRUE(midi.startProcessing(true, true));
    {
        TonmiraCommunicator comm(&midi);
        std::vector<int> codes;
        comm.setChangeCodeObserver([&codes](int code) { codes.push_back(code); });
        comm.setCommandTarget(nullptr);
        ASSERT_TRUE(comm.whoAmI());
        ASSERT_TRUE(comm.queryDevice());
        ASSERT_TRUE(comm.refreshCabNames());
        for (int i = 0; i < 20000 && comm.isStateMachineExecuting(); ++i)
        {
            comm.processLoop(false);
            if (comm.isRequestInFlight())
                midi.waitForLoopPasses(1);
        }
        EXPECT_FALSE(comm.isStateMachineExecuting());
        EXPECT_EQ(codes, (std::vector<int> { 2, 3, 4, 5, 34, 35 }));
        EXPECT_EQ(comm.getModelNumber(), 7);
        EXPECT_TRUE(comm.isModelSet());
        EXPECT_EQ(comm.getCabinetCount(), emu.getUserCabCount() + 4);
        EXPECT_TRUE(alerts.taken().empty());
    }
    midi.closeMidi();
    ZELSysexMsg::g_deviceId = 254;
}

TEST(CommunicatorTest, OperationTableInPriorityOrder)
{
    // Worked out by hand: name, start and end codes, the steps, and the steps that are
    // passed over (rather than failing the operation) when their request goes unanswered.
    struct Row
    {
        const char* name;
        int start, end;
        std::vector<int> steps;
        std::vector<int> skipped;
    };
    const Row rows[] = {
        { "Who am I", 2, 3, { 0, 2, 1 }, {} },
        { "Query device", 4, 5, { 0, 3, 4, 19, 1 }, {} },
        { "App Disconnect", 30, 31, { 0, 20, 19, 1 }, { 20, 19 } },
        { "Send IR", 6, 7, { 0, 6, 7, 1 }, {} },
        { "IR Capture GUI", 8, 8, { 0, 8, 1 }, {} },
        { "Set IR Capture mode and method", 10, 11, { 0, 9, 1 }, {} },
        { "Set IR Capture name", 14, 15, { 0, 10, 1 }, {} },
        { "Set IR Capture cab slot", 16, 17, { 0, 11, 1 }, {} },
        { "IR Capture test", 18, 19, { 0, 12, 1 }, {} },
        { "Perform IR Capture", 20, 21, { 0, 10, 13, 14, 15, 1 }, {} },
        { "IR Capture dump raw", 22, 23, { 0, 15, 1 }, {} },
        { "IR Capture dump cab", 24, 25, { 0, 16, 1 }, {} },
        { "Save IR Capture to user cab slot", 26, 27, { 0, 11, 17, 1 }, {} },
        { "Save IR Capture to disk", 28, 29, { 0, 18, 1 }, {} },
        { "Hardware Mute", 32, 33, { 0, 20, 1 }, {} },
        { "Refresh Cab Names", 34, 35, { 0, 21, 22, 1 }, {} },
        { "Load Preset", 36, 37, { 0, 30, 23, 28, 24, 25, 26, 27, 1 }, {} },
        { "Set Multiple Params", 38, 39, { 0, 29, 1 }, {} },
    };
    CommunicatorRig rig(6);
    ASSERT_EQ(std::size(rows), size_t(TonmiraCommunicator::kOperationCount));
    for (int i = 0; i < TonmiraCommunicator::kOperationCount; ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE(r.name);
        TonmiraStateMachine op = rig.comm->getOperation(i);
        juce::String name;
        op.GetName(name);
        EXPECT_EQ(name, r.name);
        TONMIRA_CODE start, end;
        op.GetCodes(start, end);
        EXPECT_EQ(start, r.start);
        EXPECT_EQ(end, r.end);

        // Walk a copy through its steps with every held command's condition met.
        op.Trigger();
        op.m_scratchpadCounter = 4;
        op.setIRCaptureCompleteFlag(true);
        std::vector<int> steps, skipped;
        for (int guard = 0; guard < 20 && op.GetStepIndex() < int(r.steps.size()); ++guard)
        {
            steps.push_back(op.GetState());
            if (! op.GetStateFailOnTimeOut())
                skipped.push_back(op.GetState());
            op.MoveToNextState();
        }
        EXPECT_EQ(steps, r.steps);
        EXPECT_EQ(skipped, r.skipped);
        // Past its last step an operation reads as the end step.
        EXPECT_EQ(op.GetState(), eSMCompleteCommunications);
    }

    // Retry limits in force once the public calls have started their operations.
    const ZELSysexMsg::PAYLOAD_PARAM_SET_OUT param;
    const std::pair<std::function<bool()>, std::pair<int, uint32_t>> limits[] = {
        { [&] { return rig.comm->whoAmI(); }, { kOpWhoAmI, 10 } },
        { [&] { return rig.comm->queryDevice(); }, { kOpQueryDevice, 10 } },
        { [&] { return rig.comm->appDisconnect(); }, { kOpAppDisconnect, 0 } },
        { [&] { return rig.comm->sendSysexIR(nullptr, 0); }, { kOpSendIR, 2 } },
        { [&] { return rig.comm->controlIRCapture(0, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { kOpIRCaptureGUI, 2 } },
        { [&] { return rig.comm->controlIRCapture(7, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { kOpSetCaptureMode, 2 } },
        { [&] { return rig.comm->controlIRCapture(1, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { kOpCaptureTest, 2 } },
        { [&] { return rig.comm->controlIRCapture(2, 0, 0, "a", ZELSysexMsg::CAB_NUMBER(1)); }, { kOpPerformCapture, 3 } },
        { [&] { return rig.comm->controlIRCapture(4, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)); }, { kOpDumpCab, 2 } },
        { [&] { return rig.comm->controlIRCapture(3, 0, 0, "a", ZELSysexMsg::CAB_NUMBER(1)); }, { kOpSaveToUserCab, 2 } },
        { [&] { return rig.comm->muteOutput(true); }, { kOpHardwareMute, 0 } },
        { [&] { return rig.comm->refreshCabNames(); }, { kOpRefreshCabNames, 2 } },
        { [&] { return rig.comm->loadPresetData(); }, { kOpLoadPreset, 2 } },
        { [&] { return rig.comm->setMultiParameters({ param }); }, { kOpSetMultipleParams, 2 } },
    };
    for (const auto& [start, expected] : limits)
    {
        ASSERT_TRUE(start());
        EXPECT_EQ(rig.comm->getOperation(expected.first).m_retryLimit, expected.second) << expected.first;
    }
    EXPECT_EQ(rig.comm->getOperation(kOpAppDisconnect).m_commandArgument, 1);
    EXPECT_EQ(rig.comm->getOperation(kOpHardwareMute).m_commandArgument, 2);
}

TEST(CommunicatorTest, RefusedWhoAmIEndsWithTheFailureCode)
{
    // The model stays unknown, and the operation does not claim to have identified it.
    CommunicatorRig rig(7);
    rig.emu.addFault({ Fault::Kind::StatusResult, 0x00, 0, 0, 1 });
    ASSERT_TRUE(rig.comm->whoAmI());
    ASSERT_TRUE(rig.finish(kOpWhoAmI));
    EXPECT_EQ(rig.comm->getModelNumber(), 254);
    EXPECT_EQ(rig.emu.receivedCount(0x00), 1);
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 2, 1 }));
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "Unable to validate connected device.");
}

TEST(CommunicatorTest, RefusedCaptureNameStopsTheCapture)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 4, 64, false);
    rig.emu.addFault({ Fault::Kind::StatusResult, 0x3F, 0, 0, 2 });
    ASSERT_TRUE(rig.comm->controlIRCapture(2, 0, 0, "Name", ZELSysexMsg::CAB_NUMBER(4)));
    ASSERT_TRUE(rig.finish(kOpPerformCapture));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 20, 1 }));
    // Nothing is captured under a name the device did not take.
    EXPECT_EQ(rig.emu.receivedCount(0x40), 0);
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "Unable to set the name for the captured IR.");
}

TEST(CommunicatorTest, TransferCancelledByTheUserEndsQuietly)
{
    CommunicatorRig rig(7);
    connectWithCabs(rig, 4, 64, false);
    const auto dump = makeDump(7, 2, wordsFrom(2));
    ASSERT_TRUE(rig.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size())));
    ASSERT_TRUE(rig.runUntil([&] { return rig.emu.receivedCount(0x7B) >= 10; }));
    ASSERT_TRUE(rig.midi->streamer.CancelMessageStream());
    ASSERT_TRUE(rig.finish(kOpSendIR));
    EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRCancelled);
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 6, 7 }));
    EXPECT_TRUE(rig.alerts.taken().empty());
    EXPECT_FALSE(rig.emu.storedDump(2).has_value());
}

TEST(CommunicatorTest, CabBlockWithAnUnknownCabGetsNoOtherCabsName)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 10, 20, true);
    // The left cab is known, the right one lies past the scratchpads (index 34).
    rig.emu.setGrid({ { 108, 1 } });
    rig.emu.setEffectStates({ (108u << 24) | 0x03u }, 1);
    rig.emu.setParams(108, { { 0, 2, "2" }, { 12, 1, "Stereo" }, { 2, 34, "34" } });
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finish(kOpLoadPreset));

    bool leftUsed = false, rightUsed = false;
    juce::String left, right;
    ASSERT_TRUE(rig.comm->fillSmartCabData(108, leftUsed, left, rightUsed, right));
    EXPECT_TRUE(leftUsed);
    EXPECT_EQ(left, "F003: Factory Cab 3");
    EXPECT_TRUE(rightUsed);
    EXPECT_EQ(right, "");
}

TEST(CommunicatorTest, GarbledCabNameListIsNotOffered)
{
    CommunicatorRig rig(8);
    connectWithCabs(rig, 100, 512, false);

    // The all-cabs reply announces its names and carries one more.
    rig.emu.addFault({ Fault::Kind::ItemDelta, 0x12, 1, 0, 1, true });
    ASSERT_TRUE(rig.comm->refreshCabNames());
    ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 1 }));
    EXPECT_EQ(cabNameRequests(rig.emu), (std::vector<uint32_t> { 16383 }));
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Refresh Cab Names : get_all_cab_names");

    // With a name too many the user cabs would be numbered one off; none are taken.
    EXPECT_EQ(rig.comm->getCabinetCount(), 0);
    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    rig.comm->GetCabNames(names, numbers);
    EXPECT_TRUE(names.isEmpty());

    // The next refresh reads the whole list again.
    ASSERT_TRUE(rig.comm->refreshCabNames());
    ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 35 }));
    EXPECT_EQ(rig.comm->getCabinetCount(), 612);
}
