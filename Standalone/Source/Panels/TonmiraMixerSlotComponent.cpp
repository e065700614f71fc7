/*
 * Builds one mixer strip from the "MixerSkin" section: a level slider, mute and solo buttons, a
 * pair of phase buttons, a pair of tools drawer buttons, an enable overlay, and delay, low-cut and
 * high-cut knobs in the drawer. Slider and knob positions run from 0 to 1 and are mapped to dB, ms
 * or Hz by the conversions here. Change notifications and button clicks are routed to handlers,
 * which write the strip's slot into the processing session and then request a live mix or run a
 * numbered command on the command target. While the strip is disabled the overlay covers it and
 * session writes are refused. Selection outlines depend on the selected slot and container pushed
 * in from outside.
 */
#include "TonmiraMixerSlotComponent.h"

#include "Panels/TonmiraSlotComponent.h"
#include "TonmiraProcessing.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"

#include <cmath>

namespace
{
// "%.2f" or "%.0f" of the value, without the sign of a value that rounds to zero.
juce::String format(const char* pattern, double v)
{
    // For example, -0.001 with "%.2f" gives "-0.00". Removing '-', '0' and '.' leaves nothing, so
    // the sign is dropped and "0.00" is shown. For -68.00, "68" remains, so the sign stays.
    auto text = juce::String::formatted(pattern, v);
    if (text.startsWithChar('-') && text.removeCharacters("-0.").isEmpty())
        text = text.substring(1);
    return text;
}

double delayOf(float p) { return p; }
float positionOfDelay(double ms) { return (float) ms; }
// Logarithmic mapping: position 0 gives 20 Hz and position 1 gives 200 Hz. positionOfLowCut is its
// exact inverse.
double lowCutOf(float p) { return 20.0 * std::pow(10.0, (double) p); }
float positionOfLowCut(double hz) { return (float) std::log10(hz / 20.0); }
// Position 0 gives 2000 Hz and position 1 gives 20000 Hz, which matches the "20000" readout the
// knob is built with at position 1.
double highCutOf(float p) { return 2000.0 * std::pow(10.0, (double) p); }
float positionOfHighCut(double hz) { return (float) std::log10(hz / 2000.0); }
} // namespace

// Range fields in order are minimum, maximum, step, default, position-to-value, value-to-position
// and readout pattern. Delay and low cut default to their minimum, high cut to its maximum.
const TonmiraMixerSlotComponent::KnobRange TonmiraMixerSlotComponent::kDelayRange = {
    kMinDelay, kMaxDelay, kDelayStep, kMinDelay, delayOf, positionOfDelay, "%.2f"
};
const TonmiraMixerSlotComponent::KnobRange TonmiraMixerSlotComponent::kLowCutRange = {
    kMinLowCut, kMaxLowCut, kLowCutStep, kMinLowCut, lowCutOf, positionOfLowCut, "%.0f"
};
const TonmiraMixerSlotComponent::KnobRange TonmiraMixerSlotComponent::kHighCutRange = {
    kMinHighCut, kMaxHighCut, kHighCutStep, kMaxHighCut, highCutOf, positionOfHighCut, "%.0f"
};

//==============================================================================
double TonmiraMixerSlotComponent::positionToLevel(float position)
{
    // The exact top pins to kMaxLevel. The formula there would give about 11.97 dB: 0.0127 *
    // (10^1.9 - 1) ≈ 0.996, and 20 * log10(0.996) + 12 ≈ 11.97.
    if (position == 1.0f)
        return kMaxLevel;
    double g = 0.0127 * (std::pow(10.0, 1.9 * (double) position) - 1.0);
    // At position 0 the gain is 0, so it is floored before the logarithm. The floor gives 20 *
    // log10(0.0001) + 12 = -68 dB.
    if (g <= 0.0001)
        g = 0.0001;
    return 20.0 * std::log10(g) + 12.0;
}

float TonmiraMixerSlotComponent::levelToPosition(double dB)
{
    // Inverse of positionToLevel above its floor. For example, 0 dB gives log10((10^-0.6 + 0.0127)
    // / 0.0127) / 1.9 ≈ 0.694.
    return (float) (std::log10((std::pow(10.0, (dB - 12.0) / 20.0) + 0.0127) / 0.0127) / 1.9);
}

juce::String TonmiraMixerSlotComponent::levelText(float position) { return format("%.2f", positionToLevel(position)); }

//==============================================================================
TonmiraMixerSlotComponent::TonmiraMixerSlotComponent(TonmiraServices* s, Host* h, IR_INDEX slot)
    : TonmiraServiceFields(s), services(s), host(h), slotIndex(slot)
{
    setWantsKeyboardFocus(false);
    initializeSkin();
    // Without a valid background image the size is left to the skin or the caller.
    if (backgroundImage.isValid())
        setSize(backgroundImage.getWidth(), backgroundImage.getHeight());
}

TonmiraMixerSlotComponent::~TonmiraMixerSlotComponent() = default;

void TonmiraMixerSlotComponent::initializeSkin()
{
    const SkinSection section(skin, "MixerSkin");
    // A missing section leaves every widget null, and each method below checks for that.
    if (!section)
        return;
    // Known by its skin name, as the tests and the selection outline find it.
    auto place = [](juce::Component& c, const SkinValues& w) {
        c.setName(w.name());
        c.setComponentID(w.name());
    };
    auto paintedButton = [this, place](std::unique_ptr<ZELPaintedButton>& button) {
        return [this, place, &button](const SkinValues& w) {
            // Each builder writes through a reference to the member pointer, so the row replaces
            // whatever widget it held.
            button.reset(CreatePaintedButton(skin, w.element(), false));
            place(*button, w);
            addAndMakeVisible(*button);
            button->addChangeListener(this);
        };
    };
    auto imageButton = [this, place](std::unique_ptr<ZELDrawableButton>& button, bool visible) {
        return [this, place, &button, visible](const SkinValues& w) {
            button.reset(CreateZelDrawableButton(skin, w.element(), w.name(), nullptr, false));
            place(*button, w);
            addAndMakeVisible(*button);
            // Only one image of each pair is shown at first: tools closed and phase off.
            button->setVisible(visible);
            button->addListener(this);
        };
    };
    auto knob = [this, place](std::unique_ptr<TonmiraRotaryKnob>& k, PARAM_UNITS units, float position,
                              const char* text) {
        return [this, place, &k, units, position, text](const SkinValues& w) {
            // knobLayout is a shared member that each knob row overwrites before its knob is
            // created from it.
            ReadRotaryKnob(skin, w.element(), knobLayout);
            k.reset(createRotaryKnob(skin, knobLayout, false));
            if (k == nullptr)
                return;
            place(*k, w);
            k->SetKnobRotation(eKnobRotationLinear);
            k->setTopLeftPosition(w.position());
            k->SetLabelText(w.text("labelText"));
            k->SetUnits(units);
            k->SetKnobPositionPercent(position);
            k->SetReadoutText(text);
            k->addChangeListener(this);
            addAndMakeVisible(*k);
        };
    };

    section.read({
        { "slider",
          [this, place](const SkinValues& w) {
              readSliderXML(w);
              createMixerSlider();
              // If the slider cannot be built, because no properties were read or no skin exists,
              // the row stops here and the strip reports itself as disabled.
              if (levelSlider == nullptr)
                  return;
              place(*levelSlider, w);
              // Every strip starts at 0 dB, shown at a position of about 0.694.
              changeSliderValueDirect(0.0);
              levelSlider->setTopLeftPosition(w.position());
              addAndMakeVisible(*levelSlider);
          } },
        { "background",
          [this, build = SkinPictureRow(backgroundImage, &backgroundPosition)](const SkinValues& w) {
              build(w);
              setOpaque(isOpaqueAt(backgroundImage, backgroundPosition));
          } },
        { "divider", SkinPictureRow(dividerImage, &dividerPosition) },
        { "muteButton", paintedButton(muteButton) },
        { "soloButton", paintedButton(soloButton) },
        { "toolsButtonOpen", imageButton(toolsOpen, false) },
        { "toolsButtonClosed", imageButton(toolsClosed, true) },
        { "phaseInvertButtonOff", imageButton(phaseOff, true) },
        { "phaseInvertButtonOn", imageButton(phaseOn, false) },
        { "enableStateOverlay",
          [this, place](const SkinValues& w) {
              enableOverlay.reset(CreateOverlay(skin, w.element(), w.name()));
              if (enableOverlay == nullptr)
                  return;
              place(*enableOverlay, w);
              enableOverlay->setTopLeftPosition(w.position());
              addAndMakeVisible(*enableOverlay);
              // The overlay is shown on build, so a strip looks disabled until setEnabled(true)
              // hides the overlay.
              showOverlay(true);
          } },
        { "delayKnob", knob(delayKnob, eUnitsMilliseconds, 0.0f, "0.00") },
        { "lowCutKnob", knob(lowCutKnob, eUnitsHertz, 0.0f, "20") },
        { "highCutKnob", knob(highCutKnob, eUnitsHertz, 1.0f, "20000") },
    });
}

void TonmiraMixerSlotComponent::readSliderXML(const SkinValues& e)
{
    auto& p = sliderProps;
    p.knob = e.givenImage("knob");
    p.background = e.givenImage("background");
    p.fieldBackground = e.givenImage("fieldBackground");
    p.positionBackgroundX = e.integer("positionBackgroundX");
    p.positionBackgroundY = e.integer("positionBackgroundY");
    p.fieldPositionX = e.integer("fieldPositionX");
    p.fieldPositionY = e.integer("fieldPositionY");
    p.knobX = e.integer("knobX");
    p.knobY = e.integer("knobY");
    p.knobMinPosition = e.integer("knobMinPosition");
    p.knobMaxPosition = e.integer("knobMaxPosition");
    p.control = { 0, 0, e.integer("controlWidth"), e.integer("controlHeight") };
    p.controlNoUnits = { 0, 0, e.integer("controlWidthNoUnits"), e.integer("controlHeightNoUnits") };
    p.field = { p.fieldPositionX, p.fieldPositionY, 0, 0 };
    p.fieldText = e.textStyle("field");
    // Marked valid as soon as the row is read, whatever attributes were missing.
    p.valid = true;
}

void TonmiraMixerSlotComponent::createMixerSlider()
{
    const auto& p = sliderProps;
    // Builds the slider only from a read slider row and with a skin present.
    if (!p.valid || skin == nullptr)
        return;
    levelSlider = std::make_unique<TonmiraSliderComponent>(
        services, p.control, p.controlNoUnits, p.positionBackgroundX, p.positionBackgroundY, p.knobX, p.knobY,
        p.knobMinPosition, p.knobMaxPosition, p.text, false, p.background, p.knob, p.knob);
    const auto& text = p.fieldText;
    const auto font = SkinManager::fontInStyle(skin, text.font, text.size);
    levelSlider->SetReadoutInfo(p.field, p.fieldBackground, &font, text.size, text.colour, text.justify, text.rect);
    levelSlider->SetParameterType(eParamTypeIntegerRange);
    levelSlider->SetUnits(eUnitsDecibel);
    levelSlider->setIrIndex(slotIndex);
    levelSlider->addChangeListener(this);
}

//==============================================================================
void TonmiraMixerSlotComponent::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, backgroundPosition.x, backgroundPosition.y);
    // Slot 0 has no divider, so the line is only drawn between strips.
    if (dividerImage.isValid() && slotIndex != 0)
        g.drawImageAt(dividerImage, dividerPosition.x, dividerPosition.y);

    // Draws an outline only when the selection points at this strip's slot in the strip container
    // and something is selected.
    if (selectedSlotIndex != (int) slotIndex || selectedContainer != eSelectedParamStrip || toolsOpen == nullptr
        || selectedControl == nullptr)
        return;
    // The knobs lie in the drawer band: they show as selected only while the drawer is open.
    const bool isKnob = selectedControl == delayKnob.get() || selectedControl == lowCutKnob.get()
                        || selectedControl == highCutKnob.get();
    if (isToolsDrawerOpen() || !isKnob)
        drawSelectedControlOutline(g, selectedControl);
}

void TonmiraMixerSlotComponent::setSelectedControlIndex(int slot, SELECTED_PARAM_CONTAINER container)
{
    selectedSlotIndex = slot;
    selectedContainer = container;
    repaint();
}

void TonmiraMixerSlotComponent::setSelectedControl(juce::Component* control)
{
    juce::Component* editing = nullptr;
    for (auto* k : { delayKnob.get(), lowCutKnob.get(), highCutKnob.get() })
        if (k != nullptr && k->IsReadoutEditing())
            editing = k;
    // A readout being edited takes over the selection, and the slider is checked last, so it wins
    // over a knob.
    if (levelSlider != nullptr && levelSlider->IsReadoutEditing())
        editing = levelSlider.get();
    juce::Component* next = editing == nullptr ? control : editing;
    if (next != selectedControl)
    {
        selectedControl = next;
        // Focus is not taken from an editing readout, and is not grabbed by a hidden control.
        if (selectedControl != nullptr && editing == nullptr && selectedControl->isShowing())
            selectedControl->grabKeyboardFocus();
        repaint();
    }
    // The host is told even when the selection did not change.
    if (host != nullptr)
        host->setSelectedSlotAndContainer((int) slotIndex, eSelectedParamStrip);
}

//==============================================================================
void TonmiraMixerSlotComponent::setSliderValue(float position)
{
    if (levelSlider == nullptr)
        return;
    levelSlider->SetKnobPositionPercent(position);
    // The knob takes the raw position, but the readout clamps it to 0..1 before converting it to
    // dB.
    levelSlider->SetReadoutText(levelText(juce::jlimit(0.0f, 1.0f, position)));
}

double TonmiraMixerSlotComponent::changeSliderValueDirect(double dB)
{
    // Out-of-range levels pin the slider to an end and return the pinned limit, so callers learn
    // the value actually shown.
    if (dB < kMinLevel)
    {
        setSliderValue(0.0f);
        return kMinLevel;
    }
    if (dB > kMaxLevel)
    {
        setSliderValue(1.0f);
        return kMaxLevel;
    }
    if (levelSlider != nullptr)
    {
        levelSlider->SetKnobPositionPercent(levelToPosition(dB));
        levelSlider->SetReadoutText(format("%.2f", dB));
    }
    return dB;
}

void TonmiraMixerSlotComponent::initializeSliderValue(double dB) { changeSliderValueDirect(dB); }

void TonmiraMixerSlotComponent::handleLevelChange()
{
    if (levelSlider == nullptr)
        return;
    // Any change code selects the slider, including the ones ignored below.
    setSelectedControl(levelSlider.get());
    const auto code = levelSlider->getChangeCode();
    const double v = levelSlider->GetValueDirect();
    switch (code)
    {
        // A drag has moved the knob already, so only the readout follows its position.
        case eParamDragged: levelSlider->SetReadoutText(levelText(levelSlider->GetKnobPositionPercent())); break;
        // Steps are 0.1 dB, or 1 dB for the coarse variants, counted from the slider's current
        // direct value and clamped by changeSliderValueDirect.
        case eParamStepUp: changeSliderValueDirect(v + 0.1); break;
        case eParamStepUpGranularity1: changeSliderValueDirect(v + 1.0); break;
        case eParamStepDown: changeSliderValueDirect(v - 0.1); break;
        case eParamStepDownGranularity1: changeSliderValueDirect(v - 1.0); break;
        // The default is 0 dB, set by position.
        case eParamSetToDefault: setSliderValue(levelToPosition(0.0)); break;
        case eParamTypedValue: changeSliderValueDirect(v); break;
        case eParamEditCancelled:
        case eParamFocused:
        case eParamPressed:
        case eParamModifierMenu:
        case eParamSecondaryButton:
        // Codes that change no value return here, so nothing is written to the session for them.
        default: return;
    }
    if (processing == nullptr)
        return;
    const double before = processing->session_GetLevel((int) slotIndex);
    // The direct value is the number of a two-decimal text, held as a float: the session
    // takes that number, not the float's binary neighbour.
    const double after = std::round((double) levelSlider->GetValueDirect() * 100.0) / 100.0;
    processing->session_SetLevel((int) slotIndex, after);
    // In series the level does not weigh the mix, but "OFF" leaves the slot out of it.
    if (!processing->session_IsSerialMix() || (before <= kMinLevel) != (after <= kMinLevel))
        processing->requestLiveMix();
}

//==============================================================================
double TonmiraMixerSlotComponent::showKnobValue(TonmiraRotaryKnob* knob, const KnobRange& range, double value)
{
    float position = 0.0f;
    // Clamps to the range and uses the end positions directly. For example, a low cut of 10 Hz
    // becomes 20 Hz at position 0.
    if (value < range.minimum)
        value = range.minimum, position = 0.0f;
    else if (value > range.maximum)
        value = range.maximum, position = 1.0f;
    else
        position = range.toPosition(value);
    if (knob != nullptr)
    {
        knob->SetKnobPositionPercent(position);
        knob->SetReadoutText(format(range.format, value));
    }
    return value;
}

double TonmiraMixerSlotComponent::changeDelayKnobValueDirect(double ms)
{
    return showKnobValue(delayKnob.get(), kDelayRange, ms);
}

double TonmiraMixerSlotComponent::changeLowCutKnobValueDirect(double hz)
{
    return showKnobValue(lowCutKnob.get(), kLowCutRange, hz);
}

double TonmiraMixerSlotComponent::changeHighCutKnobValueDirect(double hz)
{
    return showKnobValue(highCutKnob.get(), kHighCutRange, hz);
}

const TonmiraMixerSlotComponent::KnobRange& TonmiraMixerSlotComponent::rangeOf(const TonmiraRotaryKnob& knob) const
{
    // Any knob that is neither delay nor low cut is treated as high cut.
    return &knob == delayKnob.get() ? kDelayRange : &knob == lowCutKnob.get() ? kLowCutRange : kHighCutRange;
}

namespace
{
// Shows the position of a value as the mix panel hands it over, without clamping the value.
void showPosition(TonmiraRotaryKnob* knob, float position, double (*toValue)(float), const char* pattern)
{
    if (knob == nullptr)
        return;
    knob->SetKnobPositionPercent(position);
    // The readout is computed from the position the knob reports back, so it shows what the knob
    // actually holds.
    knob->SetReadoutText(format(pattern, toValue(knob->GetKnobPositionPercent())));
}
} // namespace

void TonmiraMixerSlotComponent::setDelayValue(double ms)
{
    showPosition(delayKnob.get(), positionOfDelay(ms), delayOf, kDelayRange.format);
}

void TonmiraMixerSlotComponent::setLowCutValue(double hz)
{
    showPosition(lowCutKnob.get(), positionOfLowCut(hz), lowCutOf, kLowCutRange.format);
}

void TonmiraMixerSlotComponent::setHiCutValue(double hz)
{
    showPosition(highCutKnob.get(), positionOfHighCut(hz), highCutOf, kHighCutRange.format);
}

void TonmiraMixerSlotComponent::handleKnobChange(TonmiraRotaryKnob& knob)
{
    const auto& range = rangeOf(knob);
    double current = 0.0;
    // Steps start from the session's value, not from the knob. Without processing they start from
    // 0.
    if (processing != nullptr)
        current = &range == &kDelayRange    ? processing->session_GetDelay((int) slotIndex)
                  : &range == &kLowCutRange ? processing->session_GetLowCut((int) slotIndex)
                                            : processing->session_GetHighCut((int) slotIndex);
    bool changed = true;
    double value = current;
    switch (knob.getChangeCode())
    {
        case eParamDragged:
            // A drag is not clamped; the value follows the knob's position as it is.
            value = range.toValue(knob.GetKnobPositionPercent());
            knob.SetReadoutText(format(range.format, value));
            break;
        case eParamStepUp:
        // Fine and coarse steps are the same size for knobs.
        case eParamStepUpGranularity1: value = showKnobValue(&knob, range, current + range.step); break;
        case eParamStepDown:
        case eParamStepDownGranularity1: value = showKnobValue(&knob, range, current - range.step); break;
        case eParamSetToDefault: value = showKnobValue(&knob, range, range.defaultValue); break;
        case eParamTypedValue: value = showKnobValue(&knob, range, knob.GetValueDirect()); break;
        case eParamEditCancelled:
        case eParamFocused:
        case eParamPressed:
        case eParamModifierMenu:
        case eParamSecondaryButton:
        default: changed = false; break;
    }
    if (changed && processing != nullptr)
    {
        if (&range == &kDelayRange)
            processing->session_SetDelay((int) slotIndex, value);
        else if (&range == &kLowCutRange)
            processing->session_SetLowCut((int) slotIndex, value);
        else
            processing->session_SetHighCut((int) slotIndex, value);
        // Reprocesses this slot's IR before the mix is rebuilt.
        runCommand(eCmdProcessIr + (int) slotIndex);
        processing->requestLiveMix();
    }
    // Selects the knob for every code, including codes that changed nothing.
    setSelectedControl(&knob);
}

void TonmiraMixerSlotComponent::resetTools()
{
    if (phaseOff != nullptr)
        phaseOff->setVisible(true);
    if (phaseOn != nullptr)
        phaseOn->setVisible(false);
    showKnobValue(delayKnob.get(), kDelayRange, kDelayRange.defaultValue);
    showKnobValue(lowCutKnob.get(), kLowCutRange, kLowCutRange.defaultValue);
    // Only the display is reset; the session keeps its phase and knob values.
    showKnobValue(highCutKnob.get(), kHighCutRange, kHighCutRange.defaultValue);
}

//==============================================================================
bool TonmiraMixerSlotComponent::isMuted() const
{
    return muteButton != nullptr && muteButton->GetToggleState() == ZELPaintedButton::eToggleOn;
}

bool TonmiraMixerSlotComponent::isSoloed() const
{
    return soloButton != nullptr && soloButton->GetToggleState() == ZELPaintedButton::eToggleOn;
}

// Phase state is read from which image is visible, so a strip without phaseOn always reads as not
// inverted.
bool TonmiraMixerSlotComponent::isPhaseInverted() const { return phaseOn != nullptr && phaseOn->isVisible(); }

bool TonmiraMixerSlotComponent::isToolsDrawerOpen() const { return toolsOpen != nullptr && toolsOpen->isVisible(); }

void TonmiraMixerSlotComponent::setMuteEnabled(bool on)
{
    if (muteButton != nullptr)
        muteButton->SetToggleState(on);
}

void TonmiraMixerSlotComponent::setSoloEnabled(bool on)
{
    if (soloButton != nullptr)
        soloButton->SetToggleState(on);
}

void TonmiraMixerSlotComponent::setPhaseInvert(bool inverted)
{
    if (phaseOn != nullptr)
        phaseOn->setVisible(inverted);
    if (phaseOff != nullptr)
        phaseOff->setVisible(!inverted);
}

void TonmiraMixerSlotComponent::handleMute()
{
    // Mute and solo exclude each other: turning mute on drops solo before both are written.
    if (isMuted() && isSoloed())
        setSoloEnabled(false);
    if (processing != nullptr)
    {
        processing->session_SetMute((int) slotIndex, isMuted());
        processing->session_SetSolo((int) slotIndex, isSoloed());
        processing->requestLiveMix();
    }
    runCommand(eCmdClearSelectedParam);
}

void TonmiraMixerSlotComponent::handleSolo()
{
    if (isSoloed() && isMuted())
        setMuteEnabled(false);
    if (processing != nullptr)
    {
        processing->session_SetMute((int) slotIndex, isMuted());
        processing->session_SetSolo((int) slotIndex, isSoloed());
        // In single-solo mode the command is run in place of a direct remix.
        if (singleSoloMode)
            runCommand(eCmdSingleSolo + (int) slotIndex);
        else
            processing->requestLiveMix();
    }
    runCommand(eCmdClearSelectedParam);
}

void TonmiraMixerSlotComponent::handleSingleSolo(bool keep)
{
    // keep exempts this strip. Otherwise only a soloed strip drops its solo, and no remix is
    // requested here.
    if (keep || !isSoloed())
        return;
    setSoloEnabled(false);
    if (processing != nullptr)
        processing->session_SetSolo((int) slotIndex, false);
}

void TonmiraMixerSlotComponent::handlePhase(bool inverted)
{
    setPhaseInvert(inverted);
    if (processing != nullptr)
        processing->session_SetPhase((int) slotIndex, isPhaseInverted());
    runCommand(eCmdProcessIr + (int) slotIndex);
    if (processing != nullptr)
        processing->requestLiveMix();
    runCommand(eCmdClearSelectedParam);
}

//==============================================================================
void TonmiraMixerSlotComponent::setToolsButtonState(bool open)
{
    if (toolsOpen != nullptr)
        toolsOpen->setVisible(open);
    if (toolsClosed != nullptr)
        toolsClosed->setVisible(!open);
}

void TonmiraMixerSlotComponent::handleBtnToolsClose()
{
    setToolsButtonState(false);
    // Only closing is handled here; opening is done in buttonClicked.
    runCommand(eCmdHideIrTools + (int) slotIndex);
}

void TonmiraMixerSlotComponent::showOverlay(bool show)
{
    if (enableOverlay == nullptr)
        return;
    enableOverlay->setVisible(show);
    // Keeping the overlay always on top while it is shown keeps it above the widgets it covers.
    enableOverlay->setAlwaysOnTop(show);
    if (show)
        enableOverlay->toFront(false);
}

void TonmiraMixerSlotComponent::setEnabled(bool enabled)
{
    // The drawer's knobs lie outside the overlay: they follow the strip themselves. The phase
    // buttons lie under it, drawn like mute and solo beside them; their clicks are not taken
    // while the strip is empty (buttonClicked).
    for (auto* knob : { delayKnob.get(), lowCutKnob.get(), highCutKnob.get() })
        if (knob != nullptr)
            knob->setEnabled(enabled);
    if (levelSlider != nullptr)
    {
        // An empty strip's field shows "----" alone; the next level shown brings the units back.
        if (!enabled)
            levelSlider->SetUnits(eUnitsNone);
        levelSlider->setEnabled(enabled);
    }
    if (!enabled)
    {
        // A disabled strip leaves mute and solo off on screen only; the session is not written.
        setMuteEnabled(false);
        setSoloEnabled(false);
    }
    showOverlay(!enabled);
}

// Enabled state follows the slider alone, so a strip without a slider counts as disabled.
bool TonmiraMixerSlotComponent::isEnabled() const { return levelSlider != nullptr && levelSlider->isEnabled(); }

//==============================================================================
void TonmiraMixerSlotComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // An empty strip writes nothing into the session, whatever reaches it.
    if (source == nullptr || !isEnabled())
        return;
    // Each source is compared against the widgets in turn, and the first match handles the change.
    if (levelSlider != nullptr && source == levelSlider.get())
        handleLevelChange();
    else if (muteButton != nullptr && source == muteButton.get())
        handleMute();
    else if (soloButton != nullptr && source == soloButton.get())
        handleSolo();
    else
        for (auto* knob : { delayKnob.get(), lowCutKnob.get(), highCutKnob.get() })
            if (knob != nullptr && source == knob)
            {
                handleKnobChange(*knob);
                return;
            }
}

void TonmiraMixerSlotComponent::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    // The tools buttons lie under the overlay of an empty strip and may close a drawer left
    // open; the phase buttons of an empty strip do nothing.
    if (!isEnabled() && (button == phaseOff.get() || button == phaseOn.get()))
        return;
    // Opening shows the open image and asks the command target to show this slot's tools.
    if (button == toolsClosed.get())
    {
        setToolsButtonState(true);
        runCommand(eCmdShowIrTools + (int) slotIndex);
    }
    else if (button == toolsOpen.get())
        handleBtnToolsClose();
    else if (button == phaseOff.get())
        handlePhase(true);
    else if (button == phaseOn.get())
        handlePhase(false);
}

void TonmiraMixerSlotComponent::runCommand(int id)
{
    // Without a command target every command is dropped.
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(id);
}
