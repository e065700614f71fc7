#pragma once

#include "Panels/DrawerRows.h"
#include "Panels/TonmiraMixerSlotComponent.h"
#include "TonmiraDrawers.h"
#include "TonmiraServices.h"

#include <array>
#include <memory>

// The panel of the eight mixer strips, beside the IR slots. It builds the strips from its skin
// section and relays the central component's requests to them: refreshes from the session,
// enabling, single-solo mode, the selection outline and the drawer movement (every strip below an
// opening drawer moves down 64 pixels, and back up when it closes). It draws nothing itself.
class MixDialog : public juce::Component, public juce::ChangeListener, private TonmiraServiceFields
{
public:
    static constexpr int kStripCount = 8;
    static constexpr int kDrawerHeight = DrawerRows::kDrawerHeight;

    // What the panel needs of the window that holds it, beside the services: the solo mode it
    // starts in, and what its strips need.
    class Host : public TonmiraMixerSlotComponent::Host
    {
    public:
        virtual bool isSingleSoloModeEnabled() const = 0;
    };

    // The services and the host may be null (no strip is built).
    MixDialog(TonmiraServices* services, Host* host);
    ~MixDialog() override;

    void initializeSkin();
    void initializeSoloMode();
    void refreshFromSession(TonmiraSession* session);

    void initializeSliderValue(double dB, int slot);
    void setSliderEnabled(int slot, bool enabled);
    void setMuteEnabled(int slot, bool on);
    void setSoloEnabled(int slot, bool on);
    void setPhaseInvert(int slot, bool inverted);
    void setDelayValue(int slot, double ms);
    void setHiCutValue(int slot, double hz);
    void setLowCutValue(int slot, double hz);
    void resetTools(int slot);
    void handleToolsDrawer(int slot, bool open);
    void closeToolsDrawer(int slot);
    bool isMixerEnabled() const { return mixerEnabled; }
    void moveSlotsToDefaultLocations();
    // The strip's tools button shows its drawer closed or open; no strip moves.
    void setToolsButtonState(int slot, bool open);
    void setAnimationLength(int ms) { rows.setAnimationLength(ms); }
    int getAnimationLength() const { return rows.getAnimationLength(); }
    juce::Point<int> getSlotTopLeftPosition(int slot) const;
    int getSlotHeight(bool half) const;
    void setSelectedSlotIndex(int slot, SELECTED_PARAM_CONTAINER container);
    void handleSingleSoloMode(bool on);
    void setSingleSolo(int slot);
    void clearSelectedControl();

    TonmiraMixerSlotComponent* getStrip(int slot) const;
    juce::Point<int> getDefaultPosition(int slot) const { return rows.getDefaultPosition(slot); }
    juce::ComponentAnimator& getAnimator() { return rows.getAnimator(); }

    void paint(juce::Graphics&) override {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

private:
    TonmiraServices* services = nullptr;
    Host* host = nullptr;
    std::array<std::unique_ptr<TonmiraMixerSlotComponent>, kStripCount> strips;
    bool mixerEnabled = false;
    // After the strips: their moves end before they go.
    DrawerRows rows { TonmiraDrawers::kAnimationLengthMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MixDialog)
};
