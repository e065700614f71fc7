/*
 * Holds the services a test gives the central component. The session, processing, communicator and
 * skin pointers stay null until the test sets them. Preferences and a RecordingCommandBus are
 * owned by value. The bus accepts every command id and appends it under a lock, so commands sent
 * from other threads are kept in order too.
 */
#pragma once

#include "TonmiraPreferences.h"
#include "TonmiraServices.h"

#include <vector>

// Records every command run on the bus, in order.
class RecordingCommandBus : public TonmiraCommandBus
{
public:
    bool ExecuteCommand(int commandId) override
    {
        const juce::ScopedLock sl(lock);
        commands.push_back(commandId);
        return true;
    }

    std::vector<int> taken()
    {
        const juce::ScopedLock sl(lock);
        // Copying and then clearing in one locked step means each call returns only the commands
        // recorded since the previous call, and nothing recorded in between is lost.
        auto out = commands;
        commands.clear();
        return out;
    }

    // Unlike taken(), this leaves the list as it is, so a test can count several ids in turn.
    int count(int commandId)
    {
        const juce::ScopedLock sl(lock);
        int n = 0;
        for (auto c : commands)
            n += (c == commandId) ? 1 : 0;
        return n;
    }

private:
    juce::CriticalSection lock;
    std::vector<int> commands;
};

// The central component's services, filled in by each test with what it needs.
class FakeServices : public TonmiraServices
{
public:
    TonmiraSession* getSession() override { return session; }
    TonmiraProcessing* getTonmiraProcessing() override { return processing; }
    TonmiraCommunicator* getTonmiraCommunicator() override { return communicator; }
    TonmiraPreferences* getPreferencesFile() override { return &preferences; }
    TonmiraCommandBus* getTonmiraCommandTarget() override { return &bus; }
    SkinManager* getTonmiraSkin() override { return skin; }

    TonmiraSession* session = nullptr;
    TonmiraProcessing* processing = nullptr;
    TonmiraCommunicator* communicator = nullptr;
    SkinManager* skin = nullptr;
    TonmiraPreferences preferences;
    RecordingCommandBus bus;
};
