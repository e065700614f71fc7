#pragma once

// The device operations as the fault table and the reply-path fuzz target run them: a device
// with content, each operation that a public call starts, what it delivers and whether the
// device is as the operation asked it to be. Free of any test framework.

#include "CommunicatorRig.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A cab IR dump framed by the emulator's own code.
inline std::vector<uint8_t> makeDump(uint8_t model, uint32_t cab, const std::vector<uint32_t>& words)
{
    // Copies the emulator's own framed dump out of its memory block into a byte vector, so Send IR
    // can hand it to sendSysexIR as a pointer and a size.
    const auto blob = DeviceEmulator::buildDump(model, cab, words);
    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    return { bytes, bytes + blob.getSize() };
}

// Fills count words from the seed with unsigned arithmetic that wraps modulo 2^32. A given seed
// and count therefore always give the same words, and a check can rebuild its expected content
// instead of storing it. Each word is 40503 more than the one before it, wrapping; for example,
// word 1 is word 0 plus 40503.
inline std::vector<uint32_t> wordsFrom(uint32_t seed, size_t count = 2048)
{
    std::vector<uint32_t> w(count);
    for (size_t i = 0; i < count; ++i)
        w[i] = seed * 2654435761u + static_cast<uint32_t>(i) * 40503u;
    return w;
}

// Takes the list by value and strips trailing whitespace from each name, so names read back from
// the communicator with trailing spaces compare equal to the emulator's plain names.
inline juce::StringArray trimmed(juce::StringArray names)
{
    for (auto& n : names)
        n = n.trimEnd();
    return names;
}

// Builds n cabs named FACTORY CAB 1 up to FACTORY CAB n, numbering from 1, each with the same 0x80
// value; an n of zero or less gives an empty list.
inline std::vector<DeviceEmulator::CabEntry> factoryCabs(int n)
{
    std::vector<DeviceEmulator::CabEntry> cabs;
    for (int i = 0; i < n; ++i)
        cabs.push_back({ "FACTORY CAB " + juce::String(i + 1), 0x80 });
    return cabs;
}

// Gives the emulator the preset that the Load Preset check reads: its grid, which effects run,
// their parameters, the patch number, one config value and the name.
inline void setUpPreset(DeviceEmulator& emu)
{
    emu.setGrid({ { 108, 1 }, { 201, 0 }, { 109, 2 } });
    // Effect 108 runs in X (flag 0x02), effect 109 in Y.
    emu.setEffectStates({ (108u << 24) | 0x03u, (109u << 24) | 0x01u }, 3);
    // Parameter 12 differs between the two effects, STEREO on 108 and Mono on 109; the Load Preset
    // check asks for a right cab only for 108.
    emu.setParams(108, { { 0, 5, "5" }, { 12, 1, "STEREO" }, { 2, 30, "30" } });
    emu.setParams(109, { { 0, 12, "12" }, { 12, 0, "Mono" } });
    // The Load Preset check expects the communicator to report this as preset number 132, one more
    // than the value set here.
    emu.setPatchNumber(131); // sent as 1 and 3
    emu.setConfigValue(0x2FE, 1);
    // The Load Preset check compares this name exactly, so a change here has to be made there too.
    emu.setPresetName("CRUNCH LEAD");
}

using CabNumber = ZELSysexMsg::CAB_NUMBER;
using CabIndex = ZELSysexMsg::CAB_INDEX;

constexpr uint8_t kOperationsModel = 6;
// The user cab slot that the Save operation writes to, and that its outcome and check read back
// from the emulator.
constexpr uint32_t kSavedSlot = 12;

// These are the cab words (2048, the default) and the raw words (8192) that the emulator's capture
// holds after fillDevice. The Perform, Dump cab and Save checks call these again for their
// expected words, so the seeds here are the one place to change them.
inline std::vector<uint32_t> captureCab() { return wordsFrom(31); }
inline std::vector<uint32_t> captureRaw() { return wordsFrom(37, 8192); }

// Three parameter sets for effect 110 with paramIds 0, 2, 4 and values 30, 31, 32; the Set
// Multiple Params check expects the emulator to hold exactly these, in this order.
inline juce::Array<ZELSysexMsg::PAYLOAD_PARAM_SET_OUT> threeParams()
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

// One operation: how it is prepared and started, what it delivers, and whether the device
// is as the operation asked it to be.
struct Operation
{
    const char* name;
    // Index into the communicator's operations, one of the kOp constants; it is also what
    // rig.finish waits on.
    int priority;
    // True in this table for Send IR, IR Capture dump cab, Refresh Cab Names and Load Preset.
    bool needsVerifiedDevice;
    // Returns the public call's result; the rig still has to be ticked for the device to answer.
    std::function<bool(CommunicatorRig&)> start;
    // A readable line for reports, built after the run from the communicator or the emulator; it
    // decides nothing.
    std::function<juce::String(CommunicatorRig&)> outcome;
    // True only when the emulator's state, or what the communicator read back, matches what the
    // operation asked for.
    std::function<bool(CommunicatorRig&)> deviceDidIt;
};

// The device took the capture step, perhaps more than once (a lost answer is asked again),
// and no other.
inline bool tookOnly(CommunicatorRig& r, int operation)
{
    // An empty record is false, so an operation that never reached the device fails; for step 7,
    // the record {7, 7} passes and {0, 7} does not.
    const auto ops = r.emu.captureOperations();
    return ! ops.empty() && std::all_of(ops.begin(), ops.end(), [operation](int o) { return o == operation; });
}

// The words of the capture as the communicator packed them for the device's model (none
// when what it holds is not a whole dump for that model).
inline std::vector<uint32_t> packedCapture(CommunicatorRig& r)
{
    const auto model = r.emu.getModel();
    // The dump is checked against the size this model's dump must have. Any result other than
    // eIRDumpOk returns an empty vector, which never equals the words captureCab makes, so the
    // Dump cab check then fails.
    auto dump = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
    if (ZELSysexMsg::Check_Cab_Dump_Blob(r.comm->getCapturedIRDataSysex(), ZELSysexMsg::CabDumpSize(model), model,
                                         dump.get())
        != eIRDumpOk)
        return {};
    return { std::begin(dump->words), std::end(dump->words) };
}

inline std::vector<Operation> operations()
{
    // The capture name, capture cab slot, raw dump and save-to-disk steps have priority indexes
    // but no entry of their own in this table.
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
              // Major version 20 and a third system info value equal to the user cab count tie
              // this check to fillDevice's setFirmware(20, 0) and setUserCabCount(20).
              return r.comm->isModelSet() && v.majorVersion == 20 && s.values[2] == r.emu.getUserCabCount();
          } },
        { "App Disconnect", kOpAppDisconnect, false, [](CommunicatorRig& r) { return r.comm->appDisconnect(); },
          [](CommunicatorRig& r) {
              // The check wants mute at 1 and exactly one disconnect, so a second disconnect
              // handled by the device fails it.
              return "device mute " + juce::String(r.emu.getMuteValue()) + ", disconnects "
                     + juce::String(r.emu.getDisconnectCount());
          },
          [](CommunicatorRig& r) { return r.emu.getMuteValue() == 1 && r.emu.getDisconnectCount() == 1; } },
        { "Send IR", kOpSendIR, true,
          [](CommunicatorRig& r) {
              // Sends a dump for cab 5 built from wordsFrom(5); the check looks in the emulator's
              // slot 5 and compares it with a fresh wordsFrom(5).
              const auto dump = makeDump(r.emu.getModel(), 5, wordsFrom(5));
              return r.comm->sendSysexIR(dump.data(), static_cast<int>(dump.size()));
          },
          [](CommunicatorRig& r) {
              // The outcome value indexes this list directly, so the eight names must follow the
              // order of the values getSendIROutcome returns.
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
          [](CommunicatorRig& r) { return tookOnly(r, 0); } },
        { "Set IR Capture mode and method", kOpSetCaptureMode, false,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_SET_MODE, 1, 16, {}, CabNumber()); },
          [](CommunicatorRig& r) { return "capture steps taken " + juce::String(int(r.emu.captureOperations().size())); },
          [](CommunicatorRig& r) { return tookOnly(r, 7); } },
        { "IR Capture test", kOpCaptureTest, false,
          [](CommunicatorRig& r) { return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_TEST, 0, 0, {}, CabNumber()); },
          [](CommunicatorRig& r) { return "capture steps taken " + juce::String(int(r.emu.captureOperations().size())); },
          [](CommunicatorRig& r) { return tookOnly(r, 1); } },
        { "Perform IR Capture", kOpPerformCapture, false,
          [](CommunicatorRig& r) {
              // Captures to cab slot 3 under the name Cap. The check expects the emulator to have
              // kept both, its last capture step to be the raw dump, and the communicator to hold
              // the raw words.
              return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_CAPTURE, 0, 0, "Cap", CabNumber(3));
          },
          [](CommunicatorRig& r) {
              const auto* words = r.comm->getCapturedRawIRWords();
              // Reads 8192 words, the length captureRaw produces, from the communicator's raw
              // capture buffer.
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
              return juce::String(packedCapture(r) == captureCab() ? "capture dump packed" : "no capture dump");
          },
          [](CommunicatorRig& r) { return packedCapture(r) == captureCab(); } },
        { "Save IR Capture to user cab slot", kOpSaveToUserCab, false,
          [](CommunicatorRig& r) {
              // Saves under the name Saved to kSavedSlot. The check compares the stored words with
              // captureCab's words after withIrName writes the name into them, and also checks the
              // emulator's capture name.
              return r.comm->controlIRCapture(ZELSysexMsg::IRCAP_SAVE, 0, 0, "Saved", CabNumber(kSavedSlot));
          },
          [](CommunicatorRig& r) {
              return juce::String(r.emu.storedDump(kSavedSlot).has_value() ? "saved in slot" : "not saved");
          },
          [](CommunicatorRig& r) {
              const auto stored = r.emu.storedDump(kSavedSlot);
              return stored.has_value() && stored->words == DeviceEmulator::withIrName(captureCab(), "Saved")
                     && r.emu.getCaptureName() == "Saved";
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
              // Regular cab names must equal the emulator's list in order once trimmed, and there
              // must be four scratchpads. The first scratchpad's index must equal the number of
              // regular cabs, e.g. 30 if the emulator lists 30 cabs, so scratchpads are numbered
              // after them.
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
              // The same flags and strings serve both fillSmartCabData calls, so the second call
              // overwrites the first, and for 109 only the left text is checked. The texts are
              // compared exactly, case included.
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
              // Fails on any count other than three, then checks each held parameter in order
              // against threeParams's pattern of paramId 2*i and value 30+i.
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

// The device every operation meets: 10 factory cabs and 20 user cabs, a capture that reads
// "still busy" twice, and a preset with two cab blocks.
inline void fillDevice(DeviceEmulator& emu)
{
    // Firmware 20 is the major version the Query device check expects.
    emu.setFirmware(20, 0);
    emu.setFactoryCabs(factoryCabs(10));
    emu.setUserCabCount(20);
    emu.setCaptureData(captureCab(), captureRaw());
    // The capture answers busy to its first two polls, so a capture step must poll again before it
    // can finish.
    emu.setCapturePollsBusy(2);
    setUpPreset(emu);
}

// Who am I and Query device, and for Load Preset the cab names; false when they fail.
inline bool verifyDevice(CommunicatorRig& rig, const Operation& op)
{
    // Stops at the first call that is refused or does not finish; a finished Query device still
    // fails if the model was not set.
    bool ok = rig.comm->whoAmI() && rig.finish(kOpWhoAmI) && rig.comm->queryDevice() && rig.finish(kOpQueryDevice)
              && rig.comm->isModelSet();
    // Among the operations, only Load Preset has the cab names read here before it starts.
    if (ok && op.priority == kOpLoadPreset)
        ok = rig.comm->refreshCabNames() && rig.finish(kOpRefreshCabNames);
    // Drains the change codes and alerts that the verification left, so an operation run
    // afterwards is judged only by what it produces.
    rig.takeCodes();
    rig.alerts.taken();
    return ok;
}
