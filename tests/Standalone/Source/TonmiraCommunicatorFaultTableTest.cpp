// Every device operation that can be started, against each fault of the device that can
// reach it: the end code, what the operation delivers and the alert. The bar is zero false
// successes: an operation that ends as complete must find the device as it asked it to be.
//
// Set TONMIRA_PRINT_FAULT_TABLE=1 to print the table as it ran.

#include "CommunicatorScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using Fault = DeviceEmulator::Fault;
using CabNumber = ZELSysexMsg::CAB_NUMBER;
using CabIndex = ZELSysexMsg::CAB_INDEX;

constexpr uint8_t kModel = 6;
constexpr uint32_t kSavedSlot = 12;

std::vector<uint32_t> captureCab() { return wordsFrom(31); }
std::vector<uint32_t> captureRaw() { return wordsFrom(37, 8192); }

juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> threeParams()
{
    juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> params;
    for (uint16_t i = 0; i < 3; ++i)
    {
        ZELSysexMsg::PAYLOAD_PARAM_SET_OUT p;
        p.effectId = 110;
        p.paramId = static_cast<uint16_t>(2 * i);
        p.value = static_cast<uint16_t>(30 + i);
        params.add(p);
    }
    return params;
}

void connectDevice(CommunicatorRig& rig)
{
    connectAndQuery(rig);
    rig.alerts.taken();
}

// One operation: how it is prepared and started, what it delivers, and whether the device
// is as the operation asked it to be.
struct Operation
{
    const char* name;
    int priority;
    bool needsVerifiedDevice;
    std::function<bool(CommunicatorRig&)> start;
    std::function<juce::String(CommunicatorRig&)> outcome;
    std::function<bool(CommunicatorRig&)> deviceDidIt;
};

std::vector<Operation> operations()
{
    const auto dump = makeDump(kModel, 5, wordsFrom(5));
    return {
        { "Who am I", kOpWhoAmI, false, [](CommunicatorRig& r) { return r.comm->whoAmI(); },
          [](CommunicatorRig& r) { return "model " + juce::String(r.comm->getModelNumber()); },
          [](CommunicatorRig& r) { return r.comm->getModelNumber() == r.emu.getModel(); } },
        { "Query device", kOpQueryDevice, false, [](CommunicatorRig& r) { return r.comm->queryDevice(); },
          [](CommunicatorRig& r) {
              return juce::String(r.comm->isModelSet() ? "version read" : "version unknown")
                     + (r.comm->isUserCabCountKnown() ? ", user cab count read" : ", user cab count unknown");
          },
          [](CommunicatorRig& r) {
              ZELSysexMsg::PAYLOAD_QUERY_VERSION v;
              r.comm->getDeviceInfo(v);
              ZELSysexMsg::PAYLOAD_GET_SYSINFO s;
              r.comm->getSystemInfo(s);
              return r.comm->isModelSet() && v.majorVersion == 20 && s.values[2] == r.emu.getUserCabCount();
          } },
        { "App Disconnect", kOpAppDisconnect, false, [](CommunicatorRig& r) { return r.comm->appDisconnect(); },
          [](CommunicatorRig& r) {
              return "device mute " + juce::String(r.emu.getMuteValue()) + ", disconnects "
                     + juce::String(r.emu.getDisconnectCount());
          },
          [](CommunicatorRig& r) { return r.emu.getMuteValue() == 1 && r.emu.getDisconnectCount() == 1; } },
        { "Send IR", kOpSendIR, true,
          [dump](CommunicatorRig& r) { return r.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size())); },
          [](CommunicatorRig& r) {
              const char* names[] = { "none", "running", "complete", "device error", "time-out", "disconnected",
                                      "cancelled", "not sent" };
              return juce::String("getSendIROutcome ") + names[r.comm->getSendIROutcome()];
          },
          [](CommunicatorRig& r) {
              const auto stored = r.emu.storedDump(5);
              return stored.has_value() && stored->words == wordsFrom(5);
          } },
        { "IR Capture GUI", kOpIRCaptureGUI, false,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_ENTER, 0, 0, {}, CabNumber()); },
          [](CommunicatorRig& r) { return "capture steps taken " + juce::String(int(r.emu.captureOperations().size())); },
          [](CommunicatorRig& r) { return r.emu.captureOperations() == std::vector<int> { 0 }; } },
        { "Set IR Capture mode and method", kOpSetCaptureMode, false,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_SET_MODE, 1, 16, {}, CabNumber()); },
          [](CommunicatorRig& r) { return "capture steps taken " + juce::String(int(r.emu.captureOperations().size())); },
          [](CommunicatorRig& r) { return r.emu.captureOperations() == std::vector<int> { 7 }; } },
        { "IR Capture test", kOpCaptureTest, false,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_TEST, 0, 0, {}, CabNumber()); },
          [](CommunicatorRig& r) { return "capture steps taken " + juce::String(int(r.emu.captureOperations().size())); },
          [](CommunicatorRig& r) { return r.emu.captureOperations() == std::vector<int> { 1 }; } },
        { "Perform IR Capture", kOpPerformCapture, false,
          [](CommunicatorRig& r) {
              return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, "Cap", CabNumber(3));
          },
          [](CommunicatorRig& r) {
              const auto* words = r.comm->getCapturedRawIRWords();
              return juce::String(std::vector<uint32_t>(words, words + 8192) == captureRaw() ? "raw capture read"
                                                                                                : "no raw capture");
          },
          [](CommunicatorRig& r) {
              const auto* words = r.comm->getCapturedRawIRWords();
              const auto ops = r.emu.captureOperations();
              return r.emu.getCaptureName() == "Cap" && r.emu.getCaptureSlot() == 3 && ! ops.empty()
                     && ops.back() == ZELSysexMsg::IRCAP_DUMP_RAW
                     && std::vector<uint32_t>(words, words + 8192) == captureRaw();
          } },
        { "IR Capture dump cab", kOpDumpCab, true,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_DUMP_CAB, 0, 0, {}, CabNumber()); },
          [](CommunicatorRig& r) {
              const auto* sysex = r.comm->getCapturedIRDataSysex();
              return juce::String(std::vector<uint8_t>(sysex, sysex + 10905) == makeDump(kModel, 16383, captureCab())
                                      ? "capture dump packed"
                                      : "no capture dump");
          },
          [](CommunicatorRig& r) {
              const auto* sysex = r.comm->getCapturedIRDataSysex();
              return std::vector<uint8_t>(sysex, sysex + 10905) == makeDump(kModel, 16383, captureCab());
          } },
        { "Save IR Capture to user cab slot", kOpSaveToUserCab, false,
          [](CommunicatorRig& r) {
              return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, "Saved", CabNumber(kSavedSlot));
          },
          [](CommunicatorRig& r) {
              return juce::String(r.emu.storedDump(kSavedSlot).has_value() ? "saved in slot" : "not saved");
          },
          [](CommunicatorRig& r) {
              const auto stored = r.emu.storedDump(kSavedSlot);
              return stored.has_value() && stored->words == captureCab() && r.emu.getCaptureName() == "Saved";
          } },
        { "Hardware Mute", kOpHardwareMute, false, [](CommunicatorRig& r) { return r.comm->muteOutput(true); },
          [](CommunicatorRig& r) { return "device mute " + juce::String(r.emu.getMuteValue()); },
          [](CommunicatorRig& r) { return r.emu.getMuteValue() == ZELSysexMsg::PAYLOAD_MUTE::MUTE_ON; } },
        { "Refresh Cab Names", kOpRefreshCabNames, true, [](CommunicatorRig& r) { return r.comm->refreshCabNames(); },
          [](CommunicatorRig& r) {
              juce::StringArray names;
              juce::Array<CabIndex> indexes;
              juce::Array<uint8_t> formats;
              r.comm->GetScratchPadCabs(names, indexes, formats);
              return juce::String(r.comm->getCabinetCount()) + " names, " + juce::String(names.size())
                     + " scratchpads";
          },
          [](CommunicatorRig& r) {
              juce::StringArray names, pads;
              juce::Array<CabIndex> indexes, padIndexes;
              juce::Array<uint8_t> formats;
              r.comm->GetCabNames(names, indexes);
              r.comm->GetScratchPadCabs(pads, padIndexes, formats);
              juce::StringArray expected;
              for (const auto& cab : r.emu.allCabs())
                  expected.add(cab.name);
              return trimmed(names) == expected
                     && trimmed(pads) == juce::StringArray({ "SCRATCHPAD 1", "SCRATCHPAD 2", "SCRATCHPAD 3", "SCRATCHPAD 4" })
                     && padIndexes.getFirst() == CabIndex(static_cast<uint32_t>(expected.size()));
          } },
        { "Load Preset", kOpLoadPreset, true, [](CommunicatorRig& r) { return r.comm->loadPresetData(); },
          [](CommunicatorRig& r) {
              uint16_t number = 0, scene = 0;
              return r.comm->getCurrentPresetNum(number, scene) ? "preset " + juce::String(number) : juce::String("no preset");
          },
          [](CommunicatorRig& r) {
              uint16_t number = 0, scene = 0;
              juce::String name, left, right;
              bool leftUsed = false, rightUsed = false;
              r.comm->getCurrentPresetName(name);
              return r.comm->getCurrentPresetNum(number, scene) && number == 132 && scene == 3 && name == "CRUNCH LEAD"
                     && r.comm->fillSmartCabData(108, leftUsed, left, rightUsed, right)
                     && left == "F006: Factory Cab 6" && right == "S001: Scratchpad 1"
                     && r.comm->fillSmartCabData(109, leftUsed, left, rightUsed, right) && left == "U003: USER CAB 3";
          } },
        { "Set Multiple Params", kOpSetMultipleParams, false,
          [](CommunicatorRig& r) { return r.comm->setMultiParameters(threeParams()); },
          [](CommunicatorRig& r) { return "device holds " + juce::String(int(r.emu.params(110).size())) + " of 3"; },
          [](CommunicatorRig& r) {
              const auto held = r.emu.params(110);
              if (held.size() != 3)
                  return false;
              for (size_t i = 0; i < 3; ++i)
                  if (held[i].paramId != 2 * i || held[i].value != 30 + i)
                      return false;
              return true;
          } },
    };
}

struct Row
{
    const char* operation;
    const char* fault;
    std::vector<Fault> faults;
    int lastCode;                                      // the op's end code, or 1
    const char* alert;                                 // title of the one alert, or "" for none
    std::function<void(CommunicatorRig&)> also = {};  // a further condition of the fault
    bool passedOverByDesign = false;                   // ends with its end code although a step went unanswered
    bool unverifiedDevice = false;                     // the operation runs before Query device has
};

std::vector<Row> rows()
{
    const char* none = "";
    const char* error = "Error";
    const char* timeOut = "Communication time-out";
    const auto busyForever = [](CommunicatorRig& r) { r.emu.setCapturePollsBusy(1000000); };
    std::vector<Row> out {
        { "Who am I", "no answer", { { Fault::Kind::Drop, 0x00 } }, 1, timeOut },
        { "Who am I", "refused", { { Fault::Kind::Refuse, 0x00, 0, 0, 1 } }, 1, error },
        { "Who am I", "garbled reply (bad checksum)", { { Fault::Kind::BadChecksum, 0x00 } }, 1, timeOut },
        { "Who am I", "strangers before the reply", { { Fault::Kind::Interleave, 0x00 } }, 3, none },

        { "Query device", "version query unanswered", { { Fault::Kind::Drop, 0x08 } }, 1, timeOut },
        { "Query device", "version query refused", { { Fault::Kind::Refuse, 0x08, 0, 0, 1 } }, 1, error },
        { "Query device", "system info refused", { { Fault::Kind::Refuse, 0x47, 0, 0, 1 } }, 1, error },
        { "Query device", "disconnect refused", { { Fault::Kind::Refuse, 0x42, 0, 0, 1 } }, 1, error },
        { "Query device", "strangers before the version", { { Fault::Kind::Interleave, 0x08 } }, 5, none },
        { "Query device", "version reply repeated late", { { Fault::Kind::RepeatLater, 0x08 } }, 5, none },

        { "App Disconnect", "unmute refused", { { Fault::Kind::Refuse, 0x3E, 0, 0, 1 } }, 1, error },
        { "App Disconnect", "disconnect refused", { { Fault::Kind::Refuse, 0x42, 0, 0, 1 } }, 1, error },
        { "App Disconnect", "strangers before each reply", { { Fault::Kind::Interleave, -1 } }, 31, none },
        { "App Disconnect", "no answer at all", { { Fault::Kind::Drop, -1 } }, 31, none, {}, true },

        { "Send IR", "device error at message 30", { { Fault::Kind::StatusResult, -1, 0, 30, 3 } }, 7, error },
        { "Send IR", "no answer at message 10", { { Fault::Kind::Drop, -1, 0, 10, 0 } }, 7, error },
        { "Send IR", "garbled acknowledgement at message 20", { { Fault::Kind::BadChecksum, -1, 0, 20, 0 } }, 7, error },
        { "Send IR", "strangers before acknowledgement 5", { { Fault::Kind::Interleave, -1, 0, 5, 0 } }, 7, none },
        { "Send IR", "acknowledgement 5 repeated late", { { Fault::Kind::RepeatLater, -1, 0, 5, 0 } }, 7, none },
        { "Send IR", "unplugged at message 20", { { Fault::Kind::Vanish, -1, 0, 20, 0 } }, 1, error },

        { "Perform IR Capture", "name refused", { { Fault::Kind::Refuse, 0x3F, 0, 0, 2 } }, 1, error },
        { "Perform IR Capture", "capture refused", { { Fault::Kind::Refuse, 0x40, 1, 0, 2 } }, 1, error },
        { "Perform IR Capture", "name unanswered", { { Fault::Kind::Drop, 0x3F } }, 1, timeOut },
        { "Perform IR Capture", "capture never finishes", {}, 1, timeOut, busyForever },
        { "Perform IR Capture", "a stray data message answers a poll", { { Fault::Kind::Stray, 0x40, 2, 0, 0x7B, true } },
          21, none },
        // A late duplicate of the capture's acknowledgement cannot be told from the poll's own
        // "finished": the device then refuses to dump a capture still under way.
        { "Perform IR Capture", "the capture's acknowledgement repeated late", { { Fault::Kind::RepeatLater, 0x40, 1 } },
          1, error },
        // With two "still busy" polls the raw dump is the fifth CONTROL_IRCAP.
        { "Perform IR Capture", "raw dump garbled (check word fails)", { { Fault::Kind::Corrupt, 0x40, 5, 0, 7, false, 100 } },
          1, error },
        { "Perform IR Capture", "a raw dump message lost once", { { Fault::Kind::BadChecksum, 0x40, 5, 0, 0, true, 100 } },
          21, none },
        { "Perform IR Capture", "strangers inside the raw dump", { { Fault::Kind::Interleave, 0x40, 5, 0, 0, false, 50 } },
          21, none },

        { "IR Capture dump cab", "refused", { { Fault::Kind::Refuse, 0x40, 0, 0, 2 } }, 1, error },
        { "IR Capture dump cab", "dump garbled (check word fails)", { { Fault::Kind::Corrupt, 0x40, 0, 0, 9, false, 10 } },
          1, error },
        { "IR Capture dump cab", "strangers inside the dump", { { Fault::Kind::Interleave, 0x40, 0, 0, 0, false, 10 } },
          25, none },
        { "IR Capture dump cab", "no answer", { { Fault::Kind::Drop, 0x40 } }, 1, timeOut },
        { "IR Capture dump cab", "a stray end message instead", { { Fault::Kind::Stray, 0x40, 0, 0, 0x7C } }, 1, timeOut },

        { "Save IR Capture to user cab slot", "slot refused", { { Fault::Kind::Refuse, 0x3F, 0, 0, 2 } }, 1, error },
        { "Save IR Capture to user cab slot", "save refused", { { Fault::Kind::Refuse, 0x40, 0, 0, 2 } }, 1, error },
        { "Save IR Capture to user cab slot", "save unanswered", { { Fault::Kind::Drop, 0x40 } }, 1, timeOut },

        { "Hardware Mute", "refused", { { Fault::Kind::Refuse, 0x3E, 0, 0, 1 } }, 1, error },
        { "Hardware Mute", "no answer", { { Fault::Kind::Drop, 0x3E } }, 1, timeOut },
        { "Hardware Mute", "strangers before the reply", { { Fault::Kind::Interleave, 0x3E } }, 33, none },

        { "Refresh Cab Names", "list START lost", { { Fault::Kind::DropReply, 0x12, 1, 0, 0, false, 1 } }, 1, error },
        { "Refresh Cab Names", "list START garbled (bad checksum)", { { Fault::Kind::BadChecksum, 0x12, 1, 0, 0, false, 1 } },
          1, error },
        { "Refresh Cab Names", "list START announcing one name more, once", { { Fault::Kind::Corrupt, 0x12, 1, 0, 1, false, 1 } },
          35, none },
        { "Refresh Cab Names", "every list reply twice", { { Fault::Kind::Duplicate, 0x12, 1 } }, 1, error },
        { "Refresh Cab Names", "one name too many", { { Fault::Kind::ItemDelta, 0x12, 1, 0, 1 } }, 1, error },
        { "Refresh Cab Names", "a name under another's index", { { Fault::Kind::Corrupt, 0x12, 1, 0, 0, false, 5 } },
          1, error },
        { "Refresh Cab Names", "strangers inside the list", { { Fault::Kind::Interleave, 0x12, 1, 0, 0, false, 5 } },
          35, none },
        { "Refresh Cab Names", "scratchpad name for another cab once", { { Fault::Kind::IndexDelta, 0x12, 2, 0, 1 } },
          35, none },
        { "Refresh Cab Names", "scratchpad names always for another cab", { { Fault::Kind::IndexDelta, 0x12, 0, 0, 1 } },
          1, timeOut },
        { "Refresh Cab Names", "scratchpad refused", { { Fault::Kind::Refuse, 0x12, 2, 0, 3 } }, 1, error },
        { "Refresh Cab Names", "a scratchpad name repeated late", { { Fault::Kind::RepeatLater, 0x12, 2 } }, 35, none },
        { "Refresh Cab Names", "no answer", { { Fault::Kind::Drop, 0x12 } }, 1, timeOut },

        { "Load Preset", "display offset refused", { { Fault::Kind::Refuse, 0x35, 0, 0, 2 } }, 1, error },
        { "Load Preset", "states refused", { { Fault::Kind::Refuse, 0x0E, 0, 0, 2 } }, 1, error },
        { "Load Preset", "patch number refused", { { Fault::Kind::Refuse, 0x14, 0, 0, 2 } }, 1, error },
        { "Load Preset", "grid refused", { { Fault::Kind::Refuse, 0x20, 0, 0, 2 } }, 1, error },
        { "Load Preset", "parameter dump refused", { { Fault::Kind::Refuse, 0x01, 0, 0, 2 } }, 1, error },
        { "Load Preset", "name refused", { { Fault::Kind::Refuse, 0x0F, 0, 0, 2 } }, 1, error },
        { "Load Preset", "parameter dump START lost", { { Fault::Kind::DropReply, 0x01, 1, 0, 0, false, 1 } }, 1, error },
        { "Load Preset", "scene missing from the states", { { Fault::Kind::DropReply, 0x0E, 0, 0, 0, false, 2 } }, 1,
          timeOut },
        { "Load Preset", "another maker's states and strangers in the dump",
          { { Fault::Kind::Interleave, 0x0E, 0, 0, 0, false, 1 }, { Fault::Kind::Interleave, 0x01, 0, 0, 0, false, 2 } },
          37, none },
        { "Load Preset", "states repeated late", { { Fault::Kind::RepeatLater, 0x0E } }, 37, none },
        { "Load Preset", "no answer", { { Fault::Kind::Drop, 0x0E } }, 1, timeOut },

        { "Set Multiple Params", "second parameter refused", { { Fault::Kind::Refuse, 0x02, 2, 0, 3 } }, 1, error },
        { "Set Multiple Params", "an acknowledgement lost once", { { Fault::Kind::Drop, 0x02, 1, 0, 0, true } }, 39, none },
        { "Set Multiple Params", "acknowledgements lost", { { Fault::Kind::Drop, 0x02 } }, 1, timeOut },
        { "Set Multiple Params", "first acknowledgement repeated late", { { Fault::Kind::RepeatLater, 0x02, 1 } }, 39,
          none },
        { "Set Multiple Params", "strangers before each acknowledgement", { { Fault::Kind::Interleave, 0x02 } }, 39, none },
        { "Set Multiple Params", "unplugged at the second parameter", { { Fault::Kind::Vanish, 0x02, 2 } }, 1, none },
    };
    for (const char* op : { "IR Capture GUI", "Set IR Capture mode and method", "IR Capture test" })
    {
        out.push_back({ op, "refused", { { Fault::Kind::Refuse, 0x40, 0, 0, 2 } }, 1, error });
        out.push_back({ op, "no answer", { { Fault::Kind::Drop, 0x40 } }, 1, timeOut });
        out.push_back({ op, "a stray end message instead", { { Fault::Kind::Stray, 0x40, 0, 0, 0x7C } }, 1, timeOut });
        out.push_back({ op, "strangers before the reply", { { Fault::Kind::Interleave, 0x40 } },
                        std::string(op) == "IR Capture GUI" ? 8 : std::string(op) == "IR Capture test" ? 19 : 11, none });
    }
    // A dump of the capture is packed for the verified device; unverified, there is none.
    out.push_back({ "IR Capture dump cab", "device not verified (nothing to pack the dump for)", {}, 1, error, {}, false,
                    true });
    return out;
}
} // namespace

TEST(CommunicatorFaultTableTest, NoOperationEndsAsCompleteUnlessTheDeviceDidWhatWasAsked)
{
    const auto ops = operations();
    const bool print = std::getenv("TONMIRA_PRINT_FAULT_TABLE") != nullptr;
    if (print)
        std::printf("| Operation | Fault | End code | Outcome | Alert |\n|---|---|---|---|---|\n");

    int successes = 0, falseSuccesses = 0;
    for (const auto& row : rows())
    {
        SCOPED_TRACE(std::string(row.operation) + " / " + row.fault);
        const auto op = std::find_if(ops.begin(), ops.end(), [&row](const Operation& o) {
            return std::string(o.name) == row.operation;
        });
        ASSERT_NE(op, ops.end());

        CommunicatorRig rig(kModel);
        rig.emu.setFirmware(20, 0);
        rig.emu.setFactoryCabs(factoryCabs(10));
        rig.emu.setUserCabCount(20);
        rig.emu.setCaptureData(captureCab(), captureRaw());
        rig.emu.setCapturePollsBusy(2);
        setUpPreset(rig.emu);
        if (op->needsVerifiedDevice && ! row.unverifiedDevice)
        {
            connectDevice(rig);
            if (std::string(op->name) == "Load Preset")
            {
                ASSERT_TRUE(rig.comm->refreshCabNames());
                ASSERT_TRUE(rig.finish(kOpRefreshCabNames));
            }
            rig.takeCodes();
        }
        if (row.also)
            row.also(rig);
        for (const auto& f : row.faults)
            rig.emu.addFault(f);

        ASSERT_TRUE(op->start(rig));
        ASSERT_TRUE(rig.finishWithTime(op->priority, 250, 4000));
        const auto codes = rig.takeCodes();
        const auto alerts = rig.alerts.taken();
        ASSERT_FALSE(codes.empty());
        const auto& state = rig.comm->getOperation(op->priority);
        TONMIRA_CODE start, end;
        state.GetCodes(start, end);
        EXPECT_EQ(codes.front(), start);
        EXPECT_EQ(codes.back(), row.lastCode);
        if (*row.alert == 0)
        {
            EXPECT_TRUE(alerts.empty()) << alerts.front().message;
        }
        else
        {
            EXPECT_EQ(alerts.size(), 1u);
            if (! alerts.empty())
            {
                EXPECT_EQ(alerts.front().title, row.alert) << alerts.front().message;
            }
        }

        // Zero false successes: complete means the device is as the operation asked.
        const bool complete = state.GetExitCode() == eSMExitComplete
                              && (op->priority != kOpSendIR || rig.comm->getSendIROutcome() == eSendIRComplete);
        const bool didIt = op->deviceDidIt(rig);
        if (complete && ! row.passedOverByDesign)
        {
            ++successes;
            EXPECT_TRUE(didIt) << "a false success";
            falseSuccesses += didIt ? 0 : 1;
        }

        if (print)
            std::printf("| %s | %s | %s | %s | %s |\n", row.operation, row.fault,
                        (juce::String(codes.back()) + (row.passedOverByDesign ? " (step passed over)" : "")).toRawUTF8(),
                        op->outcome(rig).toRawUTF8(),
                        alerts.empty() ? "none" : (alerts.front().title + ": " + alerts.front().message).replace("\n", " ").toRawUTF8());
    }
    EXPECT_GT(successes, 0);
    EXPECT_EQ(falseSuccesses, 0);
}
