#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's key bindings as the window hears them: the command manager's mappings,
// given each key press as the key the user pressed.
//
// Under X11 a Command (Ctrl) key with a digit arrives as the character it types: Ctrl+2 to Ctrl+7
// type control characters, which the framework maps back to their digit keys, but Ctrl+8 types
// DEL (0x7F), which it takes for the key itself, so that no binding of Command+8 would match.
class TonmiraHotKeys : public juce::KeyListener
{
public:
    explicit TonmiraHotKeys(juce::KeyPressMappingSet& keyMappings) : mappings(keyMappings) {}

    // The key pressed for a key press as the platform reports it.
    static juce::KeyPress asPressed(const juce::KeyPress& key);

    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* originatingComponent) override;

private:
    juce::KeyPressMappingSet& mappings;

    JUCE_DECLARE_NON_COPYABLE(TonmiraHotKeys)
};
