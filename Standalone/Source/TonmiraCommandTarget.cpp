/*
 * Maps each command id to one entry of a static table and runs it. findCommand searches the table
 * by id range, and hasCommand and getCommandInfo read the entry it finds. perform, reached from
 * JUCE's command manager or from ExecuteCommand, builds a RUN from the target, the central
 * component and the id, and passes it to the entry's action. getCommandInfo takes a command's name
 * from its menu table or from the entry, adds a hotkey from g_hotkeysTonmira and reads tick states
 * back from the central component. A command that needs the central component does nothing until
 * SetTonmiraContentComp has been given one.
 */
#include "TonmiraCommandTarget.h"

#include "TonmiraDialog.h"
#include "TonmiraMenus.h"
#include "ZELAlerts.h"
#include "ZELSysexMsg.h"

namespace
{
// What an action is given: the target, the central component (never null for a command that
// needs it), the id and its distance from the first id of its range.
struct RUN
{
    // Always this target; it is used only by the one action that runs without the central
    // component.
    TonmiraCommandTarget& target;
    // May be null only for an entry whose needsCentral is false, because run skips the other
    // entries while it is null.
    TonmiraDialog* central;
    // The id as invoked, so that an action covering a range, such as save or save-as, can tell
    // which member it got.
    int id;
    // id minus the entry's first id: 0 for the first id of a range.
    int index;
};

// Every command, once: its ids (a range takes the slot or strip index as the id's distance from
// its first), the menu table that describes it or, for one no menu lists, its short name, and
// what it does. One runs without the central component; every other one needs it.
// A menu table and its length.
struct MENU
{
    // Null when no menu lists the command; getCommandInfo then uses COMMAND::name instead.
    const ZEL_MENU_HELPER* table = nullptr;
    // Element count of the table, passed to ZELPopupMenu_GetStrings so the lookup stays inside it.
    size_t size = 0;
};

// Deduces N from the array type, so a table's length never has to be written out by hand.
template <size_t N>
constexpr MENU menuOf(const ZEL_MENU_HELPER (&table)[N])
{
    return { table, N };
}

struct COMMAND
{
    // Inclusive bounds; for a single command first and last are the same id.
    int first;
    int last;
    MENU menu; // none: no menu lists it, and name is its short name
    const char* name;
    // When true and the target has no central component, run returns true without calling action.
    bool needsCentral;
    // A plain function pointer, so every action is a lambda with no captures and gets everything
    // from RUN.
    void (*action)(const RUN& run);
};

// Linear search over a table of a few dozen entries; returns null for ids no entry covers.
const COMMAND* findCommand(int id)
{
    // A function-local static, so it is built once, on first use, and lives until exit.
    static const COMMAND commands[] = {
        { eCmdNewSession, eCmdNewSession, menuOf(g_menuSession), nullptr, true,
          [](const RUN& r) { r.central->newSession(); r.central->updateAllMenus(); } },
        { eCmdOpenSession, eCmdOpenSession, menuOf(g_menuSession), nullptr, true,
          [](const RUN& r) { r.central->loadSession(false); r.central->updateAllMenus(); } },
        { eCmdSaveSession, eCmdSaveSessionAs, menuOf(g_menuSession), nullptr, true,
          [](const RUN& r) { r.central->saveSession(r.id); } },
        { eCmdIrImport, eCmdIrImport + 7, {}, "IR Import", true,
          [](const RUN& r) { r.central->hotKeyChooseIRs(r.index); } },
        { eCmdViv2Uza, eCmdViv2Uza, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showViv2UzaDialog(); } },
        { eCmdCheckForUpdates, eCmdCheckForUpdates, menuOf(g_menuHelp), nullptr, true,
          [](const RUN& r) { r.central->checkForSoftwareUpdate(true); } },
        { eCmdIrCapture, eCmdIrCapture, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showIRCaptureDialog(); } },
        { eCmdIrRename, eCmdIrRename, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showIRRenameDialog(); } },
        { eCmdIr2Syx, eCmdIr2Syx, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showIR2SyxDialog(); } },
        { eCmdIrSearchPaths, eCmdIrSearchPaths, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r) { r.central->showIRSearchPathDialog(); } },
        { eCmdCopyFilenameToIrName, eCmdCopyFilenameToIrName, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showCopyFilenameToIRNameDialog(); } },
        { eCmdAudioSettings, eCmdAudioSettings, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r)
          {
              // The main window's, which holds the audio device; nothing without one.
              if (auto* window = r.central->getWindow())
                  window->showAudioSettings();
          } },
        { eCmdOutputFormatNormal, eCmdOutputFormatQuelvar, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r)
          {
              // index 0, the first id of the range, gives format 1, which is the value
              // getCommandInfo ticks eCmdOutputFormatNormal for. updateAllMenus follows so the
              // menus can show the new tick.
              r.central->setOutputFormat(r.index + 1);
              r.central->updateAllMenus();
          } },
        { eCmdConnectVantor, eCmdConnectVantor, menuOf(g_menuConnect), nullptr, true,
          [](const RUN& r) { r.central->handleMenuBarConnectToDevice(ZELSysexMsg::MODEL_VANTOR); } },
        { eCmdConnectCorvane, eCmdConnectCorvane, menuOf(g_menuConnect), nullptr, true,
          [](const RUN& r) { r.central->handleMenuBarConnectToDevice(ZELSysexMsg::MODEL_CORVANE); } },
        { eCmdDisconnect, eCmdDisconnect, menuOf(g_menuConnect), nullptr, true,
          [](const RUN& r) { r.central->handleMenuBarConnectToDevice(ZELSysexMsg::MODEL_NONE); } },
        { eCmdRemoveIr, eCmdRemoveIr + 8, {}, "Remove IR", true,
          [](const RUN& r) { r.central->removeIR(r.index, true, true); } },
        { eCmdRemoveAllIrs, eCmdRemoveAllIrs, {}, "Remove All IRs", true,
          [](const RUN& r) { r.central->removeAllIRs(); } },
        { eCmdRemoveIrNoMix, eCmdRemoveIrNoMix + 8, {}, "Remove IR", true,
          [](const RUN& r) { r.central->removeIR(r.index, false, true); } },
        { eCmdShowIrTools, eCmdShowIrTools + 7, {}, "Show IR Tools", true,
          [](const RUN& r) { r.central->handleToolsDrawer(r.index, true); } },
        { eCmdBrowserSendIrStateOn, eCmdBrowserSendIrStateOff, {}, "Set Browser Send IR State", true,
          [](const RUN& r) { r.central->setBrowserSendIRState(r.id == eCmdBrowserSendIrStateOn); } },
        { eCmdProcessIr, eCmdProcessIr + 7, {}, "Process IR", true,
          [](const RUN& r) { r.central->handleProcessIr(r.index); } },
        { eCmdRefIrBatch, eCmdRefIrBatch, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showBatchCompensationDialog(); } },
        { eCmdWhereAreTheTools, eCmdWhereAreTheTools, menuOf(g_menuVstTools), nullptr, false,
          [](const RUN& r) { r.target.HandleVstToolsPrompt(); } },
        { eCmdConnectStellix, eCmdConnectStellix, menuOf(g_menuConnect), nullptr, true,
          [](const RUN& r) { r.central->handleMenuBarConnectToDevice(ZELSysexMsg::MODEL_STELLIX); } },
        { eCmdIrCaptureGuide, eCmdIrCaptureGuide, menuOf(g_menuHelp), nullptr, true,
          [](const RUN& r) { r.central->launchIRCaptureGuide(); } },
        { eCmdUpdateEditLedOn, eCmdUpdateEditLedOff, {}, "Update Edit LED", true,
          [](const RUN& r) { r.central->UpdateEditLED(r.id == eCmdUpdateEditLedOn); } },
        { eCmdUpdateSessionNameState, eCmdUpdateSessionNameState, {}, "Update session name state", true,
          [](const RUN& r) { r.central->updateSessionName(r.central->hasSessionBeenModified()); } },
        { eCmdUpdateSessionNameClear, eCmdUpdateSessionNameClear, {}, "Update session name state", true,
          [](const RUN& r) { r.central->updateSessionName(false); } },
        { eCmdClearIrMixModifiedFlag, eCmdClearIrMixModifiedFlag, {}, "Clear IR Mix modified flag", true,
          [](const RUN& r) { r.central->clearIRMixModifiedFlag(); } },
        { eCmdResetButtonForBubbleMsg, eCmdResetButtonForBubbleMsg, {}, "Reset button for bubble message", true,
          [](const RUN& r) { r.central->handleResetButtonForBubbleMsg(); } },
        { eCmdHideIrTools, eCmdHideIrTools + 7, {}, "Hide IR Tools", true,
          [](const RUN& r) { r.central->handleToolsDrawer(r.index, false); } },
        { eCmdEnableAnimation, eCmdEnableAnimation, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r)
          {
              // Toggles rather than sets, so invoking the command twice brings the setting back;
              // getCommandInfo reads the result back through isAnimationEnabled.
              r.central->toggleAnimationLength();
              r.central->updateAllMenus();
          } },
        { eCmdEnableSingleSoloMode, eCmdEnableSingleSoloMode, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r)
          {
              // Same toggle pattern: the tick comes from isSingleSoloModeEnabled, not from stored
              // command state.
              r.central->toggleSingleSoloMode();
              r.central->updateAllMenus();
          } },
        { eCmdSingleSolo, eCmdSingleSolo + 7, {}, "Single Solo Mode", true,
          [](const RUN& r) { r.central->setSingleSolo(r.index); } },
        { eCmdIrPhaseInvert, eCmdIrPhaseInvert, menuOf(g_menuTools), nullptr, true,
          [](const RUN& r) { r.central->showIRPhaseInvertDialog(); } },
        { eCmdDefaultModeNone, eCmdDefaultModeAutoTrim, menuOf(g_menuSettings), nullptr, true,
          [](const RUN& r)
          {
              // index 0 through 2 gives modes 1 through 3; eCmdDefaultModeNone, the first id, maps
              // to 1, the value getCommandInfo checks for its tick.
              r.central->setDefaultProcessingMode(r.index + 1);
              r.central->updateAllMenus();
          } },
        { eCmdRefreshUiFromSession, eCmdRefreshUiFromSession, {}, "Refresh UI from session", true,
          [](const RUN& r) { r.central->refreshUIFromSession(); } },
        { eCmdProcessIrs, eCmdProcessIrs, {}, "Process IRs", true,
          [](const RUN& r) { r.central->processAllIrs(); } },
        { eCmdPlotUpdate, eCmdPlotUpdate, {}, "Plot Update", true,
          [](const RUN& r) { r.central->updatePlot(false); } },
        { eCmdPlotClear, eCmdPlotClear, {}, "Plot Clear", true,
          [](const RUN& r) { r.central->updatePlot(true); } },
        { eCmdConnectBrevik, eCmdConnectBrevik, menuOf(g_menuConnect), nullptr, true,
          [](const RUN& r) { r.central->handleMenuBarConnectToDevice(ZELSysexMsg::MODEL_BREVIK); } },
        { eCmdShowCommProgressBar, eCmdShowCommProgressBar, {}, "Show Communication Progress Bar", true,
          [](const RUN& r) { r.central->showCommProgressBar(true); } },
        { eCmdHideCommProgressBar, eCmdHideCommProgressBar, {}, "Hide Communication Progress Bar", true,
          [](const RUN& r) { r.central->showCommProgressBar(false); } },
        { eCmdShowWaitCursor, eCmdShowWaitCursor, {}, "Show Wait Cursor", true,
          [](const RUN& r) { r.central->showWaitCursor(true); } },
        { eCmdHideWaitCursor, eCmdHideWaitCursor, {}, "Hide Wait Cursor", true,
          [](const RUN& r) { r.central->showWaitCursor(false); } },
        { eCmdClearSelectedParam, eCmdClearSelectedParam, {}, "Clear selected parameter", true,
          [](const RUN& r) { r.central->clearSelectedParam(); } },
    };
    // The first entry whose range holds the id wins. If two ranges overlapped, the earlier entry
    // would hide the later one.
    for (const auto& command : commands)
        if (id >= command.first && id <= command.last)
            return &command;
    return nullptr;
}
} // namespace

// Holds a pointer to this object inside shared storage, so that calls posted from other threads
// can hold a share of it.
TonmiraCommandTarget::TonmiraCommandTarget() : self(std::make_shared<TonmiraCommandTarget*>(this)) {}

// Every posted call that still holds a share of self now finds null and does nothing.
TonmiraCommandTarget::~TonmiraCommandTarget() { *self = nullptr; }

// Ids this target does not handle continue to whatever findFirstTargetParentComponent returns.
juce::ApplicationCommandTarget* TonmiraCommandTarget::getNextCommandTarget() { return findFirstTargetParentComponent(); }

bool TonmiraCommandTarget::hasCommand(int id)
{
    // Only checks the table. Whether a central component is set does not affect the answer.
    return findCommand(id) != nullptr;
}

void TonmiraCommandTarget::getAllCommands(juce::Array<juce::CommandID>& ids)
{
    // The menu ids come first, in this menu order. Each call appends to the same array.
    ZELPopupMenu_GetAllIds(g_menuConnect, &ids);
    ZELPopupMenu_GetAllIds(g_menuSession, &ids);
    ZELPopupMenu_GetAllIds(g_menuTools, &ids);
    ZELPopupMenu_GetAllIds(g_menuSettings, &ids);
    ZELPopupMenu_GetAllIds(g_menuHelp, &ids);
    // Each pair is an inclusive range whose ids are added one by one after the menu ids.
    for (const auto& [first, last] : { std::pair { 1004, 1011 }, { 1027, 1055 }, { 1074, 1081 }, { 1084, 1091 } })
        for (int id = first; id <= last; ++id)
            ids.add(id);
}

void TonmiraCommandTarget::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // An id with no entry leaves info exactly as the caller passed it in.
    const auto* command = findCommand(id);
    if (command == nullptr)
        return;

    juce::String name, description, category;
    // Menu commands get name, description and category from their menu table. The others get only
    // the short name, with an empty description and category.
    if (command->menu.table != nullptr)
        ZELPopupMenu_GetStrings(command->menu.table, command->menu.size, id, name, description, category);
    else
        name = command->name;
    // No flags are set here; the active state and the tick are set below.
    info.setInfo(name, description, category, 0);

    juce::KeyPress key;
    // A default key is added only when the hotkey table has one for this id.
    if (ZELHotKey_GetKeyPress(g_hotkeysTonmira, id, key))
        info.addDefaultKeypress(key.getKeyCode(), key.getModifiers());

    // Always active, even without a central component; in that case running the command simply
    // does nothing.
    info.setActive(true);
    // Without a central component no tick can be read, so every command is shown unticked.
    if (central == nullptr)
        return;
    // Each tick compares live state with the value that the command's action sets. For example,
    // format 1 ticks eCmdOutputFormatNormal, and the connected model ticks the matching connect
    // command.
    switch (id)
    {
        case eCmdOutputFormatNormal: info.setTicked(central->getOutputFormat() == 1); break;
        case eCmdOutputFormatQuelvar: info.setTicked(central->getOutputFormat() == 2); break;
        case eCmdConnectVantor: info.setTicked(central->getDeviceId() == ZELSysexMsg::MODEL_VANTOR); break;
        case eCmdConnectCorvane: info.setTicked(central->getDeviceId() == ZELSysexMsg::MODEL_CORVANE); break;
        case eCmdConnectStellix: info.setTicked(central->getDeviceId() == ZELSysexMsg::MODEL_STELLIX); break;
        case eCmdConnectBrevik: info.setTicked(central->getDeviceId() == ZELSysexMsg::MODEL_BREVIK); break;
        case eCmdEnableAnimation: info.setTicked(central->isAnimationEnabled()); break;
        case eCmdEnableSingleSoloMode: info.setTicked(central->isSingleSoloModeEnabled()); break;
        case eCmdDefaultModeNone: info.setTicked(central->getDefaultProcessingMode() == 1); break;
        case eCmdDefaultModeMinPhase: info.setTicked(central->getDefaultProcessingMode() == 2); break;
        case eCmdDefaultModeAutoTrim: info.setTicked(central->getDefaultProcessingMode() == 3); break;
        default: break;
    }
}

bool TonmiraCommandTarget::ExecuteCommand(int id)
{
    // The message-thread branch also serves the posted call, because that call re-enters
    // ExecuteCommand on the message thread.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The observer hears the id before it runs, including ids that turn out to have no
        // command.
        if (commandObserver != nullptr)
            commandObserver(id);
        InvocationInfo info(id);
        // Marked as a menu invocation, so the command runs as if picked from a menu.
        info.invocationMethod = InvocationInfo::fromMenu;
        return perform(info);
    }

    // The commands touch components: from a worker they run on the message thread.
    juce::MessageManager::callAsync([target = self, id] {
        // target is a copy of self, so the storage outlives the target; the destructor's reset
        // makes this null.
        if (auto* t = *target)
            t->ExecuteCommand(id);
    });
    // The real result is not known until the posted call runs, so a known id reports true.
    return hasCommand(id);
}

bool TonmiraCommandTarget::perform(const InvocationInfo& invocation)
{
    const int id = invocation.commandID;
    // Only an id with no table entry reaches the alert; known commands go to run.
    if (!hasCommand(id))
    {
        showNotYetImplemented(id);
        return false;
    }
    return run(id);
}

// Precondition: the id has a table entry. perform checks this through hasCommand, and
// findCommand's result is used unchecked.
bool TonmiraCommandTarget::run(int id)
{
    const auto* command = findCommand(id);
    // Skipping still counts as handled, so callers see true even though nothing ran.
    if (command->needsCentral && central == nullptr)
        return true;
    // Example: eCmdRemoveIr + 3 falls in the eCmdRemoveIr range, gets index 3 and calls
    // removeIR(3, true, true).
    command->action({ *this, central, id, id - command->first });
    return true;
}

void TonmiraCommandTarget::showNotYetImplemented(int id)
{
    juce::ApplicationCommandInfo info(id);
    // The alert title is whatever getCommandInfo leaves in shortName.
    getCommandInfo(id, info);
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, info.shortName, "Not yet implemented.");
}

// The only table action with needsCentral false, so it shows its box even before a central
// component is set.
void TonmiraCommandTarget::HandleVstToolsPrompt()
{
    // Used three times below: as the alert title and twice in its text.
    const juce::String project = "Tonmira 3";
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, project,
                                "Please use the standalone " + project + " application to access the tools.\n\n"
                                    + project
                                    + " contains an array of tools for capturing IR files from the Vantor, "
                                      "converting between file formats, and mananging file names.");
}
