#pragma once

#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "TonmiraWorkerThread.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

struct IR_DATA;

// The Viv2Uza batch: converts a list of .wav IR files into device IR dump files (.syx),
// one per channel, in a mirror of the source tree under "SYX" in the output folder, with
// the chosen processing mode and output format.
//
// Errors go to a log file ("Tonmira-Viv2Uza-Batch-Errors.log", on the desktop unless the
// owner chose another folder); the batch goes on after each. Two inputs of one batch never
// write the same output file: the second is logged and skipped. Every file is replaced in
// one step, so a cancelled or failed batch leaves no half-written file.
class Viv2UzaThread : public TonmiraWorkerThread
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

    void run() override;

    // Mode 2: minimum phase without dephase; mode 3: auto-trim; others: nothing.
    void processIr(double* x, IR_PROCESSING_MODE mode);

    // Where the dump for a source path goes: the output root, the folder "SYX" (models 3,
    // 6, 7 and 8; "IR" for others) and the source's path relative to the input root; a
    // source outside the input root keeps only its file name.
    juce::String getOutputFilePath(const juce::String& sourcePath, unsigned char model) const;

    // The IR name of one channel: the file name without extension, ending in the channel
    // suffix ("_L", "_R", or none for a mono file) within the 31 characters a device IR keeps.
    static juce::String makeIrName(const juce::String& stem, const juce::String& suffix);

    // Length of the imported IR in 48 kHz samples, at most 8192: how far the fade may reach.
    static int importedLengthAt48k(uint32_t fileFrames, double sourceRate);

    // Appends a line to the error log, opening it on first use.
    void LogErrorMessage(const juce::String& line);
    void CreateErrorLogger();

    // The log's folder: the desktop unless set (tests use a temporary folder). Set it
    // before starting the batch.
    void setErrorLogFolder(const juce::File& folder) { errorLogFolder = folder; }
    juce::File getErrorLogFile() const;

    // Channels written so far in this run.
    int getNumIrsConverted() const noexcept { return numConverted.load(); }

    // Source files of this run of which at least one channel was not written (each is named
    // in the error log).
    int getNumFilesNotConverted() const noexcept { return numNotConverted.load(); }

    // Called on the worker thread after each source file (its index), whether it was
    // converted or not. For tests that cancel at a chosen point.
    void setFileFinishedCallback(std::function<void(int)> callback) { fileFinished = std::move(callback); }

private:
    enum class ChannelResult { written, failed, skipped };

    void convertFile(int index, IR_DATA& data);
    ChannelResult convertChannel(const juce::File& source, IR_DATA& data, int channel,
                                 const juce::String& suffix, int fadeLength);
    void zeroBuffers();
    static juce::String outputKey(const juce::String& outputPath);
    static double readSourceRate(const juce::File& file);

    juce::Array<juce::File> files;
    juce::File inputRoot, outputRoot;
    int fileCount = 0;
    std::atomic<int> numConverted { 0 };
    std::atomic<int> numNotConverted { 0 };
    std::atomic<double>* progress = nullptr;
    std::unique_ptr<juce::FileLogger> errorLog;
    juce::File errorLogFolder;
    IR_PROCESSING_MODE mode = eIrModeNone;
    TONMIRA_OUTPUT_FORMAT_ID format = eOutputFormatStandard;
    TonmiraServices* dialog = nullptr;
    TonmiraProcessing* processing = nullptr;

    std::vector<double> preparation, packing;
    std::vector<uint32_t> words;
    std::vector<uint8_t> dump;
    std::set<juce::String> outputsOfBatch;
    std::function<void(int)> fileFinished;

    JUCE_DECLARE_NON_COPYABLE(Viv2UzaThread)
};
