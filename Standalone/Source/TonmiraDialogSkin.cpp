// The central component's face: the main skin's widgets, the viewport of the IR slots and the
// mixer strips, the progress bar and the bubble style.

#include "TonmiraDialog.h"

#include "TonmiraCommunicator.h"
#include "TonmiraProcessing.h"
#include "UI/SkinManager.h"
#include "ZELMidiProcessing.h"

namespace
{
juce::Colour colourAttribute(const juce::XmlElement& e, const char* name)
{
    return juce::Colour((juce::uint32) e.getStringAttribute(name).getHexValue64());
}

juce::Point<int> positionOf(const juce::XmlElement& e)
{
    return { e.getIntAttribute("positionX", 0), e.getIntAttribute("positionY", 0) };
}
} // namespace

void TonmiraDialog::initializeSkin()
{
    if (skinManager == nullptr || !skinManager->isSkinLoaded() || skinManager->getSkinXML() == nullptr)
        return;
    auto* mainSkin = skinManager->getSkinXML()->getChildByName("MainSkin");
    if (mainSkin == nullptr)
        return;

    auto image = [this](const juce::XmlElement& e) {
        return skinManager->getImageFromHashcodeAndTest(e.getStringAttribute("icon").hashCode64());
    };

    for (auto* widget : mainSkin->getChildWithTagNameIterator("Widget"))
    {
        const auto& w = *widget;
        const auto name = w.getStringAttribute("name");
        if (name == "TonmiraBackground")
            backgroundImage = image(w);
        else if (name == "SelectorMixerViewport")
        {
            viewportPosition = positionOf(w);
            viewportHeight = w.getIntAttribute("height", 0);
            viewportScrollBarPadding = w.getIntAttribute("scrollBarPadding", 0);
            viewport = std::make_unique<juce::Viewport>("Select & Mix Viewport");
            auto& bar = viewport->getVerticalScrollBar();
            bar.setColour(juce::ScrollBar::backgroundColourId, colourAttribute(w, "scrollBarBackgroundColor"));
            bar.setColour(juce::ScrollBar::thumbColourId, colourAttribute(w, "scrollBarThumbColor"));
            bar.setColour(juce::ScrollBar::trackColourId, colourAttribute(w, "scrollBarTrackColor"));
            viewport->setScrollBarThickness(w.getIntAttribute("scrollBarThickness", 0));
            viewportContent = std::make_unique<juce::Component>();
        }
        else if (name == "SelectorBox")
            selectorBoxPosition = positionOf(w);
        else if (name == "MixerBox")
            mixerBoxPosition = positionOf(w);
        else if (name == "BrowserBox")
        {
            browserImage = image(w);
            browserBoxPosition = positionOf(w);
        }
        else if (name == "SaveExportBox")
        {
            saveExportImage = image(w);
            saveExportBoxPosition = positionOf(w);
        }
        else if (name == "IRCaptureBackground")
            irCaptureImage = image(w);
        else if (name == "bubbleMessage")
        {
            const auto style = w.getIntAttribute("fontBold", 0) != 0 ? juce::Font::bold : juce::Font::plain;
            bubbleStyle.fontHeight = (float) w.getDoubleAttribute("fontSize", 0.0);
            bubbleStyle.font = skinManager->getFont(w.getStringAttribute("font"), bubbleStyle.fontHeight, style);
            bubbleStyle.textColour = colourAttribute(w, "fontColor");
            bubbleStyle.backgroundColour = colourAttribute(w, "backgroundColor");
            bubbleStyle.popTimeMs = w.getIntAttribute("bubblePopTime", 0);
        }
        else if (name == "progressBar")
        {
            progressBar = std::make_unique<juce::ProgressBar>(progressValue);
            progressBar->setColour(juce::ProgressBar::foregroundColourId, colourAttribute(w, "foregroundColor"));
            progressBar->setColour(juce::ProgressBar::backgroundColourId, colourAttribute(w, "backgroundColor"));
            progressBar->setBounds(juce::Rectangle<int>::fromString(w.getStringAttribute("bounds")));
            if (const auto text = w.getStringAttribute("text"); text.isNotEmpty())
                progressBar->setTextToDisplay(text);
            addChildComponent(*progressBar);
        }
    }
}

void TonmiraDialog::initializeViewport()
{
    // The select panel and the mix panel stand side by side, 12 apart.
    const int contentWidth = 12;
    if (viewport != nullptr)
    {
        viewport->setBounds(viewportPosition.x, viewportPosition.y, contentWidth + viewportScrollBarPadding,
                            viewportHeight);
        viewport->setViewedComponent(viewportContent.get(), false);
        addAndMakeVisible(*viewport);
    }
    if (viewportContent != nullptr)
        viewportContent->setBounds(0, 0, contentWidth, viewportHeight);
}

void TonmiraDialog::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, 0, 0);
    else
        g.fillAll(juce::Colours::black);
}

void TonmiraDialog::showCommProgressBar(bool show)
{
    if (progressBar == nullptr || progressBar->isVisible() == show)
        return;
    progressBar->setVisible(show);
    updateCommProgress();
}

bool TonmiraDialog::isCommProgressBarVisible() const { return progressBar != nullptr && progressBar->isVisible(); }
