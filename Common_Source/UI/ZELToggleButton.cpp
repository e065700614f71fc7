/*
 * Draws an on/off switch from two images and up to four text captions, and turns mouse and key
 * input into state changes and change codes. Every input path goes through ExecuteToggle, which
 * ranks modifier state first, then set-to-default, then a context click, then a plain hit, and
 * broadcasts at most one code per call. The flags m_mouseOver and m_down feed CaptionColour, so
 * hover and press repaint only when some caption follows the state. paint picks the image by m_on
 * and draws the captions over it in array order.
 */
#include "ZELToggleButton.h"

#include "ZELControlSupport.h"

ZELToggleButton::ZELToggleButton(juce::Rectangle<int>& control, int imageX, int imageY, const juce::Image& offImage,
                                 const juce::Image& onImage)
    : juce::Component("ZELToggleButton"), m_offImage(offImage), m_onImage(onImage)
{
    // The caller's rectangle is a reference, so an empty one gets the off image's bounds written
    // back and the caller sees the size the button took.
    if (control.isEmpty())
        control = offImage.getBounds();
    setBounds(control);

    // The image size falls back to the control's own size; e.g. an invalid off image and a 40x20
    // on image give a 40x20 image rectangle at (imageX, imageY).
    juce::Rectangle<int> size = control.withZeroOrigin();
    if (offImage.isValid())
        size = offImage.getBounds();
    else if (onImage.isValid())
        size = onImage.getBounds();
    m_imageRect = { imageX, imageY, size.getWidth(), size.getHeight() };
}

void ZELToggleButton::SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font,
                                   uint32_t colour, float height, const juce::String& text)
{
    auto& caption = m_captions[0];
    // A rect of (5, 3, 0, 0) on a 60x20 button gives a caption box of (5, 3, 60, 20): the position
    // stays and only zero extents are replaced.
    caption.rect = { rect.getX(), rect.getY(), rect.getWidth() == 0 ? getWidth() : rect.getWidth(),
                     rect.getHeight() == 0 ? getHeight() : rect.getHeight() };
    caption.text = text;
    if (font != nullptr)
        caption.font = *font;
    caption.colour = juce::Colour(colour);
    caption.height = height;
    caption.justification = justification;
}

void ZELToggleButton::SetLabelText(const juce::String& text)
{
    if (m_captions[0].text == text)
        return;
    m_captions[0].text = text;
    repaint();
}

void ZELToggleButton::SetTextColours(uint32_t off, uint32_t over, uint32_t down, uint32_t on)
{
    // Only the first two captions get state colours; the other two keep their single fixed colour.
    for (int i = 0; i < 2; ++i)
    {
        auto& caption = m_captions[i];
        caption.offColour = juce::Colour(off);
        caption.overColour = juce::Colour(over);
        caption.downColour = juce::Colour(down);
        caption.onColour = juce::Colour(on);
        caption.useStateColours = true;
    }
    repaint();
}

void ZELToggleButton::SetButtonState(bool on, bool broadcast)
{
    // The early return keeps a broadcast from firing for an unchanged state, e.g. when
    // UpdateControl passes back the current value.
    if (on == m_on)
        return;
    m_on = on;
    repaint();
    if (broadcast)
        broadcastChangeCode(eParamPressed);
}

bool ZELToggleButton::ExecuteToggle(bool hit, bool context, bool setDefault)
{
    if (!isEnabled())
        return false;

    bool send = false;
    PARAM_CHANGE_CODE code = eParamPressed;
    // With the modifier state on, every press is treated as a context request and is sent only for
    // a context click while HasModifier() is true, so a double-click or a hit on the image neither
    // resets nor flips the state.
    if (GetModifierState())
    {
        send = context && HasModifier();
        code = eParamModifierMenu;
    }
    else if (setDefault)
    {
        send = true;
        code = eParamSetToDefault;
    }
    else if (context)
    {
        send = HasModifier();
        code = eParamModifierMenu;
    }
    else if (hit)
    {
        // A hit is the only branch that changes m_on; a press outside the image still returns true
        // but changes and sends nothing.
        m_on = !m_on;
        repaint();
        send = true;
        code = eParamPressed;
    }
    if (send)
        broadcastChangeCode(code);
    return true;
}

void ZELToggleButton::AllowKeyboardToggle(bool arrows, bool space, bool returnKey)
{
    m_arrowsToggle = arrows;
    m_spaceToggles = space;
    m_returnToggles = returnKey;
}

void ZELToggleButton::repaintStateCaptions()
{
    for (const auto& caption : m_captions)
        if (caption.useStateColours)
        {
            repaint();
            return;
        }
}

void ZELToggleButton::mouseEnter(const juce::MouseEvent&)
{
    m_mouseOver = true;
    repaintStateCaptions();
}

void ZELToggleButton::mouseExit(const juce::MouseEvent&)
{
    m_mouseOver = false;
    repaintStateCaptions();
}

void ZELToggleButton::mouseDown(const juce::MouseEvent& e)
{
    m_down = true;
    repaintStateCaptions();
    // The hit test uses the press position in the button's own coordinates, so a click on a
    // caption outside m_imageRect does not toggle.
    const bool hit = m_imageRect.contains(e.getPosition());
    const bool context = e.mods.isRightButtonDown() || e.mods.isPopupMenu();
    // A second click counts as set-to-default only when IsSetToDefaultMode() is true; otherwise it
    // is an ordinary press and flips the state again.
    const bool setDefault = e.getNumberOfClicks() >= 2 && IsSetToDefaultMode();
    ExecuteToggle(hit, context, setDefault);
}

void ZELToggleButton::mouseUp(const juce::MouseEvent&)
{
    m_down = false;
    repaintStateCaptions();
}

bool ZELToggleButton::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    // Up only switches an off button on and Down only switches an on button off; the other arrow
    // returns false, so the key can go to a parent.
    if (key.isKeyCode(juce::KeyPress::upKey))
        return m_arrowsToggle && !m_on && ExecuteToggle(true, false, false);
    if (key.isKeyCode(juce::KeyPress::downKey))
        return m_arrowsToggle && m_on && ExecuteToggle(true, false, false);
    const auto c = key.getTextCharacter();
    // Both the typed character and the key code are checked so M is caught with or without Shift,
    // while Command+M is left unhandled.
    if ((c == 'M' || c == 'm' || key.isKeyCode('M')) && !key.getModifiers().isCommandDown())
        return HasModifier() && ExecuteToggle(false, true, false);
    if (key.isKeyCode(juce::KeyPress::returnKey))
        return m_returnToggles && ExecuteToggle(true, false, false);
    if (key.isKeyCode(juce::KeyPress::spaceKey))
        return m_spaceToggles && ExecuteToggle(true, false, false);
    return false;
}

void ZELToggleButton::focusGained(FocusChangeType cause)
{
    if (ZELControl_FocusedByUser(cause))
        broadcastChangeCode(eParamFocused);
}

void ZELToggleButton::enablementChanged()
{
    // Being disabled shows only as transparency; input is refused by the isEnabled() checks in
    // ExecuteToggle and keyPressed.
    setAlpha(isEnabled() ? GetEnabledAlpha() : GetDisabledAlpha());
    repaint();
}

juce::Colour ZELToggleButton::CaptionColour(const LABEL_PROPS& caption) const
{
    // A press outranks hover, and hover outranks the on/off state: a caption under a pressed mouse
    // shows downColour whatever m_on is.
    if (!caption.useStateColours)
        return caption.colour;
    if (m_down)
        return caption.downColour;
    if (m_mouseOver)
        return caption.overColour;
    return m_on ? caption.onColour : caption.offColour;
}

void ZELToggleButton::DrawLabel(juce::Graphics& g, const LABEL_PROPS& caption) const
{
    if (caption.text.isEmpty())
        return;
    auto font = caption.font;
    font.setHeight(caption.height);
    g.setFont(font);
    g.setColour(CaptionColour(caption));
    // The text may take two lines, and with a minimum horizontal scale of 1.0 it is never squeezed
    // to fit.
    g.drawFittedText(caption.text, caption.rect, juce::Justification(caption.justification), 2, 1.0f);
}

void ZELToggleButton::paint(juce::Graphics& g)
{
    const auto& image = m_on ? m_onImage : m_offImage;
    if (image.isValid())
        g.drawImage(image, m_imageRect.toFloat());
    for (const auto& caption : m_captions)
        DrawLabel(g, caption);
}
