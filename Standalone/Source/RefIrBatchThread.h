#pragma once

#include "Viv2UzaThread.h"

#include <vector>

// The Ref IR Batch: every IR of the list (WAV files, device dumps, .ir files of this system) gets
// the correction that the engine gives a slot while a reference IR is loaded in slot 8, and is
// written as Viv2Uza writes its output: a Stellix dump per channel in the chosen format, under
// "SYX" in a mirror of the source tree, named after the file ("_L" and "_R" for a stereo file).
//
// Each channel is prepared as loading prepares a slot (TonmiraSession::prepareChainInput) and
// corrected with the engine's own routine (TonmiraProcessing::correctByReference) by the spectrum
// of the reference, itself prepared as loading prepares slot 8 (makeReference).
//
// Files that cannot be read or written are listed in "Tonmira-RefIRBatch-Batch-Errors.log".
class RefIrBatchThread : public Viv2UzaThread
{
public:
    static constexpr const char* kPatterns = "*.wav;*.syx;*.ir";
    static constexpr const char* kLogFileName = "Tonmira-RefIRBatch-Batch-Errors.log";

    // The spectrum every IR of the batch is divided by (16384 bins each).
    struct REFERENCE
    {
        std::vector<double> re, im;
    };

    enum class ReferenceResult
    {
        ok,
        unreadable, // not a file this system reads as an IR (or gone, or too large)
        silent,     // every sample is zero: there is nothing to divide by
        noEngine,
    };

    // Reads the reference IR file and takes the spectrum of the channel (1 left, 2 right; a mono
    // file has only the left) as the session takes slot 8's. stereo tells whether the file has
    // two channels (also when it is silent).
    static ReferenceResult makeReference(TonmiraProcessing* engine, const juce::File& file, int channel,
                                         REFERENCE& reference, bool* stereo = nullptr);

    RefIrBatchThread(TonmiraServices* services, juce::Array<juce::File> files, const juce::File& inputRoot,
                     const juce::File& outputRoot, std::atomic<double>* progress, TONMIRA_OUTPUT_FORMAT_ID format,
                     REFERENCE reference);
    ~RefIrBatchThread() override;

protected:
    bool prepareChannel(double* x, const IR_DATA& data, int fadeLength) override;
    juce::String invalidFileText() const override { return "Invalid IR file: "; }
    // Skipped files are listed with the reason, as the other new batch tools list them.
    void refuseFile(const juce::File& file, const juce::String& reason) override
    {
        ToolBatchThread::refuseFile(file, reason);
    }

private:
    REFERENCE reference;

    JUCE_DECLARE_NON_COPYABLE(RefIrBatchThread)
};
