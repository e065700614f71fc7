#include "TonmiraMixerSlotComponent.h"

#include "Panels/TonmiraSlotComponent.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraProcessing.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"

#include <cmath>

namespace
{
juce::Point<int> positionOf(const juce::XmlElement& e)
{
    return { e.getIntAttribute("positionX", 0), e.getIntAttribute("positionY", 0) };
}

// "%.2f" or "%.0f" of the value, without the sign of a value that rounds to zero.
juce::String format(const char* pattern, double v)
{
    auto text = juce::String::formatted(pattern, v);
    if (text.startsWithChar('-') && text.removeCharacters("-0.").isEmpty())
        text = text.substring(1);
    return text;
}

double delayOf(float p) { return p; }
float positionOfDelay(double ms) { return (float) ms; }
double lowCutOf(float p) { return 20.0 * std::pow(10.0, (double) p); }
float positionOfLowCut(double hz) { return (float) std::log10(hz / 20.0); }
double highCutOf(float p) { return 2000.0 * std::pow(10.0, (double) p); }
float positionOfHighCut(double hz) { return (float) std::log10(hz / 2000.0); }
} // namespace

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
    if (position == 1.0f)
        return kMaxLevel;
    double g = 0.0127 * (std::pow(10.0, 1.9 * (double) position) - 1.0);
    if (g <= 0.0001)
        g = 0.0001;
    return 20.0 * std::log10(g) + 12.0;
}

float TonmiraMixerSlotComponent::levelToPosition(double dB)
{
    return (float) (std::log10((std::pow(10.0, (dB - 12.0) / 20.0) + 0.0127) / 0.0127) / 1.9);
}

juce::String TonmiraMixerSlotComponent::levelText(float position) { return format("%.2f", positionToLevel(position)); }

//==============================================================================
TonmiraMixerSlotComponent::TonmiraMixerSlotComponent(TonmiraDialog* dialog, IR_INDEX slot)
    : central(dialog), slotIndex(slot)
{
    if (central != nullptr)
    {
        processing = central->getTonmiraProcessing();
        commandTarget = central->getTonmiraCommandTarget();
        skin = central->getTonmiraSkin();
    }
    setWantsKeyboardFocus(false);
    initializeSkin();
    if (backgroundImage.isValid())
        setSize(backgroundImage.getWidth(), backgroundImage.getHeight());
}

TonmiraMixerSlotComponent::~TonmiraMixerSlotComponent() = default;

void TonmiraMixerSlotComponent::initializeSkin()
{
    if (skin == nullptr || !skin->isSkinLoaded() || skin->getSkinXML() == nullptr)
        return;
    auto* section = skin->getSkinXML()->getChildByName("MixerSkin");
    if (section == nullptr)
        return;
    for (auto* widget : section->getChildWithTagNameIterator("Widget"))
        readSkinWidget(*widget);
}

void TonmiraMixerSlotComponent::readSkinWidget(juce::XmlElement& w)
{
    const auto name = w.getStringAttribute("name");
    auto image = [this, &w] { return skin->getImageFromHashcodeAndTest(w.getStringAttribute("icon").hashCode64()); };
    auto place = [&name](juce::Component& c) {
        c.setName(name);
        c.setComponentID(name);
    };
    auto imageButton = [&](std::unique_ptr<ZELDrawableButton>& button, bool visible) {
        button.reset(CreateZelDrawableButton(skin, &w, name, nullptr, false));
        place(*button);
        addAndMakeVisible(*button);
        button->setVisible(visible);
        button->addListener(this);
    };
    auto knob = [&](std::unique_ptr<TonmiraRotaryKnob>& k, PARAM_UNITS units, float position, const char* text) {
        ReadRotaryKnob(skin, &w, knobLayout);
        k.reset(createRotaryKnob(skin, knobLayout, false));
        if (k == nullptr)
            return;
        place(*k);
        k->SetKnobRotation(eKnobRotationLinear);
        k->setTopLeftPosition(positionOf(w));
        k->SetLabelText(w.getStringAttribute("labelText"));
        k->SetUnits(units);
        k->SetKnobPositionPercent(position);
        k->SetReadoutText(text);
        k->addChangeListener(this);
        addAndMakeVisible(*k);
    };

    if (name == "slider")
    {
        readSliderXML(&w);
        createMixerSlider();
        if (levelSlider != nullptr)
        {
            place(*levelSlider);
            changeSliderValueDirect(0.0);
            levelSlider->setTopLeftPosition(positionOf(w));
            addAndMakeVisible(*levelSlider);
        }
    }
    else if (name == "background")
    {
        backgroundImage = image();
        backgroundPosition = positionOf(w);
        setOpaque(isOpaqueAt(backgroundImage, backgroundPosition));
    }
    else if (name == "divider")
    {
        dividerImage = image();
        dividerPosition = positionOf(w);
    }
    else if (name == "muteButton" || name == "soloButton")
    {
        auto& button = name == "muteButton" ? muteButton : soloButton;
        button.reset(CreatePaintedButton(skin, &w, false));
        place(*button);
        addAndMakeVisible(*button);
        button->addChangeListener(this);
    }
    else if (name == "toolsButtonOpen")
        imageButton(toolsOpen, false);
    else if (name == "toolsButtonClosed")
        imageButton(toolsClosed, true);
    else if (name == "phaseInvertButtonOff")
        imageButton(phaseOff, true);
    else if (name == "phaseInvertButtonOn")
        imageButton(phaseOn, false);
    else if (name == "enableStateOverlay")
    {
        enableOverlay.reset(CreateOverlay(skin, &w, name));
        if (enableOverlay != nullptr)
        {
            place(*enableOverlay);
            enableOverlay->setTopLeftPosition(positionOf(w));
            addAndMakeVisible(*enableOverlay);
            showOverlay(true);
        }
    }
    else if (name == "delayKnob")
        knob(delayKnob, eUnitsMilliseconds, 0.0f, "0.00");
    else if (name == "lowCutKnob")
        knob(lowCutKnob, eUnitsHertz, 0.0f, "20");
    else if (name == "highCutKnob")
        knob(highCutKnob, eUnitsHertz, 1.0f, "20000");
}

void TonmiraMixerSlotComponent::readSliderXML(juce::XmlElement* e)
{
    if (e == nullptr || skin == nullptr)
        return;
    auto image = [this, e](const char* attribute, juce::Image& out) {
        const auto entry = e->getStringAttribute(attribute);
        if (entry.isNotEmpty())
            out = skin->getImageFromHashcodeAndTest(entry.hashCode64());
    };
    auto& p = sliderProps;
    image("knob", p.knob);
    image("background", p.background);
    image("fieldBackground", p.fieldBackground);
    p.positionBackgroundX = e->getIntAttribute("positionBackgroundX", 0);
    p.positionBackgroundY = e->getIntAttribute("positionBackgroundY", 0);
    p.fieldPositionX = e->getIntAttribute("fieldPositionX", 0);
    p.fieldPositionY = e->getIntAttribute("fieldPositionY", 0);
    p.knobX = e->getIntAttribute("knobX", 0);
    p.knobY = e->getIntAttribute("knobY", 0);
    p.knobMinPosition = e->getIntAttribute("knobMinPosition", 0);
    p.knobMaxPosition = e->getIntAttribute("knobMaxPosition", 0);
    p.control = { 0, 0, e->getIntAttribute("controlWidth", 0), e->getIntAttribute("controlHeight", 0) };
    p.controlNoUnits = { 0, 0, e->getIntAttribute("controlWidthNoUnits", 0),
                         e->getIntAttribute("controlHeightNoUnits", 0) };
    p.field = { p.fieldPositionX, p.fieldPositionY, 0, 0 };
    p.fieldTextRect = juce::Rectangle<int>::fromString(e->getStringAttribute("fieldTextRect"));
    p.fieldFont = e->getStringAttribute("fieldFont");
    p.fieldFontColor = SkinColour(*e, "fieldFontColor").getARGB();
    p.fieldFontSize = (float) e->getDoubleAttribute("fieldFontSize", 0.0);
    p.fieldTextJustify = e->getIntAttribute("fieldTextJustify", 0);
    p.valid = true;
}

void TonmiraMixerSlotComponent::createMixerSlider()
{
    const auto& p = sliderProps;
    if (!p.valid || skin == nullptr)
        return;
    levelSlider = std::make_unique<TonmiraSliderComponent>(
        central, p.control, p.controlNoUnits, p.positionBackgroundX, p.positionBackgroundY, p.knobX, p.knobY,
        p.knobMinPosition, p.knobMaxPosition, p.text, false, p.background, p.knob, p.knob);
    const auto font = SkinManager::fontInStyle(skin, p.fieldFont, p.fieldFontSize);
    levelSlider->SetReadoutInfo(p.field, p.fieldBackground, &font, p.fieldFontSize, p.fieldFontColor,
                                p.fieldTextJustify, p.fieldTextRect);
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
    if (dividerImage.isValid() && slotIndex != 0)
        g.drawImageAt(dividerImage, dividerPosition.x, dividerPosition.y);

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
    if (levelSlider != nullptr && levelSlider->IsReadoutEditing())
        editing = levelSlider.get();
    juce::Component* next = editing == nullptr ? control : editing;
    if (next != selectedControl)
    {
        selectedControl = next;
        if (selectedControl != nullptr && editing == nullptr && selectedControl->isShowing())
            selectedControl->grabKeyboardFocus();
        repaint();
    }
    if (central != nullptr)
        central->setSelectedSlotAndContainer((int) slotIndex, eSelectedParamStrip);
}

//==============================================================================
void TonmiraMixerSlotComponent::setSliderValue(float position)
{
    if (levelSlider == nullptr)
        return;
    levelSlider->SetKnobPositionPercent(position);
    levelSlider->SetReadoutText(levelText(juce::jlimit(0.0f, 1.0f, position)));
}

double TonmiraMixerSlotComponent::changeSliderValueDirect(double dB)
{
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
    setSelectedControl(levelSlider.get());
    const auto code = levelSlider->getChangeCode();
    const double v = levelSlider->GetValueDirect();
    switch (code)
    {
        case eParamDragged: levelSlider->SetReadoutText(levelText(levelSlider->GetKnobPositionPercent())); break;
        case eParamStepUp: changeSliderValueDirect(v + 0.1); break;
        case eParamStepUpGranularity1: changeSliderValueDirect(v + 1.0); break;
        case eParamStepDown: changeSliderValueDirect(v - 0.1); break;
        case eParamStepDownGranularity1: changeSliderValueDirect(v - 1.0); break;
        case eParamSetToDefault: setSliderValue(levelToPosition(0.0)); break;
        case eParamTypedValue: changeSliderValueDirect(v); break;
        case eParamEditCancelled:
        case eParamFocused:
        case eParamPressed:
        case eParamModifierMenu:
        case eParamSecondaryButton:
        default: return;
    }
    if (processing == nullptr)
        return;
    auto* session = central != nullptr ? central->getSession() : nullptr;
    const double before = session != nullptr ? session->getLevel((int) slotIndex) : 0.0;
    // The direct value is the number of a two-decimal text, held as a float: the session
    // takes that number, not the float's binary neighbour.
    const double after = std::round((double) levelSlider->GetValueDirect() * 100.0) / 100.0;
    processing->session_SetLevel((int) slotIndex, after);
    // In series the level does not weigh the mix, but "OFF" leaves the slot out of it.
    const bool series = central != nullptr && central->getBtnSeriesState();
    if (central != nullptr && (!series || (before <= kMinLevel) != (after <= kMinLevel)))
        processing->requestLiveMix();
}

//==============================================================================
double TonmiraMixerSlotComponent::showKnobValue(TonmiraRotaryKnob* knob, const KnobRange& range, double value)
{
    float position = 0.0f;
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
    if (processing != nullptr)
        current = &range == &kDelayRange    ? processing->session_GetDelay((int) slotIndex)
                  : &range == &kLowCutRange ? processing->session_GetLowCut((int) slotIndex)
                                            : processing->session_GetHighCut((int) slotIndex);
    bool changed = true;
    double value = current;
    switch (knob.getChangeCode())
    {
        case eParamDragged:
            value = range.toValue(knob.GetKnobPositionPercent());
            knob.SetReadoutText(format(range.format, value));
            break;
        case eParamStepUp:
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
        runCommand(eCmdProcessIr + (int) slotIndex);
        processing->requestLiveMix();
    }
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
        if (singleSoloMode)
            runCommand(eCmdSingleSolo + (int) slotIndex);
        else
            processing->requestLiveMix();
    }
    runCommand(eCmdClearSelectedParam);
}

void TonmiraMixerSlotComponent::handleSingleSolo(bool keep)
{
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
    runCommand(eCmdHideIrTools + (int) slotIndex);
}

void TonmiraMixerSlotComponent::showOverlay(bool show)
{
    if (enableOverlay == nullptr)
        return;
    enableOverlay->setVisible(show);
    enableOverlay->setAlwaysOnTop(show);
    if (show)
        enableOverlay->toFront(false);
}

void TonmiraMixerSlotComponent::setEnabled(bool enabled)
{
    // The drawer's controls lie outside the overlay: they follow the strip themselves.
    for (auto* knob : { delayKnob.get(), lowCutKnob.get(), highCutKnob.get() })
        if (knob != nullptr)
            knob->setEnabled(enabled);
    for (auto* button : { phaseOff.get(), phaseOn.get() })
        if (button != nullptr)
            button->setEnabled(enabled);
    if (levelSlider != nullptr)
    {
        // An empty strip's field shows "----" alone; the next level shown brings the units back.
        if (!enabled)
            levelSlider->SetUnits(eUnitsNone);
        levelSlider->setEnabled(enabled);
    }
    if (!enabled)
    {
        setMuteEnabled(false);
        setSoloEnabled(false);
    }
    showOverlay(!enabled);
}

bool TonmiraMixerSlotComponent::isEnabled() const { return levelSlider != nullptr && levelSlider->isEnabled(); }

//==============================================================================
void TonmiraMixerSlotComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // An empty strip writes nothing into the session, whatever reaches it.
    if (source == nullptr || !isEnabled())
        return;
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
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(id);
}
