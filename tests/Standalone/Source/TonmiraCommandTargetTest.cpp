/*
 * Tests the central component's command target and its menu bar model: which command IDs it lists
 * and registers, how each is named, grouped and keyed, which ticks follow the preferences and the
 * device ID, what an unknown ID does, and that a command sent from another thread runs later on
 * the message thread. Every test builds a CommandRig, whose constructor points the target at the
 * dialog and resets the key mappings before the menus are built. The test that changes the global
 * device ID sets it back to 254 at its end.
 */
#include "IRFileParser.h"
#include "MenuText.h"
#include "GuiHarness.h"
#include "MessagePump.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

namespace
{
// Both ends are included, so range(1004, 1011) gives eight IDs; a first above last gives an empty
// array.
juce::Array<int> range(int first, int last)
{
    juce::Array<int> ids;
    for (int id = first; id <= last; ++id)
        ids.add(id);
    return ids;
}

// The central component with its commands registered, as the main window leaves it.
struct CommandRig
{
    // The menus are built last, once the target knows the dialog and the keys are back at their
    // defaults, so the menu texts show the default keys and current ticks.
    CommandRig()
    {
        dialog.initializeUIElements();
        target().SetTonmiraContentComp(&dialog);
        dialog.getCommandManager()->getKeyMappings()->resetToDefaultMappings();
        dialog.updateAllMenus();
    }

    // The target belongs to the dialog, so the reference stays good as long as the rig does.
    TonmiraCommandTarget& target() { return *dialog.getTonmiraCommandTarget(); }
    // Fills a fresh info for the ID; for an ID the target has no entry for, the short name stays
    // empty.
    juce::ApplicationCommandInfo info(int id)
    {
        juce::ApplicationCommandInfo i(id);
        target().getCommandInfo(id, i);
        return i;
    }
    // The name defaults to a non-empty placeholder because an empty name yields no menu at all.
    juce::String menu(int index, const char* name = "x")
    {
        return describeMenu(dialog.getMenuBarModel().getMenuForIndex(index, name));
    }

    // Declared before the dialog, so the shell rig is built first and torn down last; its alert
    // record is what the tests read.
    ShellTestRig rig;
    TonmiraDialog dialog;
};
} // namespace

TEST(TonmiraCommandTargetTest, AllCommandsAreTheMenuCommandsInMenuOrderThenTheRegisteredOnes)
{
    CommandRig r;
    juce::Array<int> ids;
    r.target().getAllCommands(ids);

    // The first group follows the menus top to bottom; the ranges after it are the commands
    // registered but not in any menu, e.g. eight from 1004 to 1011 and 29 from 1027 to 1055.
    juce::Array<int> expected { 1024, 1025, 1066, 1100, 1026,                   // Connect
                                1000, 1001, 1002, 1003,                         // Session
                                1012, 1016, 1092, 1064, 1014, 1015, 1019,       // Tools
                                1018, 1021, 1022, 1023, 1093, 1094, 1095, 1083, 1082, // Settings
                                1067, 1013 };                                   // Help
    expected.addArray(range(1004, 1011));
    expected.addArray(range(1027, 1055));
    expected.addArray(range(1074, 1081));
    expected.addArray(range(1084, 1091));
    EXPECT_EQ(ids, expected);

    // The bus-only commands are not registered; 1065 is described but not registered either.
    auto* manager = r.dialog.getCommandManager();
    for (int id : { 1056, 1063, 1065, 1068, 1073, 1096, 1099, 1101, 1105 })
    {
        EXPECT_FALSE(ids.contains(id)) << id;
        EXPECT_EQ(manager->getCommandForID(id), nullptr) << id;
    }
    EXPECT_NE(manager->getCommandForID(1035), nullptr);
}

TEST(TonmiraCommandTargetTest, CommandsAreDescribedByTheirTablesAndKeys)
{
    CommandRig r;
    const auto command = juce::ModifierKeys::commandModifier;
    struct Case
    {
        int id;
        const char* name;
        const char* category;
        juce::KeyPress key; // invalid: none
    };
    const Case cases[] = {
        { 1000, "New Session", "File", juce::KeyPress('N', command, 0) },
        { 1003, "Save Session As...", "File", juce::KeyPress('S', command | juce::ModifierKeys::shiftModifier, 0) },
        { 1004, "IR Import", "", juce::KeyPress('1', command, 0) },
        { 1011, "IR Import", "", juce::KeyPress('8', command, 0) },
        { 1012, "Viv2Uza...", "File", {} },
        { 1013, "Check for updates...", "File", juce::KeyPress('U', command, 0) },
        { 1014, "IR Capture...", "File", juce::KeyPress('I', command, 0) },
        { 1015, "IR Rename...", "File", juce::KeyPress('R', command, 0) },
        { 1022, "Normal", "File", {} },
        { 1026, "Disconnect", "File", {} },
        { 1035, "Remove IR", "", {} },
        { 1036, "Remove All IRs", "", {} },
        { 1045, "Remove IR", "", {} },
        { 1054, "Set Browser Send IR State", "", {} },
        { 1060, "Process IR", "", {} },
        { 1065, "Where are the tools?", "File", {} },
        { 1071, "Update session name state", "", {} },
        { 1080, "Hide IR Tools", "", {} },
        { 1082, "Enable", "File", juce::KeyPress('A', command, 0) },
        { 1091, "Single Solo Mode", "", {} },
        { 1100, "Brevik", "File", {} },
        { 1101, "Show Communication Progress Bar", "", {} },
        { 1105, "Clear selected parameter", "", {} },
    };
    for (const auto& c : cases)
    {
        const auto info = r.info(c.id);
        EXPECT_EQ(info.shortName, c.name) << c.id;
        EXPECT_EQ(info.categoryName, c.category) << c.id;
        EXPECT_TRUE(info.description.isEmpty()) << c.id;
        // No command in the table is reported as disabled.
        EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, true) << c.id;
        if (c.key.isValid())
        {
            ASSERT_EQ(info.defaultKeypresses.size(), 1) << c.id;
            EXPECT_EQ(info.defaultKeypresses[0], c.key) << c.id;
        }
        else
            EXPECT_TRUE(info.defaultKeypresses.isEmpty()) << c.id;
    }
    // IDs in gaps of the table (1017, 1020) or outside it (999, 1106) have no name.
    for (int id : { 1017, 1020, 999, 1106 })
        EXPECT_TRUE(r.info(id).shortName.isEmpty()) << id;

    // Command is the platform's command key, never a literal flag.
    EXPECT_EQ(r.info(1000).defaultKeypresses[0].getModifiers().getRawFlags(), juce::ModifierKeys::commandModifier);
}

TEST(TonmiraCommandTargetTest, TicksFollowTheSettingsAndTheDevice)
{
    CommandRig r;
    // Reads the flags afresh on each call, so a preference changed between cases shows without
    // rebuilding anything.
    auto ticked = [&r](int id) { return (r.info(id).flags & juce::ApplicationCommandInfo::isTicked) != 0; };
    const int tickable[] = { 1022, 1023, 1024, 1025, 1026, 1066, 1100, 1082, 1083, 1093, 1094, 1095 };
    auto tickedIds = [&] {
        juce::Array<int> out;
        for (int id : tickable)
            if (ticked(id))
                out.add(id);
        return out;
    };

    // The defaults: Quelvar output, Min Phase, single solo and animation on, no device.
    EXPECT_EQ(tickedIds(), juce::Array<int>({ 1023, 1082, 1083, 1094 }));

    struct Case
    {
        int deviceId;
        int outputFormat;
        int mode;
        bool solo;
        int command; // run first, 0 for none
        juce::Array<int> expected;
    };
    // The device ID picks the Connect tick (7 Stellix 1066, 3 Vantor 1024, 6 Corvane 1025, 8
    // Brevik 1100, 254 none); output format 1 or 2 ticks 1022 or 1023, mode 1 to 3 ticks 1093 to
    // 1095. Running 1082 toggles animation, so the third case turns it off and the fourth on
    // again, since the preferences carry over from case to case.
    const Case cases[] = {
        { 7, 1, 3, false, 0, { 1022, 1066, 1082, 1095 } },
        { 3, 2, 1, true, 0, { 1023, 1024, 1082, 1083, 1093 } },
        { 6, 2, 2, true, 1082, { 1023, 1025, 1083, 1094 } }, // animation switched off
        { 8, 2, 2, true, 1082, { 1023, 1100, 1082, 1083, 1094 } },
        { 254, 2, 2, true, 0, { 1023, 1082, 1083, 1094 } }, // 1026 is never ticked
    };
    for (const auto& c : cases)
    {
        ZELSysexMsg::g_deviceId = (uint8_t) c.deviceId;
        r.dialog.getPreferencesFile()->outputFormat = c.outputFormat;
        r.dialog.getPreferencesFile()->defaultProcessingMode = c.mode;
        r.dialog.getPreferencesFile()->singleSoloMode = c.solo;
        if (c.command != 0)
        {
            EXPECT_TRUE(r.target().ExecuteCommand(c.command));
        }
        EXPECT_EQ(tickedIds(), c.expected) << "device " << c.deviceId;
    }
    // Restores the no-device ID so later tests see the defaults.
    ZELSysexMsg::g_deviceId = 254;

    // Without the central component nothing is ticked and nothing runs, but the box of 1065.
    TonmiraCommandTarget lone;
    juce::ApplicationCommandInfo info(1023);
    lone.getCommandInfo(1023, info);
    EXPECT_EQ(info.shortName, "Quelvar");
    EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isTicked, 0);
    EXPECT_TRUE(lone.ExecuteCommand(1082));
    EXPECT_TRUE(lone.ExecuteCommand(1065));
    const auto shown = r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Tonmira 3");
    EXPECT_EQ(shown[0].message,
              "Please use the standalone Tonmira 3 application to access the tools.\n\nTonmira 3 contains an array of "
              "tools for capturing IR files from the Vantor, converting between file formats, and mananging file "
              "names.");
}

TEST(TonmiraCommandTargetTest, IdsWithoutACommandShowTheBoxAndReportFailure)
{
    CommandRig r;
    // Negative IDs are handled like any unknown one: false and one warning box each, taken per ID
    // so the count is that ID's alone.
    for (int id : { 1017, 1020, 999, 1106, -5 })
    {
        EXPECT_FALSE(r.target().ExecuteCommand(id)) << id;
        const auto shown = r.rig.alerts.taken();
        ASSERT_EQ(shown.size(), 1u) << id;
        EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
        EXPECT_EQ(shown[0].title, "");
        EXPECT_EQ(shown[0].message, "Not yet implemented.");
    }

    // Every command of the menus has its work: the three batch tools open their windows
    // (BatchToolDialogsTest), none answers with the box.
    for (int id : { 1016, 1064, 1092 })
    {
        EXPECT_TRUE(r.target().ExecuteCommand(id)) << id;
        EXPECT_TRUE(r.rig.alerts.taken().empty()) << id;
    }
}

TEST(TonmiraCommandTargetTest, ProcessThenRefreshRunInOrderInsideTheCalls)
{
    CommandRig r;
    auto* engine = r.dialog.getTonmiraProcessing();
    engine->initializeClassVariables(nullptr, &r.dialog, false); // the worker stays stopped

    // Two one-sample impulses in slots 0 and 1.
    IR_DATA a, b;
    // Both slots get an 8192-sample IR whose only non-zero sample is the first.
    for (auto* d : { &a, &b })
    {
        d->path = "/irs/impulse.wav";
        d->name = "impulse";
        d->valid = true;
        d->sampleCount = 8192;
        d->fileLength = 8192;
        d->channel = 1;
        d->left[0] = 1.0;
    }
    auto* session = r.dialog.getSession();
    session->loadIrs({ &a, &b }, 0);
    session->setIrProcessingMode(1, eIrModeNone);
    session->setDelay(1, 1.0); // 48 samples
    // Clears the pending flag so the checks below see only what the two commands themselves do.
    engine->updatePendingMixChangeFlag(false);
    const double* processed = session->getIrBuff(1, eIrBuffProcessed);
    // Before processing, the delayed impulse has not yet reached sample 48 of slot 1's processed
    // buffer, which is read again after the command.
    ASSERT_EQ(processed[48], 0.0);

    EXPECT_TRUE(r.target().ExecuteCommand(eCmdProcessIrs));
    EXPECT_NE(processed[48], 0.0) << "slots processed before the call returns";
    EXPECT_FALSE(engine->isMixPending());
    EXPECT_TRUE(r.target().ExecuteCommand(eCmdRefreshUiFromSession));
    EXPECT_TRUE(engine->isMixPending()) << "a live mix requested before the call returns";
}

TEST(TonmiraCommandTargetTest, ACommandSentFromAWorkerRunsOnTheMessageThread)
{
    CommandRig r;
    auto& prefs = *r.dialog.getPreferencesFile();
    ASSERT_TRUE(prefs.enableAnimation);

    // Calls the target from its own thread and keeps the returned value for the message thread to
    // check.
    struct Sender : juce::Thread
    {
        Sender(TonmiraCommandTarget& t, int i) : juce::Thread("command sender"), target(t), id(i) {}
        void run() override { result = target.ExecuteCommand(id); }
        TonmiraCommandTarget& target;
        int id;
        bool result = false;
    };
    // Each sender is joined before the next starts; the toggle is accepted and the unknown ID is
    // refused, yet neither has run its work when the threads end.
    Sender toggle(r.target(), eCmdEnableAnimation), unknown(r.target(), 1017);
    for (auto* s : { &toggle, &unknown })
    {
        s->startThread();
        ASSERT_TRUE(s->waitForThreadToExit(5000));
    }
    EXPECT_TRUE(toggle.result);
    EXPECT_FALSE(unknown.result);
    EXPECT_TRUE(prefs.enableAnimation) << "nothing ran on the worker";
    EXPECT_TRUE(r.rig.alerts.taken().empty());

    // Pumping messages runs the posted toggle, and the unknown ID's box arrives only then.
    ASSERT_TRUE(pumpMessagesUntil([&] { return !prefs.enableAnimation; }));
    EXPECT_FALSE(r.dialog.isAnimationEnabled());
    ASSERT_TRUE(pumpMessagesUntil([&] { return !r.rig.alerts.taken().empty(); }));

    // A command posted by a worker and not yet run when the target goes finds no target.
    {
        // The target is destroyed after the worker has posted its command but before any message
        // runs, so the posted work must find no target and show no box.
        auto target = std::make_unique<TonmiraCommandTarget>();
        Sender late(*target, eCmdWhereAreTheTools);
        late.startThread();
        ASSERT_TRUE(late.waitForThreadToExit(5000));
        target.reset();
    }
    runPendingMessages();
    EXPECT_TRUE(r.rig.alerts.taken().empty());
}

TEST(TonmiraMenuBarModelTest, MenusShowTheirTablesWithCurrentTicksAndKeys)
{
    CommandRig r;
    // Menu texts give each item as name=id, keys in brackets, (tick) when ticked, submenus in
    // braces and "-" for a separator.
    auto& model = r.dialog.getMenuBarModel();
    EXPECT_EQ(model.getMenuBarNames(), juce::StringArray({ "Connect", "Session", "Tools", "Settings", "Help" }));

    EXPECT_EQ(r.menu(0), "Vantor=1024, Corvane=1025, Stellix=1066, Brevik=1100, -, Disconnect=1026");
    EXPECT_EQ(r.menu(1), "New Session=1000[ctrl + N], Open Session=1001[ctrl + O], -, Save Session=1002[ctrl + S], "
                         "Save Session As...=1003[ctrl + shift + S]");
    EXPECT_EQ(r.menu(2), "Viv2Uza...=1012, IR2Syx...=1016, IR Phase Invert...=1092, Ref IR Batch...=1064, -, "
                         "IR Capture...=1014[ctrl + I], -, IR Rename...=1015[ctrl + R], Copy Filename to IR Name...=1019");
    EXPECT_EQ(r.menu(3), "IR Search Paths...=1018, Audio Settings...=1021, -, "
                         "Output Format{Normal=1022, Quelvar=1023(tick)}, -, "
                         "Default Processing Mode{None=1093, Min Phase=1094(tick), Auto Trim=1095}, -, "
                         "Single Solo Mode{Enable=1083(tick)}, -, Animation{Enable=1082(tick)[ctrl + A]}");
    EXPECT_EQ(r.menu(4), "IR Capture Guide=1067, Check for updates...=1013[ctrl + U]");

    // The commands that change a tick rebuild the menus themselves.
    for (int id : { 1093, 1094 })
        EXPECT_TRUE(r.target().ExecuteCommand(id));
    EXPECT_TRUE(r.menu(3).contains("Default Processing Mode{None=1093, Min Phase=1094(tick), Auto Trim=1095}"));
    EXPECT_TRUE(r.target().ExecuteCommand(1022));
    EXPECT_TRUE(r.menu(3).contains("Output Format{Normal=1022(tick), Quelvar=1023}"));
    // Normal is output format 1, the same value that ticks 1022 in the tick cases.
    EXPECT_EQ(r.dialog.getPreferencesFile()->outputFormat, 1);

    // No menu for an index outside 0 to 4 or an empty name.
    EXPECT_EQ(r.menu(7), "");
    EXPECT_EQ(r.menu(0, ""), "");
    // A model whose menus were never built gives an empty description even for a valid index and
    // name.
    TonmiraMenuBarModel unbuilt;
    EXPECT_EQ(describeMenu(unbuilt.getMenuForIndex(2, "Tools")), "");
}
