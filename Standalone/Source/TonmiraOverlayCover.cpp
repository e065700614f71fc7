/*
 * Keeps a list of watched overlays and a covering flag; each visibility change recomputes whether
 * any overlay is visible and calls the callback only when that answer flips.
 */
#include "TonmiraOverlayCover.h"

#include <algorithm>

TonmiraOverlayCover::TonmiraOverlayCover(std::function<void(bool covered)> coverChanged)
    : changed(std::move(coverChanged))
{
}

TonmiraOverlayCover::~TonmiraOverlayCover()
{
    for (auto* overlay : overlays)
        overlay->removeComponentListener(this);
}

void TonmiraOverlayCover::watch(juce::Component& overlay)
{
    // Watching the same overlay twice is ignored, so it is listened to once and its pointer stored
    // once.
    if (std::find(overlays.begin(), overlays.end(), &overlay) != overlays.end())
        return;
    overlays.push_back(&overlay);
    overlay.addComponentListener(this);
    // An overlay already visible when watched makes the cover report at once.
    update();
}

void TonmiraOverlayCover::componentBeingDeleted(juce::Component& overlay)
{
    // Overlays go with the window, after what lies under them may have gone: nothing to tell.
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &overlay), overlays.end());
}

void TonmiraOverlayCover::update()
{
    const bool shown = std::any_of(overlays.begin(), overlays.end(), [](auto* o) { return o->isVisible(); });
    if (shown == covering)
        return;
    covering = shown;
    if (changed)
        changed(shown);
}
