/*
 * The main window's central component: it creates and owns the services (preferences, processing
 * engine, communicator, command target, skin manager, look-and-feel), the device connection, the
 * session and its commands, and builds the panels, menus and overlays. The constructor makes the
 * services, and initializeUIElements builds the panels and menus on top of them. Change messages
 * from the window's buttons, the engine and the communicator all arrive at changeListenerCallback,
 * which dispatches them by source. Most other methods forward a request to a panel or service, and
 * skip it when that part is null. The destructor stops the worker threads first, then tears the
 * parts down in the order they depend on each other.
 */
#include "TonmiraDialog.h"

#include "Panels/BrowseDialog.h"
#include "Panels/CabPicker.h"
#include "Panels/IRImportNotification.h"
#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/SaveExportDialog.h"
#include "TonmiraCommunicator.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraNames.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "TonmiraSessionOpener.h"
#include "TonmiraTooltipWindow.h"
#include "Tools/CopyFilenameToIRNameDialog.h"
#include "Tools/IR2SyxDialog.h"
#include "Tools/IRPhaseInvertDialog.h"
#include "Tools/IRRenameDialog.h"
#include "Tools/RefIrBatchDialog.h"
#include "Tools/IRSearchPathDialog.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/Viv2UzaDialog.h"
#include "Tools/IRCaptureDialog.h"
#include "UI/Screens/CabListContent.h"
#include "UI/SkinManager.h"
#include "UI/ZELDrawableButton.h"
#include "UI/ZELLabelComponent.h"
#include "UI/ZELPaintedButton.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"
#include "ZELMidiProcessing.h"

TonmiraDialog::TonmiraDialog()
{
    // The services, preferences among them, are created here, so loadPrefs below finds a
    // preferences object to load into.
    initializeClassVariables();
    setOpaque(true);
    loadPrefs();
    session = std::make_unique<TonmiraSession>(this);
    // The session commands keep references to the session and the preferences, so both must exist
    // before this line, which the two steps above ensure.
    sessionCommands = std::make_unique<TonmiraSessionCommands>(*session, *preferences,
                                                               static_cast<TonmiraSessionCommands::Owner&>(*this));

    // Bubble messages show as black 12-point text on white and vanish after 2000 ms.
    bubbleStyle.fontHeight = 12.0f;
    bubbleStyle.textColour = juce::Colours::black;
    bubbleStyle.backgroundColour = juce::Colours::white;
    bubbleStyle.popTimeMs = 2000;
    // The bubble is added hidden and stays above its siblings whenever it is shown.
    addChildComponent(bubble);
    bubble.setAlwaysOnTop(true);
    // One tooltip for the main window and the tool windows.
    tooltipWindow = std::make_unique<TonmiraTooltipWindow>();
    setSize(kWidth, kHeight);
}

void TonmiraDialog::initializeClassVariables()
{
    // These services are plain new-allocated pointers owned by this component and deleted by hand
    // in the destructor; the skin manager is made before the look-and-feel that is given it.
    commandManager = new juce::ApplicationCommandManager();
    preferences = new TonmiraPreferences();
    processing = new TonmiraProcessing();
    communicator = new TonmiraCommunicator();
    commandTarget = new TonmiraCommandTarget();
    skinManager = new SkinManager();
    lookAndFeel = new TonmiraLookAndFeel(skinManager);
    // The engine's change messages arrive at changeListenerCallback, which sends them to
    // handleProcessingCallback; the destructor removes this listener again.
    processing->addChangeListener(this);
    // The communicator is created two lines above, so the connection never starts with a null one
    // from here.
    deviceConnection = std::make_unique<TonmiraDeviceConnection>(static_cast<TonmiraDeviceConnection::Host&>(*this), communicator);
    // The progress bar follows the transfer as the device acknowledges it, also while the
    // heartbeat waits (a question of the quit open over a running transfer).
    if (auto* midi = communicator->getMidiProc())
        midi->streamer.setProgressListener([this] { updateCommProgress(); });
    // The EZ-setup dialog may show by itself until the user ticks its box.
    easyCabData.dontShow = false;

    // The progress value starts at 1.0 until updateCommProgress replaces it with the
    // communicator's transfer progress.
    progressValue = 1.0;
}

TonmiraDialog::~TonmiraDialog()
{
    // The shared tooltip window goes before anything else.
    tooltipWindow.reset();
    // Nothing may draw with the look-and-feel once it is gone.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);

    // The settings first, while every service they describe is still there.
    savePrefs();

    // No thread may reach a service or a panel while they go.
    stopWorkers();
    // The communicator's change messages, code observer and progress callback are all cut off, so
    // no callback reaches a panel that is being destroyed below.
    if (communicator != nullptr)
    {
        communicator->removeAllChangeListeners();
        communicator->setChangeCodeObserver(nullptr);
        if (auto* midi = communicator->getMidiProc())
            midi->streamer.setProgressListener(nullptr);
    }
    processing->removeChangeListener(this);

    // Panels and widgets, then the services in the order they depend on each other: the
    // engine reads the session, the session and the communicator send commands, the command
    // target goes last. An import report still open goes first: it would load into the panels.
    IRImportNotification::closeAll();
    // The session commands hold a reference to the session, so they must go before session.reset()
    // further down.
    sessionCommands.reset();
    // Tool dialogs are closed first and only then released.
    toolWindows.closeToolDialogs();
    toolWindows.releaseToolDialogs();
    drawers.stop();
    browseDialog.reset();
    easyCabSetupDlg.reset();
    closeIRCapture();
    selectDialog.reset();
    mixDialog.reset();
    cabPicker.reset();
    saveExportDialog.reset();
    menuBar.reset();
    // The menu model lets go of the command manager, which is deleted near the end.
    menuBarModel.setCommandManager(nullptr);
    progressBar.reset();
    viewport.reset();
    viewportContent.reset();
    quelvarLabel.reset();
    mixModeLabel.reset();
    for (auto* b : { &liveModeButton, &liveModeBypassButton, &mixerButton, &browserButton, &seriesButton,
                     &parallelButton })
        b->reset();
    for (auto* b : { &aboutButton, &liveModeHelp, &quelvarIcon, &mixModeHelp, &xAll, &selectorFrameTop,
                     &selectorFrameBottom, &mixerFrameTop, &mixerFrameBottom })
        b->reset();
    delete processing;
    processing = nullptr;
    session.reset();
    // The device connection keeps a pointer to the communicator, so it is reset just before the
    // communicator is deleted.
    deviceConnection.reset();
    delete communicator;
    communicator = nullptr;
    // The look-and-feel was built around the skin manager, so it is deleted first.
    delete lookAndFeel;
    lookAndFeel = nullptr;
    delete skinManager;
    skinManager = nullptr;
    delete commandManager;
    commandManager = nullptr;
    delete preferences;
    preferences = nullptr;
    delete commandTarget;
    commandTarget = nullptr;
}

void TonmiraDialog::stopWorkers()
{
    // The flag makes a second call return at once, so the destructor can call this even after the
    // workers have already been stopped.
    if (workersStopped)
        return;
    workersStopped = true;
    // The batch tools finish the file in hand.
    toolWindows.stopBatches();
    // The engine's worker waits for a pass under way; afterwards the engine leaves the live
    // processor and the session alone.
    if (processing != nullptr)
        processing->stopThread(-1);
    // The browser's folder search finishes the file in hand.
    if (browseDialog != nullptr)
        browseDialog->stopSearch();
}

//==============================================================================
void TonmiraDialog::initializeProcessing(CabinetAudioProcessor* processor)
{
    // Nothing happens if the engine is already gone.
    if (processing != nullptr)
        processing->initializeClassVariables(processor, this);
}

void TonmiraDialog::initializeUIElements()
{
    if (commandManager != nullptr && commandTarget != nullptr)
    {
        // Commands go to the command target first, and all of its commands are registered with the
        // manager.
        commandManager->setFirstCommandTarget(commandTarget);
        commandManager->registerAllCommandsForTarget(commandTarget);
    }
    if (lookAndFeel != nullptr)
    {
        lookAndFeel->Initialize();
        // The look-and-feel becomes the default before any panel below is built, so the panels are
        // created with it.
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
    }
    menuBarModel.setCommandManager(commandManager);
    menuBarModel.setTonmiraLookAndFeel(lookAndFeel);
    // The cab picker is created unconditionally here, and addContentComponents below dereferences
    // it without a check.
    cabPicker = std::make_unique<CabPicker>(this, static_cast<CabPicker::Host*>(this));
    // The export panel learns that its mix is on its way.
    cabPicker->onMixSent = [this] {
        if (saveExportDialog != nullptr)
            saveExportDialog->handleMixAccepted(SaveExportDialog::eAnchorSendToUserCab);
    };

    initializeSkin();
    initializeIRCapture();
    initializeViewport();
    initializeMenus();
    initializeChangeListeners();
    toolWindows.initializeToolDialogs();
    if (selectDialog != nullptr)
        selectDialog->initializeSkin();
    if (mixDialog != nullptr)
    {
        mixDialog->initializeSkin();
        mixDialog->initializeSoloMode();
    }
    if (saveExportDialog != nullptr)
        saveExportDialog->initializeSkin();
    if (browseDialog != nullptr)
        browseDialog->initializeSkin();
    cabPicker->addContentComponents();
    initializeEasyCabSetup();
    // The cover watches the cab list and the EZ-setup dialog; a null entry is skipped.
    for (juce::Component* overlay :
         std::initializer_list<juce::Component*> { cabPicker->getCabList(), easyCabSetupDlg.get() })
        if (overlay != nullptr)
            overlayCover.watch(*overlay);
    // The title starts without the "*" that marks a modified session.
    updateSessionName(false);
}

void TonmiraDialog::coverUnderOverlay(bool covered)
{
    // The panels and the controls of the window take no click under an overlay: they are
    // disabled, and so drawn as disabled controls are. The panels' own rules go on deciding
    // their controls, which come back as those left them. The mixer/browser and
    // parallel/series pairs are never dimmed, and the overlay takes their clicks.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             menuBar.get(), viewport.get(), saveExportDialog.get(), browseDialog.get(), aboutButton.get(),
             liveModeButton.get(), liveModeHelp.get(), mixModeLabel.get(), mixModeHelp.get(), xAll.get(),
             quelvarIcon.get(), quelvarLabel.get() })
        if (c != nullptr)
            c->setEnabled(!covered);
    // The bypass button takes clicks only when nothing covers it and live mode is on; with no
    // engine it stays disabled.
    if (liveModeBypassButton != nullptr)
        liveModeBypassButton->setEnabled(!covered && processing != nullptr && processing->getLiveModeEnabled());
}

void TonmiraDialog::initializeChangeListeners()
{
    // With no communicator, neither the change listeners nor the select panel's device listener
    // are registered.
    if (communicator != nullptr)
    {
        communicator->addChangeListener(this);
        if (selectDialog != nullptr)
            addDeviceListener(selectDialog.get());
        // The engine hears the communicator's change messages directly, as well as this component.
        if (processing != nullptr)
            communicator->addChangeListener(processing);
    }
}

void TonmiraDialog::initializeMenus()
{
    // The menus are brought up to date before their bounds are read, and the bar is placed at
    // those bounds.
    menuBarModel.UpdateAllMenus();
    juce::Rectangle<int> bounds;
    menuBarModel.GetMenuComponentBounds(bounds);
    menuBar = std::make_unique<TonmiraMenuBar>(&menuBarModel);
    menuBar->setComponentID("menuBar");
    menuBar->setBounds(bounds);
    addAndMakeVisible(*menuBar);
}

void TonmiraDialog::initializeAnimation()
{
    // Only a preference that turns animation off triggers toggleAnimationLength; without
    // preferences nothing changes.
    if (preferences != nullptr && !preferences->enableAnimation)
        toggleAnimationLength();
}

TonmiraDrawers::Parts TonmiraDialog::getLayoutParts() const
{
    // Panels that have not been built yet are handed to the drawers as null pointers.
    TonmiraDrawers::Parts parts;
    parts.viewport = viewport.get();
    parts.content = viewportContent.get();
    parts.viewHeight = viewportHeight;
    parts.select = selectDialog.get();
    parts.mix = mixDialog.get();
    parts.browser = browseDialog.get();
    parts.saveExport = saveExportDialog.get();
    parts.mixerButton = mixerButton.get();
    parts.browserButton = browserButton.get();
    return parts;
}

// A strip holds an IR when its session path is non-empty; without a session this is false.
bool TonmiraDialog::stripHoldsAnIr(int strip) const
{
    juce::String path;
    if (session != nullptr)
        session->getPath(strip, path);
    return path.isNotEmpty();
}

void TonmiraDialog::animationSwitched(bool on)
{
    if (preferences != nullptr)
        preferences->enableAnimation = on;
}

void TonmiraDialog::setCommandTargetInCommunicator()
{
    if (communicator != nullptr && commandTarget != nullptr)
        communicator->setCommandTarget(commandTarget);
}

void TonmiraDialog::loadPrefs()
{
    if (preferences != nullptr)
        preferences->load();
}

// This returns false both when there are no preferences and when saving fails.
bool TonmiraDialog::savePrefs() { return preferences != nullptr && preferences->save(); }

void TonmiraDialog::sendToDevice(int slot, const juce::String& irName)
{
    if (cabPicker != nullptr)
        cabPicker->sendIR(slot, irName);
}

juce::StringArray TonmiraDialog::getBrowserSelection() const
{
    return browseDialog != nullptr ? browseDialog->getSelectedPaths() : juce::StringArray();
}

juce::Component& TonmiraDialog::getToolWindowCentre()
{
    // Tool windows are centred on the main window's component, or on this component when there is
    // no main window.
    if (mainWindow != nullptr)
        return mainWindow->getWindowComponent();
    return *this;
}

//==============================================================================
int TonmiraDialog::getDeviceId() const { return ZELSysexMsg::g_deviceId; }

// The model number is cast to uint8_t, so a value above 255 wraps, for example 300 becomes 44.
void TonmiraDialog::setDeviceId(int model) { ZELSysexMsg::g_deviceId = (uint8_t) model; }

// Without preferences the defaults are output format 0 and processing mode 1.
int TonmiraDialog::getOutputFormat() const { return preferences != nullptr ? preferences->outputFormat : 0; }

int TonmiraDialog::getDefaultProcessingMode() const
{
    return preferences != nullptr ? preferences->defaultProcessingMode : 1;
}

bool TonmiraDialog::isSingleSoloModeEnabled() const { return preferences != nullptr && preferences->singleSoloMode; }

bool TonmiraDialog::hasSessionBeenModified() const { return session != nullptr && session->hasSessionBeenModified(); }

//==============================================================================
void TonmiraDialog::removeIR(int slot, bool requestLiveMix, bool closeDrawer)
{
    // A missing session or engine, or a slot outside 0 to kMaxSlots-1, is ignored; so is an empty
    // slot further down.
    if (session == nullptr || processing == nullptr || slot < 0 || slot >= TonmiraSession::kMaxSlots)
        return;
    juce::String path;
    session->getPath(slot, path);
    if (path.isEmpty())
        return;
    // Only a slot below kMixerSlots touches the select panel, the mixer controls and the drawers.
    const bool mixerSlot = slot < TonmiraProcessing::kMixerSlots;
    if (mixerSlot && selectDialog != nullptr)
        selectDialog->removeIR(slot);
    // The IR is cleared from the session through the engine first, and then from the engine
    // itself.
    processing->session_ClearIr(slot);
    processing->removeIR(slot);
    if (mixerSlot && mixDialog != nullptr)
    {
        mixDialog->initializeSliderValue(0.0, slot);
        mixDialog->setSliderEnabled(slot, false);
        mixDialog->resetTools(slot);
        if (closeDrawer)
            drawers.closeDrawerOfRemovedIr(slot);
    }
    if (slot == eIrIndexReference && saveExportDialog != nullptr)
        saveExportDialog->removeRefIr();
    // While the mixer is off, the export panel goes back to its default IR name and the edit LED
    // goes out.
    if (mixDialog != nullptr && !mixDialog->isMixerEnabled())
    {
        if (saveExportDialog != nullptr)
            saveExportDialog->setDefaultIRName(true);
        UpdateEditLED(false);
    }
    // The live-mix request is optional so that a batch of removals can ask for a single mix at the
    // end.
    if (requestLiveMix)
        processing->requestLiveMix();
}

void TonmiraDialog::removeAllIRs()
{
    // Only the mixer slots are emptied, and each is removed without its own live-mix request or
    // drawer closing; one mix request and one drawer sweep follow the loop.
    for (int slot = 0; slot < TonmiraProcessing::kMixerSlots; ++slot)
        removeIR(slot, false, false);
    if (processing != nullptr)
        processing->requestLiveMix();
    drawers.closeDrawersOfEmptyStrips();
}

void TonmiraDialog::handleProcessIr(int slot)
{
    // A slot outside the mixer range is ignored.
    if (processing != nullptr && slot >= 0 && slot < TonmiraProcessing::kMixerSlots)
        processing->irProcess(slot);
}

void TonmiraDialog::processAllIrs()
{
    if (processing == nullptr)
        return;
    for (int slot = 0; slot < TonmiraProcessing::kMixerSlots; ++slot)
        processing->irProcess(slot);
}

void TonmiraDialog::refreshUIFromSession()
{
    // The select and mix panels reload from the session first, then a live mix is requested and
    // the series/parallel mode is set before the export panel refreshes.
    if (selectDialog != nullptr)
        selectDialog->refreshFromSession(session.get());
    if (mixDialog != nullptr)
        mixDialog->refreshFromSession(session.get());
    if (processing != nullptr)
        processing->requestLiveMix();
    if (session != nullptr)
        setCombineInSeries(session->isSerialMix());
    if (saveExportDialog != nullptr)
        saveExportDialog->refreshFromSession(session.get());
    // A strip that is empty now has no drawer open.
    drawers.closeDrawersOfEmptyStrips();
}

void TonmiraDialog::applySessionChange()
{
    // What the panels still hold of the session that went: a cab list waiting to place one of
    // its IRs, the selected control, the mix's name and a transfer's claim to have sent the mix.
    if (cabPicker != nullptr)
        cabPicker->cancelForSessionChange();
    clearSelectedParam();
    if (saveExportDialog != nullptr)
        saveExportDialog->sessionChanged();
    // When there is a command target, the refresh runs through its eCmdRefreshUiFromSession
    // command; otherwise it runs directly.
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(eCmdRefreshUiFromSession);
    else
        refreshUIFromSession();
    // The title is rebuilt with or without the "*" marker, depending on whether the session is
    // modified.
    updateSessionName(hasSessionBeenModified());
    updateAllMenus();
}

void TonmiraDialog::setOutputFormat(int format)
{
    if (preferences != nullptr)
        preferences->outputFormat = format;
}

void TonmiraDialog::setDefaultProcessingMode(int mode)
{
    if (preferences != nullptr)
        preferences->defaultProcessingMode = mode;
    // A change of the default mode is also applied to the session's IRs.
    if (session != nullptr)
        session->setDefaultIrProcessingMode();
}

void TonmiraDialog::toggleSingleSoloMode()
{
    if (preferences == nullptr)
        return;
    // The preference flips, and the mix panel is told the new value.
    preferences->singleSoloMode = !preferences->singleSoloMode;
    if (mixDialog != nullptr)
        mixDialog->handleSingleSoloMode(preferences->singleSoloMode);
}

void TonmiraDialog::setSingleSolo(int strip)
{
    if (mixDialog != nullptr)
        mixDialog->setSingleSolo(strip);
}

void TonmiraDialog::setSelectedSlotAndContainer(int slot, SELECTED_PARAM_CONTAINER container)
{
    if (mixDialog != nullptr)
        mixDialog->setSelectedSlotIndex(slot, container);
    if (selectDialog != nullptr)
        selectDialog->setSelectedSlotIndex(slot, container);
}

void TonmiraDialog::clearSelectedParam()
{
    if (selectDialog != nullptr)
        selectDialog->clearSelectedControl();
    if (mixDialog != nullptr)
        mixDialog->clearSelectedControl();
}

void TonmiraDialog::updatePlot(bool clear)
{
    if (saveExportDialog == nullptr)
        return;
    if (clear)
        saveExportDialog->clearPlot();
    else
        saveExportDialog->plotIR();
}

void TonmiraDialog::UpdateEditLED(bool on)
{
    if (saveExportDialog != nullptr)
        saveExportDialog->UpdateEditLED(on);
}

void TonmiraDialog::updateEnableStateForSaveButtons()
{
    if (saveExportDialog != nullptr)
        saveExportDialog->updateEnableStateForSaveButtons();
}

void TonmiraDialog::setBrowserSendIRState(bool sending)
{
    if (browseDialog != nullptr)
        browseDialog->setSendIRState(sending);
}

void TonmiraDialog::clearIRMixModifiedFlag()
{
    if (session != nullptr)
        session->clearIRMixModifiedFlag();
}

void TonmiraDialog::updateSessionName(bool modified)
{
    // A missing session or an empty name leaves the title unchanged; a modified session named
    // "Drums" shows as "Drums*".
    if (session == nullptr)
        return;
    juce::String name;
    session->getSessionName(name);
    if (name.isEmpty())
        return;
    if (modified)
        name << "*";
    sessionTitle = name;
    if (lookAndFeel != nullptr)
        lookAndFeel->setSessionName(name);
    // The main window is repainted so the new title appears.
    repaintMainWindow();
}

void TonmiraDialog::updateCommProgress()
{
    // This also runs from the streamer's progress callback set up at construction, and does
    // nothing while the bar is hidden.
    if (!isCommProgressBarVisible())
        return;
    // While an IR is being sent, the share of its messages the device has acknowledged;
    // for every other operation the framework's busy bar.
    const double value = communicator != nullptr ? communicator->getTransferProgress() : -1.0;
    progressValue = value;
}

void TonmiraDialog::showWaitCursor(bool show)
{
    if (show)
        juce::MouseCursor::showWaitCursor();
    else
        juce::MouseCursor::hideWaitCursor();
}

void TonmiraDialog::handleResetButtonForBubbleMsg()
{
    if (selectDialog != nullptr)
        selectDialog->resetButtonForBubbleMsg();
    if (saveExportDialog != nullptr)
        saveExportDialog->resetButtonForBubbleMsg();
}

void TonmiraDialog::repaintMainWindow()
{
    if (mainWindow != nullptr)
        mainWindow->getWindowComponent().repaint();
}

void TonmiraDialog::updateAllMenus() { menuBarModel.UpdateAllMenus(); }

void TonmiraDialog::hotKeyChooseIRs(int slot)
{
    if (selectDialog != nullptr)
        selectDialog->hotKeyChooseIRs(slot);
}

//==============================================================================
void TonmiraDialog::newSession()
{
    if (sessionCommands != nullptr)
        sessionCommands->newSession();
}

void TonmiraDialog::loadSession(bool)
{
    if (sessionCommands != nullptr)
        sessionCommands->loadSession();
}

void TonmiraDialog::saveSession(int commandId)
{
    if (sessionCommands != nullptr)
        sessionCommands->saveSession(commandId);
}

TonmiraSessionOpener* TonmiraDialog::getSessionOpener() const
{
    return sessionCommands != nullptr ? sessionCommands->getSessionOpener() : nullptr;
}

void TonmiraDialog::checkForSoftwareUpdate(bool askedByUser)
{
    // An automatic check does nothing; only a check the user asked for shows the message.
    if (!askedByUser)
        return;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, "Tonmira 3",
                                "This build of Tonmira 3 cannot check for updates.\nYou are running version "
                                    + juce::String(kTonmiraVersionText) + ".");
}

//==============================================================================
void TonmiraDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The sources are compared in order and the first match wins; an unknown source is ignored.
    if (source == nullptr)
        return;
    if (liveModeButton != nullptr && source == liveModeButton.get())
        enableLiveMode(liveModeButton->GetToggleState() == ZELPaintedButton::eToggleOn);
    else if (mixerButton != nullptr && source == mixerButton.get())
        toggleMixerBrowser(true);
    else if (browserButton != nullptr && source == browserButton.get())
        toggleMixerBrowser(false);
    else if (liveModeBypassButton != nullptr && source == liveModeBypassButton.get())
        handleLiveModeBypassButton();
    else if (seriesButton != nullptr && source == seriesButton.get())
        handleMixModeButton(true);
    else if (parallelButton != nullptr && source == parallelButton.get())
        handleMixModeButton(false);
    else if (source == processing || source == communicator)
    {
        if (source == processing)
            handleProcessingCallback();
        else
            handleCommunicatorCodes();
        // The end of a pass or an operation's code changes what the heartbeat's tick keeps up
        // to date (which buttons may be used): it ticks once more.
        if (mainWindow != nullptr)
            mainWindow->wakeHeartbeat();
    }
    else if (easyCabSetupDlg != nullptr && source == easyCabSetupDlg.get())
        handleEasyCabSetupChangeMessage();
}

void TonmiraDialog::handleProcessingCallback()
{
    if (processing == nullptr)
        return;
    // A ready plot is drawn and a missing plot is cleared; every other engine code is ignored
    // here.
    switch (processing->getChangeCode())
    {
        case eProcessingPlotReady: updatePlot(false); break;
        case eProcessingNoPlot: updatePlot(true); break;
        default: break;
    }
}

