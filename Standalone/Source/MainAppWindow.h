#pragma once

#include "AudioProcessors/CabinetAudioProcessor.h"
#include "TonmiraHotKeys.h"
#include "TonmiraNames.h"
#include "ZELSysexMsg.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TonmiraCommandTarget;
class TonmiraCommunicator;
class TonmiraDialog;
class TonmiraPreferences;
class ZELLiveAudioPath;
class ZELMidiProcessing;

// The application's only top-level window. It builds the central component and hands it the
// live-monitoring processor, loads the skin, installs the key bindings, runs the 10 ms tick
// (the heartbeat of the device link), sets up the Live Mode audio device, runs the quit
// protocol and keeps the window's place and the audio set-up in the preferences.
//
// The heartbeat ticks only while there is something for it to do: an operation of the
// communicator or a reply for it, a device asked for and not yet verified (the ports are tried
// at most once a second; between attempts the tick waits for the next), or a quit. Otherwise it
// stops, and whatever brings new work wakes it: an operation started, a device asked for, a
// port check of the MIDI thread that finds the link changed, the engine's end of a pass, the
// communicator's codes, and (through wakeHeartbeat) whatever else the application tells it.
//
// The window is exactly 1026 wide and (title bar + 648) high, without a border, and cannot
// be resized.
//
// Threading: message thread only, but for wakeHeartbeat, which any thread may call (it triggers
// an async update): the MIDI processing thread does, through the link listener, when a port
// check finds the link changed. The engine's end of a pass reaches it through the central
// component, which hears the engine's change message on the message thread.
class MainAppWindow : public juce::DocumentWindow,
                      public juce::Button::Listener,
                      public juce::Timer,
                      private juce::ChangeListener,
                      private juce::AsyncUpdater
{
public:
    static constexpr const char* kWindowName = kTonmiraWindowName;
    static constexpr int kContentWidth = 1026;
    static constexpr int kContentHeight = 648;
    static constexpr int kTickMs = 10;

    // The quit protocol's progress.
    enum QUIT_STATE
    {
        eQuitNone = 0,
        eQuitReleasingMute = 1, // the device's output mute is being released before closing
        eQuitMuteReleased = 2,  // that has completed; the window closes
    };

    MainAppWindow();
    ~MainAppWindow() override;

    // Loads the skin beside the executable; false, after the skin's own failure box, when it
    // does not load. Dismissing that box quits the application with exit status 1.
    bool InitSkinManager();
    bool getSkinFileStatus() const { return skinLoaded; }
    // The skin the window loads: its document beside the executable and the engine version it
    // must state.
    static juce::String skinDocumentPath();
    static constexpr double kSkinEngineVersion = 3.0;

    static constexpr juce::uint32 kPortAttemptIntervalMs = 1000;

    // Shows the connection state (CONNECTION_STATE) in the title bar; the state last shown.
    void setTitlebarIcon(int connectionState);
    int getTitlebarIcon() const { return titlebarState; }

    // The heartbeat's device side. The link is up while both MIDI ports and the MIDI thread
    // are up and the device's version is known; updateMidiConnection reacts to its changes
    // (also when the central component closed the ports itself). openMidiConnenctions opens
    // the ports of the requested model (at most once a second); true when both are up.
    void updateMidiConnection(bool up);
    bool openMidiConnenctions();
    bool isLinkUp() const { return linkUp; }

    // Asks for the quit: at once with afterMute (the device's mute release has ended), else on
    // the next tick.
    void closeApplication(bool afterMute);
    int getQuitState() const { return quitState; }

    // How long the quit waits for the device's mute release: a device that answers takes a few
    // milliseconds; one that does not, or one still busy with another operation, is not
    // waited for longer.
    static constexpr juce::uint32 kMuteReleaseLimitMs = 1000;

    // The quit protocol: true lets the application quit. With a verified Vantor, Corvane or
    // Stellix connected the first pass releases the device's output mute and answers false; the
    // quit goes on when that operation has ended, however it ended, or after
    // kMuteReleaseLimitMs. Then it asks about unsaved changes and a running transfer, saves the
    // settings (asking whether to quit anyway when that fails), stops the engine's worker,
    // closes the audio device and stops the heartbeat. A question answered Cancel ends the quit:
    // the next one starts from the beginning. While its questions are open the quit opens no
    // other box: a second request to quit waits for their answer, and the heartbeat rests.
    bool isOkToQuit();
    bool isQuitAsking() const { return quitAsking; }

    void showAlertWindow(const juce::String& message);

    // The Live Mode audio device.
    void InitializeAudio();
    void enableAudioProcessing(bool on, const juce::AudioDeviceManager::AudioDeviceSetup* setup);
    // Stores the open device's set-up in the preferences, when it is the device the user
    // chose (the stored one that opened, or one picked in the audio settings).
    void setMRUAudio();
    bool isAudioDeviceOpen() const;
    // The audio settings window (command 1021).
    void showAudioDeviceDialog();

    TonmiraDialog* getCentralComponent() const { return central; }
    CabinetAudioProcessor& getLiveProcessor() { return liveProcessor; }

    void resized() override;
    void closeButtonPressed() override;
    void buttonClicked(juce::Button*) override {}
    // One tick of the heartbeat; then the next is set up, or none.
    void timerCallback() override;

    // Runs a tick soon on the message thread (from any thread); the heartbeat goes on from
    // there as long as it has work.
    void wakeHeartbeat() { triggerAsyncUpdate(); }
    // For tests that are the heartbeat themselves (they call timerCallback): held, it neither
    // ticks on its own nor wakes.
    void holdHeartbeat()
    {
        heartbeatHeld = true;
        stopTimer();
    }
    // Milliseconds from `now` to the next tick the heartbeat needs; 0 for none.
    int millisecondsToNextTick(juce::uint32 now) const;
    // Ticks run so far.
    int getTickCount() const { return tickCount; }
    juce::BorderSize<int> getBorderThickness() override { return {}; }

private:
    // The device side of the tick: the MIDI ports, the communicator and the link state.
    void tickDeviceLink(juce::uint32 now);
    void identifyDevice(TonmiraCommunicator& communicator);
    void reopenRequestedDevice(TonmiraCommunicator& communicator);
    // The quit goes on once the mute release has ended or has taken too long.
    void followMuteRelease(juce::uint32 now);
    bool askQuitQuestions(bool releasesMute);
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override
    {
        if (!heartbeatHeld)
            timerCallback();
    }
    int windowHeight() const { return getTitleBarHeight() + kContentHeight; }

    // What the central component asks of the window (TonmiraDialog::Window), handed to it.
    class CentralsWindow;
    std::unique_ptr<CentralsWindow> centralsWindow;
    TonmiraDialog* central = nullptr;
    ZELMidiProcessing* midiProcessing = nullptr;
    CabinetAudioProcessor liveProcessor;
    std::unique_ptr<ZELLiveAudioPath> audioPlayer; // the player that runs the live processor

    TonmiraPreferences* preferences = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    TonmiraCommandTarget* commandTarget = nullptr;
    std::unique_ptr<TonmiraHotKeys> hotKeys; // the command manager's key mappings, as the window hears keys

    juce::uint32 lastPortAttempt = 0;
    bool linkUp = false;
    juce::uint8 lastModel = ZELSysexMsg::MODEL_NONE;
    // A device that was up when the link went down, and its model, until the next attempt to
    // open the ports says whether it is lost.
    bool wasConnected = false;
    juce::uint8 wasConnectedModel = ZELSysexMsg::MODEL_NONE;
    int titlebarState = -1;
    int quitState = eQuitNone;
    juce::uint32 muteReleaseStart = 0;
    bool quitAsking = false;
    bool closeRequested = false;
    bool skinLoaded = false;
    bool inTick = false;
    // A wake came while a box that a tick opened (the quit's question among them) was open: the
    // tick after that one comes within a tick period.
    bool wokenDuringTick = false;
    bool quitting = false; // the quit has been let through: no more ticks
    bool heartbeatHeld = false;
    int tickCount = 0;
    // The open audio device is the one the user chose, so its set-up may be stored.
    bool audioChoiceConfirmed = false;
    juce::Component::SafePointer<juce::DialogWindow> audioDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainAppWindow)
};
