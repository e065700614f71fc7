/*
 * Tests the main window end to end inside a ShellTestRig, which supplies the home folder, scripted
 * alert answers and fake audio devices. Each test builds a MainAppWindow and reaches its central
 * component for the session, command target, look, engine and progress bar. It then drives the
 * window through keys, timer ticks, commands and isOkToQuit. Settings are written only when a quit
 * is accepted, so the tests read the settings XML back after isOkToQuit. The IR-transfer test
 * steps the MIDI streamer and processing by hand, so each progress value can be checked exactly.
 */
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "IRFileParser.h"
#include "LinkTestSupport.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "RepaintCounter.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraDialog.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "ZELMidiProcessing.h"
#include "ZELXmlGuard.h"

#include <gtest/gtest.h>

namespace
{
// Loads an impulse into the first slots, so that the session has unsaved changes and the engine
// has something to mix.
void loadImpulses(TonmiraDialog& central, int count)
{
    // records owns the IR_DATA objects and list lends raw pointers to loadIrs. The records are
    // freed when this function returns.
    std::vector<std::unique_ptr<IR_DATA>> records;
    juce::Array<IR_DATA*> list;
    for (int k = 0; k < count; ++k)
    {
        auto d = std::make_unique<IR_DATA>();
        d->path = "/irs/impulse" + juce::String(k) + ".wav";
        d->name = "impulse";
        d->valid = true;
        d->sampleCount = 8192;
        d->fileLength = 8192;
        d->channel = 1;
        // Places a unit spike at sample k, so slot k's impulse is delayed by k samples; for
        // example, k = 2 puts it at the third sample. The paths differ by k as well.
        d->left[k] = 1.0;
        list.add(d.get());
        records.push_back(std::move(d));
    }
    // Loading marks the session modified, which the tests then see as a trailing '*' on the
    // session title.
    central.getSession()->loadIrs(list, 0);
}

// Returns each VALUE element's name/val pair from the settings file under the rig's home folder. A
// missing or unparsable file gives an empty array, which the cancelled-quit check relies on.
juce::StringPairArray savedSettings(const ShellTestRig& rig)
{
    juce::StringPairArray out;
    const auto file =
        rig.home.get().getChildFile(".config/Application Support/Orvane Audio/Tonmira 3/Tonmira 3.settings");
    if (auto xml = ZELXml_ParseFile(file, 1 << 20))
        for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
            out.set(e->getStringAttribute("name"), e->getStringAttribute("val"));
    return out;
}
} // namespace

// The window keeps a fixed 1026 x 648 content area under its title bar, has no border and cannot
// be resized.
TEST(MainAppWindowTest, OpensSkinnedWithItsTitleAndExactSizeAndNoBorder)
{
    ShellTestRig rig;
    MainAppWindow window;
    EXPECT_TRUE(window.getSkinFileStatus());
    EXPECT_EQ(window.getName(), "Orvane Audio Systems - Tonmira 3");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isResizable());
    EXPECT_EQ(window.getBorderThickness(), juce::BorderSize<int>());
    EXPECT_EQ(window.getWidth(), 1026);
    // With the 26-pixel title bar checked in the next test, this is 26 + 648 = 674.
    EXPECT_EQ(window.getHeight(), window.getTitleBarHeight() + 648);

    auto* central = window.getCentralComponent();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(window.getContentComponent(), central);
    // The content starts at y = title bar height, so the skin's title bar is drawn above it inside
    // the same window.
    EXPECT_EQ(central->getBounds(), juce::Rectangle<int>(0, window.getTitleBarHeight(), 1026, 648));

    // Dragging the edges or a stored size never changes it.
    window.setSize(800, 500);
    // The requested 800 x 500 is discarded and the fixed size is kept.
    EXPECT_EQ(window.getWidth(), 1026);
    EXPECT_EQ(window.getHeight(), window.getTitleBarHeight() + 648);
    // No alert was raised, so loading the skin and opening the window reported nothing.
    EXPECT_TRUE(rig.alerts.taken().empty());
}

// The look and feel is installed as the default while the window exists and is removed when the
// window is destroyed.
TEST(MainAppWindowTest, TheLookDrawsTheTitleBarAndTheMenuBarForAsLongAsTheWindowLives)
{
    ShellTestRig rig;
    {
        MainAppWindow window;
        auto* central = window.getCentralComponent();
        auto* look = central->getLookAndFeel();
        ASSERT_NE(look, nullptr);
        // The central component's look is the process-wide default, so other components drawn by
        // the framework use it too.
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), look);
        EXPECT_EQ(window.getTitleBarHeight(), 26);
        // Before any device link, the look reports "Not Connected", and the session is unnamed.
        EXPECT_EQ(look->getStatusText(), "Not Connected");
        EXPECT_EQ(look->getSessionName(), "New Session");

        // The menu bar stands inside the content where the skin puts it.
        juce::MenuBarComponent* bar = nullptr;
        // Only direct children are scanned; if several menu bars were present, the last one found
        // would be kept.
        for (auto* c : central->getChildren())
            if (auto* b = dynamic_cast<juce::MenuBarComponent*>(c))
                bar = b;
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getBounds(), juce::Rectangle<int>(8, 0, 400, 24));
        EXPECT_TRUE(bar->isVisible());

        loadImpulses(*central, 1);
        // The look reads the session's state, so the title bar text follows modifications without
        // being set by the test.
        EXPECT_EQ(look->getSessionName(), "New Session*");
    }
    // The look went with the central component, and is no longer the default before it went.
    EXPECT_EQ(dynamic_cast<TonmiraLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST(MainAppWindowTest, StartsWithCommandsKeysAndTheStoredPlace)
{
    ShellTestRig rig;
    const auto sessions = rig.home.get().getChildFile("sessions");
    ASSERT_TRUE(sessions.createDirectory());
    {
        // The preferences are written and the object is destroyed before the window exists, so the
        // window reads them from disk.
        TonmiraPreferences prefs;
        prefs.load();
        prefs.mainWindowState = "140 90 800 500"; // a stored size never changes the window's
        prefs.lastSessionFolder = sessions.getFullPathName();
        ASSERT_TRUE(prefs.save());
    }
    MainAppWindow window;
    auto* central = window.getCentralComponent();
    // Only the stored position 140, 90 is applied. The stored 800 x 500 size is ignored, as the
    // two checks that follow confirm.
    EXPECT_EQ(window.getScreenPosition(), juce::Point<int>(140, 90));
    EXPECT_EQ(window.getWidth(), 1026);
    EXPECT_EQ(window.getHeight(), window.getTitleBarHeight() + 648);
    // The settings are read before the session is made: its document starts in the stored folder.
    EXPECT_EQ(central->getSession()->getFile().getParentDirectory(), sessions);

    // The command target knows the window and the central component; keys are installed.
    auto* manager = central->getCommandManager();
    EXPECT_EQ(manager->getFirstCommandTarget(0), central->getTonmiraCommandTarget());
    // Command+A is bound to the animation command. Because animation starts enabled, the next
    // test's first press turns it off.
    EXPECT_EQ(manager->getKeyMappings()->findCommandForKeyPress(
                  juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)),
              eCmdEnableAnimation);
    EXPECT_TRUE(central->isAnimationEnabled());
    EXPECT_EQ(central->getSessionTitle(), "New Session");
    EXPECT_FALSE(central->hasSessionBeenModified());
}

TEST(MainAppWindowTest, CommandAIsTheAnimationSwitchUnlessAFocusedControlTakesIt)
{
    ShellTestRig rig;
    MainAppWindow window;
    auto* central = window.getCentralComponent();
    // A control that selects all its entries with Command+A, as the grid list does.
    struct SelectsAll : juce::Component
    {
        SelectsAll() { setWantsKeyboardFocus(true); }
        bool keyPressed(const juce::KeyPress& key) override
        {
            // Once one Command+A has been seen, taken stays above zero, so any later key is also
            // claimed. The test sends only Command+A.
            taken += key == juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0) ? 1 : 0;
            return taken > 0;
        }
        int taken = 0;
    } list;
    central->addAndMakeVisible(list);
    list.setBounds(300, 200, 100, 100);
    PeerDriver keys(*central);
    const juce::KeyPress commandA('a', juce::ModifierKeys::commandModifier, 0);

    central->grabKeyboardFocus();
    // With central focused, no child takes the key, so the command manager toggles animation from
    // on to off.
    EXPECT_TRUE(keys.key(commandA));
    EXPECT_FALSE(central->isAnimationEnabled());

    list.grabKeyboardFocus();
    // The focused list consumes the key first, so the command never runs and animation stays off
    // rather than toggling back on.
    EXPECT_TRUE(keys.key(commandA));
    EXPECT_EQ(list.taken, 1);
    EXPECT_FALSE(central->isAnimationEnabled()) << "the focused list took the key";
    // Detaches the stack-allocated list from central before the list goes out of scope.
    central->removeChildComponent(&list);
}

// Quitting with unsaved changes asks once. Cancel returns false and writes nothing; Quit returns
// true and writes the full settings set.
TEST(MainAppWindowTest, QuittingAsksAboutUnsavedChangesAndSavesTheSettings)
{
    ShellTestRig rig;
    MainAppWindow window;
    auto* central = window.getCentralComponent();
    loadImpulses(*central, 1);
    ASSERT_TRUE(central->hasSessionBeenModified());
    EXPECT_EQ(central->getSessionTitle(), "New Session*");

    rig.alerts.answer = false; // Cancel
    EXPECT_FALSE(window.isOkToQuit());
    auto shown = rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[0].message, "The session has unsaved changes. Would you like to quit Tonmira 3?");
    // An empty result means no settings file was written by the refused quit.
    EXPECT_TRUE(savedSettings(rig).getAllKeys().isEmpty()) << "nothing saved on a cancelled quit";

    rig.alerts.answer = true; // Quit
    // The window is moved before the accepted quit, so the saved window state must carry the new
    // position.
    window.setTopLeftPosition(120, 60);
    EXPECT_TRUE(window.isOkToQuit());
    // The earlier taken() call already collected the first warning, so 1 counts only the second
    // prompt.
    EXPECT_EQ(rig.alerts.taken().size(), 1u);
    const auto saved = savedSettings(rig);
    // The accepted quit writes 35 keys in all.
    EXPECT_EQ(saved.size(), 35);
    EXPECT_EQ(saved["MAIN_WINDOW_STATE"], window.getWindowStateAsString());
    EXPECT_TRUE(saved["MAIN_WINDOW_STATE"].startsWith("120 60 "));
    // Animation was never toggled here, so its default "1" is what gets stored.
    EXPECT_EQ(saved["ENABLE_ANIMATION"], "1");
}

// If the settings cannot be saved, the user gets an error naming the settings file. Answering
// false keeps the app running; answering true quits anyway.
TEST(MainAppWindowTest, ASettingsFileThatCannotBeWrittenIsToldAndTheUserMayQuitAnyway)
{
    ShellTestRig rig;
    MainAppWindow window;
    // Something that is not a folder now stands where the settings folder was.
    const auto folder = TonmiraPreferences::getSettingsFolder();
    ASSERT_TRUE(folder.deleteRecursively());
    // A plain file now occupies the folder's path, so writing the settings file inside it must
    // fail.
    ASSERT_TRUE(folder.replaceWithText("in the way"));

    rig.alerts.answer = false;
    EXPECT_FALSE(window.isOkToQuit());
    auto shown = rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_TRUE(shown[0].message.contains(TonmiraPreferences::getSettingsFile().getFullPathName()));

    rig.alerts.answer = true;
    EXPECT_TRUE(window.isOkToQuit());
    // Removes the blocking file once the test is done.
    ASSERT_TRUE(folder.deleteFile());
}

// Destroying the window while the engine's worker mixes and audio callbacks run must finish and
// leave the fake device closed.
TEST(MainAppWindowTest, GoesCleanlyWhileTheEngineMixesAndTheAudioPlays)
{
    ShellTestRig rig;
    auto window = std::make_unique<MainAppWindow>();
    auto* central = window->getCentralComponent();
    loadImpulses(*central, 8);
    // The fake device is non-null only while open, which the check after reset relies on.
    auto* device = currentFakeAudioDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(window->isAudioDeviceOpen());

    // The engine's worker mixes, the audio callback filters, while everything goes.
    auto* engine = central->getTonmiraProcessing();
    // Live mode makes requestLiveMix start mixes, so mixing and the audio callback overlap during
    // the loop.
    engine->setLiveModeEnabled(true);
    for (int k = 0; k < 20; ++k)
    {
        engine->requestLiveMix();
        juce::AudioBuffer<float> out;
        device->process(0.5f, out);
    }
    // Destroys the window straight after the last mix request, possibly while the worker is still
    // busy.
    window.reset();
    EXPECT_EQ(currentFakeAudioDevice(), nullptr) << "the device is closed";
}

TEST(MainAppWindowTest, IdleTicksRepaintNothing)
{
    ShellTestRig rig;
    MainAppWindow window;
    auto* central = window.getCentralComponent();
    // Flushes repaints queued during construction, so they are not counted against the idle ticks.
    runPendingMessages();
    auto* counter = new RepaintCounter(*central); // owned by the component from here on
    counter->requests = 0;

    // A single explicit repaint counts as 1, which shows the counter is hooked up before it is
    // trusted to read 0.
    central->repaint(); // the counter sees what it should
    EXPECT_EQ(counter->requests, 1);
    counter->requests = 0;
    for (int k = 0; k < 100; ++k)
    {
        // Pending messages are run after each of the 100 ticks, so any repaint a tick queued would
        // be counted.
        window.timerCallback();
        runPendingMessages();
    }
    EXPECT_EQ(counter->requests, 0);
}

TEST(MainAppWindowTest, OnlyTheAudioDeviceTheUserChoseIsStoredBack)
{
    struct Case
    {
        const char* what;
        bool devicePresent;
        const char* storedType;   // empty: never set up
        const char* storedDevice;
        bool opens;
        juce::StringPairArray savedAfter; // the AUDIO_ keys saved when quitting
    };
    auto keys = [](const char* type, const char* device, const char* rate, const char* buffer, const char* in,
                   const char* out) {
        juce::StringPairArray a;
        a.set("AUDIO_DEVICE_TYPE", type);
        a.set("AUDIO_INPUT_DEVICE", device);
        a.set("AUDIO_OUTPUT_DEVICE", device);
        a.set("AUDIO_SAMPLE_RATE", rate);
        a.set("AUDIO_BUFFER_SIZE", buffer);
        a.set("AUDIO_INPUT_CHANNEL", in);
        a.set("AUDIO_OUTPUT_CHANNEL", out);
        return a;
    };
    const auto asioDefaults = keys("ASIO", "ZEL USB Audio ASIO Driver", "48000.0", "64", "", "");
    // Each case gets a fresh rig. Without a stored type, no preferences are written and the system
    // default is tried; the default AUDIO_ set, with empty channel lists, is saved whether it
    // opens or not. With a stored device, that same setup (44100 Hz, buffer 256, channels "3") is
    // written back even when the device is absent and stays closed.
    const Case cases[] = {
        // The stored interface is absent: the system's default plays, the choice stays.
        { "never set up", true, "", "", true, asioDefaults },
        { "no device at all", false, "", "", false, asioDefaults },
        // The stored interface is there: it opens as set up and is stored back.
        { "the chosen device", true, "Fake Audio", "Fake Interface", true,
          keys("Fake Audio", "Fake Interface", "44100.0", "256", "3", "3") },
        { "the chosen device, unplugged", false, "Fake Audio", "Fake Interface", false,
          keys("Fake Audio", "Fake Interface", "44100.0", "256", "3", "3") },
    };
    for (const auto& c : cases)
    {
        // A new rig per case keeps one case's settings file from leaking into the next.
        ShellTestRig rig;
        rig.audioDevices.setPresent(c.devicePresent);
        if (*c.storedType != 0)
        {
            TonmiraPreferences prefs;
            prefs.load();
            prefs.audio.deviceType = c.storedType;
            prefs.audio.inputDevice = prefs.audio.outputDevice = c.storedDevice;
            prefs.audio.sampleRate = 44100.0;
            prefs.audio.bufferSize = 256;
            prefs.audio.inputChannels = prefs.audio.outputChannels = "3";
            ASSERT_TRUE(prefs.save());
        }
        {
            MainAppWindow window;
            EXPECT_EQ(window.isAudioDeviceOpen(), c.opens) << c.what;
            if (c.opens)
            {
                ASSERT_NE(currentFakeAudioDevice(), nullptr) << c.what;
                // A stored setup opens at its own 44100 Hz, while the default opens at 48000 Hz.
                EXPECT_EQ(currentFakeAudioDevice()->getCurrentSampleRate(), *c.storedType != 0 ? 44100.0 : 48000.0)
                    << c.what;
            }
            // Volume is 0 whether or not a device opened, so nothing is heard before Live Mode.
            EXPECT_EQ(window.getLiveProcessor().getParameter(CabinetAudioProcessor::eParamVolumeLevel), 0.0f)
                << "silent until Live Mode";
            // Settings are written here, and the window is destroyed at the end of the block
            // before the file is read.
            EXPECT_TRUE(window.isOkToQuit());
        }
        const auto saved = savedSettings(rig);
        // Only the AUDIO_ keys listed in the case are compared; other saved keys are ignored.
        for (const auto& key : c.savedAfter.getAllKeys())
            EXPECT_EQ(saved[key], c.savedAfter[key]) << c.what << ": " << key;
    }
}

TEST(MainAppWindowTest, ADevicePickedInTheAudioSettingsPlaysAndIsStored)
{
    ShellTestRig rig;
    rig.audioDevices.setPresent(false);
    MainAppWindow window;
    ASSERT_FALSE(window.isAudioDeviceOpen());

    // The command opens the dialog. It is then found by scanning top-level windows, and the last
    // DialogWindow found is kept.
    ASSERT_TRUE(window.getCentralComponent()->getTonmiraCommandTarget()->ExecuteCommand(eCmdAudioSettings));
    juce::DialogWindow* dialog = nullptr;
    for (int k = 0; k < juce::TopLevelWindow::getNumTopLevelWindows(); ++k)
        if (auto* d = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(k)))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Audio Settings");
    EXPECT_NE(dynamic_cast<juce::AudioDeviceSelectorComponent*>(dialog->getContentComponent()), nullptr);
    saveSnapshot(*dialog, "AudioSettings");

    // The interface is plugged in and chosen in the window.
    rig.audioDevices.setPresent(true);
    // The choice is made on the shared audio device manager. setAudioDeviceSetup returns an empty
    // string when it succeeds.
    auto& manager = ZELMidiProcessing::getInstance()->audioDeviceManager;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    manager.getAudioDeviceSetup(setup);
    setup.inputDeviceName = setup.outputDeviceName = FakeAudioDeviceType::kDeviceName;
    setup.bufferSize = 128;
    EXPECT_TRUE(manager.setAudioDeviceSetup(setup, true).isEmpty());
    // The window learns of the newly opened device through messages, so they are pumped until it
    // reports the device open.
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isAudioDeviceOpen(); }));

    // The dialog is deleted before quitting, so the quit is not made with the settings dialog
    // still open.
    delete dialog;
    EXPECT_TRUE(window.isOkToQuit());
    const auto saved = savedSettings(rig);
    EXPECT_EQ(saved["AUDIO_DEVICE_TYPE"], FakeAudioDeviceType::kTypeName);
    EXPECT_EQ(saved["AUDIO_OUTPUT_DEVICE"], FakeAudioDeviceType::kDeviceName);
    EXPECT_EQ(saved["AUDIO_BUFFER_SIZE"], "128");
}

TEST(MainAppWindowTest, DuringAnIrTransferTheBarShowsTheShareAcknowledgedAndQuittingAsksFirst)
{
    ManualClock clock;
    DeviceEmulator device(3);
    ShellTestRig rig;
    MainAppWindow window;
    auto* central = window.getCentralComponent();
    auto& target = *central->getTonmiraCommandTarget();
    ASSERT_NE(central->getProgressBar(), nullptr);
    EXPECT_FALSE(central->isCommProgressBarVisible()) << "hidden until shown";
    // The bar sits at x 288, y 36 in the content, 336 x 16 pixels.
    EXPECT_EQ(central->getProgressBar()->getBounds(), juce::Rectangle<int>(288, 36, 336, 16));

    // Any other operation: the framework's busy bar.
    ASSERT_TRUE(target.ExecuteCommand(eCmdShowCommProgressBar));
    EXPECT_TRUE(central->isCommProgressBarVisible());
    window.timerCallback();
    // A value below zero makes the framework's progress bar show its indeterminate busy animation.
    EXPECT_LT(central->getCommProgress(), 0.0);

    // Sending an IR: the share of its 66 messages that the device has acknowledged. The test
    // runs the streamer's and the MIDI thread's steps itself.
    auto* midi = ZELMidiProcessing::getInstance();
    ASSERT_TRUE(midi->openMidiIn("VANTOR MIDI"));
    ASSERT_TRUE(midi->openMidiOut("VANTOR MIDI"));
    midi->SetInputConnectionState(true);
    midi->SetOutputConnectionState(true);
    const auto blob = DeviceEmulator::buildDump(3, 7, LinkTest_Words(11));
    ASSERT_TRUE(midi->streamer.SetSysexStream(static_cast<const uint8_t*>(blob.getData()),
                                              static_cast<uint32_t>(blob.getSize()), 3));
    ASSERT_TRUE(midi->streamer.StartMessageStream(1));
    // Each step fires the streamer's timer to send, then runs two processing passes so the
    // emulator's replies are handled. A window tick then copies acknowledged / 66 into the bar;
    // for example, 33 acknowledged gives 0.5.
    for (int step = 0; step < 20; ++step)
    {
        midi->streamer.timerCallback();
        midi->executeMidiProcessing();
        midi->executeMidiProcessing();
        window.timerCallback();
        EXPECT_DOUBLE_EQ(central->getCommProgress(), midi->streamer.GetAcknowledgedCount() / 66.0) << step;
    }
    // More than 10 of the 66 messages acknowledged after 20 steps shows the transfer really
    // advanced.
    EXPECT_GT(midi->streamer.GetAcknowledgedCount(), 10u);

    // Quitting now asks first; "Cancel" keeps the transfer going, "OK" cancels it.
    rig.alerts.answer = false;
    EXPECT_FALSE(window.isOkToQuit());
    // A refused quit leaves the streamer's timer running, so the transfer continues.
    EXPECT_EQ(midi->streamer.GetTimerState(), eSysexTimerRunning);
    auto shown = rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[0].message, "Closing the application will cancel the current transfer. Would you like to continue?");
    rig.alerts.answer = true;
    EXPECT_TRUE(window.isOkToQuit());
    // An accepted quit cancels the streamer.
    EXPECT_EQ(midi->streamer.GetTimerState(), eSysexTimerCancelled);
    window.timerCallback();
    // After cancellation, the next tick puts the still-visible bar back into the negative busy
    // state.
    EXPECT_LT(central->getCommProgress(), 0.0);

    ASSERT_TRUE(target.ExecuteCommand(eCmdHideCommProgressBar));
    EXPECT_FALSE(central->isCommProgressBarVisible());
    // Closes the MIDI ports opened for the transfer.
    midi->closeMidi();
}
