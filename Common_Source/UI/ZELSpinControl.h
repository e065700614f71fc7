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

// A small integer entry: a field of at most three digits with increment and decrement buttons
// stacked at its right, stepping by 1 within a minimum and a maximum. It starts disabled, with
// transparent overlays over the field and the buttons; a click on an overlay enables it and acts
// at once. When editing ends the number is held to the range and written back, so getValue
// never leaves it.
class ZELSpinControl : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int kButtonWidth = 24, kButtonHeight = 14, kFieldHeight = 27, kMaxDigits = 3;

    // Without a skin there are no buttons and no overlays.
    ZELSpinControl(SkinManager* skin, int width, int minVal, int maxVal, int interval, juce::String initialValue);
    ~ZELSpinControl() override;

    // Enables or disables the field and the buttons; the overlays show while disabled. The
    // control itself stays enabled, so that its overlays take clicks.
    void setEnabled(bool enabled);
    // The bounds of the steps; a number outside them is held to them.
    void setRange(int minVal, int maxVal, int interval);
    // The field's number held to the range; an empty field reads as the minimum.
    int getValue() const;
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
    void textEditorFocusLost(juce::TextEditor&) override;

private:
    void initializeSkin(SkinManager& skin);
    std::unique_ptr<juce::ImageButton> makeButton(SkinManager& skin, const char* name, const char* image,
                                                  const char* downImage, int y);
    std::unique_ptr<juce::Label> makeOverlay(int x, int y, int width, int height);
    void incrementValue();
    void decrementValue();
    void giveTextEditorFocus();
    // Holds the field's number to the range and writes it back.
    void holdToRange();
    void broadcastChangeMessage(eZELSpinControlChangeMessage message);

    std::unique_ptr<juce::ImageButton> m_increment, m_decrement;
    std::unique_ptr<juce::TextEditor> m_field;
    std::unique_ptr<juce::Label> m_fieldOverlay, m_incrementOverlay, m_decrementOverlay;
    int m_fieldWidth = 0;
    int m_minimum = 0, m_maximum = 0;
    int m_interval = 0;
    juce::String m_initialText;
    int m_lastChangeMessage = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZELSpinControl)
};
