#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one seam through which shared code and the application show message boxes.
// The application shows real alert windows, one at a time: a box asked for while another is
// open comes once the user has closed that one. Tests install a recorder and read the texts.
class ZELAlerts
{
public:
    enum class Icon { Info, Warning, Question };

    virtual ~ZELAlerts() = default;

    // Shows a message with an OK button. Never runs a modal loop, so it is safe to call
    // from inside a timer tick: the box appears once the message loop runs again.
    virtual void showMessage(Icon icon, const juce::String& title, const juce::String& message) = 0;

    // The same, and calls onDismissed (when given) on the message thread once the user has
    // closed the box, so that the caller can act after the user has read it.
    virtual void showMessageAndThen(Icon icon, const juce::String& title, const juce::String& message,
                                    std::function<void()> onDismissed) = 0;

    // Asks a question and waits for the answer (a modal box in the application, once no other
    // box is open). Returns true for the affirmative button.
    virtual bool askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                             const juce::String& okText, const juce::String& cancelText) = 0;

    enum class Answer { Yes, No, Cancel };

    // Asks a question with three answers (for example Save, Don't Save, Cancel) and waits for
    // the answer. Closing the box without a choice is Cancel.
    virtual Answer askYesNoCancel(Icon icon, const juce::String& title, const juce::String& message,
                                  const juce::String& yesText, const juce::String& noText,
                                  const juce::String& cancelText) = 0;
};

// The alerts in force: real alert windows unless a test installed another.
ZELAlerts& ZELAlerts_Get();

// Installs alerts (null restores the real ones). For tests and start-up only.
void ZELAlerts_Set(ZELAlerts* alerts);
