#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives the keyboard focus back when a box or a tool window of the application closes and leaves
// it with no window at all: to the front-most modal window still open, else to the main window.
//
// On X11 a window that goes while it has the focus hands it to the screen's root window, and
// without a window manager nobody gives it to another window: keys then reach only the window
// under the pointer, and the main window's keys (Ctrl+N, Ctrl+O...) seem dead. So every loss of
// the framework's keyboard focus is checked once handled: when the server's focus is on no
// window, the focus goes back. A focus that went to another program's window (under a window
// manager) is left there. Does nothing while there is no X display.
class TonmiraKeyboardFocus : private juce::FocusChangeListener
{
public:
    // The main window is not owned; it outlives this.
    explicit TonmiraKeyboardFocus(juce::Component& mainWindow);
    ~TonmiraKeyboardFocus() override;

    // True when the X server's keyboard focus is on no window (the root window or none).
    static bool isFocusOnNoWindow();

private:
    void globalFocusChanged(juce::Component* focused) override;

    juce::Component::SafePointer<juce::Component> mainWindow;

    JUCE_DECLARE_NON_COPYABLE(TonmiraKeyboardFocus)
};
