#pragma once

#include "RefIrBatchThread.h"
#include "Tools/FolderBatchDialog.h"

// The Ref IR Batch window: the user picks an output format, a source folder, one reference IR
// file (WAV, .syx or .ir; the channel of a stereo file is asked) and a destination folder, and
// presses Convert; every IR under the source folder gets the correction the engine gives a slot
// while that reference is loaded in slot 8, and is written as Viv2Uza writes (RefIrBatchThread).
// A reference that cannot be read, or that is silent, is refused when it is chosen and again
// before a batch starts. It asks once before it replaces files that exist.
//
// Built from the skin section "RefIRBatchSkin" with the form of the batch tools; the central
// component keeps it from its first use on, so the folders, the reference and the format stay.
class RefIrBatchDialog : public FolderBatchDialog<RefIrBatchThread>
{
public:
    static constexpr int kWidth = 700, kHeight = 360;
    static constexpr const char* kTitle = "Ref IR Batch";
    enum
    {
        eFieldSource = 0,
        eFieldReference = 1,
        eFieldDest = 2
    };

    explicit RefIrBatchDialog(TonmiraServices* services);
    ~RefIrBatchDialog() override;

    juce::File getErrorLogFile() const { return errorLogFolder.getChildFile(RefIrBatchThread::kLogFileName); }
    // The channel of the reference file in use: 1 left (or mono), 2 right.
    int getReferenceChannel() const { return referenceChannel; }

    // Why the reference cannot serve, in the system's words; empty for ok.
    static juce::String referenceRefusal(RefIrBatchThread::ReferenceResult result, const juce::File& file);

private:
    void startTool() override;
    bool acceptReference(const juce::File& file);

    int referenceChannel = 1;
    bool referenceStereo = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RefIrBatchDialog)
};
