/*
 * Passes the main window's key events to the command manager's mappings, first turning a Command
 * key press reported as the DEL character back into Command+8 with the same modifiers, so bindings
 * of Command+8 match.
 */
#include "TonmiraHotKeys.h"

namespace
{
// The character Ctrl+8 types on a terminal-style keyboard mapping.
constexpr int kDeleteCharacter = 0x7F;
} // namespace

juce::KeyPress TonmiraHotKeys::asPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == kDeleteCharacter && key.getModifiers().isCommandDown())
        return juce::KeyPress('8', key.getModifiers(), 0);
    return key;
}

bool TonmiraHotKeys::keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent)
{
    return mappings.keyPressed(asPressed(key), originatingComponent);
}

bool TonmiraHotKeys::keyStateChanged(bool isKeyDown, juce::Component* originatingComponent)
{
    return mappings.keyStateChanged(isKeyDown, originatingComponent);
}
