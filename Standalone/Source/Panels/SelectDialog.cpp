/*
 * Hosts up to eight IR slot components built from the "SelectorSkin" section, keeps a per-slot
 * flag saying whether each slot holds an IR, and forwards the central component's requests to the
 * slots. Communicator codes set three busy flags (cab-name read, transfer, query). Those flags and
 * the streamer's activity decide whether any Send button may be enabled. Slot positions for drawer
 * opening and closing are delegated to a DrawerRows member, which keeps default and kept positions
 * per row.
 */
#include "SelectDialog.h"

#include "TonmiraCommunicator.h"
#include "UI/SkinModel.h"

namespace
{
// The communicator's codes that the panel reacts to.
enum
{
    eCodeError = 1,
    eCodeQueryStart = 4,
    eCodeQueryEnd = 5,
    eCodeSendStart = 6,
    eCodeSendEnd = 7,
    eCodeCabNamesStart = 34,
    eCodeCabNamesEnd = 35,
};
} // namespace

SelectDialog::SelectDialog(TonmiraServices* s, Host* h) : TonmiraServiceFields(s), services(s), host(h)
{
}

SelectDialog::~SelectDialog()
{
    // Passing false stops running moves where they are instead of jumping the slots to their
    // targets, so nothing is moved while the panel is going away.
    rows.getAnimator().cancelAllAnimations(false);
    if (host != nullptr)
        host->removeDeviceListener(this);
}

void SelectDialog::initializeClassVariables()
{
    holds.fill(false);
    // Clears all three busy flags so that Send starts out free.
    sendingBlocked = transferring = querying = false;
    setOpaque(false);
    rows.setAnimationLength(TonmiraDrawers::kAnimationLengthMs);
}

void SelectDialog::initializeSkin()
{
    // Without services or host no slot is built, and every later slot call finds null and does
    // nothing.
    if (services == nullptr || host == nullptr)
        return;
    std::vector<SkinWidgetRow> table;
    // Adds one row per slot, named "slot1" to "slot8", and each row's builder creates its slot at
    // the skin position. The slot is also registered with the drawer rows under index n - 1.
    for (int n = 1; n <= kSlotCount; ++n)
        table.push_back({ "slot" + juce::String(n), [this, n](const SkinValues& w) {
                             auto& holder = slots[(size_t) n - 1];
                             holder = std::make_unique<TonmiraSlotComponent>(services, host, (IR_INDEX) (n - 1));
                             holder->setComponentID(w.name());
                             holder->setTopLeftPosition(w.position());
                             rows.setRow(n - 1, holder.get(), w.position());
                             addAndMakeVisible(*holder);
                         } });
    SkinSection(skin, "SelectorSkin").read(table);
}

TonmiraSlotComponent* SelectDialog::getSlot(int slot) const
{
    // Out-of-range indices, negative ones included, give null, so every caller can pass any index
    // through.
    return slot >= 0 && slot < kSlotCount ? slots[(size_t) slot].get() : nullptr;
}

void SelectDialog::hotKeyChooseIRs(int slot)
{
    if (auto* s = getSlot(slot))
        s->handleBrowseButton();
}

void SelectDialog::updateSlotInfo(int slot, bool clear)
{
    if (auto* s = getSlot(slot))
        s->updateSlotInfo(clear);
    // A slot cleared here holds nothing.
    if (slot >= 0 && slot < kSlotCount)
        holds[(size_t) slot] = !clear;
}

void SelectDialog::setIRSelectedFlag(int slot, bool flag)
{
    if (slot >= 0 && slot < kSlotCount)
        holds[(size_t) slot] = flag;
}

void SelectDialog::removeIR(int slot)
{
    if (auto* s = getSlot(slot))
        s->removeIr();
    if (slot >= 0 && slot < kSlotCount)
        holds[(size_t) slot] = false;
}

void SelectDialog::clearSession()
{
    for (int i = 0; i < kSlotCount; ++i)
        removeIR(i);
    // force reaches every slot, holding or not, so all Send buttons end up disabled after a clear.
    irSendButtonsSetEnabled(false, true);
}

void SelectDialog::refreshFromSession(TonmiraSession* session)
{
    // Starts from an all-empty panel, so slots absent from the session stay cleared.
    clearSession();
    if (session == nullptr || session->getSessionIrs() == nullptr)
        return;
    const auto* records = session->getSessionIrs();
    for (int i = 0; i < TonmiraSession::getSessionIrsMaxCount(); ++i)
    {
        const auto& record = records[i];
        // The index is unsigned, so this one comparison rejects both negative and too-large slot
        // numbers. Records without a path are skipped. If two records name the same slot, the
        // later one is applied last.
        if (record.index >= (uint32_t) kSlotCount || record.path.isEmpty())
            continue;
        removeIR((int) record.index);
        updateSlotInfo((int) record.index, false);
    }
}

bool SelectDialog::isLinkBusy() const
{
    if (sendingBlocked || transferring || querying)
        return true;
    // The stream is the transfer itself: it may run or pause before its start code arrives.
    if (communicator == nullptr)
        return false;
    const auto activity = communicator->getLinkActivity();
    // Runs only when no code-driven flag is set. A running or paused stream still counts as busy
    // before its start code has set transferring.
    return activity.streamRunning || activity.streamPaused;
}

void SelectDialog::irSendButtonsSetEnabled(bool enable, bool force)
{
    // The link check overrides the request. For example, enable = true while querying gives e =
    // false, so the holding slots are disabled.
    const bool e = enable && !isLinkBusy();
    for (int j = 0; j < kSlotCount; ++j)
        if (auto* s = getSlot(j); s != nullptr && (holds[(size_t) j] || force))
            s->irSendButtonSetEnabled(e, force);
}

void SelectDialog::showBubbleMessage(const juce::String& text)
{
    for (auto& s : slots)
        if (s != nullptr)
            s->showBubbleMessage(text);
}

void SelectDialog::handleIRHasBeenSentToHardware()
{
    // transferring was cleared by the caller before this point, so the buttons come back unless a
    // query, a cab-name read or the streamer still holds the link.
    irSendButtonsSetEnabled(true, false);
    // Only a transfer that every message of reached the device is reported as done; for any
    // other end the communicator has told the user already.
    if (communicator != nullptr && communicator->getSendIROutcome() == eSendIRComplete)
        showBubbleMessage("Transfer complete!");
    else
        resetButtonForBubbleMsg();
}

void SelectDialog::resetButtonForBubbleMsg()
{
    for (auto& s : slots)
        if (s != nullptr)
            s->resetButtonForBubbleMsg();
}

void SelectDialog::handleLinkLost()
{
    // Clears every busy flag, as on an error code, but leaves the Send buttons' enabled state as
    // it is.
    sendingBlocked = transferring = querying = false;
    resetButtonForBubbleMsg();
}

void SelectDialog::communicatorCode(int code)
{
    switch (code)
    {
        case eCodeError:
            // The operation under way has ended: whatever it blocked is free again.
            sendingBlocked = transferring = querying = false;
            resetButtonForBubbleMsg();
            break;
        case eCodeQueryStart:
            querying = true;
            // Forces all slots off, not only the holding ones.
            irSendButtonsSetEnabled(false, true);
            break;
        case eCodeQueryEnd:
            querying = false;
            // Re-enables only the holding slots, and only if nothing else still keeps the link
            // busy.
            irSendButtonsSetEnabled(true, false);
            break;
        case eCodeSendStart:
            transferring = true;
            irSendButtonsSetEnabled(false, true);
            break;
        case eCodeSendEnd:
            transferring = false;
            handleIRHasBeenSentToHardware();
            break;
        // The cab-name codes only set the flag and touch no button, so the buttons change on the
        // next enable request.
        case eCodeCabNamesStart: sendingBlocked = true; break;
        case eCodeCabNamesEnd: sendingBlocked = false; break;
        default: break;
    }
}

//==============================================================================
void SelectDialog::handleToolsDrawer(int slot, bool open)
{
    // Moves the slots below first, then switches the slot's own drawer state.
    rows.moveRowsBelow(slot, open);
    setToolsDrawerOpen(slot, open);
}

void SelectDialog::setToolsDrawerOpen(int slot, bool open)
{
    if (auto* s = getSlot(slot))
        s->setToolsDrawerOpen(open);
}

void SelectDialog::moveSlotsToDefaultLocations() { rows.moveToDefaultPositions(); }

void SelectDialog::saveCurrentSlotLocations() { rows.keepCurrentPositions(); }

void SelectDialog::updateSavedSlotLocations(int slot, bool open, bool reset)
{
    // reset drops the kept positions; otherwise only the kept positions below the slot are shifted
    // by the drawer opening or closing.
    if (reset)
        rows.resetKeptPositions();
    else
        rows.shiftKeptPositionsBelow(slot, open);
}

void SelectDialog::moveSlotsToSavedLocations() { rows.moveToKeptPositions(); }

void SelectDialog::setSelectedSlotIndex(int slot, SELECTED_PARAM_CONTAINER container)
{
    for (auto& s : slots)
        if (s != nullptr)
            s->setSelectedControlIndex(slot, container);
}

void SelectDialog::clearSelectedControl()
{
    for (auto& s : slots)
        if (s != nullptr)
            s->clearSelectedControl();
    // Repaints the panel after every slot's selection has been cleared.
    repaint();
}
