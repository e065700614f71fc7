#pragma once

#include <juce_core/juce_core.h>

class TonmiraDialog;

// The cab slot picker: sends one slot's IR or the mix to a user cab slot or scratchpad of the
// device, chosen from the device's cab list. Until the sending side is built it sends nothing.
class CabPicker
{
public:
    explicit CabPicker(TonmiraDialog* central) { juce::ignoreUnused(central); }
    virtual ~CabPicker() = default;

    // Lets the user choose where the slot's IR goes, under the name given, and sends it there.
    virtual void sendIR(int slot, const juce::String& name) { juce::ignoreUnused(slot, name); }

private:
    JUCE_DECLARE_NON_COPYABLE(CabPicker)
};
