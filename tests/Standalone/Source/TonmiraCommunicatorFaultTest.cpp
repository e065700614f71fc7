// Device operations against a device that refuses, loses, repeats or garbles what it sends:
// an operation ends with its end code only when the device did what was asked.

#include "CommunicatorScenes.h"
#include "EffectManager.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
using Fault = DeviceEmulator::Fault;

// Builds parameter sets for effect 108 in the order given; the operation sends them in that order,
// and its "Not set" alert lists the unsent ones in the same order.
juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> cabParams(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs)
{
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> params;
    for (const auto& [paramId, value] : pairs)
    {
        ZELSysexMsg::PAYLOAD_PARAM_SET_OUT p;
        p.effectId = 108;
        p.paramId = paramId;
        p.value = value;
        params.add(p);
    }
    return params;
}

// Scans the emulator's stored parameters of one effect; 0xFFFFFFFF is returned when the emulator
// holds no such parameter, which the tests read as "never set".
uint32_t storedValue(const DeviceEmulator& emu, uint16_t effectId, uint16_t paramId)
{
    for (const auto& p : emu.params(effectId))
        if (p.paramId == paramId)
            return p.value;
    return 0xFFFFFFFFu;
}

// The cab numbers are fetched but discarded; only the names are returned, passed through trimmed
// before they are compared.
juce::StringArray userCabNames(const TonmiraCommunicator& comm)
{
    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    comm.GetCabNames(names, numbers);
    return trimmed(names);
}
} // namespace

// A capture step is complete only with the device's acknowledgement: a stray dump message
// arriving instead is nobody's reply, so the step waits for its STATUS and times out.
TEST(CommunicatorFaultTest, CaptureStepIsNotCompletedByAStrayDumpMessage)
{
    CommunicatorRig rig(6);
    // Every message with this function goes unanswered, so the stray frame sent below is the only
    // thing the device sends back.
    rig.emu.addFault({ Fault::Kind::Drop, 0x40 });
    ASSERT_TRUE(rig.comm->controlIRCapture(ZELSysexMsg::IRCAP_TEST, 0, 0, {}, ZELSysexMsg::CAB_NUMBER(0)));
    // Waits until the first request has reached the device, so the stray frame arrives while the
    // step is waiting for its reply.
    ASSERT_TRUE(rig.runUntil([&] { return rig.emu.receivedCount(0x40) == 1; }));
    rig.emu.sendUnasked(DeviceEmulator::frame(6, 0x7C, { 1, 2, 3, 4, 5 }));
    ASSERT_TRUE(rig.finishWithTime(kOpCaptureTest));
    // 18 is the start code and 1 the failure code, so the stray frame did not complete the step.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 18, 1 }));
    EXPECT_EQ(rig.emu.receivedCount(0x40), 3); // sent, then retried twice
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Communication time-out");
}

TEST(CommunicatorFaultTest, StrayDataMessageDoesNotFinishACaptureStillBusy)
{
    CommunicatorRig rig(7);
    connectWithCabs(rig, 4, 64, false);
    rig.emu.setCapturePollsBusy(2);
    // The first poll's answer is lost; a stray data message comes instead.
    rig.emu.addFault({ Fault::Kind::Drop, 0x40, 2, 0, 0, true });
    ASSERT_TRUE(rig.comm->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, "Cap", ZELSysexMsg::CAB_NUMBER(1)));
    // The second message with this function is the first poll, whose answer the fault drops; the
    // stray data frame is sent in its place.
    ASSERT_TRUE(rig.runUntil([&] { return rig.emu.receivedCount(0x40) == 2; }));
    std::vector<uint8_t> data;
    DeviceEmulator::putU(data, 32, 2);
    // The payload is padded with zeros to 162 bytes before being framed as an unasked message.
    data.resize(162, 0);
    rig.emu.sendUnasked(DeviceEmulator::frame(7, 0x7B, data));
    ASSERT_TRUE(rig.finishWithTime(kOpPerformCapture));
    // The device was polled until it said it had finished, and only then asked for the dump.
    EXPECT_EQ(rig.emu.captureOperations(), (std::vector<int> { 2, 6, 6, 6, 5 }));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 20, 21 }));
}

TEST(CommunicatorFaultTest, RefusedParameterFailsSetMultipleParamsNamingWhatWasNotSet)
{
    CommunicatorRig rig(8);
    // Only the second parameter is refused, so the first is stored and the third is never sent.
    rig.emu.addFault({ Fault::Kind::Refuse, 0x02, 2, 0, 3 });
    ASSERT_TRUE(rig.comm->setMultiParameters(cabParams({ { 0, 612 }, { 2, 613 }, { 4, 614 } })));
    ASSERT_TRUE(rig.finishWithTime(kOpSetMultipleParams));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 38, 1 }));
    EXPECT_EQ(storedValue(rig.emu, 108, 0), 612u);
    // The sentinel shows the refused parameter never reached the emulator's store.
    EXPECT_EQ(storedValue(rig.emu, 108, 2), 0xFFFFFFFFu);
    EXPECT_EQ(rig.emu.receivedCount(0x02), 2); // nothing after the refusal
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    // Worked example: with parameters 0, 2 and 4 and the one for 2 refused, the alert lists 2
    // (613) and 4 (614), the refused one and the one never sent.
    EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Set Multiple Params : set_params\n\n"
                                     "Not set: effect 108 parameter 2 (value 613), effect 108 parameter 4 (value 614).");
}

TEST(CommunicatorFaultTest, LoadPresetFailsWhenAPresetReplyIsRefused)
{
    // Pairs a function byte to refuse with the step name the alert must carry; each row gets its
    // own rig, so exactly one step is refused per run.
    struct Row
    {
        uint8_t function;
        const char* step;
    };
    const Row rows[] = {
        { 0x35, "config_display_offset" }, { 0x0E, "preset_query_states" }, { 0x14, "get_current_patch_num" },
        { 0x20, "preset_query_grid" },     { 0x01, "cab1_query_params" },   { 0x0F, "preset_query_name" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.step);
        CommunicatorRig rig(6);
        setUpPreset(rig.emu);
        rig.emu.addFault({ Fault::Kind::Refuse, r.function, 0, 0, 2 });
        ASSERT_TRUE(rig.comm->loadPresetData());
        ASSERT_TRUE(rig.finishWithTime(kOpLoadPreset));
        // 36 is Load Preset's start code and 1 the failure code.
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 36, 1 }));
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "Load Preset : " + r.step);
    }
}

TEST(CommunicatorFaultTest, RefusedUnmuteOrDisconnectFailsAppDisconnect)
{
    struct Row
    {
        uint8_t function;
        const char* step;
        int disconnects;
    };
    for (const auto& r : { Row { 0x3E, "mute", 0 }, Row { 0x42, "tonmira_disconnect", 0 } })
    {
        SCOPED_TRACE(r.step);
        CommunicatorRig rig(3);
        rig.emu.addFault({ Fault::Kind::Refuse, r.function, 0, 0, 1 });
        ASSERT_TRUE(rig.comm->appDisconnect());
        ASSERT_TRUE(rig.finishWithTime(kOpAppDisconnect));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 30, 1 }));
        // The emulator's disconnect count stays 0 in both rows, including the row where the
        // disconnect request itself is refused.
        EXPECT_EQ(rig.emu.getDisconnectCount(), r.disconnects);
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, juce::String(kTimeOutPrefix) + "App Disconnect : " + r.step);
    }
}

// (A refused who-am-I: CommunicatorTest.RefusedWhoAmIEndsWithTheFailureCode.)
TEST(CommunicatorFaultTest, RefusedVersionQueryEndsWithTheFailureCode)
{
    CommunicatorRig rig(7);
    rig.emu.addFault({ Fault::Kind::Refuse, 0x08, 0, 0, 1 });
    ASSERT_TRUE(rig.comm->queryDevice());
    ASSERT_TRUE(rig.finishWithTime(kOpQueryDevice));
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 4, 1 }));
    // After the refusal no model is set and no 0x47 message follows, so the operation stops at the
    // refused step.
    EXPECT_FALSE(rig.comm->isModelSet());
    EXPECT_EQ(rig.emu.receivedCount(0x47), 0);
    const auto alerts = rig.alerts.taken();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Unable to validate connected device.");
}

// Another maker's SysEx that happens to carry the function byte of the reply awaited, and
// even a checksum byte the family's rule accepts, is not a reply.
TEST(CommunicatorFaultTest, OnlyTheDeviceFamilysMessagesAreReplies)
{
    CommunicatorRig rig(6);
    connectWithCabs(rig, 10, 20, true);
    setUpPreset(rig.emu);
    // Two interleave faults are added on different functions, so both the states and the parameter
    // dump arrive with foreign messages mixed in.
    rig.emu.addFault({ Fault::Kind::Interleave, 0x0E, 0, 0, 0, false, 1 });
    rig.emu.addFault({ Fault::Kind::Interleave, 0x01, 0, 0, 0, false, 2 });
    ASSERT_TRUE(rig.comm->loadPresetData());
    ASSERT_TRUE(rig.finishWithTime(kOpLoadPreset));
    // 36 then 37 with no alert: the foreign messages were skipped rather than taken as replies.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 36, 37 }));
    EXPECT_TRUE(rig.alerts.taken().empty());
    uint16_t number = 0, scene = 0;
    ASSERT_TRUE(rig.comm->getCurrentPresetNum(number, scene));
    // The scene, the XY state and the cab names checked below must still be the values the
    // emulator holds, not values taken from the foreign messages.
    EXPECT_EQ(scene, 3);
    int xy = -1;
    ASSERT_TRUE(rig.comm->getEffectXYState(109, xy));
    EXPECT_EQ(xy, eXYStateY);
    bool leftUsed = false, rightUsed = false;
    juce::String left, right;
    ASSERT_TRUE(rig.comm->fillSmartCabData(108, leftUsed, left, rightUsed, right));
    EXPECT_EQ(left, "F006: Factory Cab 6");
    EXPECT_EQ(right, "S001: Scratchpad 1");
}

TEST(CommunicatorFaultTest, ParameterLeavesTheQueueOnlyWhenAcknowledged)
{
    {
        // One acknowledgement is lost: the same parameter is sent again.
        CommunicatorRig rig(8);
        rig.emu.addFault({ Fault::Kind::Drop, 0x02, 1, 0, 0, true });
        ASSERT_TRUE(rig.comm->setMultiParameters(cabParams({ { 0, 612 }, { 2, 613 } })));
        ASSERT_TRUE(rig.finishWithTime(kOpSetMultipleParams));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 38, 39 }));
        // Three messages are the two parameters plus one resend of the one whose acknowledgement
        // was lost.
        EXPECT_EQ(rig.emu.receivedCount(0x02), 3);
        EXPECT_EQ(storedValue(rig.emu, 108, 0), 612u);
        EXPECT_EQ(storedValue(rig.emu, 108, 2), 613u);
    }
    {
        // A late duplicate of the first acknowledgement does not acknowledge the second.
        CommunicatorRig rig(8);
        rig.emu.addFault({ Fault::Kind::RepeatLater, 0x02, 1 });
        ASSERT_TRUE(rig.comm->setMultiParameters(cabParams({ { 0, 612 }, { 2, 613 }, { 4, 614 } })));
        ASSERT_TRUE(rig.finishWithTime(kOpSetMultipleParams));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 38, 39 }));
        ZELSysexMsg::PAYLOAD_PARAM_SET_IN value;
        // The third parameter's value 614 must appear both in the effect manager and in the
        // emulator, so the late duplicate did not let the second parameter be skipped.
        ASSERT_TRUE(rig.comm->getEffectManager()->GetCurrentValue(108, 4, eXYStateX, value));
        EXPECT_EQ(value.value, 614);
        EXPECT_EQ(storedValue(rig.emu, 108, 4), 614u);
    }
    {
        // Acknowledgements that never come end the operation, naming what was not set.
        CommunicatorRig rig(8);
        rig.emu.addFault({ Fault::Kind::Drop, 0x02 });
        ASSERT_TRUE(rig.comm->setMultiParameters(cabParams({ { 0, 612 }, { 2, 613 } })));
        ASSERT_TRUE(rig.finishWithTime(kOpSetMultipleParams));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 38, 1 }));
        EXPECT_EQ(rig.emu.receivedCount(0x02), 3); // the first parameter, sent and retried twice
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Communication time-out");
        EXPECT_TRUE(alerts[0].message.endsWith(
            "Not set: effect 108 parameter 0 (value 612), effect 108 parameter 2 (value 613)."))
            << alerts[0].message;
    }
}

TEST(CommunicatorFaultTest, CabNameListIsWholeOnlyWithItsStartAndEachNameOnce)
{
    struct Row
    {
        const char* what;
        Fault fault;
    };
    // Each fault carries true in the same position as the one-time fault in the acknowledgement
    // test, which matches the rows' claim that the next refresh reads the list whole again.
    const Row rows[] = {
        { "start lost", { Fault::Kind::DropReply, 0x12, 0, 0, 0, true, 1 } },
        { "start garbled", { Fault::Kind::BadChecksum, 0x12, 0, 0, 0, true, 1 } },
        { "every reply twice", { Fault::Kind::Duplicate, 0x12, 0, 0, 0, true } },
        { "one name under another's index", { Fault::Kind::Corrupt, 0x12, 0, 0, 0, true, 5 } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        // The setup gives 20 factory cabs and 24 user cabs, and a clean first refresh records the
        // 24 user names as the baseline.
        CommunicatorRig rig(8);
        rig.emu.setFirmware(20, 0);
        rig.emu.setFactoryCabs(factoryCabs(20));
        rig.emu.setUserCabCount(24);
        connectAndQuery(rig);
        ASSERT_TRUE(rig.comm->refreshCabNames());
        ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
        rig.takeCodes();
        const auto before = userCabNames(*rig.comm);
        ASSERT_EQ(before.size(), 24);

        // The faulty list arrives once; the next refresh reads it whole again.
        rig.emu.setUserCab(3, { "RENAMED", 0x80 });
        rig.emu.addFault(r.fault);
        ASSERT_TRUE(rig.comm->refreshCabNames());
        ASSERT_TRUE(rig.finishWithTime(kOpRefreshCabNames));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 34, 1 }));
        EXPECT_EQ(userCabNames(*rig.comm), before) << "the previous names are kept";
        EXPECT_EQ(rig.alerts.taken().size(), 1u);
        juce::String name, label;
        // Index 44 is 20 factory cabs plus 24 user cabs, and the lookup there must still give the
        // first scratchpad, S001.
        ASSERT_TRUE(rig.comm->getCabName(ZELSysexMsg::CAB_INDEX(44), name, label));
        EXPECT_EQ(label, "S001");
        EXPECT_EQ(name, "Scratchpad 1");
        // The second refresh runs without the fault, so the rename now shows and the neighbouring
        // name is unchanged.
        ASSERT_TRUE(rig.comm->refreshCabNames());
        ASSERT_TRUE(rig.finishWithTime(kOpRefreshCabNames));
        EXPECT_EQ(userCabNames(*rig.comm)[3], "RENAMED");
        EXPECT_EQ(userCabNames(*rig.comm)[4], "USER CAB 5");
    }
}

TEST(CommunicatorFaultTest, ParameterDumpIsWholeOnlyWithItsStartAndEachItemOnce)
{
    // Each fault only spoils the parameter dump, and each must still make Load Preset end with the
    // failure code 1.
    for (const auto& fault : { Fault { Fault::Kind::DropReply, 0x01, 1, 0, 0, false, 1 },
                               Fault { Fault::Kind::Duplicate, 0x01, 1 },
                               Fault { Fault::Kind::Corrupt, 0x01, 1, 0, 1, false, 1 } })
    {
        CommunicatorRig rig(6);
        setUpPreset(rig.emu);
        rig.emu.addFault(fault);
        ASSERT_TRUE(rig.comm->loadPresetData());
        ASSERT_TRUE(rig.finishWithTime(kOpLoadPreset));
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 36, 1 })) << int(fault.kind);
    }
}

TEST(CommunicatorFaultTest, SendIRRefusesWhatTheDumpFileCheckRefuses)
{
    const auto good = makeDump(6, 3, wordsFrom(3));
    // Data message k starts after the 12-byte start message, 170 bytes each.
    const auto data = [](int k) { return static_cast<size_t>(12 + 170 * k); };
    auto badChecksum = good;
    // Worked offset: data(10) is 12 + 1700 = 1712, so this flips the low bit of byte 1880.
    badChecksum[data(10) + 168] ^= 0x01;
    auto f0Inside = good;
    f0Inside[data(5) + 40] = 0xF0;
    auto noF7 = good;
    // Byte 169 is the last of a 170-byte message, so removing it leaves message 63 without its F7.
    noF7.erase(noF7.begin() + static_cast<long>(data(63) + 169));
    auto otherModel = good;
    otherModel[data(20) + 4] = 7; // the model byte changed, the checksum made to fit again
    otherModel[data(20) + 168] ^= 6 ^ 7;
    auto twoDumps = good;
    twoDumps.insert(twoDumps.end(), good.begin(), good.end());

    // Drops the last 4 bytes, so the last message ends before its F7.
    const std::vector<uint8_t> cutShort(good.begin(), good.end() - 4);

    const std::pair<const char*, std::vector<uint8_t>> rows[] = {
        { "one bad checksum", badChecksum },  { "F0 inside a message", f0Inside },
        { "a missing F7", noF7 },             { "another model byte", otherModel },
        { "two dumps glued together", twoDumps }, { "cut short inside its last message", cutShort },
    };
    for (const auto& [what, blob] : rows)
    {
        SCOPED_TRACE(what);
        // Each blob is first confirmed to be rejected by the dump file check, so the test then
        // only has to show that the communicator refuses it too.
        ASSERT_NE(ZELSysexMsg::Check_Cab_Dump_Blob(blob.data(), blob.size(), 6, nullptr), eIRDumpOk);
        CommunicatorRig rig(6);
        rig.emu.setFirmware(20, 0);
        rig.emu.setUserCabCount(64);
        connectAndQuery(rig);
        ASSERT_TRUE(rig.comm->sendSysexIR(blob.data(), static_cast<int>(blob.size())));
        ASSERT_TRUE(rig.finishWithTime(kOpSendIR));
        EXPECT_EQ(rig.comm->getSendIROutcome(), eSendIRNotSent);
        // Send IR ends with 7 even here; the not-sent outcome, together with no 0x7A messages and
        // no stored dump, shows that nothing reached the device.
        EXPECT_EQ(rig.takeCodes(), (std::vector<int> { 6, 7 }));
        EXPECT_EQ(rig.emu.receivedCount(0x7A), 0);
        EXPECT_EQ(rig.emu.storedDumpCount(), 0);
        const auto alerts = rig.alerts.taken();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "The IR was not sent: it is not a whole IR dump for the connected device.");
    }
}

namespace
{
// Whether a cab lookup can be called with a plain number rather than a typed one.
template <typename Number, typename = void>
struct TakesNumber : std::false_type
{
};
// Chosen only when calling getCabName with a Number plus two String references is a valid
// expression; otherwise the void_t substitution fails and the false_type primary template applies.
template <typename Number>
struct TakesNumber<Number, std::void_t<decltype(std::declval<const TonmiraCommunicator&>().getCabName(
                               std::declval<Number>(), std::declval<juce::String&>(), std::declval<juce::String&>()))>>
    : std::true_type
{
};
} // namespace

// The two numberings of the cab slots are types of their own all the way through: a cab
// number (what a dump carries) can never be looked up as a list index, nor a raw number.
TEST(CommunicatorFaultTest, CabNumberingIsTypedEndToEnd)
{
    // CAB_INDEX must be accepted; plain numbers and CAB_NUMBER must all be rejected.
    static_assert(TakesNumber<ZELSysexMsg::CAB_INDEX>::value);
    EXPECT_FALSE(TakesNumber<uint16_t>::value);
    EXPECT_FALSE(TakesNumber<int>::value);
    EXPECT_FALSE(TakesNumber<ZELSysexMsg::CAB_NUMBER>::value);

    CommunicatorRig rig(8);
    // With 100 and 512 as arguments, the first scratchpad index is their sum, 612, and the last of
    // the 512 cab numbers is 511.
    connectWithCabs(rig, 100, 512, true);
    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_INDEX> indexes;
    juce::Array<uint8_t> formats;
    rig.comm->GetScratchPadCabs(names, indexes, formats);
    ASSERT_EQ(indexes.size(), 4);
    EXPECT_EQ(indexes[0], ZELSysexMsg::CAB_INDEX(612));
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    names.clear();
    rig.comm->GetCabNames(names, numbers);
    ASSERT_EQ(numbers.size(), 512);
    EXPECT_EQ(numbers.getLast(), ZELSysexMsg::CAB_NUMBER(511));
}
