/*
 * Holds the eight mixer strips, each built by a skin row named "slider1" to "slider8" and handed
 * to the drawer-row layout, so that an opening tools drawer can shift the strips below it. Nearly
 * every per-slot call goes through getStrip, which returns null for a slot outside 0..7 or a strip
 * not yet built, so such calls do nothing. refreshFromSession first disables and zeroes every
 * strip, then enables and fills only the slots that a session record names with a path.
 * mixerEnabled is set by any enabling call and cleared once no strip is enabled.
 */
#include "MixDialog.h"

#include "TonmiraProcessing.h"
#include "UI/SkinModel.h"

MixDialog::MixDialog(TonmiraServices* s, Host* h) : TonmiraServiceFields(s), services(s), host(h)
{
    // The panel paints nothing, so whatever lies behind it must show through.
    setOpaque(false);
}

// Members are destroyed only after this body runs, so the strips still exist here; passing false
// stops each move without jumping the strip to its end position.
MixDialog::~MixDialog() { rows.getAnimator().cancelAllAnimations(false); }

void MixDialog::initializeSkin()
{
    std::vector<SkinWidgetRow> table;
    // The skin name carries a 1-based number and the slot a 0-based one: "slider3" builds the
    // strip for slot 2 and stores it in strips[2].
    for (int n = 1; n <= kStripCount; ++n)
        table.push_back({ "slider" + juce::String(n), [this, n](const SkinValues& w) {
                             auto& holder = strips[(size_t) n - 1];
                             holder = std::make_unique<TonmiraMixerSlotComponent>(services, host, (IR_INDEX) (n - 1));
                             holder->setComponentID(w.name());
                             addAndMakeVisible(*holder);
                             holder->setTopLeftPosition(w.position());
                             // The layout receives the strip with its skin position; moveRowsBelow
                             // and moveToDefaultPositions later move it relative to that position.
                             rows.setRow(n - 1, holder.get(), w.position());
                             // A new strip stays disabled until a session record or
                             // setSliderEnabled turns its slot on.
                             holder->setEnabled(false);
                         } });
    // A row missing from the section builds no strip, and that entry stays null.
    SkinSection(skin, "MixerSlotSkin").read(table);
}

void MixDialog::initializeSoloMode()
{
    // Without a host the strips keep their default solo mode.
    if (host != nullptr && host->isSingleSoloModeEnabled())
        handleSingleSoloMode(true);
}

TonmiraMixerSlotComponent* MixDialog::getStrip(int slot) const
{
    return slot >= 0 && slot < kStripCount ? strips[(size_t) slot].get() : nullptr;
}

void MixDialog::refreshFromSession(TonmiraSession* session)
{
    // Every slot is reset first, so a slot that no record names ends disabled at a level of 0.0.
    for (int i = 0; i < kStripCount; ++i)
    {
        initializeSliderValue(0.0, i);
        setSliderEnabled(i, false);
    }
    if (session == nullptr || session->getSessionIrs() == nullptr)
        return;
    const auto* records = session->getSessionIrs();
    for (int r = 0; r < TonmiraSession::getSessionIrsMaxCount(); ++r)
    {
        const auto& record = records[r];
        // Records are indexed by slot, not by position in the array; an index of 8 or more, or a
        // record without a path, has no strip to fill.
        if (record.index >= (uint32_t) kStripCount || record.path.isEmpty())
            continue;
        const int i = (int) record.index;
        setSliderEnabled(i, true);
        initializeSliderValue(record.level, i);
        setMuteEnabled(i, record.mute);
        setSoloEnabled(i, record.solo);
        setPhaseInvert(i, record.phaseInvert);
        // Delay and both cut values come from the session by strip index rather than from the
        // record.
        setDelayValue(i, session->getDelay(i));
        setHiCutValue(i, session->getHighCut(i));
        setLowCutValue(i, session->getLowCut(i));
    }
}

void MixDialog::initializeSliderValue(double dB, int slot)
{
    if (auto* s = getStrip(slot))
        s->initializeSliderValue(dB);
}

void MixDialog::setSliderEnabled(int slot, bool enabled)
{
    if (auto* s = getStrip(slot))
        s->setEnabled(enabled);
    // Enabling turns the mixer on even before the check below; the scan then clears it when no
    // strip ends up enabled, for example after the last enabled slot is switched off.
    if (enabled)
        mixerEnabled = true;
    bool any = false;
    for (auto& s : strips)
        any = any || (s != nullptr && s->isEnabled());
    if (!any)
        mixerEnabled = false;
}

void MixDialog::setMuteEnabled(int slot, bool on)
{
    if (auto* s = getStrip(slot))
        s->setMuteEnabled(on);
}

void MixDialog::setSoloEnabled(int slot, bool on)
{
    if (auto* s = getStrip(slot))
        s->setSoloEnabled(on);
}

void MixDialog::setPhaseInvert(int slot, bool inverted)
{
    if (auto* s = getStrip(slot))
        s->setPhaseInvert(inverted);
}

void MixDialog::setDelayValue(int slot, double ms)
{
    if (auto* s = getStrip(slot))
        s->setDelayValue(ms);
}

void MixDialog::setHiCutValue(int slot, double hz)
{
    if (auto* s = getStrip(slot))
        s->setHiCutValue(hz);
}

void MixDialog::setLowCutValue(int slot, double hz)
{
    if (auto* s = getStrip(slot))
        s->setLowCutValue(hz);
}

void MixDialog::resetTools(int slot)
{
    if (auto* s = getStrip(slot))
        s->resetTools();
}

void MixDialog::closeToolsDrawer(int slot)
{
    if (auto* s = getStrip(slot))
        s->handleBtnToolsClose();
}

// Only the positions change; the tools button of the strip keeps its state (see
// setToolsButtonState).
void MixDialog::handleToolsDrawer(int slot, bool open) { rows.moveRowsBelow(slot, open); }

void MixDialog::moveSlotsToDefaultLocations()
{
    rows.moveToDefaultPositions();
    // Once every strip is back in its place, no drawer is open, so every tools button is shown
    // closed.
    for (int j = 0; j < kStripCount; ++j)
        setToolsButtonState(j, false);
}

void MixDialog::setToolsButtonState(int slot, bool open)
{
    if (auto* s = getStrip(slot))
        s->setToolsButtonState(open);
}

juce::Point<int> MixDialog::getSlotTopLeftPosition(int slot) const
{
    auto* s = getStrip(slot);
    return s != nullptr ? s->getPosition() : juce::Point<int>();
}

int MixDialog::getSlotHeight(bool half) const
{
    // Strip 0 stands for all strips; without it the height is 0.
    auto* s = getStrip(0);
    if (s == nullptr)
        return 0;
    // Halving rounds down: a height of 75 gives 37.
    return half ? s->getHeight() / 2 : s->getHeight();
}

void MixDialog::setSelectedSlotIndex(int slot, SELECTED_PARAM_CONTAINER container)
{
    for (auto& s : strips)
        if (s != nullptr)
            s->setSelectedControlIndex(slot, container);
}

void MixDialog::handleSingleSoloMode(bool on)
{
    for (auto& s : strips)
        if (s != nullptr)
            s->setSingleSoloModeEnabled(on);
}

void MixDialog::setSingleSolo(int slot)
{
    // Every strip other than the given one drops its single solo; after that a new live mix is
    // requested so the sound follows.
    for (int j = 0; j < kStripCount; ++j)
        if (auto* s = getStrip(j); s != nullptr && j != slot)
            s->handleSingleSolo(false);
    if (processing != nullptr)
        processing->requestLiveMix();
}

void MixDialog::clearSelectedControl()
{
    for (auto& s : strips)
        if (s != nullptr)
            s->clearSelectedControl();
    // Strips may draw the selection outline over this panel's area, so the panel is repainted as
    // well.
    repaint();
}
