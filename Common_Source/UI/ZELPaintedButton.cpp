/*
 * Holds a skinned button's drawing settings, handles its pointer and key input, and reports its
 * presses. Setters store into arrays indexed by Look and repaint only when a value really changes.
 * The mouse and key handlers update the hover and pressed flags and send presses to
 * ExecuteButtonPress, which broadcasts the change code and starts a one-shot timer. paint asks
 * CurrentLook for a look and opacity, worked out from toggle mode, toggle state, the pressed flag
 * and hover, then draws the border, fill, label and optional focus ring in that order.
 */
#include "ZELPaintedButton.h"

namespace
{
constexpr int kFlashMs = 100;

// Assigns only when the value differs and reports whether it did, so setters can skip the repaint
// when nothing changed; T needs operator== and assignment.
template <typename T>
bool store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

ZELPaintedButton::ZELPaintedButton(int x, int y, int width, int height)
{
    setBounds(x, y, width, height);
    // Records the same rectangle as the unscaled place, overwriting any earlier one, so later
    // scaling starts from the constructor's bounds.
    SetDefaultBounds(x, y, width, height);
}

ZELPaintedButton::~ZELPaintedButton() { stopTimer(); }

void ZELPaintedButton::SetCornerSize(float size)
{
    if (store(m_cornerSize, size))
        repaint();
}

void ZELPaintedButton::SetBorderThickness(float thickness)
{
    if (store(m_borderThickness, thickness))
        repaint();
}

void ZELPaintedButton::SetBorderColors(uint32_t normal, uint32_t down)
{
    bool changed = store(m_borderColours[eLookNormal], normal);
    // store sits before the || so it always runs; the other way round, a first change would
    // short-circuit the call and the down colour would never be stored.
    changed = store(m_borderColours[eLookDown], down) || changed;
    if (changed)
        repaint();
}

void ZELPaintedButton::SetFillColors(uint32_t normal, uint32_t down)
{
    // A plain fill turns off any gradient set for the normal and down looks; the over look keeps
    // its own fill.
    bool changed = store(m_fills[eLookNormal].gradient, false);
    changed = store(m_fills[eLookDown].gradient, false) || changed;
    changed = store(m_fills[eLookNormal].colour1, normal) || changed;
    changed = store(m_fills[eLookDown].colour1, down) || changed;
    if (changed)
        repaint();
}

void ZELPaintedButton::SetLabelColors(uint32_t normal, uint32_t down)
{
    bool changed = store(m_labelColours[eLookNormal], normal);
    changed = store(m_labelColours[eLookDown], down) || changed;
    if (changed)
        repaint();
}

void ZELPaintedButton::SetOverColors(uint32_t border, uint32_t fill, uint32_t label)
{
    bool changed = store(m_fills[eLookOver].gradient, false);
    changed = store(m_borderColours[eLookOver], border) || changed;
    changed = store(m_fills[eLookOver].colour1, fill) || changed;
    changed = store(m_labelColours[eLookOver], label) || changed;
    // Until this flag is set, hovering never selects the over look in CurrentLook, whatever the
    // over colours are.
    changed = store(m_overLookOn, true) || changed;
    if (changed)
        repaint();
}

void ZELPaintedButton::SetNormalGradient(uint32_t colour1, uint32_t colour2)
{
    m_fills[eLookNormal] = { true, colour1, colour2 };
    repaint();
}

void ZELPaintedButton::SetDownGradient(uint32_t colour1, uint32_t colour2)
{
    m_fills[eLookDown] = { true, colour1, colour2 };
    repaint();
}

void ZELPaintedButton::SetOverGradient(uint32_t colour1, uint32_t colour2)
{
    m_fills[eLookOver] = { true, colour1, colour2 };
    repaint();
}

void ZELPaintedButton::SetLabelFont(const juce::Font* font, float height, int justification)
{
    m_labelFont = font != nullptr ? *font : juce::Font();
    m_fontHeight = height;
    m_justification = justification;
    repaint();
}

void ZELPaintedButton::SetLabelFontPrimary(const juce::Font* font)
{
    m_primaryFont = font != nullptr ? *font : juce::Font();
}

void ZELPaintedButton::SetLabelFontSecondary(const juce::Font* font)
{
    m_secondaryFont = font != nullptr ? *font : juce::Font();
}

void ZELPaintedButton::SetLabelText(const juce::String& text)
{
    if (store(m_labelText, text))
        repaint();
}

void ZELPaintedButton::SetToggleState(ToggleState state)
{
    // The momentary look ignores the toggle state, so a repaint is needed only in toggle mode; the
    // state is stored either way.
    if (store(m_toggleState, state) && m_toggleMode)
        repaint();
}

void ZELPaintedButton::SetOpacity(bool use, float normal, float down)
{
    bool changed = store(m_opacity.use, use);
    changed = store(m_opacity.normal, normal) || changed;
    changed = store(m_opacity.down, down) || changed;
    if (changed)
        repaint();
}

// No setAlpha and no repaint here: enablementChanged applies these values the next time enablement
// changes.
void ZELPaintedButton::SetAlpha(bool use, float enabled, float disabled) { m_alpha = { use, enabled, disabled }; }

void ZELPaintedButton::EnableFocusRect(bool enable)
{
    if (store(m_focusRect, enable))
        repaint();
}

void ZELPaintedButton::ExecuteButtonPress()
{
    // The state flips before the change code goes out, so a listener reading GetValue sees the new
    // state: 0 becomes 1, and 1 or any other value becomes 0.
    if (m_toggleMode)
        m_toggleState = m_toggleState == eToggleOff ? eToggleOn : eToggleOff;
    broadcastChangeCode(eParamPressed);
    // The pressed flag is not set here. After a mouse release inside, the flag that mouseDown set
    // keeps the down look for 100 ms; after a key press the timer only repaints.
    startTimer(kFlashMs);
    repaint();
}

void ZELPaintedButton::timerCallback()
{
    m_pressed = false;
    repaint();
    stopTimer();
}

void ZELPaintedButton::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    m_mouseOver = true;
    repaint();
}

void ZELPaintedButton::mouseExit(const juce::MouseEvent&)
{
    m_mouseOver = false;
    if (isEnabled())
        repaint();
}

void ZELPaintedButton::mouseDown(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    m_pressed = true;
    repaint();
}

void ZELPaintedButton::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Releasing outside the bounds cancels the press: no change code is sent, and the down look
    // ends at once instead of after the timer.
    if (getLocalBounds().contains(e.getPosition()))
    {
        ExecuteButtonPress();
        return;
    }
    m_pressed = false;
    repaint();
}

bool ZELPaintedButton::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    if (key.isKeyCode(juce::KeyPress::returnKey) || key.isKeyCode(juce::KeyPress::spaceKey))
    {
        ExecuteButtonPress();
        return true;
    }
    return false;
}

void ZELPaintedButton::enablementChanged()
{
    if (m_alpha.use)
        setAlpha(isEnabled() ? m_alpha.enabled : m_alpha.disabled);
    // Clearing hover on disable keeps the over look from reappearing after re-enabling until the
    // mouse enters again.
    if (!isEnabled())
        m_mouseOver = false;
    repaint();
}

// Example: toggle mode, no opacity, state 0 and the mouse away gives eLookDown; with the mouse
// over and the over look on, it gives eLookOver. With opacity on, the look is always normal and
// only the opacity varies.
ZELPaintedButton::Look ZELPaintedButton::CurrentLook(float& opacity) const
{
    opacity = 1.0f;
    const bool over = m_mouseOver && m_overLookOn;
    if (!m_toggleMode)
    {
        if (m_opacity.use)
        {
            opacity = m_pressed ? m_opacity.down : m_opacity.normal;
            return eLookNormal;
        }
        if (m_pressed)
            return eLookDown;
        return over ? eLookOver : eLookNormal;
    }
    if (m_opacity.use)
    {
        opacity = m_toggleState == eToggleOff ? m_opacity.normal : m_opacity.down;
        return eLookNormal;
    }
    // States other than 0 and 1 never show the over look and fall through to the normal look.
    if (over && (m_toggleState == eToggleOff || m_toggleState == eToggleOn))
        return eLookOver;
    return m_toggleState == eToggleOff ? eLookDown : eLookNormal;
}

void ZELPaintedButton::paint(juce::Graphics& g)
{
    const auto outer = getLocalBounds().toFloat();
    // The border is the whole outer rectangle, painted first; the inner fill drawn over it is
    // smaller by the thickness on each side and leaves a ring of that width. For example, 40×20
    // with thickness 2 gives a 36×16 inner area.
    const auto inner = outer.reduced(m_borderThickness);

    float opacity = 1.0f;
    const Look look = CurrentLook(opacity);
    const Fill& fill = m_fills[look];

    g.setColour(juce::Colour(m_borderColours[look]));
    g.fillRoundedRectangle(outer, m_cornerSize);

    if (fill.gradient)
        g.setGradientFill(juce::ColourGradient(juce::Colour(fill.colour1), 0.0f, 0.0f, juce::Colour(fill.colour2), 0.0f,
                                               inner.getHeight(), false));
    else
        g.setColour(juce::Colour(fill.colour1));
    // setOpacity acts on the fill just chosen, so it must come after setGradientFill or setColour.
    if (m_opacity.use)
        g.setOpacity(opacity);
    g.fillRoundedRectangle(inner, m_cornerSize);

    auto font = m_labelFont;
    font.setHeight(m_fontHeight);
    g.setFont(font);
    g.setColour(juce::Colour(m_labelColours[look]));
    g.drawText(m_labelText, inner, juce::Justification(m_justification), true);

    if (m_focusRect && hasKeyboardFocus(true))
    {
        // The ring colour contrasts with the fill's first colour, which for a gradient is its top
        // colour; hasKeyboardFocus(true) also counts focus held by a child.
        g.setColour(juce::Colour(fill.colour1).contrasting(1.0f));
        g.drawRoundedRectangle(inner.reduced(1.0f), m_cornerSize, 0.75f);
    }
}
