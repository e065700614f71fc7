// The central component's drawers: a mixer strip's tools drawer opening and closing, the height of
// the viewport's content and the scroll that follow it, the mixer and IR browser views, and the one
// animation length that every movement shares.

#include "TonmiraDialog.h"

#include "Panels/BrowseDialog.h"
#include "Panels/MixDialog.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/TonmiraMixerSlotComponent.h"
#include "TonmiraPreferences.h"
#include "TonmiraSession.h"

#include <algorithm>

namespace
{
// The panels move at once for the life of the object, whatever the animation setting.
class ScopedImmediateMoves
{
public:
    ScopedImmediateMoves(SelectDialog* s, MixDialog* m) : select(s), mix(m)
    {
        if (select != nullptr)
        {
            selectLength = select->getAnimationLength();
            select->setAnimationLength(0);
        }
        if (mix != nullptr)
        {
            mixLength = mix->getAnimationLength();
            mix->setAnimationLength(0);
        }
    }
    ~ScopedImmediateMoves()
    {
        if (select != nullptr)
            select->setAnimationLength(selectLength);
        if (mix != nullptr)
            mix->setAnimationLength(mixLength);
    }

private:
    SelectDialog* select;
    MixDialog* mix;
    int selectLength = 0, mixLength = 0;
};
} // namespace

juce::Component* TonmiraDialog::browserView() const { return browseDialog.get(); }

bool TonmiraDialog::isBrowserViewShown() const
{
    auto* browser = browserView();
    return browser != nullptr && browser->isVisible();
}

void TonmiraDialog::toggleMixerBrowser(bool showMixer)
{
    auto* browser = browserView();
    const bool browserShown = isBrowserViewShown();
    // Only a change of view with a browser to show moves anything; the height kept for the mixer
    // view stays its own otherwise. The buttons, which flip when pressed, show the view in any case.
    const bool switching = browser != nullptr && showMixer == browserShown;
    const bool mixerView = switching ? showMixer : !browserShown;
    if (mixerButton != nullptr)
        setEnabledZELPaintedButton(mixerButton.get(), !mixerView,
                                   mixerView ? ZELPaintedButton::eToggleOn : ZELPaintedButton::eToggleOff);
    if (browserButton != nullptr)
        setEnabledZELPaintedButton(browserButton.get(), mixerView,
                                   mixerView ? ZELPaintedButton::eToggleOff : ZELPaintedButton::eToggleOn);
    if (!switching)
        return;

    if (showMixer)
    {
        resetViewportContainerHeight(savedContentHeight);
        if (selectDialog != nullptr)
            selectDialog->moveSlotsToSavedLocations();
    }
    else
    {
        savedContentHeight = viewportContent != nullptr ? viewportContent->getHeight() : 0;
        resetViewportContainerHeight(viewportHeight);
        if (selectDialog != nullptr)
        {
            selectDialog->saveCurrentSlotLocations();
            selectDialog->moveSlotsToDefaultLocations();
        }
    }
    if (mixDialog != nullptr)
        mixDialog->setVisible(showMixer);
    if (saveExportDialog != nullptr)
        saveExportDialog->setVisible(showMixer);
    if (!showMixer)
        browser->toFront(false);
    // Faded over the animation length; at once with the animation off.
    if (animationLengthMs == 0)
        browser->setAlpha(1.0f);
    else if (showMixer)
        animator.fadeOut(browser, animationLengthMs);
    else
        animator.fadeIn(browser, animationLengthMs);
    browser->setVisible(!showMixer);
    browseDialog->updateScratchpadLocation();
}

void TonmiraDialog::handleToolsDrawer(int strip, bool open)
{
    if (strip < 0 || strip >= (int) drawerOpen.size())
        return;
    const bool browserShown = isBrowserViewShown();
    drawerOpen[(size_t) strip] = open;

    int newHeight = 0;
    if (viewportContent != nullptr)
    {
        // From the height an animation still running would end at.
        const auto current = animator.isAnimating(viewportContent.get())
                                 ? animator.getComponentDestination(viewportContent.get())
                                 : viewportContent->getBounds();
        newHeight = current.getHeight() + (open ? kDrawerHeight : -kDrawerHeight);
    }

    // Only a drawer that opens is brought into view; a close drops a scroll still to come.
    if (open && animationLengthMs == kAnimationLengthMs && !browserShown)
    {
        autoScrollPending = true;
        startTimer(eTimerAutoScrollStart, animationLengthMs + 10);
    }
    else if (!open)
    {
        autoScrollPending = false;
        stopTimer(eTimerAutoScrollStart);
    }

    if (selectDialog != nullptr)
    {
        if (browserShown)
        {
            selectDialog->updateSavedSlotLocations(strip, open, false);
            updateSelectMixContainerSavedHeight(strip, open, 0);
            if (auto* slot = selectDialog->getSlot(strip))
                slot->setToolsDrawerOpen(open);
        }
        else
            selectDialog->handleToolsDrawer(strip, open);
    }
    if (mixDialog != nullptr)
        mixDialog->handleToolsDrawer(strip, open);

    if (!browserShown)
    {
        resetViewportContainerHeight(newHeight);
        lastDrawerStrip = strip;
    }
}

void TonmiraDialog::resetViewportContainerHeight(int height) { setContentHeight(height, animationLengthMs > 0); }

void TonmiraDialog::setContentHeight(int height, bool animate)
{
    if (viewportContent == nullptr)
        return;
    const auto target = viewportContent->getBounds().withHeight(height);
    if (!animate)
    {
        animator.cancelAnimation(viewportContent.get(), false);
        viewportContent->setBounds(target);
        return;
    }
    animator.animateComponent(viewportContent.get(), target, 1.0f, animationLengthMs, false, 1.0, 1.0);
}

void TonmiraDialog::updateSelectMixContainerSavedHeight(int, bool open, int height)
{
    if (height != 0)
        savedContentHeight = height;
    else
        savedContentHeight += open ? kDrawerHeight : -kDrawerHeight;
}

void TonmiraDialog::closeDrawersOfEmptyStrips()
{
    for (int strip = 0; strip < (int) drawerOpen.size(); ++strip)
    {
        juce::String path;
        if (session != nullptr)
            session->getPath(strip, path);
        if (!drawerOpen[(size_t) strip] || path.isNotEmpty())
            continue;
        if (mixDialog != nullptr)
            if (auto* s = mixDialog->getStrip(strip))
                s->setToolsButtonState(false);
        // At once: the rows below move up now, not after the rest of the change has been drawn.
        const ScopedImmediateMoves immediately(selectDialog.get(), mixDialog.get());
        const int length = animationLengthMs;
        animationLengthMs = 0;
        handleToolsDrawer(strip, false);
        animationLengthMs = length;
    }
    if (std::none_of(drawerOpen.begin(), drawerOpen.end(), [](bool open) { return open; }))
        resetLayoutAfterRemovingAllIRs();
}

void TonmiraDialog::resetLayoutAfterRemovingAllIRs()
{
    stopTimer(eTimerAutoScrollStart);
    stopTimer(eTimerAutoScrollStep);
    autoScrollPending = false;
    remainingScroll = 0;
    lastDrawerStrip = -1;
    // Every open drawer closes at once, so that no row is left where a drawer pushed it.
    for (size_t strip = 0; strip < drawerOpen.size(); ++strip)
    {
        if (!drawerOpen[strip])
            continue;
        drawerOpen[strip] = false;
        if (selectDialog != nullptr)
            if (auto* slot = selectDialog->getSlot((int) strip))
                slot->setToolsDrawerOpen(false);
    }
    setContentHeight(viewportHeight, false);
    if (isBrowserViewShown())
    {
        savedContentHeight = viewportHeight;
        if (selectDialog != nullptr)
            selectDialog->updateSavedSlotLocations(-1, false, true);
    }
    const ScopedImmediateMoves immediately(selectDialog.get(), mixDialog.get());
    if (selectDialog != nullptr)
        selectDialog->moveSlotsToDefaultLocations();
    if (mixDialog != nullptr)
        mixDialog->moveSlotsToDefaultLocations();
}

//==============================================================================
void TonmiraDialog::timerCallback(int timerId)
{
    if (timerId == eTimerAutoScrollStep)
        performAutoScroll();
    else if (timerId == eTimerAutoScrollStart)
    {
        autoScrollPending = false;
        stopTimer(eTimerAutoScrollStart);
        initiateAutoScroll();
    }
}

void TonmiraDialog::initiateAutoScroll()
{
    if (viewport == nullptr || mixDialog == nullptr || lastDrawerStrip < 0)
        return;
    const int top = mixDialog->getSlotTopLeftPosition(lastDrawerStrip).y;
    const int stripHeight = mixDialog->getSlotHeight(false);
    // The pixels between the strip's top and the bottom edge of the view.
    const int visible = viewportHeight - (top - viewport->getViewPositionY());
    if (visible > kDrawerHeight && visible >= stripHeight)
        return;
    remainingScroll = kAutoScrollVisible - visible;
    if (remainingScroll > 0)
        startTimer(eTimerAutoScrollStep, kAutoScrollStepMs);
}

void TonmiraDialog::performAutoScroll()
{
    if (viewport == nullptr)
    {
        stopTimer(eTimerAutoScrollStep);
        return;
    }
    auto position = viewport->getViewPosition();
    const int step = juce::jmin(remainingScroll, kAutoScrollStep);
    position.y += step;
    remainingScroll -= step;
    viewport->setViewPosition(position);
    if (remainingScroll <= 0)
    {
        remainingScroll = 0;
        stopTimer(eTimerAutoScrollStep);
    }
}

void TonmiraDialog::toggleAnimationLength()
{
    animationLengthMs = animationLengthMs == 0 ? kAnimationLengthMs : 0;
    if (selectDialog != nullptr)
        selectDialog->setAnimationLength(animationLengthMs);
    if (mixDialog != nullptr)
        mixDialog->setAnimationLength(animationLengthMs);
    if (preferences != nullptr)
        preferences->enableAnimation = animationLengthMs == kAnimationLengthMs;
}
