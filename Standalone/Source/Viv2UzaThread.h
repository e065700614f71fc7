#pragma once

#include "IrChannelDumps.h"
#include "TonmiraSession.h"
#include "ToolBatchThread.h"

#include <functional>

// The Viv2Uza batch: converts a list of .wav IR files into device IR dump files (.syx),
// one per channel, in a mirror of the source tree under "SYX" in the output folder, with
// the chosen processing mode and output format.
//
// Errors go to a log file ("Tonmira-Viv2Uza-Batch-Errors.log", on the desktop unless the
// owner chose another folder); the batch goes on after each. The walk, the log and the writes
// are those of every batch tool (ToolBatchThread): two inputs of one batch never write the same
// output file (the second is logged and skipped), and every file is replaced in one step, so a
// cancelled or failed batch leaves no half-written file. Reading, converting and writing each
// channel is what it shares with the Ref IR Batch (IrChannelDumps); its own step fades each
// channel within its own length, brings it to unit energy and runs the processing mode.
//
// Threading: as every batch worker (ToolBatchThread): made and read by its dialog on the message
// thread, run on its own thread. It needs no engine: the fade and the conversion to a dump are
// stateless functions, so it never waits for a mix.
class Viv2UzaThread : public ToolBatchThread
{
public:
    // Every dump is packed for this model (10905 bytes).
    static constexpr uint8_t kTargetModel = IrChannelDumps::kTargetModel;
    static constexpr int kBufferSamples = IrChannelDumps::kBufferSamples;
    static constexpr int kDeviceIrWords = 2048;
    static constexpr int kDumpBytes = 10905;

    // progress is owned by the dialog and read by its timer.
    Viv2UzaThread(juce::Array<juce::File> files, int count, const juce::File& inputRoot,
                  const juce::File& outputRoot, std::atomic<double>* progress, IR_PROCESSING_MODE mode,
                  TONMIRA_OUTPUT_FORMAT_ID format);
    ~Viv2UzaThread() override;

    // Mode 2: minimum phase without dephase; mode 3: auto-trim; others: nothing.
    void processIr(double* x, IR_PROCESSING_MODE mode);

    // Where the dump for a source path goes: the output root, the folder "SYX" (models 3,
    // 6, 7 and 8; "IR" for others) and the source's path relative to the input root; a
    // source outside the input root keeps only its file name.
    juce::String getOutputFilePath(const juce::String& sourcePath, unsigned char model) const;

    juce::Array<juce::File> outputsOf(const juce::File& source) const override
    {
        return IrChannelDumps::outputFilesFor(inputRoot, outputRoot, source);
    }

    // Called on the worker thread with each channel's IR as Viv2Uza prepared it, before it is
    // converted to the output format. For tests.
    void setChannelPreparedCallback(std::function<void(const juce::File&, int, const double*)> callback)
    {
        channels.setChannelPreparedCallback(std::move(callback));
    }

protected:
    void processFile(int index, const juce::File& file) override;

private:
    // Fades one channel within its own length (fadeLength samples at 48 kHz), brings it to unit
    // energy and runs the processing mode.
    bool prepareChannel(double* x, const IR_DATA& data, int fadeLength);

    IR_PROCESSING_MODE mode = eIrModeNone;
    IrChannelDumps channels;

    JUCE_DECLARE_NON_COPYABLE(Viv2UzaThread)
};
