/*
 * Runs a skinned linear slider whose thumb is a child image button. Presses on the thumb and
 * clicks on the slider itself both go through ApplyClickRule, in slider coordinates; thumb drags
 * and releases go through ThumbDraggedTo. Both move the thumb with MoveButtonPosition and report a
 * change code only when it actually moved. The owner writes the value back through UpdateControl,
 * which leaves the position alone while the thumb is being dragged. The readout host holds the
 * text, units and range, and passes its focus and typed-value codes on.
 */
#include "ZELSliderComponent.h"

#include "ZELControlSupport.h"

// ---------------------------------------------------------------- thumb
ZELSliderButton::ZELSliderButton(int x, int y, bool vertical, const juce::Image& normal, const juce::Image& down,
                                 ZELSliderComponent* owner)
    : juce::DrawableButton("GridSlider", juce::DrawableButton::ImageStretched), m_owner(owner), m_vertical(vertical)
{
    // With an invalid normal image the thumb gets no images and keeps a zero size, so halfThumb is
    // then 0.
    if (!normal.isValid())
        return;
    ChangeImages(normal, down);
    m_thumbWidth = normal.getWidth();
    m_thumbHeight = normal.getHeight();
    setBounds(x, y, m_thumbWidth, m_thumbHeight);
}

void ZELSliderButton::ChangeImages(const juce::Image& normal, const juce::Image& down)
{
    juce::DrawableImage normalDrawable, downDrawable;
    normalDrawable.setImage(normal);
    downDrawable.setImage(down);
    // The button keeps its own copies of the drawables, so the locals may go out of scope.
    setImages(&normalDrawable, nullptr, &downDrawable, &normalDrawable);
}

void ZELSliderButton::mouseDown(const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseDown(e);
    // The event is converted to slider coordinates so the click rule can test it against the track
    // rectangle and the thumb bounds in one space.
    if (isEnabled() && m_owner != nullptr)
        m_owner->ApplyClickRule(e.getEventRelativeTo(m_owner));
}

void ZELSliderButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // While the owner's modifier state is set the thumb neither follows the drag nor counts as
    // dragging.
    const bool follow = m_owner != nullptr && !m_owner->GetModifierState();
    // This is set before the move so that UpdateControl, reached from the broadcast, does not
    // overwrite the position under the pointer.
    if (follow)
        m_dragging = true;
    juce::DrawableButton::mouseDrag(e);
    if (follow)
        m_owner->ThumbDraggedTo(e.getEventRelativeTo(m_owner).getPosition());
}

void ZELSliderButton::mouseUp(const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseUp(e);
    // The release point is sent once more, and only after a real drag, so a plain click ends with
    // no extra move.
    if (m_dragging && m_owner != nullptr)
        m_owner->ThumbDraggedTo(e.getEventRelativeTo(m_owner).getPosition());
    // The flag is cleared after the last move so UpdateControl writes positions again from here
    // on.
    m_dragging = false;
}

// ---------------------------------------------------------------- slider
ZELSliderComponent::ZELSliderComponent(const juce::Rectangle<int>& boundsWithUnits,
                                       const juce::Rectangle<int>& boundsWithoutUnits, int trackX, int trackY,
                                       int thumbX, int thumbY, int travelMinimum, int travelMaximum,
                                       const juce::String& tooltip, bool vertical, const juce::Image& track,
                                       const juce::Image& thumb, const juce::Image& thumbDown)
    : juce::Component("Slider"),
      m_trackImage(track),
      m_thumbImage(thumb),
      m_thumbDownImage(thumbDown),
      m_vertical(vertical),
      m_boundsWithUnits(boundsWithUnits),
      m_boundsWithoutUnits(boundsWithoutUnits),
      m_travelMinimum(travelMinimum),
      m_travelMaximum(travelMaximum),
      m_thumbX(thumbX),
      m_thumbY(thumbY),
      m_trackRect(track.getBounds().withPosition(trackX, trackY)),
      m_tooltip(tooltip)
{
    setBounds(boundsWithoutUnits);
    m_thumb = std::make_unique<ZELSliderButton>(thumbX, thumbY, vertical, thumb, thumbDown, this);
    m_thumb->setTooltip(tooltip);
    addAndMakeVisible(*m_thumb);
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
}

ZELSliderComponent::~ZELSliderComponent() = default;

void ZELSliderComponent::SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background,
                                        const juce::Font* font, float fontHeight, uint32_t colour, int justification,
                                        const juce::Rectangle<int>& textRect)
{
    auto& readout =
        m_readout.Replace(*this, *this, bounds, background, font, fontHeight, colour, justification, textRect);
    readout.setComponentID("readout"); // where a driver outside the program finds it
    // A new readout has to take the current units, because UnitsChanged only reaches the readout
    // it replaced.
    m_readout.TakeUnits(GetUnitsText());
    readout.setEnabled(isEnabled());
}

// Integer division, so a thumb 21 pixels wide gives 10.
int ZELSliderComponent::halfThumb() const { return (m_vertical ? m_thumb->getHeight() : m_thumb->getWidth()) / 2; }

void ZELSliderComponent::SetKnobPositionPercent(float p)
{
    p = juce::jlimit(0.0f, 1.0f, p);
    const float offset = p * static_cast<float>(m_travelMaximum - m_travelMinimum);
    if (m_vertical)
        m_thumb->setTopLeftPosition(m_thumb->getX(), static_cast<int>(static_cast<float>(m_travelMaximum) - offset));
    else
        m_thumb->setTopLeftPosition(static_cast<int>(static_cast<float>(m_travelMinimum) + offset), m_thumb->getY());
}

float ZELSliderComponent::GetKnobPositionPercent() const
{
    const int travel = m_travelMaximum - m_travelMinimum;
    // A travel of zero or less has no fraction, which also avoids a division by zero.
    if (travel <= 0)
        return 0.0f;
    const int offset = m_vertical ? m_travelMaximum - m_thumb->getY() : m_thumb->getX() - m_travelMinimum;
    return static_cast<float>(offset) / static_cast<float>(travel);
}

bool ZELSliderComponent::MoveButtonPosition(int position)
{
    // The bounds are shifted by half the thumb because the position names the thumb's centre. jmax
    // keeps jlimit's bounds ordered when the travel is inverted.
    const int lo = m_travelMinimum + halfThumb(), hi = m_travelMaximum + halfThumb();
    position = juce::jlimit(lo, juce::jmax(lo, hi), position);
    const int offset = m_vertical ? hi - position : position - lo;
    // With a travel of 10..110 and a half thumb of 10, lo is 20 and hi is 120. A click at 70 gives
    // 50/100 = 0.5, so the left edge goes to 60 and the centre lands on 70.
    const float p = hi - lo > 0 ? static_cast<float>(offset) / static_cast<float>(hi - lo) : 0.0f;
    const auto before = m_thumb->getPosition();
    SetKnobPositionPercent(p);
    // Comparing positions keeps a drag that stays on the same pixel from reporting anything.
    return m_thumb->getPosition() != before;
}

void ZELSliderComponent::SetReadoutText(const juce::String& text)
{
    // Without a readout the direct value is not updated either.
    if (m_readout.get() == nullptr)
        return;
    m_valueDirect = text.getFloatValue();
    m_readout.SetText(text);
}

void ZELSliderComponent::SetReadoutTextOnly(const juce::String& text) { m_readout.SetText(text); }

void ZELSliderComponent::SetValue(uint16_t value) { SetKnobPositionPercent(static_cast<float>(value) / 65534.0f); }

uint16_t ZELSliderComponent::GetValue()
{
    // Positions are whole pixels, so over a 100-pixel travel the readable values step by about
    // 655. Half travel reads 32767.
    return static_cast<uint16_t>(juce::jlimit(0.0f, 1.0f, GetKnobPositionPercent()) * 65534.0f);
}

void ZELSliderComponent::UpdateControl(uint16_t, uint16_t second, const juce::String& text)
{
    // The first value is ignored. The second sets the position unless a drag is in progress, while
    // the text is always updated.
    if (!m_thumb->IsDragging())
        SetValue(second);
    SetReadoutText(text);
}

bool ZELSliderComponent::IsReadoutEditing() { return m_readout.IsEditing(); }

void ZELSliderComponent::HideReadoutEditor() { m_readout.HideEditor(); }

void ZELSliderComponent::UnitsChanged()
{
    // Only the size changes: the top-left corner stays where it was.
    const auto& size = GetUnits() != eUnitsNone ? m_boundsWithUnits : m_boundsWithoutUnits;
    setSize(size.getWidth(), size.getHeight());
    m_readout.TakeUnits(GetUnitsText());
    repaint();
}

void ZELSliderComponent::MinMaxChanged() { m_readout.TakeRange(m_clampToRange, m_rangeMinimum, m_rangeMaximum); }

void ZELSliderComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    const int code = m_readout.CodeFrom(source);
    // The typed number is stored before the broadcast so that listeners reading GetValueDirect
    // already see it.
    if (code == eParamTypedValue)
        m_valueDirect = m_readout.get()->getValue().getFloatValue();
    if (code == eParamFocused || code == eParamTypedValue)
        broadcastChangeCode(static_cast<PARAM_CHANGE_CODE>(code));
}

void ZELSliderComponent::ApplyClickRule(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // The order matters. A popup-menu click is handled first and never moves the thumb. A set
    // modifier state then blocks everything else, and a double-click resets without moving.
    if (e.mods.isPopupMenu())
    {
        if (HasModifier())
            broadcastChangeCode(eParamModifierMenu);
        return;
    }
    if (GetModifierState())
        return;
    const auto position = e.getPosition();
    if (e.getNumberOfClicks() >= 2)
    {
        broadcastChangeCode(eParamSetToDefault);
        return;
    }
    // This is also reached by presses on the thumb, so pressing the thumb off-centre snaps its
    // centre under the pointer.
    if (m_trackRect.contains(position) || m_thumb->getBounds().contains(position))
        if (MoveButtonPosition(m_vertical ? position.y : position.x))
            broadcastChangeCode(eParamDragged);
}

void ZELSliderComponent::ThumbDraggedTo(juce::Point<int> position)
{
    if (MoveButtonPosition(m_vertical ? position.y : position.x))
        broadcastChangeCode(eParamDragged);
}

void ZELSliderComponent::mouseDown(const juce::MouseEvent& e)
{
    juce::Component::mouseDown(e);
    ApplyClickRule(e);
}

void ZELSliderComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ZELControl_StepForWheel(*this, *this, wheel);
    // The base call hands the wheel event on to the parent components as well.
    juce::Component::mouseWheelMove(e, wheel);
}

bool ZELSliderComponent::keyPressed(const juce::KeyPress& key)
{
    // Returning false while disabled leaves the key to other handlers.
    if (!isEnabled())
        return false;
    if (ZELControl_StepForArrow(*this, key))
        return true;
    if (key.isKeyCode(juce::KeyPress::returnKey) && m_readout.get() != nullptr)
    {
        m_readout.get()->displayEditor(true);
        return true;
    }
    return false;
}

void ZELSliderComponent::focusGained(FocusChangeType cause)
{
    if (ZELControl_FocusedByUser(cause))
        broadcastChangeCode(eParamFocused);
}

void ZELSliderComponent::enablementChanged()
{
    if (auto* readout = m_readout.get())
        readout->setEnabled(isEnabled());
    setAlpha(isEnabled() ? GetEnabledAlpha() : GetDisabledAlpha());
    repaint();
}

void ZELSliderComponent::paint(juce::Graphics& g)
{
    // Only the track is drawn here; the thumb is a child component and paints itself.
    if (m_trackImage.isValid())
        g.drawImage(m_trackImage, m_trackRect.toFloat());
}

void ZELSliderComponent::ScalingFactorChanged(bool apply)
{
    ApplyDefaultScaling(*this, apply);
    // The readout and the thumb take this slider's factor, so all three scale together.
    if (auto* readout = m_readout.get())
        readout->SetScalingFactor(m_scalingFactor, apply);
    m_thumb->SetScalingFactor(m_scalingFactor, apply);
}
