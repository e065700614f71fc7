/*
 * Shows an information box with a fixed text and an OK button, built from the skin section
 * "QuelvarInfoSkin" or, where that falls short, from plain fallback widgets. The constructor
 * builds the box and launches it at once as a dialog window. When the window closes, the launch
 * callback stores the result in modalResult and passes it to the owner's onClosed. A box deleted
 * while it is open deletes its window too.
 */
#include "QuelvarDialog.h"

#include "TonmiraMarks.h"
#include "TonmiraServices.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELMultiLineLabelComponent.h"

QuelvarDialog::QuelvarDialog(TonmiraServices* services, std::function<void(int)> onClosed)
    : closed(std::move(onClosed))
{
    // Stays 0 until the window reports a result.
    modalResult = 0;
    if (services != nullptr)
        skin = services->getTonmiraSkin();
    // The box must be built and sized before showQuelvarDialog, because the launch options take
    // its size.
    initializeSkin();
    showQuelvarDialog();
}

QuelvarDialog::~QuelvarDialog()
{
    if (okButton != nullptr)
        okButton->removeChangeListener(this);
    // A box deleted while open takes its window with it.
    if (auto* w = window.getComponent())
        delete w;
}

juce::String QuelvarDialog::getInfoText()
{
    return "Quelvar" + juce::String::charToString(kTonmiraQuelvarMark) +
           " is Orvane Audio Systems' proprietary technique to enhance the spectral resolution of an Impulse "
           "Response "
           "without adding excessive CPU burden and any additional latency.";
}

void QuelvarDialog::initializeSkin()
{
    const SkinSection section(skin, "QuelvarInfoSkin");
    if (!section)
    {
        initializePlainBox();
        return;
    }
    width = section.values().integer("width");
    height = section.values().integer("height");

    ToolDialogs::buildFromSkin(*this, section, background, {
        { "OkayButton",
          [this](const SkinValues& w) {
              okButton.reset(CreatePaintedButton(skin, w.element(), false));
              okButton->setName(w.name());
              okButton->setComponentID(w.name());
              okButton->addChangeListener(this);
              return okButton.get();
          } },
        { "QuelvarInfoLabel",
          [this](const SkinValues& w) {
              infoText = std::make_unique<ZELMultiLineLabelComponent>(
                  skin, w.integer("positionX"), w.integer("positionY"), w.integer("width"), w.integer("height"),
                  w.name(), getInfoText(), w.colour("backgroundColor"), w.colour("fontColor"), w.text("font"));
              return infoText.get();
          } },
    });
    // A section that gives no size (or no way to close it) still gives a box one can read and close.
    width = juce::jmax(width, kMinimumWidth);
    height = juce::jmax(height, kMinimumHeight);
    // The fallback adds only what is missing: a skinned OK button means no plain one, and a
    // skinned label means no second text.
    if (okButton == nullptr || infoText == nullptr)
        initializePlainBox();
    setSize(width, height);
}

void QuelvarDialog::initializePlainBox()
{
    width = juce::jmax(width, kMinimumWidth);
    height = juce::jmax(height, kMinimumHeight);
    if (infoText == nullptr)
    {
        // The text has a 16 px margin on each side and leaves 64 px at the bottom for the button.
        infoText = std::make_unique<ZELMultiLineLabelComponent>(
            skin, 16, 16, width - 32, height - 64, "QuelvarInfoLabel", getInfoText(),
            juce::Colours::transparentBlack, juce::Colours::black, juce::String());
        addAndMakeVisible(*infoText);
    }
    if (okButton == nullptr && plainOkButton == nullptr)
    {
        plainOkButton = std::make_unique<juce::TextButton>("OK");
        // A 72 by 24 button with 16 px from the bottom-right corner.
        plainOkButton->setBounds(width - 16 - 72, height - 16 - 24, 72, 24);
        plainOkButton->addListener(this);
        addAndMakeVisible(*plainOkButton);
    }
    setSize(width, height);
}

void QuelvarDialog::showQuelvarDialog()
{
    // Centred around the box's parent: it has none, so on the screen.
    ToolDialogs::fillLaunchOptions(boxOptions, "Tonmira 3 Quelvar Information", *this, getParentComponent());
    juce::Component::SafePointer<QuelvarDialog> self(this);
    window = ToolDialogs::launch(boxOptions,
                                 [self](int result)
                                 {
                                     // The SafePointer turns a result arriving after the box is
                                     // deleted into no work.
                                     if (self == nullptr)
                                         return;
                                     self->modalResult = result;
                                     // A copy: the owner may delete the box from inside it.
                                     if (auto onClosed = self->closed)
                                         onClosed(result);
                                 });
}

void QuelvarDialog::exitModalDialog(juce::Component* component, int result)
{
    ToolDialogs::exitModalDialog(component, result);
}

void QuelvarDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The skinned button reports its clicks as change messages, not through Button::Listener.
    if (okButton != nullptr && source == okButton.get())
        exitModalDialog(this, kOkResult);
}

void QuelvarDialog::buttonClicked(juce::Button* button)
{
    // Only the fallback button is registered here; the skinned one arrives through
    // changeListenerCallback.
    if (button == plainOkButton.get())
        exitModalDialog(this, kOkResult);
}
