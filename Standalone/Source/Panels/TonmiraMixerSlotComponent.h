#pragma once

#include "TonmiraServices.h"
#include "TonmiraSession.h"
#include "TonmiraSliderComponent.h"
#include "UI/SkinWidgetFactories.h"

#include <memory>

class SkinManager;
class TonmiraProcessing;

// The level slider's layout, read from the skin Widget named "slider".
struct SLIDER_PROPS
{
    bool valid = false;
    juce::Image knob;            // the thumb
    juce::Image background;      // the track
    juce::Image fieldBackground; // the readout's background
    int positionBackgroundX = 0, positionBackgroundY = 0;
    int fieldPositionX = 0, fieldPositionY = 0;
    int knobX = 0, knobY = 0;
    int knobMinPosition = 0, knobMaxPosition = 0;
    juce::String text;           // not in the skin; handed to the slider as its text
    juce::Rectangle<int> control, controlNoUnits, field;
    SkinTextStyle fieldText; // the readout's text
};

// One of the eight mixer strips, bound for its life to one mixer slot of the session: the level
// (-68 dB, shown "OFF", to +12 dB on a tapered slider), mute, solo, phase invert and, in its tools
// drawer, the delay (0 to 1 ms), the low cut (20 to 200 Hz) and the high cut (2 to 20 kHz). Every
// change goes into the session and asks the engine to reprocess and remix. A strip whose slot is
// empty is disabled under an overlay.
class TonmiraMixerSlotComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ChangeListener,
                                  private TonmiraServiceFields
{
public:
    static constexpr double kMinLevel = -68.0, kMaxLevel = 12.0;
    static constexpr double kMinDelay = 0.0, kMaxDelay = 1.0, kDelayStep = 0.01;
    static constexpr double kMinLowCut = 20.0, kMaxLowCut = 200.0, kLowCutStep = 1.0;
    static constexpr double kMinHighCut = 2000.0, kMaxHighCut = 20000.0, kHighCutStep = 100.0;

    // What the strip needs of the window that holds it, beside the services.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The control the user works with lies in this slot or strip.
        virtual void setSelectedSlotAndContainer(int slot, SELECTED_PARAM_CONTAINER container) = 0;
    };

    // The services and the host may be null (the strip changes nothing).
    TonmiraMixerSlotComponent(TonmiraServices* services, Host* host, IR_INDEX slot);
    ~TonmiraMixerSlotComponent() override;

    IR_INDEX getSlotIndex() const { return slotIndex; }

    // The level taper: a slider position (0 to 1) to dB and back.
    static double positionToLevel(float position);
    static float levelToPosition(double dB);
    // "%.2f" of the level at the position.
    static juce::String levelText(float position);

    // Called by the mix panel.
    void initializeSliderValue(double dB);
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setMuteEnabled(bool on);
    void setSoloEnabled(bool on);
    void setPhaseInvert(bool inverted);
    void setDelayValue(double ms);
    void setLowCutValue(double hz);
    void setHiCutValue(double hz);
    void resetTools();
    void setToolsButtonState(bool open);
    void handleBtnToolsClose();
    void setSelectedControlIndex(int slot, SELECTED_PARAM_CONTAINER container);
    void clearSelectedControl() { selectedControl = nullptr; }
    void setSingleSoloModeEnabled(bool on) { singleSoloMode = on; }
    bool isSingleSoloModeEnabled() const { return singleSoloMode; }
    void handleSingleSolo(bool keep);

    // The displays: each shows the value (clamped to its range) and returns what it shows.
    double changeSliderValueDirect(double dB);
    double changeDelayKnobValueDirect(double ms);
    double changeLowCutKnobValueDirect(double hz);
    double changeHighCutKnobValueDirect(double hz);

    bool isMuted() const;
    bool isSoloed() const;
    bool isPhaseInverted() const;
    bool isToolsDrawerOpen() const;
    juce::Component* getSelectedControl() const { return selectedControl; }

    // The widgets (null when the skin lacks them).
    TonmiraSliderComponent* getLevelSlider() const { return levelSlider.get(); }
    ZELPaintedButton* getMuteButton() const { return muteButton.get(); }
    ZELPaintedButton* getSoloButton() const { return soloButton.get(); }
    ZELDrawableButton* getToolsButton(bool open) const { return open ? toolsOpen.get() : toolsClosed.get(); }
    ZELDrawableButton* getPhaseButton(bool on) const { return on ? phaseOn.get() : phaseOff.get(); }
    ZELOverlay* getEnableOverlay() const { return enableOverlay.get(); }
    TonmiraRotaryKnob* getDelayKnob() const { return delayKnob.get(); }
    TonmiraRotaryKnob* getLowCutKnob() const { return lowCutKnob.get(); }
    TonmiraRotaryKnob* getHighCutKnob() const { return highCutKnob.get(); }
    const SLIDER_PROPS& getSliderProps() const { return sliderProps; }

    void paint(juce::Graphics& g) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;

private:
    // One knob of the drawer: its range, the taper between position and value and its text.
    struct KnobRange
    {
        double minimum, maximum, step, defaultValue;
        double (*toValue)(float);
        float (*toPosition)(double);
        const char* format;
    };
    static const KnobRange kDelayRange, kLowCutRange, kHighCutRange;

    void initializeSkin();
    void readSliderXML(const SkinValues& widget);
    void createMixerSlider();
    void setSliderValue(float position);
    void handleLevelChange();
    void handleKnobChange(TonmiraRotaryKnob& knob);
    void handleMute();
    void handleSolo();
    void handlePhase(bool inverted);
    double showKnobValue(TonmiraRotaryKnob* knob, const KnobRange& range, double value);
    const KnobRange& rangeOf(const TonmiraRotaryKnob& knob) const;
    void setSelectedControl(juce::Component* control);
    void runCommand(int id);
    void showOverlay(bool show);

    TonmiraServices* services = nullptr;
    Host* host = nullptr;

    juce::Image backgroundImage, dividerImage;
    juce::Point<int> backgroundPosition, dividerPosition;
    std::unique_ptr<TonmiraSliderComponent> levelSlider;
    std::unique_ptr<ZELPaintedButton> muteButton, soloButton;
    std::unique_ptr<ZELDrawableButton> toolsOpen, toolsClosed, phaseOff, phaseOn;
    std::unique_ptr<ZELOverlay> enableOverlay;
    std::unique_ptr<TonmiraRotaryKnob> delayKnob, lowCutKnob, highCutKnob;
    CONTROL_LAYOUT_KNOB knobLayout;
    SLIDER_PROPS sliderProps;
    const IR_INDEX slotIndex;

    juce::Component* selectedControl = nullptr;
    int selectedSlotIndex = -1;
    SELECTED_PARAM_CONTAINER selectedContainer = eSelectedParamNone;
    bool singleSoloMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraMixerSlotComponent)
};
