#include "AboutDialog.h"

#include "ZELModalLoop.h"

#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "ZELUtilities.h"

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
    openLink = [](const juce::File& file) { file.startAsProcess(); };
}

juce::String AboutDialog::createVersionString(int buildNumber)
{
    auto text = juce::String::formatted("Version %d.%d.%d", kMajor, kMinor, kPatch);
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
    auto* root = skinManager != nullptr && skinManager->isSkinLoaded() ? skinManager->getSkinXML() : nullptr;
    auto* section = root != nullptr ? root->getChildByName("AboutSkin") : nullptr;
    if (section == nullptr)
    {
        initializePlainBox();
        return;
    }
    width = section->getIntAttribute("width", 0);
    height = section->getIntAttribute("height", 0);

    for (auto* widget : section->getChildWithTagNameIterator("Widget"))
    {
        const auto name = widget->getStringAttribute("name");
        if (name == "okButton")
        {
            okButton.reset(CreatePaintedButton(skinManager, widget, false));
            okButton->setName(name);
            okButton->addChangeListener(this);
            addAndMakeVisible(*okButton);
        }
        else if (name == "OrvaneLogo")
        {
            logo = skinManager->getImageFromHashcodeAndTest(widget->getStringAttribute("icon").hashCode64());
            logoPosition = { widget->getIntAttribute("positionX", 0), widget->getIntAttribute("positionY", 0) };
        }
        else if (name == "verionLabel" || name == "linkLabel")
        {
            auto& label = name == "linkLabel" ? linkLabel : versionLabel;
            label.reset(CreateLabel(skinManager, widget, name));
            label->setEditable(false, false, false);
            label->setMinimumHorizontalScale(1.0f);
            if (name == "linkLabel")
            {
                label->setText("Open the README: what Tonmira 3 does", juce::dontSendNotification);
                label->setMouseCursor(juce::MouseCursor::PointingHandCursor);
                label->addMouseListener(this, false);
            }
            else
                label->setText(createVersionString(), juce::dontSendNotification);
            addAndMakeVisible(*label);
        }
    }
    // A section that gives no size still gets a box one can read and close.
    width = juce::jmax(width, kMinimumWidth);
    height = juce::jmax(height, kMinimumHeight);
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
    juce::Component::SafePointer<juce::Component> before(juce::TopLevelWindow::getActiveTopLevelWindow());
    {
        ToolDialogs::ToolWindow window(options);
        window.setVisible(true);
        modalResult = ZELModalLoop_Run(window);
    }
    ToolDialogs::reactivate(before.getComponent());
   #endif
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
    if (logo.isValid())
        g.drawImageAt(logo, logoPosition.x, logoPosition.y);
}
