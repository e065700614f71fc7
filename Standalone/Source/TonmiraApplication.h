#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainAppWindow;

class TonmiraApplication : public juce::JUCEApplication
{
public:
    TonmiraApplication();
    ~TonmiraApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;

private:
    std::unique_ptr<MainAppWindow> mainWindow;
};
