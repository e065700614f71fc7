#include "MainAppWindow.h"

#include "TonmiraCommandTarget.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraDialog.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraPalette.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "ZELAlerts.h"
#include "ZELAudioDeviceManager.h"
#include "ZELClock.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"
#include "ZELUtilities.h"

namespace
{
constexpr const char* kDefaultAudioDeviceType = "ASIO";
constexpr const char* kDefaultAudioDevice = "ZEL USB Audio ASIO Driver";
constexpr double kDefaultSampleRate = 48000.0;
constexpr int kDefaultBufferSize = 64;
constexpr juce::uint8 kNoDevice = ZELSysexMsg::MODEL_NONE;
constexpr const char* kLost = "The connection to the device has been lost.";
} // namespace

class MainAppWindow::CentralsWindow final : public TonmiraDialog::Window
{
public:
    explicit CentralsWindow(MainAppWindow& w) : window(w) {}

    juce::Component& getWindowComponent() override { return window; }
    void wakeHeartbeat() override { window.wakeHeartbeat(); }
    void setTitlebarIcon(int connectionState) override { window.setTitlebarIcon(connectionState); }
    void portsClosed() override { window.updateMidiConnection(false); }
    bool isAudioDeviceOpen() const override { return window.isAudioDeviceOpen(); }
    void muteReleaseEnded() override
    {
        if (window.quitState == eQuitReleasingMute)
            window.closeApplication(true);
    }
    void showAudioSettings() override { window.showAudioDeviceDialog(); }

private:
    MainAppWindow& window;
};

MainAppWindow::MainAppWindow()
    : juce::DocumentWindow(kWindowName, juce::Colours::lightgrey,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(false);
    setResizable(false, false);

    midiProcessing = ZELMidiProcessing::getInstance();
    setSize(kContentWidth, windowHeight());

    central = new TonmiraDialog();
    preferences = central->getPreferencesFile();
    commandManager = central->getCommandManager();
    commandTarget = central->getTonmiraCommandTarget();

    skinLoaded = InitSkinManager();

    central->initializeProcessing(&liveProcessor);
    central->initializeUIElements();
    // The look-and-feel has read the skin's title bar with the other elements.
    if (auto* look = central->getLookAndFeel(); look != nullptr && look->GetTitleBarHeight() > 0)
        setTitleBarHeight(look->GetTitleBarHeight());
    central->initializeAnimation();
    central->setCommandTargetInCommunicator();

    setContentOwned(central, false);
    central->setBounds(0, 0, kContentWidth, kContentHeight);
    centralsWindow = std::make_unique<CentralsWindow>(*this);
    central->setWindow(centralsWindow.get());

    if (preferences == nullptr || !restoreWindowStateFromString(preferences->mainWindowState))
        centreWithSize(kContentWidth, windowHeight());
    setSize(kContentWidth, windowHeight());

    if (commandTarget != nullptr)
    {
        commandTarget->SetTonmiraContentComp(central);
        central->updateAllMenus();
    }
    if (commandManager != nullptr)
    {
        commandManager->getKeyMappings()->resetToDefaultMappings();
        hotKeys = std::make_unique<TonmiraHotKeys>(*commandManager->getKeyMappings());
        addKeyListener(hotKeys.get());
    }

    // New work wakes the heartbeat: an operation started or a device asked for, and a port
    // check that finds the link changed (from the MIDI thread).
    if (auto* communicator = central->getTonmiraCommunicator())
        communicator->setWorkListener([this] { wakeHeartbeat(); });
    if (midiProcessing != nullptr)
        midiProcessing->setLinkListener([this] { wakeHeartbeat(); });

    setTitlebarIcon(0);
    setVisible(true);
    startTimer(kTickMs);
    InitializeAudio();
}

MainAppWindow::~MainAppWindow()
{
    if (midiProcessing != nullptr)
        midiProcessing->setLinkListener(nullptr);
    if (auto* communicator = central != nullptr ? central->getTonmiraCommunicator() : nullptr)
        communicator->setWorkListener(nullptr);
    cancelPendingUpdate();
    stopTimer();
    if (audioDialog != nullptr)
        delete audioDialog.getComponent();
    if (midiProcessing != nullptr)
        midiProcessing->audioDeviceManager.removeChangeListener(this);

    setMRUAudio();
    // Nothing may use the live processor while it goes: the engine lets go of it first, then
    // the audio callback is removed and the device closed.
    if (central != nullptr)
        central->stopWorkers();
    enableAudioProcessing(false, nullptr);
    audioPlayer.reset();
    if (midiProcessing != nullptr)
        midiProcessing->closeMidi();

    if (hotKeys != nullptr)
        removeKeyListener(hotKeys.get());
    // The central component (and with it every service) goes while the live processor is
    // still here; its destructor saves the settings.
    clearContentComponent();
    central = nullptr;
}

//==============================================================================
juce::String MainAppWindow::skinDocumentPath()
{
    const auto separator = juce::File::getSeparatorString();
    return getDocumentPath() + separator + "Skin" + separator + "TM_v3.tovip";
}

bool MainAppWindow::InitSkinManager()
{
    auto* skin = central != nullptr ? central->getTonmiraSkin() : nullptr;
    if (skin == nullptr)
        return false;
    // The application quits once the user has read why the skin did not load.
    juce::Component::SafePointer<MainAppWindow> self(this);
    return skin->loadSkin(skinDocumentPath(), kSkinEngineVersion, [self] {
        if (self != nullptr)
            self->closeApplication(false);
    });
}

void MainAppWindow::setTitlebarIcon(int connectionState)
{
    // The title bar is repainted only when the state changes.
    if (connectionState == titlebarState)
        return;
    titlebarState = connectionState;
    if (central != nullptr && central->getLookAndFeel() != nullptr)
        central->getLookAndFeel()->SetDocumentWindowIcon(this, (CONNECTION_STATE) connectionState);
}

void MainAppWindow::resized()
{
    juce::DocumentWindow::resized();
    if (getWidth() != kContentWidth || getHeight() != windowHeight())
        setSize(kContentWidth, windowHeight());
}

void MainAppWindow::closeButtonPressed()
{
    // Every quit goes through the application's one quit path.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void MainAppWindow::closeApplication(bool afterMute)
{
    if (afterMute)
    {
        // The mute release ends inside the tick that read its reply; the quit (and its question
        // about unsaved changes) goes on once that tick has returned.
        quitState = eQuitMuteReleased;
        juce::Component::SafePointer<MainAppWindow> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->closeButtonPressed();
        });
    }
    else
    {
        closeRequested = true;
        wakeHeartbeat();
    }
}

void MainAppWindow::showAlertWindow(const juce::String& message)
{
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", message);
}

//==============================================================================
void MainAppWindow::timerCallback()
{
    // A modal box opened by this tick lets the framework call the timer (or a wake) again
    // inside it, and while the quit asks its questions the device link waits for the answer:
    // the tick after it comes soon, and one comes after a tick whose box it waited for.
    if (inTick || quitAsking)
    {
        wokenDuringTick = true;
        if (!heartbeatHeld)
            startTimer(kTickMs);
        return;
    }
    {
        const juce::ScopedValueSetter<bool> ticking(inTick, true);
        wokenDuringTick = false; // this tick answers the wakes before it
        ++tickCount;
        const auto now = ZELClock_Get().nowMs();
        if (closeRequested)
        {
            closeRequested = false;
            closeButtonPressed();
        }
        tickDeviceLink(now);
        if (central != nullptr)
        {
            central->updateEnableStateForSaveButtons();
            central->updateCommProgress();
        }
        followMuteRelease(now);
    }
    // The quit may have stopped the heartbeat for good; a test may be its heartbeat.
    if (quitting || heartbeatHeld)
        return;
    const int next = wokenDuringTick ? kTickMs : millisecondsToNextTick(ZELClock_Get().nowMs());
    if (next <= 0)
        stopTimer();
    else if (!isTimerRunning() || getTimerInterval() != next)
        startTimer(next);
}

int MainAppWindow::millisecondsToNextTick(juce::uint32 now) const
{
    auto* communicator = central != nullptr ? central->getTonmiraCommunicator() : nullptr;
    // A quit asked for, or one waiting for the device's mute release (or its time limit).
    if (closeRequested || quitState == eQuitReleasingMute)
        return kTickMs;
    if (midiProcessing == nullptr || communicator == nullptr)
        return 0;
    // An operation runs, a reply waits to be handled, or a stream goes out.
    if (communicator->hasWorkPending() || midiProcessing->streamer.GetTimerState() == eSysexTimerRunning)
        return kTickMs;
    const bool portsUp = midiProcessing->QueryInputMidiConnection() && midiProcessing->QueryOutputMidiConnection()
                         && midiProcessing->IsProccessRunning();
    if (portsUp)
        // The device is still to be identified; once verified, the MIDI thread's port check
        // tells of a lost link.
        return communicator->isModelSet() || ZELSysexMsg::g_deviceId.load() == kNoDevice ? 0 : kTickMs;
    // A device asked for and not found yet: its ports are tried once a second.
    if (TonmiraDeviceModels::isDeviceModel(communicator->getRequestedDevice()))
    {
        const auto since = ZELClock_Elapsed(lastPortAttempt, now);
        return since > kPortAttemptIntervalMs ? kTickMs
                                              : juce::jmax(kTickMs, (int) (kPortAttemptIntervalMs + 1 - since));
    }
    return 0;
}

void MainAppWindow::followMuteRelease(juce::uint32 now)
{
    if (quitState != eQuitReleasingMute)
        return;
    auto* communicator = central != nullptr ? central->getTonmiraCommunicator() : nullptr;
    const bool ended = communicator == nullptr || !communicator->isHardwareMuteActive();
    if (ended || ZELClock_Elapsed(muteReleaseStart, now) > kMuteReleaseLimitMs)
        closeApplication(true);
}

void MainAppWindow::tickDeviceLink(juce::uint32 now)
{
    auto* communicator = central != nullptr ? central->getTonmiraCommunicator() : nullptr;
    if (midiProcessing == nullptr || communicator == nullptr)
        return;

    const bool input = midiProcessing->QueryInputMidiConnection();
    const bool output = midiProcessing->QueryOutputMidiConnection();
    const bool running = midiProcessing->IsProccessRunning();
    if (input && output && running)
    {
        if (communicator->isModelSet())
        {
            lastModel = communicator->getModelNumber();
            wasConnected = false;
            communicator->linkEstablished();
            updateMidiConnection(true);
        }
        else
            identifyDevice(*communicator);
        communicator->processLoop(false);
    }
    else
    {
        if (linkUp)
        {
            wasConnected = true;
            wasConnectedModel = lastModel;
        }
        updateMidiConnection(false);
        communicator->processLoop(true);
        if (!TonmiraDeviceModels::isDeviceModel(communicator->getRequestedDevice()))
            wasConnected = false; // nothing is asked for any more
        else if (ZELClock_Elapsed(lastPortAttempt, now) > kPortAttemptIntervalMs)
            reopenRequestedDevice(*communicator);
    }
    // The codes of this step, acted on before the next one.
    central->handleCommunicatorCodes();
}

// The ports are up but the device has not given its version yet: who is it?
void MainAppWindow::identifyDevice(TonmiraCommunicator& communicator)
{
    const auto model = communicator.getModelNumber();
    const auto requested = ZELSysexMsg::g_deviceId.load();
    if (model == kNoDevice && requested == kNoDevice)
        return;
    // The user has asked to leave this device: it is told goodbye, and asked nothing more.
    if (communicator.getRequestedDevice() == kNoDevice)
        return;
    if (model == requested)
        communicator.queryDevice(); // refused while the query runs
    else if (model == kNoDevice)
        communicator.whoAmI(); // refused while it runs
    else
    {
        // Another model answered.
        if (central != nullptr)
            central->resetAfterClosedLink(TonmiraDialog::LinkEnd::Refused);
        showAlertWindow(TonmiraDeviceModels::kNotFoundText);
    }
}

void MainAppWindow::reopenRequestedDevice(TonmiraCommunicator& communicator)
{
    const bool lost = wasConnected;
    wasConnected = false;
    if (openMidiConnenctions())
        return;
    // The timer stops trying until the user picks a device again.
    const bool sameModel = wasConnectedModel == communicator.getModelNumber();
    if (central != nullptr)
        central->resetAfterClosedLink(TonmiraDialog::LinkEnd::Refused);
    if (lost)
        // Unless a transfer or a capture that the loss cut short has said so in its own words.
        communicator.tellLinkLoss(sameModel ? kLost : TonmiraDeviceModels::kNotFoundText);
    else
        showAlertWindow(TonmiraDeviceModels::kNotFoundText);
}

bool MainAppWindow::openMidiConnenctions()
{
    const auto name = TonmiraDeviceModels::portNameOf(ZELSysexMsg::g_deviceId.load());
    bool input = false, output = false;
    if (name.isNotEmpty() && midiProcessing != nullptr)
    {
        input = midiProcessing->QueryInputMidiConnection() || midiProcessing->openMidiIn(name);
        output = midiProcessing->QueryOutputMidiConnection() || midiProcessing->openMidiOut(name);
        if (input || output)
            midiProcessing->startProcessing(true, true);
    }
    lastPortAttempt = ZELClock_Get().nowMs();
    return input && output;
}

void MainAppWindow::updateMidiConnection(bool up)
{
    if (midiProcessing == nullptr)
        return;
    if (central != nullptr)
        central->updateMidiConnection(up);
    if (up != linkUp)
    {
        if (up)
        {
            setTitlebarIcon(eConnectionConnecting);
            if (auto* communicator = central != nullptr ? central->getTonmiraCommunicator() : nullptr)
                communicator->queryDevice(); // refused while the first query runs
        }
        else
        {
            setTitlebarIcon(eConnectionNotConnected);
            if (central != nullptr)
                central->enableLiveMode(false);
            if (commandTarget != nullptr)
                commandTarget->ExecuteCommand(eCmdBrowserSendIrStateOff);
        }
    }
    linkUp = up;
}

//==============================================================================
bool MainAppWindow::isOkToQuit()
{
    // One box at a time: a request made while the quit's own question is open waits for it.
    if (quitAsking)
        return false;
    // With a verified Vantor, Corvane or Stellix the device's output mute is released first; the
    // next pass, once that has ended, asks the questions. A device that never gave its version
    // is not waited for.
    const auto model = ZELSysexMsg::g_deviceId.load();
    const bool releasesMute = quitState == eQuitNone && midiProcessing != nullptr
                              && midiProcessing->QueryMidiConnections() && central != nullptr
                              && central->isDeviceVerified() && TonmiraDeviceModels::hasOutputMute(model);
    bool answered = false;
    {
        const juce::ScopedValueSetter<bool> asking(quitAsking, true);
        answered = askQuitQuestions(releasesMute);
    }
    if (!answered)
    {
        // Cancelled: the next quit starts from the beginning.
        quitState = eQuitNone;
        return false;
    }

    if (releasesMute && central->muteHardware(false))
    {
        quitState = eQuitReleasingMute; // its end, or kMuteReleaseLimitMs, resumes the quit
        muteReleaseStart = ZELClock_Get().nowMs();
        return false;
    }

    // The settings are written now, while a failure can still be told.
    setMRUAudio();
    if (preferences != nullptr)
    {
        preferences->mainWindowState = getWindowStateAsString();
        bool saved = central == nullptr || central->savePrefs();
        if (!saved)
        {
            const juce::ScopedValueSetter<bool> asking(quitAsking, true);
            saved = ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, "Error",
                                                "The settings could not be saved to "
                                                    + TonmiraPreferences::getSettingsFile().getFullPathName()
                                                    + ".\nWould you like to quit anyway?",
                                                "Quit", "Cancel");
        }
        if (!saved)
        {
            quitState = eQuitNone;
            return false;
        }
    }

    if (midiProcessing != nullptr)
    {
        if (central != nullptr)
            central->stopWorkers();
        enableAudioProcessing(false, nullptr);
    }
    // Nothing more goes to the device: the mute release stays its last request.
    quitting = true;
    stopTimer();
    return true;
}

// The questions of one pass of the quit; false when the user cancelled. The unsaved changes are
// asked about once the mute release is behind.
bool MainAppWindow::askQuitQuestions(bool releasesMute)
{
    auto& alerts = ZELAlerts_Get();
    if (!releasesMute && central != nullptr && central->hasSessionBeenModified()
        && !alerts.askOkCancel(ZELAlerts::Icon::Warning, "Warning",
                               "The session has unsaved changes. Would you like to quit Tonmira 3?", "Quit",
                               "Cancel"))
        return false;

    if (midiProcessing == nullptr || midiProcessing->streamer.GetTimerState() != eSysexTimerRunning)
        return true;
    if (!alerts.askOkCancel(ZELAlerts::Icon::Warning, "Warning",
                            "Closing the application will cancel the current transfer. Would you like to continue?",
                            "OK", "Cancel"))
        return false;
    // The transfer may have ended while the question was open: an ended transfer needs no cancel.
    const auto state = midiProcessing->streamer.GetTimerState();
    if (state != eSysexTimerRunning && state != eSysexTimerPaused)
        return true;
    return midiProcessing->streamer.CancelMessageStream()
           || alerts.askOkCancel(ZELAlerts::Icon::Warning, "Warning",
                                 "Transfer could not be canceled. Click OK to force quit.", "OK", "Cancel");
}

//==============================================================================
void MainAppWindow::InitializeAudio()
{
    if (midiProcessing == nullptr)
        return;
    audioPlayer = std::make_unique<ZELLiveAudioPath>(midiProcessing->audioDeviceManager);
    midiProcessing->audioDeviceManager.addChangeListener(this);
    if (preferences == nullptr)
        return;

    auto& audio = preferences->audio;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    if (audio.inputChannels.isNotEmpty())
    {
        setup.inputChannels.parseString(audio.inputChannels, 10);
        setup.useDefaultInputChannels = false;
    }
    if (audio.outputChannels.isNotEmpty())
    {
        setup.outputChannels.parseString(audio.outputChannels, 10);
        setup.useDefaultOutputChannels = false;
    }
    if (audio.deviceType.isEmpty())
    {
        audio.deviceType = kDefaultAudioDeviceType;
        audio.inputDevice = kDefaultAudioDevice;
        audio.outputDevice = kDefaultAudioDevice;
        audio.sampleRate = kDefaultSampleRate;
        audio.bufferSize = kDefaultBufferSize;
    }
    setup.inputDeviceName = audio.inputDevice;
    setup.outputDeviceName = audio.outputDevice;
    setup.sampleRate = audio.sampleRate;
    setup.bufferSize = audio.bufferSize;

    enableAudioProcessing(true, &setup);
    // Only the device the user chose has its set-up stored back; the system's default device,
    // opened in its place, does not overwrite the choice.
    audioChoiceConfirmed = midiProcessing->audioDeviceManager.isOpenDeviceTheOneNamed(setup);
    liveProcessor.setParameter(CabinetAudioProcessor::eParamVolumeLevel, 0.0f);
}

void MainAppWindow::enableAudioProcessing(bool on, const juce::AudioDeviceManager::AudioDeviceSetup* setup)
{
    if (midiProcessing == nullptr || audioPlayer == nullptr)
        return;
    if (on && setup != nullptr)
    {
        audioPlayer->start(&liveProcessor, *setup);
        return;
    }
    audioPlayer->stop();
    midiProcessing->audioDeviceManager.closeAudioDevice();
}

bool MainAppWindow::isAudioDeviceOpen() const
{
    return midiProcessing != nullptr && audioPlayer != nullptr && audioPlayer->isRunning()
           && midiProcessing->audioDeviceManager.getCurrentAudioDevice() != nullptr;
}

void MainAppWindow::setMRUAudio()
{
    if (preferences == nullptr || midiProcessing == nullptr || !audioChoiceConfirmed)
        return;
    auto& manager = midiProcessing->audioDeviceManager;
    if (manager.getCurrentAudioDevice() == nullptr)
        return;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    manager.getAudioDeviceSetup(setup);
    auto& audio = preferences->audio;
    audio.deviceType = manager.getCurrentAudioDeviceType();
    audio.inputDevice = setup.inputDeviceName;
    audio.outputDevice = setup.outputDeviceName;
    audio.sampleRate = setup.sampleRate;
    audio.bufferSize = setup.bufferSize;
    audio.inputChannels = setup.inputChannels.toString(10, 1);
    audio.outputChannels = setup.outputChannels.toString(10, 1);
}

void MainAppWindow::showAudioDeviceDialog()
{
    if (midiProcessing == nullptr)
        return;
    if (audioDialog != nullptr)
    {
        audioDialog->toFront(true);
        return;
    }
    auto* selector = new juce::AudioDeviceSelectorComponent(midiProcessing->audioDeviceManager, 0, 2, 0, 2, false,
                                                            false, true, false);
    selector->setSize(500, 360);

    juce::DialogWindow::LaunchOptions options;
    ToolDialogs::fillLaunchOptions(options, "Audio Settings", *selector, this);
    options.content.setOwned(selector);
    // The framework draws the selector's texts dark: it stands on paper.
    options.dialogBackgroundColour = TonmiraPalette::colour(TonmiraPalette::paper2);
    audioDialog = ToolDialogs::launch(options, nullptr);
}

void MainAppWindow::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (midiProcessing == nullptr || source != &midiProcessing->audioDeviceManager || audioDialog == nullptr)
        return;
    // The user picked a device in the audio settings: it plays the live processor and is
    // remembered.
    if (midiProcessing->audioDeviceManager.getCurrentAudioDevice() == nullptr)
        return;
    if (audioPlayer != nullptr && !audioPlayer->isRunning())
        audioPlayer->attach(&liveProcessor);
    audioChoiceConfirmed = true;
    setMRUAudio();
}
