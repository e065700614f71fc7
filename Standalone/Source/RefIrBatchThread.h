#pragma once

#include "IrChannelDumps.h"
#include "ToolBatchThread.h"

#include <functional>
#include <vector>

// The Ref IR Batch: every IR of the list (WAV files, device dumps, .ir files of this system) gets
// the correction that the engine gives a slot while a reference IR is loaded in slot 8, and is
// written as Viv2Uza writes its output (IrChannelDumps, which the two share): a Stellix dump per
// channel in the chosen format, under "SYX" in a mirror of the source tree, named after the file
// ("_L" and "_R" for a stereo file).
//
// Each channel is prepared as loading prepares a slot (TonmiraSession::prepareChainInput) and
// corrected as the engine corrects a slot (IRConversions::correctByReference) by the spectrum
// of the reference, itself prepared as loading prepares slot 8 (makeReference).
//
// A dump and an .ir file of one name in one folder (as Save Mix to File writes them) give one
// output, from the .ir file, which holds the whole IR (a dump holds its first 2040 samples, a
// Quelvar one enciphered and low-passed); the dump is not read. Only when the .ir file gives no
// output does the dump give it.
//
// Files that cannot be read or written are listed in "Tonmira-RefIRBatch-Batch-Errors.log".
//
// Threading: as every batch worker (ToolBatchThread): made and read by its dialog on the message
// thread, run on its own thread. It needs no engine: the reference correction and the conversion
// to a dump are stateless functions (IRConversions), so it never waits for a mix. The
// reference is made on the message thread (makeReference) when the user picks it and before a
// batch starts.
class RefIrBatchThread : public ToolBatchThread
{
public:
    static constexpr const char* kPatterns = "*.wav;*.syx;*.ir";
    static constexpr const char* kLogFileName = "Tonmira-RefIRBatch-Batch-Errors.log";
    // The line of a Quelvar dump for a Quelvar output (for Standard it is kQuelvarDumpText).
    static constexpr const char* kQuelvarDumpNotCorrectedText =
        "A Quelvar dump cannot be corrected (its samples are enciphered and low-passed): ";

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
    };

    // Reads the reference IR file and takes the spectrum of the channel (1 left, 2 right; a mono
    // file has only the left) as the session takes slot 8's. stereo tells whether the file has
    // two channels (also when it is silent).
    static ReferenceResult makeReference(const juce::File& file, int channel, REFERENCE& reference,
                                         bool* stereo = nullptr);

    // Without a reference spectrum (16384 bins each) a run converts nothing.
    RefIrBatchThread(juce::Array<juce::File> files, const juce::File& inputRoot, const juce::File& outputRoot,
                     std::atomic<double>* progress, TONMIRA_OUTPUT_FORMAT_ID format, REFERENCE reference);
    ~RefIrBatchThread() override;

    juce::Array<juce::File> outputsOf(const juce::File& source) const override
    {
        return IrChannelDumps::outputFilesFor(inputRoot, outputRoot, source);
    }

    // Called on the worker thread with each channel's IR as corrected, before it is converted to
    // the output format. For tests.
    void setChannelPreparedCallback(std::function<void(const juce::File&, int, const double*)> callback)
    {
        channels.setChannelPreparedCallback(std::move(callback));
    }

protected:
    bool beginBatch() override;
    void processFile(int index, const juce::File& file) override;

private:
    bool prepareChannel(double* x, const IR_DATA& data);

    REFERENCE reference;
    IrChannelDumps channels;

    JUCE_DECLARE_NON_COPYABLE(RefIrBatchThread)
};
