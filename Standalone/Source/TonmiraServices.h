#pragma once

#include <juce_core/juce_core.h>

class TonmiraSession;
class TonmiraProcessing;
class TonmiraCommunicator;
class SkinManager;
class TonmiraPreferences;

// Command ids of the internal command bus that the engine, the session and the
// communicator run.
enum TONMIRA_BUS_COMMAND
{
    eCmdUpdateEditLedOn = 1068,
    eCmdUpdateEditLedOff = 1069,
    eCmdUpdateSessionNameState = 1070,
    eCmdShowCommProgressBar = 1101,
    eCmdHideCommProgressBar = 1102,
    eCmdShowWaitCursor = 1103,
    eCmdHideWaitCursor = 1104,
};

// The synchronous command bus: runs a command at once on the calling thread.
class TonmiraCommandBus
{
public:
    virtual ~TonmiraCommandBus() = default;
    virtual bool ExecuteCommand(int commandId) = 0;
};

// What the engine, the session and the communicator use of the central component.
// The central component implements it; tests use a recording fake.
class TonmiraServices
{
public:
    virtual ~TonmiraServices() = default;

    virtual TonmiraSession* getSession() = 0;
    virtual TonmiraProcessing* getTonmiraProcessing() = 0;
    virtual TonmiraCommunicator* getTonmiraCommunicator() = 0;
    virtual TonmiraPreferences* getPreferencesFile() = 0;
    virtual TonmiraCommandBus* getTonmiraCommandTarget() = 0;
    virtual SkinManager* getTonmiraSkin() = 0;
};
