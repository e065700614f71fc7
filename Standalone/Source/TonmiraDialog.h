#pragma once

#include "Panels/BrowseDialog.h"
#include "Panels/CabPicker.h"
#include "Panels/MixDialog.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraConnectionState.h"
#include "TonmiraDeviceConnection.h"
#include "TonmiraDeviceListener.h"
#include "TonmiraDrawers.h"
#include "TonmiraMenuBarModel.h"
#include "TonmiraOverlayCover.h"
#include "TonmiraServices.h"
#include "TonmiraSessionCommands.h"
#include "TonmiraToolWindows.h"
#include "Tools/IRCaptureDialog.h"
#include "UI/Screens/CabEasySetupDlg.h"
#include "UI/SkinBubbleStyle.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>

class CabinetAudioProcessor;
class ZELDrawableButton;
class ZELLabelComponent;
class ZELPaintedButton;
class SkinManager;
class TonmiraCommunicator;
class TonmiraLookAndFeel;
class TonmiraPreferences;
class TonmiraProcessing;
class TonmiraSession;
class Viv2UzaDialog;
class IR2SyxDialog;
class IRPhaseInvertDialog;
class RefIrBatchDialog;
class IRRenameDialog;
class CopyFilenameToIRNameDialog;
class IRSearchPathDialog;
class QuelvarDialog;
class TonmiraSessionOpener;
class TonmiraTooltipWindow;

// The main window's content: one 1026 x 648 component that owns every long-lived service
// (command manager and command target, preferences, engine, communicator, skin manager,
// look-and-feel, session), every panel and tool dialog, and relays between them. Others reach
// the services through its getters; the command bus reaches the panels through its relays.
//
// Where a panel plugs in: initializeSkin creates it from its MainSkin widget,
// initializeUIElements lets it read its own skin section, initializeChangeListeners registers
// it, and the destructor deletes it after every worker has stopped and before the services.
class TonmiraDialog : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeListener,
                      public juce::DragAndDropContainer,
                      public juce::ChangeBroadcaster,
                      public TonmiraServices,
                      private TonmiraDeviceConnection::Host,
                      private TonmiraDrawers::Owner,
                      private TonmiraSessionCommands::Owner,
                      private TonmiraToolWindows::Host,
                      private IRCaptureDialog::Host,
                      private SelectDialog::Host,
                      private MixDialog::Host,
                      private BrowseDialog::Host,
                      private SaveExportDialog::Host,
                      private CabPicker::Host
{
public:
    static constexpr int kWidth = 1026;
    static constexpr int kHeight = 648;
    static constexpr int kAnimationLengthMs = TonmiraDrawers::kAnimationLengthMs;

    TonmiraDialog();
    ~TonmiraDialog() override;

    // What the central component asks of the main window it is the content of. The window
    // implements it and hands it over (setWindow) once the central component is its content;
    // a central component without a window (as in a test) does without all of it.
    class Window
    {
    public:
        virtual ~Window() = default;
        // The window itself: the tool windows are centred on it, and it is repainted whole.
        virtual juce::Component& getWindowComponent() = 0;
        // Runs the heartbeat's tick soon: what the tick keeps up to date may have changed.
        virtual void wakeHeartbeat() = 0;
        // Shows the connection state (CONNECTION_STATE) in the title bar.
        virtual void setTitlebarIcon(int connectionState) = 0;
        // The central component has closed the MIDI ports itself: the heartbeat must not take
        // the closing for a lost device.
        virtual void portsClosed() = 0;
        // Whether Live Mode has an audio device to play through.
        virtual bool isAudioDeviceOpen() const = 0;
        // The device's mute release has ended: a quit that waits for it goes on.
        virtual void muteReleaseEnded() = 0;
        // The audio settings window (command 1021).
        virtual void showAudioSettings() = 0;
    };
    void setWindow(Window* w) { mainWindow = w; }
    Window* getWindow() const { return mainWindow; }

    // Called by the main window once it has loaded the skin, in this order.
    void initializeProcessing(CabinetAudioProcessor* processor);
    void initializeUIElements();
    void initializeAnimation();
    void setCommandTargetInCommunicator();

    // Every worker of the engine and the panels stops; nothing reads the live processor or
    // the services from another thread afterwards. Safe to call more than once.
    void stopWorkers();

    void loadPrefs();
    bool savePrefs();

    // Services. The pointers stay valid for the life of the component.
    TonmiraCommandTarget* getTonmiraCommandTarget() override { return commandTarget; }
    TonmiraPreferences* getPreferencesFile() override { return preferences; }
    TonmiraCommunicator* getTonmiraCommunicator() override { return communicator; }
    TonmiraProcessing* getTonmiraProcessing() override { return processing; }
    SkinManager* getTonmiraSkin() override { return skinManager; }
    TonmiraSession* getSession() override { return session.get(); }
    juce::ApplicationCommandManager* getCommandManager() { return commandManager; }
    TonmiraLookAndFeel* getLookAndFeel() { return lookAndFeel; }
    TonmiraMenuBarModel& getMenuBarModel() { return menuBarModel; }
    TonmiraTooltipWindow* getTooltipWindow() const { return tooltipWindow.get(); }

    // Panels: null before the skin is read (and until each panel is part of the build).
    SelectDialog* getSelectDialog() const { return selectDialog.get(); }
    MixDialog* getMixDialog() const { return mixDialog.get(); }
    BrowseDialog* getBrowseDialog() const { return browseDialog.get(); }
    SaveExportDialog* getSaveExportDialog() const { return saveExportDialog.get(); }
    CabPicker* getCabPicker() const { return cabPicker.get(); }

    // Settings the menus tick.
    int getDeviceId() const;
    void setDeviceId(int model);
    int getOutputFormat() const;
    int getDefaultProcessingMode() const;
    bool isSingleSoloModeEnabled() const override;
    bool hasSessionBeenModified() const;

    // Relays, mostly for the command bus; each does nothing without its target.
    void removeIR(int slot, bool requestLiveMix, bool closeDrawer);
    void removeAllIRs();
    void handleProcessIr(int slot);
    void processAllIrs();
    void refreshUIFromSession();
    void setOutputFormat(int format);
    void setDefaultProcessingMode(int mode);
    void toggleSingleSoloMode();
    void setSingleSolo(int strip);
    void setSelectedSlotAndContainer(int slot, SELECTED_PARAM_CONTAINER container) override;
    void clearSelectedParam();
    void updatePlot(bool clear);
    void UpdateEditLED(bool on);
    void updateEnableStateForSaveButtons();
    void setBrowserSendIRState(bool sending);
    void clearIRMixModifiedFlag();
    void updateSessionName(bool modified);
    // The session name shown in the title bar, with "*" while the session has unsaved changes.
    juce::String getSessionTitle() const { return sessionTitle; }
    void showCommProgressBar(bool show);
    void showWaitCursor(bool show);
    void handleResetButtonForBubbleMsg();
    void repaintMainWindow();
    void updateAllMenus() override;
    void hotKeyChooseIRs(int slot);

    // The session document (commands 1000 to 1003): the room (TonmiraSessionCommands) runs them;
    // New and Open first offer to save unsaved changes and go on only when those were saved or
    // given up. Nothing once the window is going.
    void newSession();
    void loadSession(bool askToSaveFirst);
    void saveSession(int commandId);
    // The opening of a session under way (its search, its reports), or null.
    TonmiraSessionOpener* getSessionOpener() const;

    void checkForSoftwareUpdate(bool askedByUser);

    // ---- The device connection (TonmiraDeviceConnection, TonmiraDialogDevice.cpp) ----------
    // The connection is a room of its own (getDeviceConnection); these are its public face.
    // Connect menu (a ZELSysexMsg::MODEL_...; Disconnect gives MODEL_NONE): MODEL_NONE
    // disconnects; another model while one is requested disconnects first and connects when
    // the disconnect has completed; the model already requested changes nothing.
    void handleMenuBarConnectToDevice(int model);
    // The device menu of a device label (Vantor, Corvane, Stellix), shown at the label; a choice
    // makes the two labels the ones in use and goes through handleMenuBarConnectToDevice, so a
    // connected device is disconnected first. Nothing without a label.
    void showDeviceMenu(ZELLabelComponent* deviceLabel, ZELLabelComponent* connectionLabel) override;
    // Names the model on the device label, shows "connecting" and asks the heartbeat to open
    // the ports of the model requested (getDeviceId).
    void connectToDevice();
    // Nothing is requested any more; App Disconnect runs now, or once the running operation has
    // ended (the user is told so).
    void disconnectFromDevice();
    juce::String getConnectedDeviceName() const override;
    // The link state the main window's heartbeat reports on every tick (the main window's own
    // updateMidiConnection is its reaction to a change of that state): the connection, the
    // panels and the device listeners follow.
    void updateMidiConnection(bool up);
    void changeToQueryState();
    void updateConnectionStatus();
    // The output mute of a Vantor, Corvane or Stellix (the quit releases it); true when the
    // operation started.
    bool muteHardware(bool mute);
    // Hardware Mute has ended (code 33): a quit waiting for the mute release goes on. The name
    // is the one the device code table gives, beside handleDisconnectComplete (code 31).
    void HandleMuteComplete();
    // The scratchpad menu at the label ("Scratch Pad 1" to "Scratch Pad 4" once a model is
    // chosen); the choice goes to the engine for the requester (the export panel or the IR
    // browser) and onto the label. Nothing without a label or before a model is chosen.
    void showScratchpadMenu(ZELLabelComponent* label, juce::Component* requester) override;
    // The scratchpads of the verified device (four, or one on a Vantor, Corvane or Stellix before
    // firmware 16); four while no device has given its version.
    int getScratchpadCount() const;
    void updateMainWindowTitleBarIcon(CONNECTION_STATE state);
    using LinkEnd = TonmiraDeviceConnection::LinkEnd;
    // After a failed or closed connection (TonmiraDeviceConnection::resetAfterClosedLink).
    void resetAfterClosedLink(LinkEnd end);
    TonmiraDeviceConnection& getDeviceConnection() const { return *deviceConnection; }

    // EZ setup: the record of the current preset's cabs, filled from the communicator after
    // Load Preset (code 37); the dialog takes it, and after OK modifyPresetCabLocations points
    // each used cab at the scratchpad chosen for it.
    void updateSmartCabData() override;
    // Shows the EZ-setup dialog over the window with the record and the scratchpads the device
    // offers (getScratchpadCount); after OK the choices come back into the record and go to the
    // device.
    void showEasyCabSetup() override;
    CabEasySetupDlg* getEasyCabSetupDialog() const { return easyCabSetupDlg.get(); }
    void modifyPresetCabLocations();
    bool shouldAutoShowEasySetup() const override { return !easyCabData.dontShow; }
    EASY_CAB_DATA& getEasyCabData() { return easyCabData; }

    // Panels and dialogs hear every communicator code and the link state here (the device
    // connection holds the communicator's code observer). Not owned; remove before going.
    void addDeviceListener(TonmiraDeviceListener* listener) override;
    void removeDeviceListener(TonmiraDeviceListener* listener) override;
    // Acts on the codes the communicator has broadcast since the last call, then tells the
    // listeners; the main window calls it after each step of the communicator.
    void handleCommunicatorCodes();

    bool isMidiLinkUp() const { return deviceConnection->isMidiLinkUp(); }
    bool isQuerying() const { return deviceConnection->isQuerying(); }
    // The device has answered, its firmware passed the check, and it has not gone since.
    bool isDeviceVerified() const override { return deviceConnection->isDeviceVerified(); }
    bool isDisconnectPending() const { return deviceConnection->isDisconnectPending(); }
    ZELLabelComponent* getDeviceLabel() const { return deviceConnection->getDeviceLabel(); }
    ZELLabelComponent* getConnectionLabel() const { return deviceConnection->getConnectionLabel(); }
    const juce::PopupMenu& getDeviceMenu() const { return deviceConnection->getDeviceMenu(); }
    const juce::PopupMenu& getScratchpadMenu() const { return scratchpadMenu; }
    static juce::String incompatibleFirmwareText() { return TonmiraDeviceConnection::incompatibleFirmwareText(); }

    // Drawers and layout: the room below (TonmiraDrawers) moves the rows, the viewport's content
    // and the scroll; these are its face on the central component.
    static constexpr int kDrawerHeight = TonmiraDrawers::kDrawerHeight;
    TonmiraDrawers& getDrawers() { return drawers; }
    void handleToolsDrawer(int strip, bool open) { drawers.handleToolsDrawer(strip, open); }
    bool isToolsDrawerOpen(int strip) const { return drawers.isToolsDrawerOpen(strip); }
    void toggleAnimationLength() { drawers.toggleAnimationLength(); }
    bool isAnimationEnabled() const { return drawers.isAnimationEnabled(); }
    int getAnimationLength() const { return drawers.getAnimationLength(); }
    void resetViewportContainerHeight(int height) { drawers.resetViewportContainerHeight(height); }
    void updateSelectMixContainerSavedHeight(int strip, bool open, int height)
    {
        drawers.updateSelectMixContainerSavedHeight(strip, open, height);
    }
    int getSelectMixContainerSavedHeight() const { return drawers.getSelectMixContainerSavedHeight(); }
    void initiateAutoScroll() { drawers.initiateAutoScroll(); }
    void performAutoScroll() { drawers.performAutoScroll(); }
    int getRemainingAutoScroll() const { return drawers.getRemainingAutoScroll(); }
    bool isAutoScrollPending() const { return drawers.isAutoScrollPending(); }
    juce::ComponentAnimator& getAnimator() { return drawers.getAnimator(); }

    // The communication progress: the share of an IR transfer's messages acknowledged while
    // one is sent, else a busy bar. Called by the main window's tick; idle while hidden.
    void updateCommProgress();
    bool isCommProgressBarVisible() const;
    double getCommProgress() const { return progressValue; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // Live Mode on or off: the switch and the bypass follow, the engine too. Switching on needs
    // an open audio device; without one the user is told and Live Mode stays off.
    void enableLiveMode(bool on);
    // Series or parallel mixing, as the two buttons show it.
    void setCombineInSeries(bool series);
    bool getBtnSeriesState() const;
    // The mixer view or the IR browser view, which shows the IR browser in place of the mixer
    // strips. Without an IR browser the mixer view stays.
    void toggleMixerBrowser(bool showMixer) override { drawers.toggleMixerBrowser(showMixer); }
    bool isBrowserViewShown() const { return drawers.isBrowserViewShown(); }

    void showAboutBox();

    // Tool windows: the room (TonmiraToolWindows) owns the tool dialogs and opens, tracks and
    // closes their windows; these are its face on the central component. The tool dialogs
    // (commands 1012, 1015, 1016, 1018, 1019, 1064, 1092) each open modally in a window of their
    // own and return at once; closing a batch tool's window stops its batch.
    TonmiraToolWindows& getToolWindows() { return toolWindows; }
    void showQuelvarInfoBox() { toolWindows.showQuelvarInfoBox(); }
    void showViv2UzaDialog() { toolWindows.showViv2UzaDialog(); }
    void showIR2SyxDialog() { toolWindows.showIR2SyxDialog(); }
    void showIRPhaseInvertDialog() { toolWindows.showIRPhaseInvertDialog(); }
    void showBatchCompensationDialog() { toolWindows.showBatchCompensationDialog(); }
    void showIRRenameDialog() { toolWindows.showIRRenameDialog(); }
    void showIRSearchPathDialog() { toolWindows.showIRSearchPathDialog(); }
    void showCopyFilenameToIRNameDialog() { toolWindows.showCopyFilenameToIRNameDialog(); }
    // The tool dialogs as built (the batch tools on first use), the open tool window, the open
    // Quelvar box; null when there is none.
    Viv2UzaDialog* getViv2UzaDialog() const { return toolWindows.getViv2UzaDialog(); }
    IR2SyxDialog* getIR2SyxDialog() const { return toolWindows.getIR2SyxDialog(); }
    IRPhaseInvertDialog* getIRPhaseInvertDialog() const { return toolWindows.getIRPhaseInvertDialog(); }
    RefIrBatchDialog* getBatchCompensationDialog() const { return toolWindows.getBatchCompensationDialog(); }
    IRRenameDialog* getIRRenameDialog() const { return toolWindows.getIRRenameDialog(); }
    CopyFilenameToIRNameDialog* getCopyFilenameToIRNameDialog() const { return toolWindows.getCopyFilenameToIRNameDialog(); }
    IRSearchPathDialog* getIRSearchPathDialog() const { return toolWindows.getIRSearchPathDialog(); }
    juce::DialogWindow* getToolWindow() const { return toolWindows.getToolWindow(); }
    QuelvarDialog* getQuelvarBox() const { return toolWindows.getQuelvarBox(); }
    // The IR capture dialog (TonmiraDialogCapture.cpp): made once after the skin is read, its
    // labels are the device and connection labels in use until the device menu is opened
    // elsewhere. Command 1014 shows it in the tool window, "IR Capture"; command 1067 opens its
    // guide.
    void initializeIRCapture();
    void showIRCaptureDialog();
    void launchIRCaptureGuide();
    IRCaptureDialog* getIRCaptureDialog() const { return irCaptureDialog.get(); }

    // A widget of the main skin by its name in the skin, or null.
    juce::Component* getMainSkinWidget(const juce::String& name) const;

    // The main skin's parts (null or invalid when the skin lacks them).
    juce::Viewport* getSelectMixViewport() const { return viewport.get(); }
    juce::Component* getSelectMixContainer() const { return viewportContent.get(); }
    juce::ProgressBar* getProgressBar() const { return progressBar.get(); }
    const BUBBLE_MSG& getBubbleStyle() const { return bubbleStyle; }

private:
    void initializeClassVariables();
    void initializeSkin();
    void initializeViewport();
    void initializeChangeListeners();
    void initializeMenus();
    // The capture dialog's window and the dialog go, before the services they use.
    void closeIRCapture();
    void handleProcessingCallback();
    void handleLiveModeBypassButton();
    void handleMixModeButton(bool series);
    // The panels after New or Open: refreshed from the session, the drawers of empty strips
    // closed, nothing left of the session that went.
    void applySessionChange();
    // What the session commands' room needs of the owner.
    void sessionReplaced() override { applySessionChange(); }
    void sessionSaved() override { updateSessionName(false); }
    // What the drawers-and-layout room needs of the owner.
    TonmiraDrawers::Parts getLayoutParts() const override;
    bool stripHoldsAnIr(int strip) const override;
    void animationSwitched(bool on) override;
    // What the tool-windows room needs of the owner.
    juce::Component& getToolWindowCentre() override;
    // What the panels need of the window beside the services (their Host interfaces).
    void addOverPanels(juce::Component& child) override { addChildComponent(child); }
    void sendToDevice(int slot, const juce::String& irName) override;
    juce::StringArray getBrowserSelection() const override;

    // The device connection's host (TonmiraDialogDevice.cpp): the title bar, the menus, the
    // main window and the panels follow the connection.
    void showConnectionState(CONNECTION_STATE state) override { updateMainWindowTitleBarIcon(state); }
    void linkClosed() override;
    void linkChanging(bool up, bool lost) override;
    void linkChanged(bool up) override;
    void enableDeviceButtons(bool on) override;
    void connectionStatusShown() override;
    void hardwareMuteEnded() override { HandleMuteComplete(); }
    // The export panel and the IR browser, the requesters of the scratchpad menu (once built).
    juce::Component* saveExportPanel() const;
    juce::Component* browserPanel() const;
    // The EZ-setup dialog: made hidden at start-up; its codes 2 (cancelled) and 3 (OK).
    void initializeEasyCabSetup();
    void handleEasyCabSetupChangeMessage();
    void handleEasySetupUpdate(bool apply);

    Window* mainWindow = nullptr; // the main window, once the central component is its content

    // Services, created together and deleted in the order of the destructor.
    TonmiraCommandTarget* commandTarget = nullptr;
    TonmiraPreferences* preferences = nullptr;
    TonmiraCommunicator* communicator = nullptr;
    TonmiraProcessing* processing = nullptr;
    TonmiraLookAndFeel* lookAndFeel = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    SkinManager* skinManager = nullptr;

    std::unique_ptr<TonmiraSession> session;

    // Read from the main skin.
    juce::Image backgroundImage, browserImage, saveExportImage, irCaptureImage;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::Component> viewportContent;
    juce::Point<int> viewportPosition;
    int viewportHeight = 0;
    int viewportScrollBarPadding = 0;
    juce::Point<int> selectorBoxPosition, mixerBoxPosition, browserBoxPosition, saveExportBoxPosition;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<ZELDrawableButton> aboutButton, liveModeHelp, quelvarIcon, mixModeHelp, xAll;
    std::unique_ptr<ZELDrawableButton> selectorFrameTop, selectorFrameBottom, mixerFrameTop, mixerFrameBottom;
    std::unique_ptr<ZELPaintedButton> liveModeButton, liveModeBypassButton, mixerButton, browserButton;
    std::unique_ptr<ZELPaintedButton> seriesButton, parallelButton;
    std::unique_ptr<ZELLabelComponent> quelvarLabel, mixModeLabel;
    std::unique_ptr<SelectDialog> selectDialog;
    std::unique_ptr<MixDialog> mixDialog;
    std::unique_ptr<SaveExportDialog> saveExportDialog;
    std::unique_ptr<CabPicker> cabPicker;
    std::unique_ptr<BrowseDialog> browseDialog;
    TonmiraToolWindows toolWindows { *this, *this };
    std::unique_ptr<TonmiraSessionCommands> sessionCommands;
    std::unique_ptr<IRCaptureDialog> irCaptureDialog;

    TonmiraMenuBarModel menuBarModel;
    std::unique_ptr<TonmiraMenuBar> menuBar;

    BUBBLE_MSG bubbleStyle;
    juce::BubbleMessageComponent bubble { 150 };

    juce::String sessionTitle;
    TonmiraDrawers drawers { *this };
    double progressValue = 1.0;
    bool workersStopped = false;

    // The device connection (made with the communicator, gone before it), the scratchpad menu
    // and EZ setup.
    std::unique_ptr<TonmiraDeviceConnection> deviceConnection;
    juce::PopupMenu scratchpadMenu;
    EASY_CAB_DATA easyCabData;
    std::unique_ptr<CabEasySetupDlg> easyCabSetupDlg;

    std::unique_ptr<TonmiraTooltipWindow> tooltipWindow;

    // What lies under the EZ setup and the cab list is disabled while one is shown.
    void coverUnderOverlay(bool covered);
    TonmiraOverlayCover overlayCover { [this](bool covered) { coverUnderOverlay(covered); } };
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraDialog)
};
