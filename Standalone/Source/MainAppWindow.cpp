#include "MainAppWindow.h"

namespace
{
class PlaceholderContent final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202226)); }
};
} // namespace

MainAppWindow::MainAppWindow()
    : juce::DocumentWindow(kWindowName, juce::Colour(0xff202226),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar(false);
    auto* content = new PlaceholderContent();
    content->setSize(kContentWidth, kContentHeight);
    setContentOwned(content, true);
    setResizable(false, false);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

MainAppWindow::~MainAppWindow() = default;

void MainAppWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
