#pragma once

#include "TonmiraServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TonmiraDialog;

// The application's one command target and its internal command bus. Menus, keys and other
// parts run the same commands by id (1000 to 1105): the menus and keys through the command
// manager, everyone else through ExecuteCommand. The target keeps no state of its own: what a
// tick shows lives in the central component, the preferences or the device model byte.
//
// Threading: commands run on the message thread only. ExecuteCommand may be called from any
// thread: off the message thread it posts the command (MessageManager::callAsync) through a
// shared handle to the target that the destructor clears, so a post that arrives after the
// target has gone does nothing.
class TonmiraCommandTarget : public juce::ApplicationCommandTarget, public TonmiraCommandBus
{
public:
    static constexpr int kFirstCommand = 1000;
    static constexpr int kLastCommand = 1105;

    TonmiraCommandTarget();
    ~TonmiraCommandTarget() override;

    void SetTonmiraContentComp(TonmiraDialog* dialog) { central = dialog; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    // The menu commands in menu order, then the registered internal commands.
    void getAllCommands(juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    // Runs the command; false, after the "Not yet implemented." box, for an id that has none.
    bool perform(const InvocationInfo& info) override;

    // The bus. On the message thread the command runs at once, inside this call, and its
    // result is returned. From another thread it is posted to the message thread, and the
    // answer is whether the id has a command.
    bool ExecuteCommand(int id) override;

    // Whether the id has a command (1017, 1020 and ids outside 1000 to 1105 have none).
    static bool hasCommand(int id);

    // Hears every command that the bus runs on the message thread, before it runs (for tests).
    void setCommandObserver(std::function<void(int)> observer) { commandObserver = std::move(observer); }

    // The box of command 1065.
    void HandleVstToolsPrompt();

private:
    bool run(int id);
    void showNotYetImplemented(int id);

    TonmiraDialog* central = nullptr;
    std::function<void(int)> commandObserver;

    // Cleared when the target goes, so that a command posted from another thread and not
    // yet run finds no target.
    std::shared_ptr<TonmiraCommandTarget*> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraCommandTarget)
};
