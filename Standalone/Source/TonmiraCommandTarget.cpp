#include "TonmiraCommandTarget.h"

#include "MainAppWindow.h"
#include "TonmiraDialog.h"
#include "TonmiraMenus.h"
#include "ZELAlerts.h"

namespace
{
// Short names of the commands that no menu lists.
juce::String internalName(int id)
{
    if (id >= eCmdIrImport && id <= eCmdIrImport + 7)
        return "IR Import";
    if ((id >= eCmdRemoveIr && id <= eCmdRemoveIr + 8) || (id >= eCmdRemoveIrNoMix && id <= eCmdRemoveIrNoMix + 8))
        return "Remove IR";
    if (id >= eCmdShowIrTools && id <= eCmdShowIrTools + 7)
        return "Show IR Tools";
    if (id >= eCmdProcessIr && id <= eCmdProcessIr + 7)
        return "Process IR";
    if (id >= eCmdHideIrTools && id <= eCmdHideIrTools + 7)
        return "Hide IR Tools";
    if (id >= eCmdSingleSolo && id <= eCmdSingleSolo + 7)
        return "Single Solo Mode";
    switch (id)
    {
        case eCmdRemoveAllIrs: return "Remove All IRs";
        case eCmdBrowserSendIrStateOn:
        case eCmdBrowserSendIrStateOff: return "Set Browser Send IR State";
        case eCmdUpdateEditLedOn:
        case eCmdUpdateEditLedOff: return "Update Edit LED";
        case eCmdUpdateSessionNameState:
        case eCmdUpdateSessionNameClear: return "Update session name state";
        case eCmdClearIrMixModifiedFlag: return "Clear IR Mix modified flag";
        case eCmdResetButtonForBubbleMsg: return "Reset button for bubble message";
        case eCmdRefreshUiFromSession: return "Refresh UI from session";
        case eCmdProcessIrs: return "Process IRs";
        case eCmdPlotUpdate: return "Plot Update";
        case eCmdPlotClear: return "Plot Clear";
        case eCmdShowCommProgressBar: return "Show Communication Progress Bar";
        case eCmdHideCommProgressBar: return "Hide Communication Progress Bar";
        case eCmdShowWaitCursor: return "Show Wait Cursor";
        case eCmdHideWaitCursor: return "Hide Wait Cursor";
        case eCmdClearSelectedParam: return "Clear selected parameter";
        default: return {};
    }
}

// The menu table that describes a menu command; null for the others.
bool menuStrings(int id, juce::String& name, juce::String& description, juce::String& category)
{
    switch (id)
    {
        case eCmdNewSession:
        case eCmdOpenSession:
        case eCmdSaveSession:
        case eCmdSaveSessionAs: return ZELPopupMenu_GetStrings(g_menuSession, id, name, description, category);
        case eCmdViv2Uza:
        case eCmdIrCapture:
        case eCmdIrRename:
        case eCmdIr2Syx:
        case eCmdCopyFilenameToIrName:
        case eCmdRefIrBatch:
        case eCmdIrPhaseInvert: return ZELPopupMenu_GetStrings(g_menuTools, id, name, description, category);
        case eCmdCheckForUpdates:
        case eCmdIrCaptureGuide: return ZELPopupMenu_GetStrings(g_menuHelp, id, name, description, category);
        case eCmdIrSearchPaths:
        case eCmdAudioSettings:
        case eCmdOutputFormatNormal:
        case eCmdOutputFormatQuelvar:
        case eCmdEnableAnimation:
        case eCmdEnableSingleSoloMode:
        case eCmdDefaultModeNone:
        case eCmdDefaultModeMinPhase:
        case eCmdDefaultModeAutoTrim: return ZELPopupMenu_GetStrings(g_menuSettings, id, name, description, category);
        case eCmdConnectVantor:
        case eCmdConnectCorvane:
        case eCmdDisconnect:
        case eCmdConnectStellix:
        case eCmdConnectBrevik: return ZELPopupMenu_GetStrings(g_menuConnect, id, name, description, category);
        case eCmdWhereAreTheTools: return ZELPopupMenu_GetStrings(g_menuVstTools, id, name, description, category);
        default: return false;
    }
}
} // namespace

TonmiraCommandTarget::TonmiraCommandTarget() : self(std::make_shared<TonmiraCommandTarget*>(this)) {}

TonmiraCommandTarget::~TonmiraCommandTarget() { *self = nullptr; }

juce::ApplicationCommandTarget* TonmiraCommandTarget::getNextCommandTarget() { return findFirstTargetParentComponent(); }

bool TonmiraCommandTarget::hasCommand(int id)
{
    return id >= kFirstCommand && id <= kLastCommand && id != 1017 && id != 1020;
}

void TonmiraCommandTarget::getAllCommands(juce::Array<juce::CommandID>& ids)
{
    ZELPopupMenu_GetAllIds(g_menuConnect, &ids);
    ZELPopupMenu_GetAllIds(g_menuSession, &ids);
    ZELPopupMenu_GetAllIds(g_menuTools, &ids);
    ZELPopupMenu_GetAllIds(g_menuSettings, &ids);
    ZELPopupMenu_GetAllIds(g_menuHelp, &ids);
    for (const auto& [first, last] : { std::pair { 1004, 1011 }, { 1027, 1055 }, { 1074, 1081 }, { 1084, 1091 } })
        for (int id = first; id <= last; ++id)
            ids.add(id);
}

void TonmiraCommandTarget::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (!hasCommand(id))
        return;

    juce::String name, description, category;
    if (!menuStrings(id, name, description, category))
        name = internalName(id);
    info.setInfo(name, description, category, 0);

    juce::KeyPress key;
    if (ZELHotKey_GetKeyPress(g_hotkeysTonmira, id, key))
        info.addDefaultKeypress(key.getKeyCode(), key.getModifiers());

    info.setActive(true);
    if (central == nullptr)
        return;
    switch (id)
    {
        case eCmdOutputFormatNormal: info.setTicked(central->getOutputFormat() == 1); break;
        case eCmdOutputFormatQuelvar: info.setTicked(central->getOutputFormat() == 2); break;
        case eCmdConnectVantor: info.setTicked(central->getDeviceId() == 3); break;
        case eCmdConnectCorvane: info.setTicked(central->getDeviceId() == 6); break;
        case eCmdConnectStellix: info.setTicked(central->getDeviceId() == 7); break;
        case eCmdConnectBrevik: info.setTicked(central->getDeviceId() == 8); break;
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
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (commandObserver != nullptr)
            commandObserver(id);
        InvocationInfo info(id);
        info.invocationMethod = InvocationInfo::fromMenu;
        return perform(info);
    }

    // The commands touch components: from a worker they run on the message thread.
    juce::MessageManager::callAsync([target = self, id] {
        if (auto* t = *target)
            t->ExecuteCommand(id);
    });
    return hasCommand(id);
}

bool TonmiraCommandTarget::perform(const InvocationInfo& invocation)
{
    const int id = invocation.commandID;
    if (!hasCommand(id))
    {
        showNotYetImplemented(id);
        return false;
    }
    if (id == eCmdWhereAreTheTools)
    {
        HandleVstToolsPrompt();
        return true;
    }
    if (id == eCmdAudioSettings)
    {
        if (mainWindow != nullptr)
            mainWindow->showAudioDeviceDialog();
        return true;
    }
    if (central != nullptr)
        return run(id);
    return true;
}

bool TonmiraCommandTarget::run(int id)
{
    auto& c = *central;
    auto slotOf = [id](int first) { return id - first; };

    if (id >= eCmdIrImport && id <= eCmdIrImport + 7)
        c.hotKeyChooseIRs(slotOf(eCmdIrImport));
    else if (id >= eCmdRemoveIr && id <= eCmdRemoveIr + 8)
        c.removeIR(slotOf(eCmdRemoveIr), true, true);
    else if (id >= eCmdRemoveIrNoMix && id <= eCmdRemoveIrNoMix + 8)
        c.removeIR(slotOf(eCmdRemoveIrNoMix), false, true);
    else if (id >= eCmdShowIrTools && id <= eCmdShowIrTools + 7)
        c.handleToolsDrawer(slotOf(eCmdShowIrTools), true);
    else if (id >= eCmdHideIrTools && id <= eCmdHideIrTools + 7)
        c.handleToolsDrawer(slotOf(eCmdHideIrTools), false);
    else if (id >= eCmdProcessIr && id <= eCmdProcessIr + 7)
        c.handleProcessIr(slotOf(eCmdProcessIr));
    else if (id >= eCmdSingleSolo && id <= eCmdSingleSolo + 7)
        c.setSingleSolo(slotOf(eCmdSingleSolo));
    else
        switch (id)
        {
            case eCmdNewSession:
                c.newSession();
                c.updateAllMenus();
                break;
            case eCmdOpenSession:
                c.loadSession(false);
                c.updateAllMenus();
                break;
            case eCmdSaveSession:
            case eCmdSaveSessionAs: c.saveSession(id); break;
            case eCmdCheckForUpdates: c.checkForSoftwareUpdate(true); break;
            case eCmdViv2Uza: c.showViv2UzaDialog(); break;
            case eCmdIr2Syx: c.showIR2SyxDialog(); break;
            case eCmdIrPhaseInvert: c.showIRPhaseInvertDialog(); break;
            case eCmdRefIrBatch: c.showBatchCompensationDialog(); break;
            case eCmdIrRename: c.showIRRenameDialog(); break;
            case eCmdIrSearchPaths: c.showIRSearchPathDialog(); break;
            case eCmdCopyFilenameToIrName: c.showCopyFilenameToIRNameDialog(); break;
            case eCmdOutputFormatNormal:
            case eCmdOutputFormatQuelvar:
                c.setOutputFormat(id == eCmdOutputFormatNormal ? 1 : 2);
                c.updateAllMenus();
                break;
            case eCmdConnectVantor: c.handleMenuBarConnectToDevice(3); break;
            case eCmdConnectCorvane: c.handleMenuBarConnectToDevice(6); break;
            case eCmdConnectStellix: c.handleMenuBarConnectToDevice(7); break;
            case eCmdConnectBrevik: c.handleMenuBarConnectToDevice(8); break;
            case eCmdDisconnect: c.handleMenuBarConnectToDevice(254); break;
            case eCmdRemoveAllIrs: c.removeAllIRs(); break;
            case eCmdIrCapture: c.showIRCaptureDialog(); break;
            case eCmdIrCaptureGuide: c.launchIRCaptureGuide(); break;
            case eCmdBrowserSendIrStateOn:
            case eCmdBrowserSendIrStateOff: c.setBrowserSendIRState(id == eCmdBrowserSendIrStateOn); break;
            case eCmdUpdateEditLedOn:
            case eCmdUpdateEditLedOff: c.UpdateEditLED(id == eCmdUpdateEditLedOn); break;
            case eCmdUpdateSessionNameState: c.updateSessionName(c.hasSessionBeenModified()); break;
            case eCmdUpdateSessionNameClear: c.updateSessionName(false); break;
            case eCmdClearIrMixModifiedFlag: c.clearIRMixModifiedFlag(); break;
            case eCmdResetButtonForBubbleMsg: c.handleResetButtonForBubbleMsg(); break;
            case eCmdEnableAnimation:
                c.toggleAnimationLength();
                c.updateAllMenus();
                break;
            case eCmdEnableSingleSoloMode:
                c.toggleSingleSoloMode();
                c.updateAllMenus();
                break;
            case eCmdDefaultModeNone:
            case eCmdDefaultModeMinPhase:
            case eCmdDefaultModeAutoTrim:
                c.setDefaultProcessingMode(id - eCmdDefaultModeNone + 1);
                c.updateAllMenus();
                break;
            case eCmdRefreshUiFromSession: c.refreshUIFromSession(); break;
            case eCmdProcessIrs: c.processAllIrs(); break;
            case eCmdPlotUpdate:
            case eCmdPlotClear: c.updatePlot(id == eCmdPlotClear); break;
            case eCmdShowCommProgressBar:
            case eCmdHideCommProgressBar: c.showCommProgressBar(id == eCmdShowCommProgressBar); break;
            case eCmdShowWaitCursor:
            case eCmdHideWaitCursor: c.showWaitCursor(id == eCmdShowWaitCursor); break;
            case eCmdClearSelectedParam: c.clearSelectedParam(); break;
            default:
                // Every command has its case above; one without would be answered as an id
                // without a command is.
                showNotYetImplemented(id);
                break;
        }
    return true;
}

void TonmiraCommandTarget::showNotYetImplemented(int id)
{
    juce::ApplicationCommandInfo info(id);
    getCommandInfo(id, info);
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, info.shortName, "Not yet implemented.");
}

void TonmiraCommandTarget::HandleVstToolsPrompt()
{
    const juce::String project = "Tonmira 3";
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, project,
                                "Please use the standalone " + project + " application to access the tools.\n\n"
                                    + project
                                    + " contains an array of tools for capturing IR files from the Vantor, "
                                      "converting between file formats, and mananging file names.");
}
