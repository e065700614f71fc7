/*
 * Filters which mouse buttons reach the framework button, keeps an optional always-on-top caption
 * whose colour tracks hover and press, and manages the disabled look. There are two dimmings:
 * setEnabled with dim sets the whole button's alpha, while buttonStateChanged fades the drawable
 * children and the caption whenever the button is disabled at alpha 1. The mouse overrides first
 * switch the caption colour, then pass the event to the base only when AllowMouseButton accepts
 * its flags.
 */
#include "ZELDrawableButton.h"

#include "ZELControlSupport.h"

namespace
{
// The alpha of a button dimmed by setEnabled. Because it is not 1, buttonStateChanged then leaves
// the children at full opacity, so 0.3 and 0.4 never multiply.
constexpr float kDimmedAlpha = 0.3f;
// The look of every disabled control: drawn at this opacity over what lies behind it.
constexpr float kDisabledOpacity = 0.4f;
// Indexes into m_labelColours.
enum
{
    kNormal = 0,
    kOver = 1,
    kDown = 2,
};
} // namespace

ZELDrawableButton::ZELDrawableButton(const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle)
    : juce::DrawableButton(name, buttonStyle)
{
}

ZELDrawableButton::~ZELDrawableButton() = default;

void ZELDrawableButton::SetMouseButtonButtonClick(bool left, bool right)
{
    m_leftAllowed = left;
    m_rightAllowed = right;
}

bool ZELDrawableButton::AllowMouseButton(int rawFlags) const
{
    // With both buttons allowed, every event passes, even one whose flags hold no button. With
    // only left allowed, a right click (right flag only) is refused.
    if (m_leftAllowed && m_rightAllowed)
        return true;
    if (m_leftAllowed && (rawFlags & juce::ModifierKeys::leftButtonModifier) != 0)
        return true;
    return m_rightAllowed && (rawFlags & juce::ModifierKeys::rightButtonModifier) != 0;
}

void ZELDrawableButton::setEnabled(bool enabled, bool dim)
{
    const float alphaBefore = getAlpha();
    if (dim)
        setAlpha(enabled ? 1.0f : kDimmedAlpha);
    juce::DrawableButton::setEnabled(enabled);
    // The image's own dimming follows the alpha, also when only the alpha changed.
    if (getAlpha() != alphaBefore)
        buttonStateChanged();
}

void ZELDrawableButton::SetLabelInfo(const juce::Rectangle<int>& rect, int justification, const juce::Font* font,
                                     uint32_t colour, float height)
{
    // A zero width or height takes the button's size as it is now; a later resize does not change
    // it.
    const juce::Rectangle<int> bounds(rect.getX(), rect.getY(), rect.getWidth() == 0 ? getWidth() : rect.getWidth(),
                                      rect.getHeight() == 0 ? getHeight() : rect.getHeight());
    for (auto& c : m_labelColours)
        c = juce::Colour(colour);
    if (m_label == nullptr)
    {
        m_label = std::make_unique<juce::Label>("label", juce::String());
        // The label lets clicks fall through to the button and stays above the state drawables.
        m_label->setInterceptsMouseClicks(false, true);
        m_label->setAlwaysOnTop(true);
        addAndMakeVisible(*m_label);
    }
    m_label->setBounds(bounds);
    m_labelRect = bounds;
    m_labelFontHeight = height;
    m_label->setFont(ZELControl_FontOrDefault(font, height));
    m_label->setJustificationType(juce::Justification(justification));
    setLabelColour(m_labelColours[kNormal]);
}

void ZELDrawableButton::SetTextColours(uint32_t normal, uint32_t over, uint32_t down)
{
    m_labelColours[kNormal] = juce::Colour(normal);
    m_labelColours[kOver] = juce::Colour(over);
    m_labelColours[kDown] = juce::Colour(down);
    repaint();
}

void ZELDrawableButton::SetLabelText(const juce::String& caption)
{
    if (m_label != nullptr)
        m_label->setText(caption, juce::dontSendNotification);
}

void ZELDrawableButton::setLabelColour(juce::Colour colour)
{
    if (m_label != nullptr)
        m_label->setColour(juce::Label::textColourId, colour);
}

void ZELDrawableButton::mouseEnter(const juce::MouseEvent& e)
{
    setLabelColour(m_labelColours[kOver]);
    juce::DrawableButton::mouseEnter(e);
}

void ZELDrawableButton::mouseExit(const juce::MouseEvent& e)
{
    setLabelColour(m_labelColours[kNormal]);
    juce::DrawableButton::mouseExit(e);
}

void ZELDrawableButton::mouseDown(const juce::MouseEvent& e)
{
    // The pressed colour is set even for a refused button; only the base handling is skipped.
    setLabelColour(m_labelColours[kDown]);
    if (AllowMouseButton(e.mods.getRawFlags()))
        juce::DrawableButton::mouseDown(e);
}

void ZELDrawableButton::mouseDrag(const juce::MouseEvent& e)
{
    if (AllowMouseButton(e.mods.getRawFlags()))
        juce::DrawableButton::mouseDrag(e);
}

void ZELDrawableButton::mouseUp(const juce::MouseEvent& e)
{
    if (AllowMouseButton(e.mods.getRawFlags()))
        juce::DrawableButton::mouseUp(e);
}

void ZELDrawableButton::focusGained(FocusChangeType cause)
{
    // Focus from a click by a refused mouse button shows the hover state instead of the base's
    // focus handling.
    if (cause == focusChangedByMouseClick
        && !AllowMouseButton(juce::ModifierKeys::getCurrentModifiers().getRawFlags()))
    {
        setState(juce::Button::buttonOver);
        repaint();
        return;
    }
    juce::DrawableButton::focusGained(cause);
}

void ZELDrawableButton::buttonStateChanged()
{
    juce::DrawableButton::buttonStateChanged();
    // Disabled, the button shows its disabled image dimmed as every disabled control is, also
    // when a parent disabled it; one its owner dims already (setEnabled with dim) is left so.
    const float opacity = !isEnabled() && getAlpha() == 1.0f ? kDisabledOpacity : 1.0f;
    // Only the drawable images and the caption fade; other children keep their alpha.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Drawable*>(child) != nullptr || child == m_label.get())
            child->setAlpha(opacity);
}

void ZELDrawableButton::UpdateControl(uint16_t first, uint16_t, const juce::String&)
{
    // Any nonzero first value shows the pressed state.
    setState(first != 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
}
