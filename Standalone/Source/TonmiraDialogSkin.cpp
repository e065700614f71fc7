// The central component's face: the main skin's widgets, the viewport of the IR slots and the
// mixer strips, the progress bar and the bubble style.

#include "TonmiraDialog.h"

#include "AboutDialog.h"
#include "Panels/BrowseDialog.h"
#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/SaveExportDialog.h"
#include "TonmiraCommunicator.h"
#include "TonmiraMarks.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELProgressBar.h"
#include "ZELAlerts.h"
#include "ZELMidiProcessing.h"

namespace
{
// Builds the central component's widgets from the "MainSkin" section, one builder lambda per skin
// row, and then lays them out. initializeViewport sizes the viewport from the select and mix
// panels that initializeSkin makes, so it has to run afterwards. Button clicks reach
// buttonClicked, painted buttons report through change listening, and a click on the Quelvar label
// reaches mouseDown. The live mode, view and mix mode buttons come in pairs: the pressed one is
// shown on and disabled, and the other is left enabled. The progress bar is built hidden and
// appears only through showCommProgressBar.
const juce::String kLiveModeHelp =
    "LIVE MODE allows you to monitor your mix in real time using your connected Vantor or any other audio "
    "interface.\n\nYou must first make port selections for both \"Output\" and \"Input\" under Settings | Audio "
    "Settings.\n\nPress the BYPASS button to route the input directly to the output, bypassing Tonmira.";

const juce::String kMixModeHelp =
    "Like a mixer, Tonmira normally blends the sounds of different IRs together in parallel.\n\nTonmira can also "
    "combine IRs in series. This allows you, for example, to consolidate a Cab IR and an exported Sonafit IR into a "
    "single IR.\n\nTo use this feature, load two or more IRs into Tonmira, set the IR MIXER mode to \"Series\" and "
    "send or save the combined IR.";

// Shown by enableLiveMode when live mode is asked for without an open audio device.
const juce::String kNoAudioDevice =
    "Live Mode needs an open audio device. Choose one under Settings | Audio Settings.";
} // namespace

void TonmiraDialog::initializeSkin()
{
    // Without a MainSkin section nothing is built and every widget pointer stays null, which is
    // why the rest of the code checks each one.
    const SkinSection mainSkin(skinManager, "MainSkin");
    if (!mainSkin)
        return;

    // Read once before building; the live mode button's builder captures this value.
    const bool liveMode = processing != nullptr && processing->getLiveModeEnabled();
    // The builders. Image buttons: listened to for actions and help; the frames are pictures.
    // Those not shown here are shown by the layout.
    auto imageButton = [this](std::unique_ptr<ZELDrawableButton>& button, bool listened, bool shown) {
        // The builder holds the member by reference and fills it when its row is read.
        return [this, &button, listened, shown](const SkinValues& w) {
            const auto name = w.name();
            button.reset(CreateZelDrawableButton(skinManager, w.element(), name, nullptr, false));
            button->setComponentID(name);
            // Listened buttons send their clicks to buttonClicked.
            if (listened)
                button->addListener(this);
            // Buttons built unshown are made visible later by initializeViewport's list.
            if (shown)
                addAndMakeVisible(*button);
        };
    };
    // Every painted button reports to this component as a change listener, then runs its row's own
    // extra step.
    auto paintedButton = [this](std::unique_ptr<ZELPaintedButton>& button, std::function<void()> then) {
        return [this, &button, then](const SkinValues& w) {
            const auto name = w.name();
            button.reset(CreatePaintedButton(skinManager, w.element(), false));
            button->setName(name);
            button->setComponentID(name);
            button->addChangeListener(this);
            then();
        };
    };
    auto label = [this](std::unique_ptr<ZELLabelComponent>& l, const juce::String& text) {
        return [this, &l, text](const SkinValues& w) {
            const auto name = w.name();
            l.reset(CreateLabel(skinManager, w.element(), name));
            l->setComponentID(name);
            // Labels are fixed text: not editable, and never squeezed horizontally.
            l->setEditable(false, false, false);
            l->setMinimumHorizontalScale(1.0f);
            l->setText(text, juce::dontSendNotification);
        };
    };

    // The SelectorBox and MixerBox handlers put their panels into viewportContent only when it
    // already exists, that is, after the SelectorMixerViewport handler has run.
    mainSkin.read({
        { "TonmiraAbout", imageButton(aboutButton, true, true) },
        { "liveModeHelp", imageButton(liveModeHelp, true, true) },
        { "QuelvarIcon", imageButton(quelvarIcon, true, true) },
        { "mixModeHelp", imageButton(mixModeHelp, true, false) },
        { "XAll", imageButton(xAll, true, false) },
        { "SelectorFrameTop", imageButton(selectorFrameTop, false, false) },
        { "SelectorFrameBottom", imageButton(selectorFrameBottom, false, false) },
        { "MixerFrameTop", imageButton(mixerFrameTop, false, false) },
        { "MixerFrameBottom", imageButton(mixerFrameBottom, false, false) },
        { "liveModeButton", paintedButton(liveModeButton, [this, liveMode] {
              // Starts in step with the engine's live mode at build time.
              liveModeButton->SetToggleState(liveMode);
              addAndMakeVisible(*liveModeButton);
          }) },
        { "liveModeBypassButton", paintedButton(liveModeBypassButton, [this] {
              // Stays disabled until enableLiveMode turns live mode on.
              liveModeBypassButton->setEnabled(false);
              addAndMakeVisible(*liveModeBypassButton);
          }) },
        // The mixer view is shown at start.
        { "mixerButton", paintedButton(mixerButton, [this] {
              addAndMakeVisible(*mixerButton);
              // The active view's button is disabled so it cannot be pressed again;
              // toggleMixerBrowser flips the pair.
              setEnabledZELPaintedButton(mixerButton.get(), false, ZELPaintedButton::eToggleOn);
          }) },
        { "browserButton", paintedButton(browserButton, [this] {
              addAndMakeVisible(*browserButton);
              setEnabledZELPaintedButton(browserButton.get(), true, ZELPaintedButton::eToggleOff);
          }) },
        // Parallel mixing at start.
        { "seriesButton", paintedButton(seriesButton, [this] {
              // Series and parallel are a pair like the view buttons; initializeViewport makes
              // them visible.
              setEnabledZELPaintedButton(seriesButton.get(), true, ZELPaintedButton::eToggleOff);
          }) },
        { "parallelButton", paintedButton(parallelButton, [this] {
              setEnabledZELPaintedButton(parallelButton.get(), false, ZELPaintedButton::eToggleOn);
          }) },
        { "QuelvarLabel",
          [this, build = label(quelvarLabel, "indicates Quelvar" + juce::String::charToString(kTonmiraQuelvarMark))](
              const SkinValues& w) {
              build(w);
              // Lets a click on the label reach mouseDown, which opens the Quelvar info box.
              quelvarLabel->addMouseListener(this, false);
              addAndMakeVisible(*quelvarLabel);
          } },
        { "mixModeLabel", label(mixModeLabel, "Mode") },
        { "TonmiraBackground", SkinPictureRow(backgroundImage) },
        { "SelectorMixerViewport",
          [this](const SkinValues& w) {
              viewportPosition = w.position();
              // This is both the visible height of the viewport and the starting height of its
              // content.
              viewportHeight = w.integer("height");
              viewportScrollBarPadding = w.integer("scrollBarPadding");
              viewport = std::make_unique<juce::Viewport>("Select & Mix Viewport");
              auto& bar = viewport->getVerticalScrollBar();
              bar.setColour(juce::ScrollBar::backgroundColourId, w.colour("scrollBarBackgroundColor"));
              bar.setColour(juce::ScrollBar::thumbColourId, w.colour("scrollBarThumbColor"));
              bar.setColour(juce::ScrollBar::trackColourId, w.colour("scrollBarTrackColor"));
              viewport->setScrollBarThickness(w.integer("scrollBarThickness"));
              // Starts empty; the select and mix panels are added into it by their own rows.
              viewportContent = std::make_unique<juce::Component>();
          } },
        { "SelectorBox",
          [this](const SkinValues& w) {
              selectorBoxPosition = w.position();
              // Passed this twice: once as parent and once through its Host interface.
              selectDialog = std::make_unique<SelectDialog>(this, static_cast<SelectDialog::Host*>(this));
              selectDialog->setComponentID(w.name());
              if (viewportContent != nullptr)
              {
                  viewportContent->addAndMakeVisible(*selectDialog);
                  selectDialog->initializeClassVariables();
                  selectDialog->setBounds(selectorBoxPosition.x, selectorBoxPosition.y,
                                          w.integer("width"), w.integer("height"));
                  selectDialog->addChangeListener(this);
              }
          } },
        { "MixerBox",
          [this](const SkinValues& w) {
              mixerBoxPosition = w.position();
              mixDialog = std::make_unique<MixDialog>(this, static_cast<MixDialog::Host*>(this));
              mixDialog->setComponentID(w.name());
              if (viewportContent != nullptr)
              {
                  viewportContent->addAndMakeVisible(*mixDialog);
                  mixDialog->setBounds(mixerBoxPosition.x, mixerBoxPosition.y, w.integer("width"),
                                       w.integer("height"));
              }
          } },
        { "BrowserBox",
          [this](const SkinValues& w) {
              // The browser's size comes from its icon image, placed at the skin's position.
              browserImage = w.image("icon");
              browserBoxPosition = w.position();
              // Not added here; initializeViewport adds it as a hidden child.
              browseDialog = std::make_unique<BrowseDialog>(this, static_cast<BrowseDialog::Host*>(this));
              browseDialog->setComponentID(w.name());
              browseDialog->initializeClassVariables(browserImage);
              browseDialog->setBounds(browserImage.getBounds().withPosition(browserBoxPosition));
          } },
        { "SaveExportBox",
          [this](const SkinValues& w) {
              saveExportImage = w.image("icon");
              saveExportBoxPosition = w.position();
              saveExportDialog = std::make_unique<SaveExportDialog>(this, static_cast<SaveExportDialog::Host*>(this));
              saveExportDialog->setComponentID(w.name());
              // Added to this component directly rather than to the viewport content, so it does
              // not scroll.
              addAndMakeVisible(*saveExportDialog);
              saveExportDialog->initializeClassVariables(saveExportImage);
              saveExportDialog->setBounds(saveExportBoxPosition.x, saveExportBoxPosition.y,
                                          saveExportImage.getWidth(), saveExportImage.getHeight());
          } },
        { "IRCaptureBackground", SkinPictureRow(irCaptureImage) },
        { "bubbleMessage", [this](const SkinValues& w) { bubbleStyle.readFromSkin(w); } },
        { "progressBar",
          [this](const SkinValues& w) {
              // The bar shows whatever progressValue holds.
              progressBar = std::make_unique<ZELProgressBar>(progressValue);
              progressBar->setColour(juce::ProgressBar::foregroundColourId, w.colour("foregroundColor"));
              progressBar->setColour(juce::ProgressBar::backgroundColourId, w.colour("backgroundColor"));
              progressBar->setBounds(w.rectangle("bounds"));
              // With no skin text, JUCE's own progress text stays.
              if (const auto text = w.text("text"); text.isNotEmpty())
                  progressBar->setTextToDisplay(text);
              // Hidden until showCommProgressBar.
              addChildComponent(*progressBar);
          } },
    });
}

void TonmiraDialog::initializeViewport()
{
    // The select panel and the mix panel stand side by side, 12 apart.
    const int contentWidth = (selectDialog != nullptr ? selectDialog->getWidth() : 0)
                             + (mixDialog != nullptr ? mixDialog->getWidth() : 0) + 12;
    if (viewport != nullptr)
    {
        // The padding widens the viewport so the scroll bar does not cover the content.
        viewport->setBounds(viewportPosition.x, viewportPosition.y, contentWidth + viewportScrollBarPadding,
                            viewportHeight);
        // False: the viewport does not own the content, which viewportContent keeps.
        viewport->setViewedComponent(viewportContent.get(), false);
        addAndMakeVisible(*viewport);
    }
    if (viewportContent != nullptr)
        viewportContent->setBounds(0, 0, contentWidth, viewportHeight);

    // Shows the widgets that initializeSkin built hidden, skipping any the skin lacked.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             selectorFrameTop.get(), selectorFrameBottom.get(), mixerFrameTop.get(), mixerFrameBottom.get(),
             mixModeLabel.get(), seriesButton.get(), parallelButton.get(), mixModeHelp.get(), xAll.get() })
        if (c != nullptr)
            addAndMakeVisible(c);
    // The IR browser lies over the mixer column and the export panel, hidden until its view is
    // chosen.
    if (browseDialog != nullptr)
        addChildComponent(*browseDialog);
    // The Quelvar note sits on the foot of the slot column.
    for (juce::Component* c : std::initializer_list<juce::Component*> { quelvarIcon.get(), quelvarLabel.get() })
        if (c != nullptr)
            c->toFront(false);
}

// Returns the first direct child whose name matches, or null. Panels inside the viewport content
// are not searched.
juce::Component* TonmiraDialog::getMainSkinWidget(const juce::String& name) const
{
    for (auto* c : getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

//==============================================================================
void TonmiraDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == aboutButton.get())
        showAboutBox();
    else if (button == quelvarIcon.get())
        showQuelvarInfoBox();
    else if (button == liveModeHelp.get())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, kLiveModeHelp);
    else if (button == mixModeHelp.get())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, kMixModeHelp);
    else if (button == xAll.get())
        removeAllIRs();
}

void TonmiraDialog::mouseDown(const juce::MouseEvent& e)
{
    if (quelvarLabel != nullptr && e.eventComponent == quelvarLabel.get())
        showQuelvarInfoBox();
}

// The about box lives only as long as this local AboutDialog, within the call.
void TonmiraDialog::showAboutBox() { AboutDialog about(skinManager); }

//==============================================================================
void TonmiraDialog::enableLiveMode(bool on)
{
    if (on)
    {
        if (mainWindow == nullptr || !mainWindow->isAudioDeviceOpen())
        {
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, kNoAudioDevice);
            // Turning on is refused: the warning is shown and on is forced to false, so the button
            // shows off and the engine is set off.
            on = false;
        }
    }
    // While the overlay covers the component, both live mode buttons stay disabled whatever the
    // mode.
    const bool covered = overlayCover.isCovering();
    if (liveModeButton != nullptr)
        setEnabledZELPaintedButton(liveModeButton.get(), !covered,
                                   on ? ZELPaintedButton::eToggleOn : ZELPaintedButton::eToggleOff);
    if (liveModeBypassButton != nullptr)
        setEnabledZELPaintedButton(liveModeBypassButton.get(), on && !covered, ZELPaintedButton::eToggleOff);
    if (processing != nullptr)
    {
        // The bypass button shows off, and so the engine's bypass is off too.
        processing->setBypassLiveMode(false, false);
        processing->setLiveModeEnabled(on);
    }
}

void TonmiraDialog::handleLiveModeBypassButton()
{
    if (processing != nullptr && liveModeBypassButton != nullptr)
        processing->setBypassLiveMode(liveModeBypassButton->GetToggleState() == ZELPaintedButton::eToggleOn, true);
}

// Whichever mode is active has its button on and disabled.
void TonmiraDialog::setCombineInSeries(bool series)
{
    if (seriesButton != nullptr)
        setEnabledZELPaintedButton(seriesButton.get(), !series,
                                   series ? ZELPaintedButton::eToggleOn : ZELPaintedButton::eToggleOff);
    if (parallelButton != nullptr)
        setEnabledZELPaintedButton(parallelButton.get(), series,
                                   series ? ZELPaintedButton::eToggleOff : ZELPaintedButton::eToggleOn);
}

bool TonmiraDialog::getBtnSeriesState() const
{
    // Reads false when the series button is missing.
    return seriesButton != nullptr && seriesButton->GetToggleState() == ZELPaintedButton::eToggleOn;
}

// The session records the mode first, then the buttons follow, then the engine is asked to remix.
void TonmiraDialog::handleMixModeButton(bool series)
{
    if (session != nullptr)
        session->setSerialMix(series);
    setCombineInSeries(series);
    if (processing != nullptr)
        processing->requestLiveMix();
}

void TonmiraDialog::paint(juce::Graphics& g)
{
    // Drawn unscaled at the origin; plain black fills in when the skin gave no background.
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, 0, 0);
    else
        g.fillAll(juce::Colours::black);
}

void TonmiraDialog::showCommProgressBar(bool show)
{
    // Does nothing when the bar is missing or already in the requested state.
    if (progressBar == nullptr || progressBar->isVisible() == show)
        return;
    progressBar->setVisible(show);
    updateCommProgress();
}

bool TonmiraDialog::isCommProgressBarVisible() const { return progressBar != nullptr && progressBar->isVisible(); }
