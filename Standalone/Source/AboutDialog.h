#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SkinManager;
class ZELLabelComponent;
class ZELPaintedButton;

// The About box: the maker's logo, the version, a link to the README shipped beside the
// application and an OK button, built from the skin's "AboutSkin" section. Constructed with
// show set, it runs modally inside its constructor and returns once closed (OK or Return, Escape
// or the close button). A skin without the section gives a plain box of a minimum size with the
// version and an OK button, never an empty one.
class AboutDialog : public juce::Component, public juce::ChangeListener, private juce::Button::Listener
{
public:
    static constexpr int kMajor = 3, kMinor = 3, kPatch = 2;
    static constexpr int kBuildNumber = 0; // below 0 alpha, 1 to 1000 beta, above 1000 a release candidate
    static constexpr int kMinimumWidth = 320, kMinimumHeight = 120;
    static constexpr int kOkResult = 2;

    explicit AboutDialog(SkinManager* skin, bool show = true);
    ~AboutDialog() override;

    void initializeClassVariables();
    void initializeSkin();
    void showAboutBox();

    // "Version 3.3.2", with " beta 5", " RC 2" or " alpha 3" after it for such builds.
    static juce::String createVersionString(int buildNumber = kBuildNumber);

    // What the link opens: the README beside the application.
    juce::File getLinkTarget() const;
    // How the link is opened: in the web browser, a box naming the README when none could open
    // it (unless replaced, e.g. by a test).
    std::function<void(const juce::File&)> openLink;

    static constexpr const char* kNoBrowserForReadme = "No web browser could open the README:\n\n";

    int getModalResult() const { return modalResult; }
    ZELPaintedButton* getOkButton() const { return okButton.get(); }
    juce::Button* getPlainOkButton() const { return plainOkButton.get(); }
    ZELLabelComponent* getVersionLabel() const { return versionLabel.get(); }
    ZELLabelComponent* getLinkLabel() const { return linkLabel.get(); }
    juce::Label* getPlainVersionLabel() const { return plainVersionLabel.get(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void buttonClicked(juce::Button* button) override;
    void initializePlainBox();
    // OK is the box's default button: Return presses it wherever the focus is in the box's window.
    bool pressOkFor(const juce::KeyPress& key);

    struct ReturnPressesOk final : juce::KeyListener
    {
        explicit ReturnPressesOk(AboutDialog& b) : box(b) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override { return box.pressOkFor(key); }
        AboutDialog& box;
    };

    SkinManager* skinManager = nullptr;
    juce::Image logo;
    juce::Point<int> logoPosition;
    std::unique_ptr<ZELPaintedButton> okButton;
    std::unique_ptr<ZELLabelComponent> versionLabel, linkLabel;
    std::unique_ptr<juce::TextButton> plainOkButton;
    std::unique_ptr<juce::Label> plainVersionLabel;
    int width = 0, height = 0;
    int modalResult = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutDialog)
};
