#pragma once

#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "ToolBatchThread.h"

#include <functional>
#include <memory>
#include <vector>

struct IR_DATA;

// The Viv2Uza batch: converts a list of .wav IR files into device IR dump files (.syx),
// one per channel, in a mirror of the source tree under "SYX" in the output folder, with
// the chosen processing mode and output format.
//
// Errors go to a log file ("Tonmira-Viv2Uza-Batch-Errors.log", on the desktop unless the
// owner chose another folder); the batch goes on after each. The walk, the log and the writes
// are those of every batch tool (ToolBatchThread): two inputs of one batch never write the same
// output file (the second is logged and skipped), and every file is replaced in one step, so a
// cancelled or failed batch leaves no half-written file.
class Viv2UzaThread : public ToolBatchThread
{
public:
    // Every dump is packed for this model (10905 bytes).
    static constexpr uint8_t kTargetModel = 7;
    static constexpr int kBufferSamples = 16384;
    static constexpr int kDeviceIrWords = 2048;
    static constexpr int kDumpBytes = 10905;

    // progress is owned by the dialog and read by its timer. Without central component (or
    // its engine) a run converts nothing.
    Viv2UzaThread(TonmiraServices* dialog, juce::Array<juce::File> files, int count,
                  const juce::File& inputRoot, const juce::File& outputRoot,
                  std::atomic<double>* progress, IR_PROCESSING_MODE mode,
                  TONMIRA_OUTPUT_FORMAT_ID format);
    ~Viv2UzaThread() override;

    // Mode 2: minimum phase without dephase; mode 3: auto-trim; others: nothing.
    void processIr(double* x, IR_PROCESSING_MODE mode);

    // Where the dump for a source path goes: the output root, the folder "SYX" (models 3,
    // 6, 7 and 8; "IR" for others) and the source's path relative to the input root; a
    // source outside the input root keeps only its file name.
    juce::String getOutputFilePath(const juce::String& sourcePath, unsigned char model) const;

    // The dumps a source file gives (one per channel: "_L" and "_R" for a stereo WAV file, read
    // from its header), under outputRoot/SYX in the mirror of its place under inputRoot.
    static juce::Array<juce::File> outputFilesFor(const juce::File& inputRoot, const juce::File& outputRoot,
                                                  const juce::File& source);

    // The IR name of one channel: the file name without extension, ending in the channel
    // suffix ("_L", "_R", or none for a mono file) within the 31 characters a device IR keeps.
    static juce::String makeIrName(const juce::String& stem, const juce::String& suffix);

    // Length of the imported IR in 48 kHz samples, at most 8192: how far the fade may reach.
    static int importedLengthAt48k(uint32_t fileFrames, double sourceRate);

    // Called on the worker thread with each channel's IR as prepareChannel left it, before it is
    // converted to the output format (the source, the channel: 0 left, 1 right). For tests.
    void setChannelPreparedCallback(std::function<void(const juce::File&, int, const double*)> callback)
    {
        channelPrepared = std::move(callback);
    }

protected:
    // For a batch that writes its IRs as Viv2Uza does but prepares each channel its own way
    // (prepareChannel): the thread's and the log's names, no processing mode.
    Viv2UzaThread(const juce::String& threadName, const juce::String& logFileName, TonmiraServices* dialog,
                  juce::Array<juce::File> files, int count, const juce::File& inputRoot,
                  const juce::File& outputRoot, std::atomic<double>* progress, TONMIRA_OUTPUT_FORMAT_ID format);

    bool beginBatch() override;
    void processFile(int index, const juce::File& file) override;
    void refuseFile(const juce::File& file, const juce::String& reason) override;

    // Turns one channel's imported samples (16384, in x) into the IR that is written: Viv2Uza
    // fades it within its own length (fadeLength samples at 48 kHz), brings it to unit energy
    // and runs the processing mode. False when the channel cannot be converted.
    virtual bool prepareChannel(double* x, const IR_DATA& data, int fadeLength);

    // The first words of the line that logs a file the batch cannot use.
    virtual juce::String invalidFileText() const { return "Invalid .wav IR: "; }

    TonmiraProcessing* processing = nullptr;

private:
    enum class ChannelResult { written, failed, skipped };

    void convertFile(const juce::File& source, IR_DATA& data);
    ChannelResult convertChannel(const juce::File& source, IR_DATA& data, int channel,
                                 const juce::String& suffix, int fadeLength);
    void zeroBuffers();
    static double readSourceRate(const juce::File& file);

    IR_PROCESSING_MODE mode = eIrModeNone;
    TONMIRA_OUTPUT_FORMAT_ID format = eOutputFormatStandard;
    TonmiraServices* dialog = nullptr;

    std::vector<double> preparation;
    std::function<void(const juce::File&, int, const double*)> channelPrepared;

    JUCE_DECLARE_NON_COPYABLE(Viv2UzaThread)
};
