#pragma once

#include "TonmiraNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainAppWindow;
class TestDevice;
class TonmiraKeyboardFocus;
class TonmiraQuitSignals;
class TonmiraSingleInstance;
class TonmiraTestLayout;
class TonmiraWindowFrames;
class TonmiraXEventWake;
class ZELScriptedFileChoosers;

// The application object: one running copy per user, the main window, and the one path by
// which every quit request (the close button, the operating system, a quit signal) passes.
class TonmiraApplication : public juce::JUCEApplication, public juce::ChangeListener
{
public:
    static constexpr const char* kApplicationName = kTonmiraWindowName;
    static constexpr const char* kProjectName = "Tonmira 3";
    static constexpr const char* kVersionText = kTonmiraVersionText;
    // Test-only: the file the choosers take their answers from (docs/testing.md).
    static constexpr const char* kTestChooserVariable = "TONMIRA_TEST_CHOOSER";

    TonmiraApplication();
    ~TonmiraApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // The framework's own check is machine-wide here; the application keeps its own rule,
    // one copy per user (TonmiraSingleInstance).
    bool moreThanOneInstanceAllowed() override;

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    MainAppWindow* getMainWindow() const { return mainWindow.get(); }

private:
    void applyTestOptions();
    bool startTestDevice();

    // A test's device emulator behind the MIDI ports (docs/testing.md). Declared first,
    // so that it goes last: after the MIDI processing that holds its ports.
    std::unique_ptr<TestDevice> testDevice;
    std::unique_ptr<TonmiraSingleInstance> instance;
    std::unique_ptr<TonmiraQuitSignals> quitSignals;
    bool quitting = false; // quit() has been called: later requests only wake the loop
    std::unique_ptr<ZELScriptedFileChoosers> scriptedChoosers;
    std::unique_ptr<TonmiraXEventWake> xEventWake;
    std::unique_ptr<TonmiraWindowFrames> windowFrames;
    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<TonmiraKeyboardFocus> keyboardFocus;
    std::unique_ptr<TonmiraTestLayout> testLayout;
};
