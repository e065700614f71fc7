#pragma once

#include "IRConversions.h"
#include "ToolBatchThread.h"

#include <functional>
#include <vector>

struct IR_DATA;

// What Viv2Uza and the Ref IR Batch do alike with each file of their batch: the file is read as
// an IR (IRFileParser); each of its channels is prepared by the worker's own step, converted to a
// device IR dump in the chosen format for kTargetModel (IRConversions::exportIr, no slot) and
// written, one dump per channel, under "SYX" in the mirror of the source tree, named after the
// file ("_L" and "_R" for a stereo file). A file that is not an IR is logged with the worker's
// words for it. The dump or .ir file of a pair (as Save Mix to File writes them) whose other file
// gave the output already is the same IR: it is not read again, and nothing is logged or counted
// for it. The worker owns one and hands it the batch it writes for (the output rules, the log,
// the counts).
//
// Threading: the worker's thread only.
class IrChannelDumps
{
public:
    // Every dump is packed for this model (10905 bytes).
    static constexpr uint8_t kTargetModel = ZELSysexMsg::MODEL_STELLIX;
    static constexpr int kBufferSamples = 16384;

    // Turns one channel's imported samples (kBufferSamples, in x) into the IR that is written:
    // data is the file as read, fadeLength the IR's own length in 48 kHz samples (at most 8192).
    // False when the channel cannot be converted.
    using Prepare = std::function<bool(double* x, const IR_DATA& data, int fadeLength)>;

    // invalidFileText begins the logged line of a file the batch cannot use. A Quelvar dump (its
    // samples are enciphered) is logged with ToolBatchThread::kQuelvarDumpText for a Standard
    // output, and with quelvarDumpText (else invalidFileText) for a Quelvar one.
    IrChannelDumps(ToolBatchOutputs& batch, TONMIRA_OUTPUT_FORMAT_ID format, juce::String invalidFileText,
                   Prepare prepare, juce::String quelvarDumpText = {});

    // One source file of the batch: read, prepared, converted and written channel by channel.
    void convertFile(const juce::File& source);

    // The dumps a source file gives (one per channel: "_L" and "_R" for a stereo WAV file, read
    // from its header), under outputRoot/SYX in the mirror of its place under inputRoot.
    static juce::Array<juce::File> outputFilesFor(const juce::File& inputRoot, const juce::File& outputRoot,
                                                  const juce::File& source);

    // The IR name of one channel: the file name without extension, ending in the channel
    // suffix ("_L", "_R", or none for a mono file) within the 31 characters a device IR keeps.
    static juce::String makeIrName(const juce::String& stem, const juce::String& suffix);

    // Length of the imported IR in 48 kHz samples, at most 8192: how far the fade may reach.
    static int importedLengthAt48k(uint32_t fileFrames, double sourceRate);

    // Called with each channel's IR as the worker's step left it, before it is converted to the
    // output format (the source, the channel: 0 left, 1 right). For tests.
    void setChannelPreparedCallback(std::function<void(const juce::File&, int, const double*)> callback)
    {
        channelPrepared = std::move(callback);
    }

private:
    enum class ChannelResult { written, failed, skipped, writtenByTwin };

    void convertFile(const juce::File& source, IR_DATA& data);
    ChannelResult convertChannel(const juce::File& source, IR_DATA& data, int channel, const juce::String& suffix,
                                 int fadeLength);
    static double readSourceRate(const juce::File& file);

    ToolBatchOutputs& batch;
    TONMIRA_OUTPUT_FORMAT_ID format;
    juce::String invalidFileText, quelvarDumpText;
    Prepare prepare;
    std::vector<double> preparation;
    std::function<void(const juce::File&, int, const double*)> channelPrepared;

    JUCE_DECLARE_NON_COPYABLE(IrChannelDumps)
};
