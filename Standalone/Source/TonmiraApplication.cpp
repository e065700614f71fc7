#include "TonmiraApplication.h"

#include "MainAppWindow.h"
#include "TestDevice.h"
#include "TonmiraPreferences.h"
#include "TonmiraQuitSignals.h"
#include "TonmiraSingleInstance.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <cstdlib>
#include <iostream>

TonmiraApplication::TonmiraApplication() { ZELSysexMsg::g_deviceId = 254; }

TonmiraApplication::~TonmiraApplication()
{
    // After shutdown: the MIDI processing outlives the window and everything it owns.
    ZELMidiProcessing::deleteInstance();
}

const juce::String TonmiraApplication::getApplicationName() { return kApplicationName; }
const juce::String TonmiraApplication::getApplicationVersion() { return kVersionText; }
bool TonmiraApplication::moreThanOneInstanceAllowed() { return true; }

void TonmiraApplication::initialise(const juce::String& commandLine)
{
    if (! startTestDevice())
    {
        setApplicationReturnValue(2);
        quit();
        return;
    }

    instance = std::make_unique<TonmiraSingleInstance>(TonmiraPreferences::getSettingsFolder(),
                                                       [this] { anotherInstanceStarted({}); });
    if (instance->claim() == TonmiraSingleInstance::Claim::Announced)
    {
        // Another copy runs and shows the warning; this one ends without a window.
        setApplicationReturnValue(0);
        quit();
        return;
    }

    applyTestOptions(commandLine);

    // After the framework's own handlers: a quit signal takes the close button's path.
    quitSignals = std::make_unique<TonmiraQuitSignals>([this](int) { systemRequestedQuit(); });

    mainWindow = std::make_unique<MainAppWindow>();
    // Without its skin the application ends once the skin's failure box has been read.
    if (!mainWindow->getSkinFileStatus())
        setApplicationReturnValue(1);
}

void TonmiraApplication::applyTestOptions(const juce::String& commandLine)
{
    // Test-only start options (the README's testing section lists them).
    for (const auto& option : juce::StringArray::fromTokens(commandLine, true))
    {
        const auto name = option.upToFirstOccurrenceOf("=", false, false);
        const auto value = option.fromFirstOccurrenceOf("=", false, false).unquoted();
        if (name == "--test-choosers" && juce::File::isAbsolutePath(value))
        {
            scriptedChoosers = std::make_unique<ZELScriptedFileChoosers>(juce::File(value));
            ZELFileChoosers_Set(scriptedChoosers.get());
        }
    }
}

bool TonmiraApplication::startTestDevice()
{
    // Test-only (the README's testing section): the device emulator answers in place of a
    // device. Without the variable no emulator code runs.
    const char* options = std::getenv(TestDevice::kVariable);
    if (options == nullptr)
        return true;
    juce::String reason;
    testDevice = TestDevice::start(juce::String::fromUTF8(options), reason);
    if (testDevice == nullptr)
        std::cerr << reason.replaceCharacters("\r\n", "  ") << std::endl;
    return testDevice != nullptr;
}

void TonmiraApplication::shutdown()
{
    mainWindow.reset();
    quitSignals.reset();
    ZELFileChoosers_Set(nullptr);
    scriptedChoosers.reset();
    instance.reset();
}

void TonmiraApplication::anotherInstanceStarted(const juce::String&)
{
    const juce::String project = kProjectName;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, project,
                                "Another instance of " + project
                                    + " was trying to start.\nOnly one instance can execute at a time.");
}

void TonmiraApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr)
    {
        quit();
        return;
    }
    if (!mainWindow->isOkToQuit())
        return;
    // The look-and-feel is deleted with the central component.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    quit();
}
