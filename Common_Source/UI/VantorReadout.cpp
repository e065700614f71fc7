/*
 * Draws a value text over an optional background image, with an optional overlay image on top, and
 * lets the user type a new value into a text editor made on first use. A click on the readout
 * opens the editor. Return, Tab or a click elsewhere in the window commits the text, and Escape
 * cancels it. Typed text is checked as a number or a set word, optionally clamped, and the outcome
 * goes to listeners as change codes. ZELReadoutHost owns one readout at a time, rebuilds it
 * through Replace as a number field, and maps broadcasts back to codes.
 */
#include "VantorReadout.h"

#include "ZELClock.h"
#include "ZELControlSupport.h"
#include "ZELUtilities.h"

namespace
{
const char* const kNumberCharacters = "0123456789.-";
}

// A zero width or height takes the background's size, and a zero text width or height takes the
// control's. With an 80x20 background, width 0 and textRect (4, 2, 0, 0), the text area is (4, 2,
// 80, 20). The editor covers the whole control.
VantorReadout::VantorReadout(int x, int y, int width, int height, const juce::String& name,
                             const juce::Image& background, const juce::Font* font, float fontHeight, uint32_t colour,
                             int justification, const juce::Rectangle<int>& textRect)
    : m_font(ZELControl_FontOrDefault(font, fontHeight)),
      m_colour(colour),
      m_fontHeight(fontHeight),
      m_justification(justification)
{
    setName(name);
    if (background.isValid())
        m_background = background;
    if (width == 0)
        width = m_background.isValid() ? m_background.getWidth() : 0;
    if (height == 0)
        height = m_background.isValid() ? m_background.getHeight() : 0;
    m_textRect = { textRect.getX(), textRect.getY(), textRect.getWidth() == 0 ? width : textRect.getWidth(),
                   textRect.getHeight() == 0 ? height : textRect.getHeight() };

    m_editorRect = { 0, 0, width, height };

    setSize(width, height);
    setTopLeftPosition(x, y);
}

// Closing the editor first takes the readout off the window's mouse listeners before it is
// destroyed.
VantorReadout::~VantorReadout() { hideEditor(); }

juce::TextEditor* VantorReadout::getEditor() const
{
    // Made when first asked for (most readouts are never typed into): a text field costs its
    // parts and, on X11, two round trips to the server as it starts and stops watching the
    // desktop's clicks.
    if (m_editor == nullptr)
    {
        // The editor is made lazily from a const getter, so the object is written through a cast.
        auto& self = const_cast<VantorReadout&>(*this);
        self.m_editor = std::make_unique<juce::TextEditor>(juce::String(), juce::juce_wchar(0));
        auto& editor = *self.m_editor;
        self.addChildComponent(editor);
        // An editor made after scaling was applied starts at the scaled bounds.
        juce::Rectangle<int> bounds = m_editorRect;
        if (m_editorScaled)
            ScaleBounds(m_editorRect, m_scalingFactor, bounds);
        editor.setBounds(bounds);
        editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor.setBorder(juce::BorderSize<int>(0));
        editor.setSelectAllWhenFocused(true);
        // Restrictions stored before the editor existed are applied now; a negative length leaves
        // it unrestricted.
        if (m_maxLength >= 0)
            editor.setInputRestrictions(m_maxLength, m_allowedCharacters);
    }
    return m_editor.get();
}

void VantorReadout::setInputRestrictions(int maxLength, const juce::String& allowedCharacters)
{
    // Kept so that an editor made later gets them too.
    m_maxLength = maxLength;
    m_allowedCharacters = allowedCharacters;
    if (m_editor != nullptr)
        m_editor->setInputRestrictions(maxLength, allowedCharacters);
}

void VantorReadout::setValue(const juce::String& text)
{
    m_valueText = text;
    const auto& units = GetUnitsText();
    if (units.isNotEmpty() && !text.contains(units))
        m_valueText << " " << units;
    repaint();
}

// An editor not yet made counts as not editing.
bool VantorReadout::isBeingEdited() const { return m_editor != nullptr && m_editor->isVisible(); }

void VantorReadout::displayEditor(bool wantsKeyboardFocus)
{
    // Also creates the editor on first use. If it is already open, returning keeps what has been
    // typed.
    if (getEditor()->isVisible())
        return;
    auto font = m_font;
    font.setHeight(m_fontHeight);
    m_editor->applyFontToAllText(font);
    // The typed text stands where the value stood.
    m_editor->setJustification(juce::Justification(m_justification));
    juce::String editText;
    // The text is shown without units when stripping is on. m_openedText lets acceptTypedText
    // recognise an entry that was not changed.
    StripUnitsFromString(m_valueText.trimEnd(), editText);
    m_editor->setText(editText, true);
    m_openedText = editText;
    m_editor->setSelectAllWhenFocused(true);

    m_editor->setWantsKeyboardFocus(wantsKeyboardFocus);
    m_editor->setVisible(true);
    m_editor->grabKeyboardFocus();
    // Lets Return, Tab and Escape reach keyPressed.
    m_editor->addKeyListener(this);
    // The opening time lets mouseDown ignore clicks that come just after the editor opened.
    m_editorOpenedMs = ZELClock_Get().nowMs();

    // Every click in the window comes here while the editor is open.
    if (auto* window = getTopLevelComponent())
    {
        // The true flag also delivers clicks on every nested child of the window.
        window->addMouseListener(this, true);
        m_clickWatchedWindow = window;
    }
}

// Can be called when the editor was never opened: only the parts that exist are undone.
void VantorReadout::hideEditor()
{
    if (auto* window = m_clickWatchedWindow.getComponent())
        window->removeMouseListener(this);
    m_clickWatchedWindow = nullptr;
    if (m_editor != nullptr)
    {
        m_editor->setWantsKeyboardFocus(false);
        m_editor->removeKeyListener(this);
        m_editor->setVisible(false);
    }
    // Zero marks the editor as closed for the click timing.
    m_editorOpenedMs = 0;
    repaint();
}

// Bounds given here are taken unscaled until the next scaling is applied.
void VantorReadout::SetTextEditorBounds(const juce::Rectangle<int>& rect)
{
    m_editorRect = rect;
    m_editorScaled = false;
    if (m_editor != nullptr)
        m_editor->setBounds(rect);
}

void VantorReadout::SetOverlayImage(const juce::Image& image, const juce::Rectangle<int>& rect)
{
    m_overlayImage = image;
    m_overlayRect = rect;
    repaint();
}

void VantorReadout::SetMinHorizontalScaling(float scale)
{
    // Repaints only on a real change.
    if (scale == m_minHorizontalScale)
        return;
    m_minHorizontalScale = scale;
    repaint();
}

void VantorReadout::SetUnits(const juce::String& unitsText)
{
    // Units named in g_paramUnitsStrings also set the parameter's units code. Any other text is
    // still kept for display.
    const auto code = GetValueByString(g_paramUnitsStrings, unitsText);
    if (code != STRING_VALUE_LIST_END)
    {
        ZELEffectParam::SetUnits(static_cast<PARAM_UNITS>(code));
        m_unitsText = unitsText;
        return;
    }
    m_unitsText = unitsText;
}

// With stripping off, or when no number characters remain, the input passes unchanged: "Off" stays
// "Off", while "-6 dB" becomes "-6".
void VantorReadout::StripUnitsFromString(const juce::String& in, juce::String& out) const
{
    out = in;
    if (!m_stripUnitsInEditor)
        return;
    const auto kept = in.retainCharacters(kNumberCharacters);
    if (kept.isNotEmpty())
        out = kept;
}

// Only stores the settings; ValidateEnteredText applies them when text is committed.
void VantorReadout::ValidateNumericEntry(bool numericOnly, bool allowDecimal, bool allowSign, bool clampToRange,
                                         float minimum, float maximum)
{
    m_numericOnly = numericOnly;
    m_allowDecimal = allowDecimal;
    m_allowSign = allowSign;
    m_clampTyped = clampToRange;
    m_minimum = minimum;
    m_maximum = maximum;
}

bool VantorReadout::ValidateEnteredText(juce::String& text) const
{
    if (!m_numericOnly)
        return true;
    // A sign or a point alone is no number: it would read as 0.
    const bool ok = stringOnlyContainsNumeric(text, m_allowSign, m_allowDecimal)
                    && text.containsAnyOf("0123456789");
    if (ok && m_clampTyped)
    {
        // With a range of 0 to 10, "12" becomes the text of 10 and "-3" the text of 0.
        float v = text.getFloatValue();
        if (v < m_minimum)
            v = m_minimum;
        else if (v > m_maximum)
            v = m_maximum;
        text = juce::String(v);
    }
    return ok;
}

// Turns on numeric entry with sign and decimal point, keeping the clamp flag and range already
// set. Typing the word, in any case, stands for wordValue.
void VantorReadout::SetNumberField(const juce::String& word, float wordValue)
{
    m_numberField = true;
    m_word = word;
    m_wordValue = wordValue;
    ValidateNumericEntry(true, true, true, m_clampTyped, m_minimum, m_maximum);
}

// The word is matched after trimming and ignoring case. Anything else needs only number characters
// and at least one digit.
bool VantorReadout::readNumber(const juce::String& text, float& value) const
{
    const auto trimmed = text.trim();
    if (m_word.isNotEmpty() && trimmed.equalsIgnoreCase(m_word))
    {
        value = m_wordValue;
        return true;
    }
    if (!stringOnlyContainsNumeric(trimmed, true, true) || !trimmed.containsAnyOf("0123456789"))
        return false;
    value = trimmed.getFloatValue();
    return true;
}

// Expects an open editor. The result is unchanged when the text equals the opened text, or when
// both read as the same number: opened "5" and typed "5.0" count as unchanged.
VantorReadout::Typed VantorReadout::acceptTypedText()
{
    auto text = m_editor->getText();
    if (m_numberField)
    {
        float typed = 0.0f, opened = 0.0f;
        if (text.trim() == m_openedText.trim()
            || (readNumber(text, typed) && readNumber(m_openedText, opened) && typed == opened))
            return Typed::unchanged;
        // In a number field, text that is neither a number nor the word is refused before the
        // general check.
        if (!readNumber(text, typed))
            return Typed::refused;
        // The word is taken as the number it stands for.
        text = m_word.isNotEmpty() && text.trim().equalsIgnoreCase(m_word) ? juce::String(m_wordValue) : text.trim();
    }
    if (!ValidateEnteredText(text))
        return Typed::refused;
    setValue(text);
    return Typed::accepted;
}

// Accepted text closes the editor and broadcasts eParamTypedValue. In a number field, refused or
// unchanged text closes it with eParamEditCancelled. Elsewhere, refused text closes silently after
// a click, and an unchanged entry closes silently either way.
void VantorReadout::commitTyped(bool byKey)
{
    const auto typed = acceptTypedText();
    // Outside a number field a refused text stays in the editor as typed for Return or Tab.
    if (typed == Typed::refused && byKey && !m_numberField)
        return;
    hideEditor();
    if (typed == Typed::accepted)
        broadcastChangeCode(eParamTypedValue);
    else if (m_numberField)
        broadcastChangeCode(eParamEditCancelled);
}

bool VantorReadout::keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (!isBeingEdited())
        return false;
    // Only Return and Tab are reported as handled.
    if (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::tabKey)
    {
        commitTyped(true);
        return true;
    }
    // Escape closes without committing but leaves the key unhandled.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        hideEditor();
        broadcastChangeCode(eParamEditCancelled);
        return false;
    }
    // Keys that arrive from another component are passed on to the editor.
    if (originatingComponent != m_editor.get())
        m_editor->keyPressed(key);
    return false;
}

void VantorReadout::mouseDown(const juce::MouseEvent& e)
{
    // The readout hears its own clicks and, while the editor is open, every click in its window.
    const auto elapsed = ZELClock_Elapsed(m_editorOpenedMs, ZELClock_Get().nowMs());
    if (e.eventComponent == this)
    {
        if (!isBeingEdited() && m_editable && isEnabled())
        {
            displayEditor(true);
            broadcastChangeCode(eParamFocused);
        }
        return;
    }
    // Clicks in the editor belong to it. While the editor is closed, or within kOpeningClickMs of
    // its opening, other clicks change nothing.
    if (e.eventComponent == m_editor.get() || !isBeingEdited() || elapsed <= kOpeningClickMs)
        return;
    // Any other click in the window commits. It does not count as a key, so refused text also
    // closes.
    commitTyped(false);
}

// Closes without committing or broadcasting.
void VantorReadout::focusLost(FocusChangeType)
{
    if (isBeingEdited())
        hideEditor();
}

void VantorReadout::focusOfChildComponentChanged(FocusChangeType cause)
{
    if (!isBeingEdited() || m_editor->hasKeyboardFocus(true))
        return;
    // The window lost the focus to another window: the editor stays, and has the focus again
    // when the window does.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        return;
    // Focus moved by keyboard or by code closes the editor without committing.
    if (cause != focusChangedByMouseClick)
    {
        hideEditor();
        return;
    }
    // A click elsewhere took the focus: the click itself decides first whether the typed text
    // is kept; whatever is still open afterwards closes.
    juce::Component::SafePointer<VantorReadout> self(this);
    // Deferred so that the click's own mouseDown commits first. The safe pointer covers a readout
    // deleted before the call runs, and the conditions are checked again at that point.
    juce::MessageManager::callAsync([self] {
        if (self != nullptr && self->isBeingEdited() && !self->m_editor->hasKeyboardFocus(true)
            && juce::Component::getCurrentlyFocusedComponent() != nullptr)
            self->hideEditor();
    });
}

void VantorReadout::paint(juce::Graphics& g)
{
    // The background is stretched to the control's bounds.
    if (m_background.isValid())
        g.drawImage(m_background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    m_font.setHeight(m_fontHeight);
    g.setFont(m_font);
    g.setColour(juce::Colour(m_colour));
    // The text stays on one line and is squeezed horizontally down to m_minHorizontalScale before
    // it is cut.
    g.drawFittedText(m_valueText, m_textRect, juce::Justification(m_justification), 1, m_minHorizontalScale);
    if (m_overlayImage.isValid())
    {
        // Images take the opacity of the current colour: the text's must not dim the overlay.
        g.setOpacity(1.0f);
        g.drawImage(m_overlayImage, m_overlayRect.toFloat());
    }
}

// Parses the shown text after stripping units. With stripping on, "-6 dB" gives -6, and a
// non-numeric text like "Off" gives 0.
float VantorReadout::GetValueDirect()
{
    juce::String stripped;
    StripUnitsFromString(m_valueText.trimEnd(), stripped);
    return stripped.getFloatValue();
}

void VantorReadout::ScalingFactorChanged(bool apply)
{
    // Once scaling is applied, the editor's bounds are scaled both now and whenever the editor is
    // made later.
    ApplyDefaultScaling(*this, apply);
    if (apply)
        m_editorScaled = true;
    if (apply && m_editor != nullptr)
    {
        juce::Rectangle<int> scaled;
        ScaleBounds(m_editorRect, m_scalingFactor, scaled);
        m_editor->setBounds(scaled);
    }
}

// ---------------------------------------------------------------- ZELReadoutHost
namespace
{
// The most characters a hosted readout's editor takes.
constexpr int kHostedMaxLength = 100;
} // namespace

ZELReadoutHost::~ZELReadoutHost() = default;

VantorReadout& ZELReadoutHost::Replace(juce::Component& parent, juce::ChangeListener& listener,
                                       const juce::Rectangle<int>& bounds, const juce::Image& background,
                                       const juce::Font* font, float fontHeight, uint32_t colour, int justification,
                                       const juce::Rectangle<int>& textRect)
{
    // The previous readout is taken from the parent before the assignment below destroys it.
    if (m_readout != nullptr)
        parent.removeChildComponent(m_readout.get());
    // The new readout is unnamed, hears the given listener, accepts only number characters and is
    // a number field. The returned reference is valid until the next Replace or the host's
    // destruction.
    m_readout = std::make_unique<VantorReadout>(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                                juce::String(), background, font, fontHeight, colour, justification,
                                                textRect);
    m_readout->addChangeListener(&listener);
    m_readout->setInputRestrictions(kHostedMaxLength, kNumberCharacters);
    m_readout->SetNumberField();
    parent.addAndMakeVisible(*m_readout);
    return *m_readout;
}

void ZELReadoutHost::SetText(const juce::String& text)
{
    if (m_readout != nullptr)
        m_readout->setValue(text);
}

void ZELReadoutHost::HideEditor()
{
    if (m_readout != nullptr)
        m_readout->hideEditor();
}

bool ZELReadoutHost::IsEditing() const { return m_readout != nullptr && m_readout->isBeingEdited(); }

void ZELReadoutHost::TakeUnits(const juce::String& unitsText)
{
    if (m_readout == nullptr)
        return;
    m_readout->SetUnits(unitsText);
    // Units are stripped in the editor only when there are units to strip.
    m_readout->StripUnitsFromEditString(unitsText.isNotEmpty());
}

void ZELReadoutHost::TakeRange(bool clampToRange, float minimum, float maximum)
{
    // Hosted entry is always numeric with sign and decimal point allowed.
    if (m_readout != nullptr)
        m_readout->ValidateNumericEntry(true, true, true, clampToRange, minimum, maximum);
}

// Gives -1 when there is no readout or the broadcaster is another one, so a listener shared with
// other sources can tell them apart.
int ZELReadoutHost::CodeFrom(juce::ChangeBroadcaster* source) const
{
    if (m_readout == nullptr || source != m_readout.get())
        return -1;
    return static_cast<int>(m_readout->getChangeCode());
}
