#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SkinManager;
class TonmiraServices;
class ZELDrawableButton;
class ZELLabelComponent;
class ZELMultiLineLabelComponent;
class ZELPaintedButton;

// The Quelvar information box: one paragraph on the Quelvar IR format and an OK button, in a
// modal window titled "Tonmira 3 Quelvar Information". Built from the skin section
// "QuelvarInfoSkin"; a skin without it gives a plain box of a minimum size with the same text
// and an OK button.
//
// The box opens in its constructor and the constructor returns at once: there is no modal
// loop. When the box closes (2 for OK, 0 for Escape and the close button) the result is kept
// and onClosed, when given, runs with it; the owner deletes the box from there.
class QuelvarDialog : public juce::Component, public juce::ChangeListener, private juce::Button::Listener
{
public:
    static constexpr int kMinimumWidth = 360, kMinimumHeight = 120;
    static constexpr int kOkResult = 2;

    explicit QuelvarDialog(TonmiraServices* services, std::function<void(int)> onClosed = nullptr);
    ~QuelvarDialog() override;

    void initializeSkin();
    void showQuelvarDialog();
    static void exitModalDialog(juce::Component* component, int result);

    // The paragraph, with the format's mark (code 209) after its name.
    static juce::String getInfoText();

    int getModalResult() const { return modalResult; }
    ZELPaintedButton* getOkButton() const { return okButton.get(); }
    juce::Button* getPlainOkButton() const { return plainOkButton.get(); }
    ZELMultiLineLabelComponent* getInfoLabel() const { return infoText.get(); }
    juce::DialogWindow* getWindow() const { return window.getComponent(); }

    void mouseDown(const juce::MouseEvent&) override {}
    void paint(juce::Graphics&) override {}
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void buttonClicked(juce::Button* button) override;
    void initializePlainBox();

    std::unique_ptr<ZELDrawableButton> background;
    std::unique_ptr<ZELPaintedButton> okButton;
    std::unique_ptr<ZELMultiLineLabelComponent> infoText;
    std::unique_ptr<juce::TextButton> plainOkButton;
    juce::DialogWindow::LaunchOptions boxOptions;
    SkinManager* skin = nullptr;
    int modalResult = 0;
    int width = 0, height = 0;
    std::function<void(int)> closed;
    juce::Component::SafePointer<juce::DialogWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelvarDialog)
};
