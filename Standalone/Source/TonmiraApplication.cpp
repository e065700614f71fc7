#include "TonmiraApplication.h"

#include "MainAppWindow.h"
#include "TestDevice.h"
#include "TonmiraKeyboardFocus.h"
#include "TonmiraPreferences.h"
#include "TonmiraQuitSignals.h"
#include "TonmiraSingleInstance.h"
#include "TonmiraTestLayout.h"
#include "TonmiraWindowFrames.h"
#include "TonmiraXEventWake.h"
#include "UI/SkinManager.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <cstdlib>
#include <iostream>

TonmiraApplication::TonmiraApplication() { ZELSysexMsg::g_deviceId = ZELSysexMsg::MODEL_NONE; }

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

    juce::ignoreUnused(commandLine);
    // The skin (its images decoded) is read on a thread of its own while the window system and
    // the services are set up; the window takes it as it loads the skin.
    SkinManager::preloadSkin(MainAppWindow::skinDocumentPath(), MainAppWindow::kSkinEngineVersion);
    applyTestOptions();

    // After the framework's own handlers: a quit signal takes the close button's path.
    quitSignals = std::make_unique<TonmiraQuitSignals>([this](int) { systemRequestedQuit(); });

    // Events read into the X queue by a call outside the message loop's handler are not left
    // waiting there (a drop from another program among them). Windows are painted only while
    // they have something to paint; X traffic (an expose, a new window) starts their frames.
    xEventWake = std::make_unique<TonmiraXEventWake>();
    windowFrames = std::make_unique<TonmiraWindowFrames>();
    // Input from the user is X traffic too: the heartbeat then ticks once, so whatever the input
    // changed is reflected as the tick keeps it (the panels' enabled states).
    xEventWake->setTrafficListener([this] {
        if (windowFrames != nullptr)
            windowFrames->wake();
        if (mainWindow != nullptr)
            mainWindow->wakeHeartbeat();
    });
    // A frame's check for finished paints reads from the X connection without a request, so
    // Xlib does not tell the wake of the events it brings in: the frame's end takes them.
    windowFrames->setFrameEndListener([this] {
        if (xEventWake != nullptr)
            xEventWake->takeWaitingEvents();
    });
    mainWindow = std::make_unique<MainAppWindow>();
    // Without a window manager nobody else gives the keyboard focus back when a box goes.
    keyboardFocus = std::make_unique<TonmiraKeyboardFocus>(*mainWindow);
    // Without its skin the application ends once the skin's failure box has been read.
    if (!mainWindow->getSkinFileStatus())
        setApplicationReturnValue(1);
}

void TonmiraApplication::applyTestOptions()
{
    // Test-only start options (docs/testing.md lists them).
    auto absolutePath = [](const char* variable) {
        const char* value = std::getenv(variable);
        const auto path = value != nullptr ? juce::String::fromUTF8(value) : juce::String();
        return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    };
    if (const auto script = absolutePath(kTestChooserVariable); script != juce::File())
    {
        scriptedChoosers = std::make_unique<ZELScriptedFileChoosers>(script);
        ZELFileChoosers_Set(scriptedChoosers.get());
    }
    if (const auto layout = absolutePath(TonmiraTestLayout::kVariable); layout != juce::File())
        testLayout = std::make_unique<TonmiraTestLayout>(layout);
}

bool TonmiraApplication::startTestDevice()
{
    // Test-only (docs/testing.md): the device emulator answers in place of a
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
    testLayout.reset();
    keyboardFocus.reset();
    mainWindow.reset();
    windowFrames.reset();
    xEventWake.reset();
    quitSignals.reset();
    ZELFileChoosers_Set(nullptr);
    scriptedChoosers.reset();
    instance.reset();
    SkinManager::discardPreload();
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
    if (!quitting)
    {
        if (mainWindow != nullptr)
        {
            if (!mainWindow->isOkToQuit())
                return;
            // The look-and-feel is deleted with the central component.
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        }
        quitting = true;
        quit();
    }
    // The quit message may be taken by a loop nested in the callback that asked (a question
    // box's); the outer loop then waits for an event that never comes, unless one is made.
    if (quitSignals != nullptr)
        quitSignals->wakeMessageLoop();
}
