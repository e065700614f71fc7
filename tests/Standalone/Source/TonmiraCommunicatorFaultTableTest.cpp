// Every device operation that can be started, against each fault of the device that can
// reach it: the end code, what the operation delivers and the alert. The bar is zero false
// successes: an operation that ends as complete must find the device as it asked it to be.
//
// Set TONMIRA_PRINT_FAULT_TABLE=1 to print the table as it ran.

#include "CommunicatorOperations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using Fault = DeviceEmulator::Fault;

// One row of the fault table: the operation is looked up by this exact name in operations(), the
// fault label is used only for the trace and the printout, and the faults are added to the
// emulator just before the operation starts.
struct Row
{
    const char* operation;
    const char* fault;
    std::vector<Fault> faults;
    // In these rows, 1 usually comes with an Error or time-out alert, but "unplugged at the second
    // parameter" ends with 1 and expects no alert, so the code and the alert are checked
    // separately.
    int lastCode;                                      // the op's end code, or 1
    const char* alert;                                 // title of the one alert, or "" for none
    // Runs after any verification and before the faults are added, for conditions a Fault value
    // cannot express, such as the capture that never stops reporting busy.
    std::function<void(CommunicatorRig&)> also = {};  // a further condition of the fault
    // Such a row is still checked for its end code and alert, but a complete ending is neither
    // counted as a success nor checked with deviceDidIt.
    bool passedOverByDesign = false;                   // ends with its end code although a step went unanswered
    // When set, verifyDevice is skipped even for an operation whose needsVerifiedDevice is true.
    bool unverifiedDevice = false;                     // the operation runs before Query device has
};

// Builds a fresh table on each call; every row later runs on its own rig, so the order of rows
// only affects the order of the printout.
std::vector<Row> rows()
{
    // Marks rows where the test expects the alert list to stay empty, as opposed to exactly one
    // alert with a given title.
    const char* none = "";
    const char* error = "Error";
    const char* timeOut = "Communication time-out";
    // A million busy answers is far more polls than the operation waits through, so the capture
    // can only end through its time-out, which the row expects.
    const auto busyForever = [](CommunicatorRig& r) { r.emu.setCapturePollsBusy(1000000); };
    // End codes other than 1 are each operation's own final codes, the same numbers the fault
    // tests expect: 21 for Perform IR Capture, 37 for Load Preset, 39 for Set Multiple Params, 35
    // for Refresh Cab Names. Send IR ends with 7 even in rows that expect an Error alert.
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
    // The three capture-mode operations share the same four fault rows; only their end code
    // differs.
    for (const char* op : { "IR Capture GUI", "Set IR Capture mode and method", "IR Capture test" })
    {
        out.push_back({ op, "refused", { { Fault::Kind::Refuse, 0x40, 0, 0, 2 } }, 1, error });
        out.push_back({ op, "no answer", { { Fault::Kind::Drop, 0x40 } }, 1, timeOut });
        out.push_back({ op, "a stray end message instead", { { Fault::Kind::Stray, 0x40, 0, 0, 0x7C } }, 1, timeOut });
        // The nested choice gives each operation its own end code: 8 for "IR Capture GUI", 19 for
        // "IR Capture test" and 11 for "Set IR Capture mode and method".
        out.push_back({ op, "strangers before the reply", { { Fault::Kind::Interleave, 0x40 } },
                        std::string(op) == "IR Capture GUI" ? 8 : std::string(op) == "IR Capture test" ? 19 : 11, none });
    }
    // A dump of the capture is packed for the verified device; unverified, there is none.
    out.push_back({ "IR Capture dump cab", "device not verified (nothing to pack the dump for)", {}, 1, error, {}, false,
                    true });
    return out;
}
} // namespace

// Each row runs on a new rig with a filled device, so a fault or state left by one row cannot
// reach the next.
TEST(CommunicatorFaultTableTest, NoOperationEndsAsCompleteUnlessTheDeviceDidWhatWasAsked)
{
    // Fetched once; each row finds its operation by name, and a row naming no known operation
    // fails the ASSERT_NE, which stops the whole test.
    const auto ops = operations();
    // Only the variable's presence is tested, not its value, so setting it to 0 also prints the
    // table.
    const bool print = std::getenv("TONMIRA_PRINT_FAULT_TABLE") != nullptr;
    if (print)
        std::printf("| Operation | Fault | End code | Outcome | Alert |\n|---|---|---|---|---|\n");

    // successes counts rows that ended complete and were not passed over; falseSuccesses counts
    // those among them whose device check failed.
    int successes = 0, falseSuccesses = 0;
    for (const auto& row : rows())
    {
        SCOPED_TRACE(std::string(row.operation) + " / " + row.fault);
        const auto op = std::find_if(ops.begin(), ops.end(), [&row](const Operation& o) {
            return std::string(o.name) == row.operation;
        });
        ASSERT_NE(op, ops.end());

        CommunicatorRig rig(kOperationsModel);
        fillDevice(rig.emu);
        // Verification comes before the faults are added, so the injected faults only ever hit the
        // operation under test.
        if (op->needsVerifiedDevice && ! row.unverifiedDevice)
        {
            ASSERT_TRUE(verifyDevice(rig, *op));
        }
        if (row.also)
            row.also(rig);
        for (const auto& f : row.faults)
            rig.emu.addFault(f);

        ASSERT_TRUE(op->start(rig));
        // An ASSERT failure here ends the whole test, not just this row, so one operation that
        // never finishes stops every later row.
        ASSERT_TRUE(rig.finishWithTime(op->priority, 250, 4000));
        const auto codes = rig.takeCodes();
        const auto alerts = rig.alerts.taken();
        // codes.front() and codes.back() are read below, so an empty list must stop the row first.
        ASSERT_FALSE(codes.empty());
        const auto& state = rig.comm->getOperation(op->priority);
        TONMIRA_CODE start, end;
        state.GetCodes(start, end);
        // The first reported code must be the start code the operation's state records for itself.
        EXPECT_EQ(codes.front(), start);
        EXPECT_EQ(codes.back(), row.lastCode);
        if (*row.alert == 0)
        {
            // gtest streams the message only when the expectation fails, so alerts.front() is read
            // only when the list is not empty.
            EXPECT_TRUE(alerts.empty()) << alerts.front().message;
        }
        else
        {
            // EXPECT_EQ does not stop the row, so the title check below keeps its own guard
            // against an empty list.
            EXPECT_EQ(alerts.size(), 1u);
            if (! alerts.empty())
            {
                EXPECT_EQ(alerts.front().title, row.alert) << alerts.front().message;
            }
        }

        // Zero false successes: complete means the device is as the operation asked.
        const bool complete = state.GetExitCode() == eSMExitComplete
                              && (op->priority != kOpSendIR || rig.comm->getSendIROutcome() == eSendIRComplete);
        // Send IR can reach eSMExitComplete with code 7 without having sent anything, so its
        // completeness above also requires getSendIROutcome to be eSendIRComplete; deviceDidIt is
        // asked on every row but only matters when the operation ends complete.
        const bool didIt = op->deviceDidIt(rig);
        // Passed-over rows are left out, because their complete ending follows an unanswered step
        // by design.
        if (complete && ! row.passedOverByDesign)
        {
            ++successes;
            EXPECT_TRUE(didIt) << "a false success";
            falseSuccesses += didIt ? 0 : 1;
        }

        // Newlines in an alert message are replaced with spaces so that each row stays on one line
        // of the printed table.
        if (print)
            std::printf("| %s | %s | %s | %s | %s |\n", row.operation, row.fault,
                        (juce::String(codes.back()) + (row.passedOverByDesign ? " (step passed over)" : "")).toRawUTF8(),
                        op->outcome(rig).toRawUTF8(),
                        alerts.empty() ? "none" : (alerts.front().title + ": " + alerts.front().message).replace("\n", " ").toRawUTF8());
    }
    // Guards against a vacuous pass: a zero falseSuccesses count proves nothing unless at least
    // one row actually ended complete.
    EXPECT_GT(successes, 0);
    EXPECT_EQ(falseSuccesses, 0);
}
