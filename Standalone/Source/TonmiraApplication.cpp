#include "TonmiraApplication.h"

#include "MainAppWindow.h"

TonmiraApplication::TonmiraApplication() = default;
TonmiraApplication::~TonmiraApplication() = default;

const juce::String TonmiraApplication::getApplicationName() { return "Tonmira 3"; }
const juce::String TonmiraApplication::getApplicationVersion() { return "3.0.0"; }
bool TonmiraApplication::moreThanOneInstanceAllowed() { return false; }

void TonmiraApplication::initialise(const juce::String&)
{
    mainWindow = std::make_unique<MainAppWindow>();
}

void TonmiraApplication::shutdown() { mainWindow.reset(); }

void TonmiraApplication::systemRequestedQuit() { quit(); }

void TonmiraApplication::anotherInstanceStarted(const juce::String&) {}
