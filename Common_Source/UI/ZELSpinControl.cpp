/*
 * Runs a small integer entry made of a text field, two repeating step buttons and transparent
 * overlay labels. While the control is disabled the overlays show and capture presses: this
 * component listens to their mouse events, enables itself, then focuses the field or steps the
 * value. An input filter limits the field to a digit count derived from the range maximum. The
 * control reports overlay clicks and the end of an edit as change messages, and stores the latest
 * one for listeners to read.
 */
#include "ZELSpinControl.h"

#include "SkinManager.h"

namespace
{
const char* const kDigits = "1234567890";
// A held button repeats its click after 300 ms and then every 100 ms, and each repeat steps the
// value by one.
constexpr int kFirstRepeatMs = 300, kRepeatMs = 100;

// The value is widened before abs so the most negative int does not overflow, and the minus sign
// is not counted: -250 gives 3.
int digitsOf(int n) { return juce::String(std::abs((juce::int64) n)).length(); }
} // namespace

// Digits only, as many as the control takes: a keystroke past them is dropped, and a paste that
// would not fit is not taken at all, so that no number is cut to another one.
class ZELSpinControl::DigitsFilter : public juce::TextEditor::InputFilter
{
public:
    explicit DigitsFilter(const ZELSpinControl& o) : owner(o) {}

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        const auto digits = newInput.retainCharacters(kDigits);
        // The selection is replaced by the input, so only the characters outside it stay. With a
        // 3-digit limit and "12" in the field, typing "3" is taken but pasting "345" gives 5 > 3
        // and is dropped whole. When "123" is fully selected, typing "9" counts 0 kept.
        const int kept = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
        return kept + digits.length() <= owner.m_maxDigits ? digits : juce::String();
    }

private:
    const ZELSpinControl& owner;
};

ZELSpinControl::ZELSpinControl(SkinManager* skin, int width, int minVal, int maxVal, int interval,
                               juce::String initialValue)
    : m_fieldWidth(width - 2), m_minimum(minVal), m_maximum(maxVal), m_interval(interval),
      m_initialText(std::move(initialValue))
{
    m_field = std::make_unique<juce::TextEditor>("Spin Control Text Editor");
    addAndMakeVisible(*m_field);
    m_field->setBounds(0, 0, m_fieldWidth, kFieldHeight);
    m_field->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    m_field->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    m_field->setColour(juce::TextEditor::highlightColourId, juce::Colours::lightgrey);
    m_field->setSelectAllWhenFocused(true);
    // A number: its figures right-aligned, as every value is shown.
    m_field->setJustification(juce::Justification::centredRight);
    // This is computed before the filter is installed, since the filter reads it on every
    // keystroke.
    m_maxDigits = juce::jmax((int) kMinDigits, digitsOf(m_maximum));
    // The editor takes ownership of the filter.
    m_field->setInputFilter(new DigitsFilter(*this), true);
    // No change notification is sent, and the listener is only added after this.
    m_field->setText(m_initialText, false);
    m_field->addListener(this);

    if (skin != nullptr)
        initializeSkin(*skin);
    // This comes last so the overlays made by initializeSkin exist and are shown. Without a skin
    // only the field is disabled.
    setEnabled(false);
}

ZELSpinControl::~ZELSpinControl()
{
    m_field->removeListener(this);
}

std::unique_ptr<juce::ImageButton> ZELSpinControl::makeButton(SkinManager& skin, const char* name, const char* image,
                                                              const char* downImage, int y)
{
    auto button = std::make_unique<juce::ImageButton>(name);
    addAndMakeVisible(*button);
    const auto normal = skin.getImageFromHashcodeAndTest(juce::String(image).hashCode64());
    const auto down = skin.getImageFromHashcodeAndTest(juce::String(downImage).hashCode64());
    // The normal image also serves for the mouse-over state, and the down image shows while the
    // button is pressed.
    button->setImages(false, false, false, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                      juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
    button->addListener(this);
    button->setBounds(m_fieldWidth, y, kButtonWidth, kButtonHeight);
    button->setRepeatSpeed(kFirstRepeatMs, kRepeatMs, 0);
    return button;
}

std::unique_ptr<juce::Label> ZELSpinControl::makeOverlay(int x, int y, int width, int height)
{
    auto overlay = std::make_unique<juce::Label>();
    overlay->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(*overlay);
    // Presses on the overlay reach this control's mouseDown with the overlay as the event
    // component.
    overlay->addMouseListener(this, false);
    overlay->setBounds(x, y, width, height);
    return overlay;
}

void ZELSpinControl::initializeSkin(SkinManager& skin)
{
    m_increment = makeButton(skin, "Increment Button", "plus.png", "plus-down.png", 0);
    m_decrement = makeButton(skin, "Decrement Button", "minus.png", "minus-down.png", kButtonHeight);
    // The decrement overlay lies above the increment overlay where they overlap.
    m_fieldOverlay = makeOverlay(0, 0, m_fieldWidth, kFieldHeight);
    m_incrementOverlay = makeOverlay(m_fieldWidth, 0, kButtonWidth, kFieldHeight);
    // The increment overlay spans y 0..27 and this one 14..41, so presses in 14..27 step down.
    m_decrementOverlay = makeOverlay(m_fieldWidth, kButtonHeight, kButtonWidth, kFieldHeight);
}

void ZELSpinControl::setEnabled(bool enabled)
{
    m_field->setEnabled(enabled);
    for (auto* button : { m_increment.get(), m_decrement.get() })
        if (button != nullptr)
            button->setEnabled(enabled);
    // These loops hide Component::setEnabled, leaving the control itself enabled.
    for (auto* overlay : { m_fieldOverlay.get(), m_incrementOverlay.get(), m_decrementOverlay.get() })
        if (overlay != nullptr)
            overlay->setVisible(!enabled);
}

void ZELSpinControl::setRange(int minVal, int maxVal, int interval)
{
    m_minimum = minVal;
    m_maximum = maxVal;
    m_interval = interval;
    m_maxDigits = juce::jmax((int) kMinDigits, digitsOf(maxVal));
}

// getIntValue reads the leading digits, so an empty field gives 0.
int ZELSpinControl::getValue() const { return m_field->getText().trim().getIntValue(); }

void ZELSpinControl::incrementValue()
{
    const int v = getValue();
    // A step only happens from inside the bounds. With a range of 1..100 and "250" typed,
    // increment does nothing, while decrement gives 249.
    if (v < m_maximum)
        m_field->setText(juce::String(v + 1), true);
}

void ZELSpinControl::decrementValue()
{
    const int v = getValue();
    if (v > m_minimum)
        m_field->setText(juce::String(v - 1), true);
}

void ZELSpinControl::giveTextEditorFocus()
{
    // The field may not accept focus before this, so the flag is set before the grab.
    m_field->setWantsKeyboardFocus(true);
    m_field->grabKeyboardFocus();
}

void ZELSpinControl::mouseDown(const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    // Mouse events from anything other than the three overlays are ignored.
    if (source == nullptr
        || (source != m_fieldOverlay.get() && source != m_incrementOverlay.get() && source != m_decrementOverlay.get()))
        return;
    // Enabling comes first, since a disabled field cannot take the keyboard focus. It also hides
    // the overlays.
    setEnabled(true);
    if (source == m_fieldOverlay.get())
        giveTextEditorFocus();
    else if (source == m_incrementOverlay.get())
        incrementValue();
    else
        decrementValue();
    broadcastChangeMessage(eZELSpinControlOverlayClicked);
}

// Button steps send no change message; only overlay clicks and the end of an edit do.
void ZELSpinControl::buttonClicked(juce::Button* button)
{
    if (button == m_increment.get())
        incrementValue();
    else if (button == m_decrement.get())
        decrementValue();
}

void ZELSpinControl::textEditorReturnKeyPressed(juce::TextEditor&)
{
    juce::Component::unfocusAllComponents();
    broadcastChangeMessage(eZELSpinControlEditEnded);
}

void ZELSpinControl::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape keeps the typed text, exactly as Return does.
    juce::Component::unfocusAllComponents();
    broadcastChangeMessage(eZELSpinControlEditEnded);
}

void ZELSpinControl::broadcastChangeMessage(eZELSpinControlChangeMessage message)
{
    // The message is stored before sending, because JUCE delivers change messages asynchronously
    // and coalesces them: a listener reads getLastChangeMessage and sees only the latest of
    // several messages sent before delivery.
    m_lastChangeMessage = message;
    sendChangeMessage();
}
