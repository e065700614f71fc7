/*
 * Moves the central component's layout when tool drawers open or close and when the view switches.
 * handleToolsDrawer records a strip's drawer and changes the viewport content's height by one
 * drawer. When a drawer opens, two timers later scroll it into view: one waits for the animation
 * to end, the other steps the view down. toggleMixerBrowser swaps the mixer strips and the IR
 * browser, saving the content height and slot locations on the way to the browser and restoring
 * them on the way back; in the browser view, drawer changes only adjust what was saved. The
 * owner's parts are fetched again on each call and any of them may be null, and one animation
 * length, 0 or kAnimationLengthMs, is shared by every move.
 */
#include "TonmiraDrawers.h"

#include "Panels/BrowseDialog.h"
#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "UI/ZELPaintedButton.h"

#include <algorithm>

namespace
{
// The panels move at once for the life of the object, whatever the animation setting.
class ScopedImmediateMoves
{
public:
    // Saves each panel's animation length and sets it to 0; the destructor writes the saved length
    // back, so the panels return to their own setting. A null panel is skipped both ways.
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

TonmiraDrawers::TonmiraDrawers(Owner& o) : owner(o) {}

TonmiraDrawers::~TonmiraDrawers() { stop(); }

void TonmiraDrawers::stop()
{
    stopTimer(eTimerAutoScrollStart);
    stopTimer(eTimerAutoScrollStep);
    // Passing false leaves each animated component where it is at that moment instead of jumping
    // to its destination.
    animator.cancelAllAnimations(false);
}

bool TonmiraDrawers::isBrowserViewShown() const
{
    auto* browser = owner.getLayoutParts().browser;
    return browser != nullptr && browser->isVisible();
}

void TonmiraDrawers::toggleMixerBrowser(bool showMixer)
{
    const auto parts = owner.getLayoutParts();
    auto* browser = parts.browser;
    const bool browserShown = isBrowserViewShown();
    // Only a change of view with a browser to show moves anything; the height kept for the mixer
    // view stays its own otherwise. The buttons, which flip when pressed, show the view in any case.
    const bool switching = browser != nullptr && showMixer == browserShown;
    // mixerView is the view shown after this call: the requested one when switching, the current
    // one otherwise. For example, with the browser shown and showMixer false, switching is false
    // and mixerView is false, so the mixer button stays enabled and toggled off while the browser
    // button is disabled and toggled on.
    const bool mixerView = switching ? showMixer : !browserShown;
    if (parts.mixerButton != nullptr)
        setEnabledZELPaintedButton(parts.mixerButton, !mixerView,
                                   mixerView ? ZELPaintedButton::eToggleOn : ZELPaintedButton::eToggleOff);
    if (parts.browserButton != nullptr)
        setEnabledZELPaintedButton(parts.browserButton, mixerView,
                                   mixerView ? ZELPaintedButton::eToggleOff : ZELPaintedButton::eToggleOn);
    if (!switching)
        return;

    if (showMixer)
    {
        // The height saved on the way out, adjusted for any drawers that changed in the browser
        // view, comes back along with the slot places.
        resetViewportContainerHeight(savedContentHeight);
        if (parts.select != nullptr)
            parts.select->moveSlotsToSavedLocations();
    }
    else
    {
        savedContentHeight = parts.content != nullptr ? parts.content->getHeight() : 0;
        resetViewportContainerHeight(parts.viewHeight);
        if (parts.select != nullptr)
        {
            // Saving must come before moving to the defaults; in the other order the default
            // places would be saved as the user's.
            parts.select->saveCurrentSlotLocations();
            parts.select->moveSlotsToDefaultLocations();
        }
    }
    if (parts.mix != nullptr)
        parts.mix->setVisible(showMixer);
    if (parts.saveExport != nullptr)
        parts.saveExport->setVisible(showMixer);
    // Raises the browser above the mixer parts without taking keyboard focus.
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
    browser->updateScratchpadLocation();
}

void TonmiraDrawers::handleToolsDrawer(int strip, bool open)
{
    // An out-of-range strip is ignored, so drawerOpen is always indexed in range below.
    if (strip < 0 || strip >= (int) drawerOpen.size())
        return;
    const auto parts = owner.getLayoutParts();
    const bool browserShown = isBrowserViewShown();
    drawerOpen[(size_t) strip] = open;

    int newHeight = 0;
    if (auto* content = parts.content)
    {
        // From the height an animation still running would end at.
        const auto current = animator.isAnimating(content) ? animator.getComponentDestination(content)
                                                           : content->getBounds();
        // For example, if the content is animating from 400 to 464 and a second drawer opens, the
        // new height is 464 + 64 = 528, not 400 + 64, so a quick second press does not lose a
        // drawer's height.
        newHeight = current.getHeight() + (open ? kDrawerHeight : -kDrawerHeight);
    }

    // Only a drawer that opens is brought into view; a close drops a scroll still to come.
    if (open && animationLengthMs == kAnimationLengthMs && !browserShown)
    {
        // The scroll runs only with the animation on and the mixer view shown. It starts 10 ms
        // after the content's animation should end, so the strip position is read from the settled
        // layout.
        autoScrollPending = true;
        startTimer(eTimerAutoScrollStart, animationLengthMs + 10);
    }
    else if (!open)
    {
        // Only the pending start is dropped; a scroll already stepping on eTimerAutoScrollStep
        // runs to its end.
        autoScrollPending = false;
        stopTimer(eTimerAutoScrollStart);
    }

    if (parts.select != nullptr)
    {
        if (browserShown)
        {
            // Nothing moves in the browser view: the select panel's saved slot places and the
            // saved mixer height take the change, and the drawer is only marked, so the return to
            // the mixer view restores the right layout.
            parts.select->updateSavedSlotLocations(strip, open, false);
            updateSelectMixContainerSavedHeight(strip, open, 0);
            parts.select->setToolsDrawerOpen(strip, open);
        }
        else
            parts.select->handleToolsDrawer(strip, open);
    }
    if (parts.mix != nullptr)
        parts.mix->handleToolsDrawer(strip, open);

    // The content height and lastDrawerStrip change only in the mixer view; in the browser view
    // the content keeps the view height.
    if (!browserShown)
    {
        resetViewportContainerHeight(newHeight);
        lastDrawerStrip = strip;
    }
}

void TonmiraDrawers::closeDrawerOfRemovedIr(int strip)
{
    // isToolsDrawerOpen also rejects out-of-range strips, which keeps the index below in range.
    if (!isToolsDrawerOpen(strip))
        return;
    auto* mix = owner.getLayoutParts().mix;
    if (mix == nullptr)
        return;
    mix->closeToolsDrawer(strip);
    // Only the recorded state is cleared here; this method does not change the content height.
    drawerOpen[(size_t) strip] = false;
}

void TonmiraDrawers::resetViewportContainerHeight(int height) { setContentHeight(height, animationLengthMs > 0); }

void TonmiraDrawers::setContentHeight(int height, bool animate)
{
    auto* content = owner.getLayoutParts().content;
    if (content == nullptr)
        return;
    // Only the height changes; the position and width are kept.
    const auto target = content->getBounds().withHeight(height);
    if (!animate)
    {
        // Cancelling first keeps a running animation from overwriting these bounds on its next
        // step.
        animator.cancelAnimation(content, false);
        content->setBounds(target);
        return;
    }
    // Keeps full opacity and moves the real component rather than a proxy; start and end speeds of
    // 1.0 give a constant rate.
    animator.animateComponent(content, target, 1.0f, animationLengthMs, false, 1.0, 1.0);
}

void TonmiraDrawers::updateSelectMixContainerSavedHeight(int, bool open, int height)
{
    // For example, a saved height of 400 becomes 464 when a drawer opens in the browser view with
    // height 0, and goes back to 400 when it closes.
    if (height != 0)
        savedContentHeight = height;
    else
        savedContentHeight += open ? kDrawerHeight : -kDrawerHeight;
}

void TonmiraDrawers::closeDrawersOfEmptyStrips()
{
    for (int strip = 0; strip < (int) drawerOpen.size(); ++strip)
    {
        if (!drawerOpen[(size_t) strip] || owner.stripHoldsAnIr(strip))
            continue;
        const auto parts = owner.getLayoutParts();
        if (parts.mix != nullptr)
            parts.mix->setToolsButtonState(strip, false);
        // At once: the rows below move up now, not after the rest of the change has been drawn.
        const ScopedImmediateMoves immediately(parts.select, parts.mix);
        // With the room's length also 0 for the call, resetViewportContainerHeight sets the height
        // at once instead of animating; the old length is put back afterwards.
        const int length = animationLengthMs;
        animationLengthMs = 0;
        handleToolsDrawer(strip, false);
        animationLengthMs = length;
    }
    // This also runs when no drawer was open to begin with, since none_of is true for all-false
    // flags.
    if (std::none_of(drawerOpen.begin(), drawerOpen.end(), [](bool open) { return open; }))
        resetLayoutAfterRemovingAllIRs();
}

void TonmiraDrawers::resetLayoutAfterRemovingAllIRs()
{
    // All scroll state is dropped first, so no timer moves the view over the layout being reset.
    stopTimer(eTimerAutoScrollStart);
    stopTimer(eTimerAutoScrollStep);
    autoScrollPending = false;
    remainingScroll = 0;
    lastDrawerStrip = -1;
    const auto parts = owner.getLayoutParts();
    // Every open drawer closes at once, so that no row is left where a drawer pushed it.
    for (size_t strip = 0; strip < drawerOpen.size(); ++strip)
    {
        if (!drawerOpen[strip])
            continue;
        drawerOpen[strip] = false;
        if (parts.select != nullptr)
            parts.select->setToolsDrawerOpen((int) strip, false);
    }
    // The view height is the content's height with no drawer open.
    setContentHeight(parts.viewHeight, false);
    if (isBrowserViewShown())
    {
        // In the browser view, the height and slot places kept for the mixer view are reset as
        // well, so the return does not bring back drawer space.
        savedContentHeight = parts.viewHeight;
        if (parts.select != nullptr)
            parts.select->updateSavedSlotLocations(-1, false, true);
    }
    const ScopedImmediateMoves immediately(parts.select, parts.mix);
    if (parts.select != nullptr)
        parts.select->moveSlotsToDefaultLocations();
    if (parts.mix != nullptr)
        parts.mix->moveSlotsToDefaultLocations();
}

//==============================================================================
void TonmiraDrawers::timerCallback(int timerId)
{
    if (timerId == eTimerAutoScrollStep)
        performAutoScroll();
    else if (timerId == eTimerAutoScrollStart)
    {
        // The start timer fires once: it is stopped on its first tick.
        autoScrollPending = false;
        stopTimer(eTimerAutoScrollStart);
        initiateAutoScroll();
    }
}

void TonmiraDrawers::initiateAutoScroll()
{
    const auto parts = owner.getLayoutParts();
    // lastDrawerStrip is set only by handleToolsDrawer in the mixer view; before that, no scroll
    // happens.
    if (parts.viewport == nullptr || parts.mix == nullptr || lastDrawerStrip < 0)
        return;
    const int top = parts.mix->getSlotTopLeftPosition(lastDrawerStrip).y;
    const int stripHeight = parts.mix->getSlotHeight(false);
    // The pixels between the strip's top and the bottom edge of the view.
    const int visible = parts.viewHeight - (top - parts.viewport->getViewPositionY());
    // No scroll is needed when more than one drawer's height and at least the strip's own height
    // are visible. For example, with viewHeight 600, top 500, view position 0 and strip height
    // 200, visible is 100: that exceeds 64 but is under 200, so remainingScroll becomes 128 - 100
    // = 28.
    if (visible > kDrawerHeight && visible >= stripHeight)
        return;
    remainingScroll = kAutoScrollVisible - visible;
    // A visible part of 128 pixels or more gives a non-positive remainder, and no stepping starts.
    if (remainingScroll > 0)
        startTimer(eTimerAutoScrollStep, kAutoScrollStepMs);
}

void TonmiraDrawers::performAutoScroll()
{
    auto* viewport = owner.getLayoutParts().viewport;
    if (viewport == nullptr)
    {
        stopTimer(eTimerAutoScrollStep);
        return;
    }
    auto position = viewport->getViewPosition();
    // For example, 28 pixels go as a step of 16 and then one of 12, 16 ms apart; the last step
    // brings the remainder to 0 and stops the timer.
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

void TonmiraDrawers::toggleAnimationLength()
{
    // Flips between 0 and kAnimationLengthMs, passes the new length to both panels, then tells the
    // owner so it can keep the setting.
    animationLengthMs = animationLengthMs == 0 ? kAnimationLengthMs : 0;
    const auto parts = owner.getLayoutParts();
    if (parts.select != nullptr)
        parts.select->setAnimationLength(animationLengthMs);
    if (parts.mix != nullptr)
        parts.mix->setAnimationLength(animationLengthMs);
    owner.animationSwitched(isAnimationEnabled());
}
