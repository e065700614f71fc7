/*
 * Drives an image knob whose pointer picture rotates between a minimum and a maximum angle, with
 * an optional caption and a numeric readout. The position is kept as an angle; SetValue and
 * GetValue map it to and from 0..65534. Mouse drags, linear or circular, move it directly, while
 * the wheel and arrow keys go to shared step helpers, and each user move is broadcast as a change
 * code. The readout helper holds the text field, passes its focus and typed-value codes through
 * changeListenerCallback, and follows the knob's enablement and scaling.
 */
#include "ZELRotaryKnob.h"

#include "ZELControlSupport.h"

namespace
{
constexpr float kDegreesPerRadianScale = 180.0f;
// Linear drag rates per pixel after dividing by kDegreesPerRadianScale: 1.5/180 ≈ 0.0083 radians
// normally, 0.1/180 ≈ 0.00056 in fine mode.
constexpr float kLinearRate = 1.5f, kFineLinearRate = 0.1f;
// Circular drags ignore points within 5 pixels of the centre, where a tiny move would swing the
// angle far.
constexpr int kCircularDeadZoneSquared = 25;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kPi = juce::MathConstants<float>::pi;
} // namespace

ZELRotaryKnob::ZELRotaryKnob(const juce::Rectangle<int>& bounds, const juce::Image& face, const juce::Image& pointer,
                             int faceX, int faceY, int pointerX, int pointerY)
    : m_face(face),
      m_pointer(pointer),
      m_faceRect(face.getBounds().withPosition(faceX, faceY)),
      m_pointerRect(pointer.getBounds().withPosition(pointerX, pointerY))
{
    setBounds(bounds);
    setFocusContainerType(FocusContainerType::focusContainer);
    setWantsKeyboardFocus(true);
}

ZELRotaryKnob::~ZELRotaryKnob() = default;

void ZELRotaryKnob::SetReadoutInfo(const juce::Rectangle<int>& bounds, const juce::Image& background,
                                   const juce::Font* font, float fontHeight, uint32_t colour, int justification,
                                   const juce::Rectangle<int>& textRect, float minHorizontalScale)
{
    auto& readout =
        m_readout.Replace(*this, *this, bounds, background, font, fontHeight, colour, justification, textRect);
    readout.SetMinHorizontalScaling(minHorizontalScale);
    readout.setEditable(isEnabled());
}

void ZELRotaryKnob::SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font,
                                 uint32_t colour, float fontHeight)
{
    // A zero width or height takes the component's size at the time of the call; e.g. (4, 50, 0,
    // 12) on a 60-wide knob gives (4, 50, 60, 12).
    m_captionRect = { rect.getX(), rect.getY(), rect.getWidth() == 0 ? getWidth() : rect.getWidth(),
                      rect.getHeight() == 0 ? getHeight() : rect.getHeight() };
    m_captionFont = std::make_unique<juce::Font>(ZELControl_FontOrDefault(font, fontHeight));
    m_captionColour = juce::Colour(colour);
    m_captionJustification = justification;
    m_captionHeight = fontHeight;
    m_captionSet = true;
}

void ZELRotaryKnob::SetLabelText(const juce::String& text)
{
    if (text == m_captionText)
        return;
    m_captionText = text;
    repaint();
}

void ZELRotaryKnob::SetReadoutText(const juce::String& text) { m_readout.SetText(text); }

void ZELRotaryKnob::SetKnobPositionPercent(float p)
{
    p = juce::jlimit(0.0f, 1.0f, p);
    // Out-of-range input is clamped first, so 1.3 maps to the maximum angle and -0.2 to the
    // minimum.
    m_angle = m_minimumAngle + (m_maximumAngle - m_minimumAngle) * p;
    repaint();
}

float ZELRotaryKnob::GetKnobPositionPercent() const
{
    const float travel = m_maximumAngle - m_minimumAngle;
    // Equal minimum and maximum angles give 0 instead of a division by zero.
    return travel != 0.0f ? (m_angle - m_minimumAngle) / travel : 0.0f;
}

bool ZELRotaryKnob::ShowReadoutEditor()
{
    if (m_readout.get() == nullptr)
        return false;
    m_readout.get()->displayEditor(true);
    return true;
}

// Value 0 maps to the minimum angle and 65534 to the maximum; 32767 gives exactly 0.5.
void ZELRotaryKnob::SetValue(uint16_t value) { SetKnobPositionPercent(static_cast<float>(value) / 65534.0f); }

// The cast truncates, so a position slightly under 0.5 reads back as 32766, not 32767.
uint16_t ZELRotaryKnob::GetValue() { return static_cast<uint16_t>(GetKnobPositionPercent() * 65534.0f); }

float ZELRotaryKnob::GetValueDirect()
{
    // Reads the readout's parsed number, not the knob angle; 0 when there is no readout.
    return m_readout.get() != nullptr ? m_readout.get()->getValue().getFloatValue() : 0.0f;
}

void ZELRotaryKnob::UpdateControl(uint16_t, uint16_t second, const juce::String& text)
{
    // The first value is ignored and the second positions the knob. While a drag runs with
    // modifier state off, incoming updates leave the position alone so they do not pull the knob
    // from under the mouse, but the text is still updated.
    if (!m_dragging || GetModifierState())
        SetValue(second);
    SetReadoutText(text);
}

void ZELRotaryKnob::HideReadoutEditor() { m_readout.HideEditor(); }

bool ZELRotaryKnob::IsReadoutEditing() { return m_readout.IsEditing(); }

void ZELRotaryKnob::UnitsChanged()
{
    m_readout.TakeUnits(GetUnitsText());
    repaint();
}

void ZELRotaryKnob::MinMaxChanged() { m_readout.TakeRange(m_clampToRange, m_rangeMinimum, m_rangeMaximum); }

void ZELRotaryKnob::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    const int code = m_readout.CodeFrom(source);
    if (code == eParamFocused || code == eParamTypedValue)
        broadcastChangeCode(static_cast<PARAM_CHANGE_CODE>(code));
}

void ZELRotaryKnob::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        const bool inside = m_pointerRect.contains(e.getPosition());
        // With modifier state off a double click anywhere acts; with it on, only on the pointer
        // area. It resets to the default or opens the readout editor.
        if (e.getNumberOfClicks() >= 2)
        {
            if (inside || !GetModifierState())
            {
                if (IsSetToDefaultMode())
                    broadcastChangeCode(eParamSetToDefault);
                else
                    ShowReadoutEditor();
            }
        }
        else if (inside)
        {
            // A right or popup-menu click on the pointer asks for the modifier menu when there is
            // a modifier; any other click on it starts a drag from the current angle.
            if (HasModifier() && (e.mods.isRightButtonDown() || e.mods.isPopupMenu()))
            {
                broadcastChangeCode(eParamModifierMenu);
            }
            else
            {
                m_dragging = true;
                m_dragStart = e.getPosition();
                m_dragStartAngle = m_angle;
            }
        }
    }
    juce::Component::mouseDown(e);
}

void ZELRotaryKnob::mouseUp(const juce::MouseEvent& e)
{
    m_dragging = false;
    juce::Component::mouseUp(e);
}

void ZELRotaryKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !m_dragging || GetModifierState())
        return;

    auto mode = m_rotation;
    if (IsAlternateMode())
        mode = mode == eKnobRotationLinear ? eKnobRotationCircular : eKnobRotationLinear;

    const auto position = e.getPosition();
    float angle = m_dragStartAngle;
    if (mode == eKnobRotationLinear)
    {
        // Right and up turn clockwise.
        const int d = (m_dragStart.x - position.x) + (position.y - m_dragStart.y);
        const float rate = IsSwapGranularityMode() ? kFineLinearRate : kLinearRate;
        // Example: start angle 1.0 and the mouse 10 px to the right gives d = -10 and angle = 1.0
        // + 10 × 1.5 / 180 ≈ 1.083; in fine mode ≈ 1.0056.
        angle = m_dragStartAngle - static_cast<float>(d) * rate / kDegreesPerRadianScale;
    }
    else
    {
        const int dx = position.x - getWidth() / 2, dy = position.y - getHeight() / 2;
        if (dx * dx + dy * dy <= kCircularDeadZoneSquared)
            return;
        // Clockwise from straight up; across the top the raw angle wraps, so it is kept within
        // half a turn of where the drag stands.
        angle = std::atan2(static_cast<float>(dx), static_cast<float>(-dy));
        // atan2 gives -π..π and this moves it into 0..2π, e.g. straight left (dx < 0, dy = 0)
        // becomes 3π/2.
        while (angle < 0.0f)
            angle += kTwoPi;
        // Example: drag at 0.1 rad, raw angle 6.2 just left of the top; the difference 6.1 exceeds
        // π, so 2π is taken off, giving about -0.08, which the range clamp then limits.
        if (std::abs(angle - m_dragStartAngle) > kPi)
            angle += angle >= m_dragStartAngle ? -kTwoPi : kTwoPi;
    }
    angle = juce::jlimit(m_minimumAngle, m_maximumAngle, angle);
    // When the clamped angle equals the current one, e.g. pinned at a limit, nothing is broadcast
    // and the reference point stays, so further movement is measured from the last applied point.
    if (angle == m_angle)
        return;
    m_angle = angle;
    m_dragStart = position;
    m_dragStartAngle = angle;
    broadcastChangeCode(eParamDragged);
    repaint();
}

void ZELRotaryKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ZELControl_StepForWheel(*this, *this, wheel);
    juce::Component::mouseWheelMove(e, wheel);
}

bool ZELRotaryKnob::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    if (ZELControl_StepForArrow(*this, key))
        return true;
    // Return opens the readout editor; without a readout it returns false so the key goes on to
    // other handlers.
    if (key.isKeyCode(juce::KeyPress::returnKey))
        return ShowReadoutEditor();
    const auto c = key.getTextCharacter();
    // M without Command opens the modifier menu and leaves Command-M to other handlers.
    if (HasModifier() && (c == 'M' || c == 'm') && !key.getModifiers().isCommandDown())
    {
        broadcastChangeCode(eParamModifierMenu);
        return true;
    }
    return false;
}

void ZELRotaryKnob::focusGained(FocusChangeType cause)
{
    if (ZELControl_FocusedByUser(cause))
        broadcastChangeCode(eParamFocused);
}

void ZELRotaryKnob::enablementChanged()
{
    if (auto* readout = m_readout.get())
        readout->setEditable(isEnabled());
    setAlpha(isEnabled() ? GetEnabledAlpha() : GetDisabledAlpha());
    repaint();
}

void ZELRotaryKnob::paint(juce::Graphics& g)
{
    if (m_face.isValid())
        g.drawImageAt(m_face, m_faceRect.getX(), m_faceRect.getY());
    if (m_pointer.isValid())
    {
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        // The pointer image is rescaled on each paint only when its size differs from the pointer
        // rectangle. It is rotated about the rectangle's centre and then moved to the rectangle's
        // position.
        const auto pointer = m_pointer.getBounds() == m_pointerRect.withZeroOrigin()
                                 ? m_pointer
                                 : m_pointer.rescaled(m_pointerRect.getWidth(), m_pointerRect.getHeight(),
                                                      juce::Graphics::mediumResamplingQuality);
        const auto centre = m_pointerRect.withZeroOrigin().toFloat().getCentre();
        g.drawImageTransformed(pointer, juce::AffineTransform::rotation(m_angle, centre.x, centre.y)
                                            .translated(m_pointerRect.getPosition().toFloat()));
    }
    if (m_captionSet && m_captionFont != nullptr)
    {
        m_captionFont->setHeight(m_captionHeight);
        g.setFont(*m_captionFont);
        g.setColour(m_captionColour);
        // At most two lines, with no horizontal squeezing (minimum scale 1.0).
        g.drawFittedText(m_captionText, m_captionRect, juce::Justification(m_captionJustification), 2, 1.0f);
    }
}

void ZELRotaryKnob::ScalingFactorChanged(bool apply)
{
    ApplyDefaultScaling(*this, apply);
    // The readout gets the same factor and apply flag, so it scales along with the knob.
    if (auto* readout = m_readout.get())
        readout->SetScalingFactor(m_scalingFactor, apply);
}
