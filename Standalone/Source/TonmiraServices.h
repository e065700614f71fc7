#pragma once

#include <juce_core/juce_core.h>

class TonmiraSession;
class TonmiraProcessing;
class TonmiraCommunicator;
class SkinManager;
class TonmiraPreferences;

// The command ids of the command target: run from the menus, the keys and the internal
// command bus. Ranges name their first id; the slot or strip index is added to it.
enum TONMIRA_BUS_COMMAND
{
    eCmdNewSession = 1000,
    eCmdOpenSession = 1001,
    eCmdSaveSession = 1002,
    eCmdSaveSessionAs = 1003,
    eCmdIrImport = 1004,              // to 1011: slot 0 to 7's Browse
    eCmdViv2Uza = 1012,
    eCmdCheckForUpdates = 1013,
    eCmdIrCapture = 1014,
    eCmdIrRename = 1015,
    eCmdIr2Syx = 1016,
    eCmdIrSearchPaths = 1018,
    eCmdCopyFilenameToIrName = 1019,
    eCmdAudioSettings = 1021,
    eCmdOutputFormatNormal = 1022,
    eCmdOutputFormatQuelvar = 1023,
    eCmdConnectVantor = 1024,
    eCmdConnectCorvane = 1025,
    eCmdDisconnect = 1026,
    eCmdRemoveIr = 1027,              // to 1035 (the reference IR): removed, a live mix requested
    eCmdRemoveAllIrs = 1036,
    eCmdRemoveIrNoMix = 1037,         // to 1045: removed, no live mix
    eCmdShowIrTools = 1046,           // to 1053
    eCmdBrowserSendIrStateOn = 1054,
    eCmdBrowserSendIrStateOff = 1055,
    eCmdProcessIr = 1056,             // to 1063
    eCmdRefIrBatch = 1064,
    eCmdWhereAreTheTools = 1065,
    eCmdConnectStellix = 1066,
    eCmdIrCaptureGuide = 1067,
    eCmdUpdateEditLedOn = 1068,
    eCmdUpdateEditLedOff = 1069,
    eCmdUpdateSessionNameState = 1070,
    eCmdUpdateSessionNameClear = 1071,
    eCmdClearIrMixModifiedFlag = 1072,
    eCmdResetButtonForBubbleMsg = 1073,
    eCmdHideIrTools = 1074,           // to 1081
    eCmdEnableAnimation = 1082,
    eCmdEnableSingleSoloMode = 1083,
    eCmdSingleSolo = 1084,            // to 1091
    eCmdIrPhaseInvert = 1092,
    eCmdDefaultModeNone = 1093,
    eCmdDefaultModeMinPhase = 1094,
    eCmdDefaultModeAutoTrim = 1095,
    eCmdRefreshUiFromSession = 1096,
    eCmdProcessIrs = 1097,
    eCmdPlotUpdate = 1098,
    eCmdPlotClear = 1099,
    eCmdConnectBrevik = 1100,
    eCmdShowCommProgressBar = 1101,
    eCmdHideCommProgressBar = 1102,
    eCmdShowWaitCursor = 1103,
    eCmdHideWaitCursor = 1104,
    eCmdClearSelectedParam = 1105,
};

// Which kind of panel holds the selected parameter control.
enum SELECTED_PARAM_CONTAINER
{
    eSelectedParamNone = 0,
    eSelectedParamSlot = 1,  // an IR slot
    eSelectedParamStrip = 2, // a mixer strip
};

// The command bus: runs a command at once on the message thread; called from another
// thread, the command is posted to the message thread and runs there.
class TonmiraCommandBus
{
public:
    virtual ~TonmiraCommandBus() = default;
    virtual bool ExecuteCommand(int commandId) = 0;
};

// What the engine, the session, the communicator, the panels and the tools use of the central
// component: the long-lived services. The central component implements it; tests use a
// recording fake. Panels and tools reach the rest of the central component through a small
// Host interface each, declared beside them.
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

// The services a panel or tool keeps, read once from TonmiraServices as it is made (each null
// without one). Panels and tools take it as a private base, so their code names the services
// directly.
struct TonmiraServiceFields
{
    explicit TonmiraServiceFields(TonmiraServices* services)
    {
        if (services == nullptr)
            return;
        preferences = services->getPreferencesFile();
        communicator = services->getTonmiraCommunicator();
        processing = services->getTonmiraProcessing();
        commandTarget = services->getTonmiraCommandTarget();
        skin = services->getTonmiraSkin();
    }

    TonmiraPreferences* preferences = nullptr;
    TonmiraCommunicator* communicator = nullptr;
    TonmiraProcessing* processing = nullptr;
    TonmiraCommandBus* commandTarget = nullptr;
    SkinManager* skin = nullptr;
};
