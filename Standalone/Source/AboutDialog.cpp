/*
 * Builds and runs the About box. The constructor resets the members, then lays the box out from
 * the skin's "AboutSkin" section, falling back to a plain box made of a framework label and
 * button; it shows the box modally when asked. Either OK button, or Return with no modifier, ends
 * the modal loop with kOkResult. A click on the link label opens README.md from the executable's
 * folder in the web browser, and a browser that fails is reported later through a warning alert.
 */
#include "AboutDialog.h"

#include "ZELModalLoop.h"

#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "ZELAlerts.h"
#include "ZELUtilities.h"
#include "ZELWebBrowser.h"

AboutDialog::AboutDialog(SkinManager* skin, bool show) : skinManager(skin)
{
    initializeClassVariables();
    initializeSkin();
    if (show)
        showAboutBox();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::initializeClassVariables()
{
    logo = {};
    logoPosition = {};
    okButton.reset();
    versionLabel.reset();
    linkLabel.reset();
    width = height = 0;
    modalResult = 0;
    // openLink is a replaceable function; mouseDown calls it only when it is set. The path is
    // captured by value because the callback runs after the click handler has returned.
    openLink = [](const juce::File& file) {
        ZELWebBrowser_Get().open(file, [path = file.getFullPathName()](bool opened) {
            if (!opened)
                ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kNoBrowserForReadme + path);
        });
    };
}

juce::String AboutDialog::createVersionString(int buildNumber)
{
    auto text = juce::String::formatted("Version %d.%d.%d", kMajor, kMinor, kPatch);
    // For example, -3 appends " alpha 3", 0 appends nothing, 1000 appends " beta 1000" and 1001
    // appends " RC 1".
    if (buildNumber < 0)
        text << " alpha " << -buildNumber;
    else if (buildNumber >= 1 && buildNumber <= 1000)
        text << " beta " << buildNumber;
    else if (buildNumber > 1000)
        text << " RC " << buildNumber - 1000;
    return text;
}

juce::File AboutDialog::getLinkTarget() const { return juce::File(getDocumentPath()).getChildFile("README.md"); }

void AboutDialog::initializeSkin()
{
    const SkinSection section(skinManager, "AboutSkin");
    if (!section)
    {
        initializePlainBox();
        return;
    }
    width = section.values().integer("width");
    height = section.values().integer("height");

    auto label = [this](std::unique_ptr<ZELLabelComponent>& l, std::function<void()> then) {
        // l refers to the member pointer itself, so the reset fills the dialog's own field. then()
        // runs after the label exists and before it is shown.
        return [this, &l, then](const SkinValues& w) {
            l.reset(CreateLabel(skinManager, w.element(), w.name()));
            l->setEditable(false, false, false);
            l->setMinimumHorizontalScale(1.0f);
            then();
            addAndMakeVisible(*l);
        };
    };
    section.read({
        { "okButton",
          [this](const SkinValues& w) {
              okButton.reset(CreatePaintedButton(skinManager, w.element(), false));
              okButton->setName(w.name());
              okButton->addChangeListener(this);
              addAndMakeVisible(*okButton);
          } },
        { "OrvaneLogo", SkinPictureRow(logo, &logoPosition) },
        { "verionLabel",
          label(versionLabel, [this] { versionLabel->setText(createVersionString(), juce::dontSendNotification); }) },
        { "linkLabel", label(linkLabel,
                             [this] {
                                 linkLabel->setText("Open the README: what Tonmira 3 does", juce::dontSendNotification);
                                 linkLabel->setMouseCursor(juce::MouseCursor::PointingHandCursor);
                                 // The dialog listens to the label, so mouseDown receives its
                                 // clicks and picks them out by eventComponent.
                                 linkLabel->addMouseListener(this, false);
                             }) },
    });
    // A section that gives no size still gets a box one can read and close.
    width = juce::jmax(width, kMinimumWidth);
    height = juce::jmax(height, kMinimumHeight);
    // A skin without an OK button still gets the plain one, so the box can be closed; the plain
    // version label is added only when the skin gave none.
    if (okButton == nullptr)
        initializePlainBox();
    setSize(width, height);
}

void AboutDialog::initializePlainBox()
{
    width = juce::jmax(width, kMinimumWidth);
    height = juce::jmax(height, kMinimumHeight);
    if (versionLabel == nullptr)
    {
        plainVersionLabel = std::make_unique<juce::Label>("verionLabel", "Tonmira 3  " + createVersionString());
        plainVersionLabel->setColour(juce::Label::textColourId, juce::Colours::black);
        plainVersionLabel->setBounds(16, 16, width - 32, 24);
        addAndMakeVisible(*plainVersionLabel);
    }
    plainOkButton = std::make_unique<juce::TextButton>("OK");
    // The button sits 16 pixels in from the bottom-right corner: in a 400 by 200 box, for example,
    // it lands at (312, 160).
    plainOkButton->setBounds(width - 16 - 72, height - 16 - 24, 72, 24);
    plainOkButton->addListener(this);
    addAndMakeVisible(*plainOkButton);
    setSize(width, height);
}

void AboutDialog::showAboutBox()
{
    juce::DialogWindow::LaunchOptions options;
    ToolDialogs::fillLaunchOptions(options, "About Tonmira", *this, getParentComponent());
   #if JUCE_MODAL_LOOPS_PERMITTED
    ToolDialogs::ToolWindow window(options);
    ReturnPressesOk returnKey(*this);
    window.addKeyListener(&returnKey);
    window.setVisible(true);
    // Without modal loops the box is not shown here, and modalResult keeps the 0 it was given.
    modalResult = ZELModalLoop_Run(window);
    // The listener lives on this stack frame, so it must be removed before the function returns.
    window.removeKeyListener(&returnKey);
   #endif
}

bool AboutDialog::pressOkFor(const juce::KeyPress& key)
{
    // Returning false passes Return with a modifier on to other handlers.
    if (!key.isKeyCode(juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown())
        return false;
    // The skinned button takes precedence over the plain one.
    if (okButton != nullptr && okButton->isEnabled())
        okButton->ExecuteButtonPress();
    else if (plainOkButton != nullptr && plainOkButton->isEnabled())
        plainOkButton->triggerClick();
    else
        return false;
    return true;
}

void AboutDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (okButton != nullptr && source == okButton.get())
        ToolDialogs::exitModalDialog(this, kOkResult);
}

void AboutDialog::buttonClicked(juce::Button* button)
{
    if (button == plainOkButton.get())
        ToolDialogs::exitModalDialog(this, kOkResult);
}

void AboutDialog::mouseDown(const juce::MouseEvent& e)
{
    if (linkLabel != nullptr && e.eventComponent == linkLabel.get() && openLink)
        openLink(getLinkTarget());
}

void AboutDialog::paint(juce::Graphics& g)
{
    // The logo is drawn only when the skin supplied a valid image.
    if (logo.isValid())
        g.drawImageAt(logo, logoPosition.x, logoPosition.y);
}
