#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The export panel: the mixed IR's name, its plot, the edit LED, the reference IR, sending the
// mix to the device and saving it to files. Its two helpers serve the tool dialogs too.
class SaveExportDialog
{
public:
    // What the user is told when an IR cannot be packed into a device dump for sending.
    static constexpr const char* kIrNotPreparedText = "The IR could not be prepared for sending.";

    // Shows kIrNotPreparedText in the usual error box.
    static void showIrNotPrepared();

    // The name without the nine characters that file systems refuse: \ / : * ? " < > |.
    static juce::String getValidFilename(const juce::String& name);

    // Ends the modal state of the dialog window that holds the component (or is it) with the
    // result; nothing when the component lies in no dialog window.
    static void exitModalDialog(juce::Component* component, int result);
};
