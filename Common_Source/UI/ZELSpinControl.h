#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkinManager;

// What a spin control reports to its change listeners.
enum eZELSpinControlChangeMessage
{
    eZELSpinControlOverlayClicked = 0, // the control enabled itself and focused the field or stepped
    eZELSpinControlEditEnded = 1,      // Return or Escape in the field
};

// A small integer entry: a field of digits with increment and decrement buttons stacked at its
// right, stepping by 1 within a minimum and a maximum. The field takes as many digits as the
// largest number of the range has, and at least three; a typed number stays as it was typed,
// also outside the range, for the owner to refuse (nothing is cut or held to the range behind
// the user's back). A paste that does not fit is not taken. It starts disabled, with transparent
// overlays over the field and the buttons; a click on an overlay enables it and acts at once.
class ZELSpinControl : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int kButtonWidth = 24, kButtonHeight = 14, kFieldHeight = 27, kMinDigits = 3;

    // Without a skin there are no buttons and no overlays.
    ZELSpinControl(SkinManager* skin, int width, int minVal, int maxVal, int interval, juce::String initialValue);
    ~ZELSpinControl() override;

    // Enables or disables the field and the buttons; the overlays show while disabled. The
    // control itself stays enabled, so that its overlays take clicks.
    void setEnabled(bool enabled);
    // The bounds of the steps; the field then takes the digits of the largest number. The
    // number in the field is left as it is.
    void setRange(int minVal, int maxVal, int interval);
    // The field's number as typed (its leading digits; 0 when there are none).
    int getValue() const;
    // How many digits the field takes.
    int getMaxDigits() const { return m_maxDigits; }
    int getLastChangeMessage() const { return m_lastChangeMessage; }

    juce::TextEditor& getField() const { return *m_field; }
    juce::ImageButton* getIncrementButton() const { return m_increment.get(); }
    juce::ImageButton* getDecrementButton() const { return m_decrement.get(); }
    juce::Label* getFieldOverlay() const { return m_fieldOverlay.get(); }
    juce::Label* getIncrementOverlay() const { return m_incrementOverlay.get(); }
    juce::Label* getDecrementOverlay() const { return m_decrementOverlay.get(); }
    int getMinimum() const { return m_minimum; }
    // Stored with the range; the steps are always 1.
    int getInterval() const { return m_interval; }
    int getMaximum() const { return m_maximum; }

    void mouseDown(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

private:
    void initializeSkin(SkinManager& skin);
    std::unique_ptr<juce::ImageButton> makeButton(SkinManager& skin, const char* name, const char* image,
                                                  const char* downImage, int y);
    std::unique_ptr<juce::Label> makeOverlay(int x, int y, int width, int height);
    void incrementValue();
    void decrementValue();
    void giveTextEditorFocus();
    class DigitsFilter;
    void broadcastChangeMessage(eZELSpinControlChangeMessage message);

    std::unique_ptr<juce::ImageButton> m_increment, m_decrement;
    std::unique_ptr<juce::TextEditor> m_field;
    std::unique_ptr<juce::Label> m_fieldOverlay, m_incrementOverlay, m_decrementOverlay;
    int m_fieldWidth = 0;
    int m_minimum = 0, m_maximum = 0;
    int m_maxDigits = kMinDigits;
    int m_interval = 0;
    juce::String m_initialText;
    int m_lastChangeMessage = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELSpinControl)
};
