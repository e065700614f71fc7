#pragma once

#include "Panels/DrawerRows.h"
#include "Panels/TonmiraSlotComponent.h"
#include "TonmiraDeviceListener.h"
#include "TonmiraDrawers.h"
#include "TonmiraServices.h"

#include <array>
#include <memory>

// The panel of the eight IR slots. It builds the slots from its skin section, relays the central
// component's requests to them, keeps their Send buttons in step with the device link and its
// operations, shows "Transfer complete!" under the Send button that started a transfer, and moves
// the slots below a tools drawer when the drawer opens or closes. It draws nothing itself.
//
// The Send buttons are off while anything else talks to the device through the same link: a
// transfer (from its start code to its end code, or while the streamer runs), a device query and
// a cab-name refresh. A request to enable them meanwhile disables them.
class SelectDialog : public juce::Component,
                     public juce::ChangeBroadcaster,
                     public TonmiraDeviceListener,
                     private TonmiraServiceFields
{
public:
    static constexpr int kSlotCount = 8;
    static constexpr int kDrawerHeight = DrawerRows::kDrawerHeight;

    // What the panel needs of the window that holds it, beside the services: the listeners it
    // leaves as it goes, and what its slots need.
    class Host : public TonmiraDeviceListeners, public TonmiraSlotComponent::Host
    {
    };

    // The services and the host may be null (no slot is built).
    SelectDialog(TonmiraServices* services, Host* host);
    ~SelectDialog() override;

    void initializeClassVariables();
    void initializeSkin();

    void hotKeyChooseIRs(int slot);
    void updateSlotInfo(int slot, bool clear);
    void setIRSelectedFlag(int slot, bool holds);
    void removeIR(int slot);
    void clearSession();
    void refreshFromSession(TonmiraSession* session);
    void irSendButtonsSetEnabled(bool enable, bool force);
    void showBubbleMessage(const juce::String& text);
    void handleIRHasBeenSentToHardware();
    void resetButtonForBubbleMsg();
    // The MIDI link went down: nothing that was under way on it goes on blocking Send.
    void handleLinkLost();

    void handleToolsDrawer(int slot, bool open);
    // The slot shows its tools drawer open or closed; no slot moves.
    void setToolsDrawerOpen(int slot, bool open);
    void moveSlotsToDefaultLocations();
    void saveCurrentSlotLocations();
    void updateSavedSlotLocations(int slot, bool open, bool reset);
    void moveSlotsToSavedLocations();
    void setAnimationLength(int ms) { rows.setAnimationLength(ms); }
    int getAnimationLength() const { return rows.getAnimationLength(); }

    void setSelectedSlotIndex(int slot, SELECTED_PARAM_CONTAINER container);
    void clearSelectedControl();

    TonmiraSlotComponent* getSlot(int slot) const;
    bool holdsAnIr(int slot) const { return slot >= 0 && slot < kSlotCount && holds[(size_t) slot]; }
    bool isSendingBlocked() const { return sendingBlocked; }
    juce::Point<int> getDefaultPosition(int slot) const { return rows.getDefaultPosition(slot); }
    juce::Point<int> getSavedPosition(int slot) const { return rows.getKeptPosition(slot); }
    juce::ComponentAnimator& getAnimator() { return rows.getAnimator(); }

    void paint(juce::Graphics&) override {}
    // The communicator's codes, each once, from the central component.
    void communicatorCode(int code) override;

private:
    // Whether the device link is busy with an operation that Send must not cut into.
    bool isLinkBusy() const;

    TonmiraServices* services = nullptr;
    Host* host = nullptr;

    std::array<std::unique_ptr<TonmiraSlotComponent>, kSlotCount> slots;
    std::array<bool, kSlotCount> holds {};
    // Cab names being read (codes 34 to 35).
    bool sendingBlocked = false;
    // A transfer (codes 6 to 7) or a query (codes 4 to 5) under way.
    bool transferring = false, querying = false;
    // After the slots: their moves end before they go.
    DrawerRows rows { TonmiraDrawers::kAnimationLengthMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectDialog)
};
