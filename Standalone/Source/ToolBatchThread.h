#pragma once

#include "TonmiraWorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>

// What every batch tool's worker does the same way (Viv2Uza, IR2Syx, IR Phase Invert, Ref IR
// Batch): it walks its list of files in order, one file at a time, and stops before the next
// file once cancelled; it skips the files it must not read (anything that is not a regular file,
// files over the size caps) and lists them; it writes each output file whole or not at all, under
// the output folder in the place that mirrors the source's place under the input folder; it
// never writes a source file of the batch, never writes one output file twice in a batch, and
// replaces an existing file only when the user agreed; and it lists every file it could not read
// or write in its error log on the desktop, one line each (later batches append; a log above
// 128 KiB is cut to its last 128 KiB when a batch opens it).
//
// The dialog reads the progress (an atomic double it owns), the file in hand and the counts while
// the thread runs; the counts are final once the thread has stopped.
class ToolBatchThread : public TonmiraWorkerThread
{
public:
    // The largest files a batch reads: device dumps and .ir files are read whole and are far
    // smaller; a WAV file above 64 MiB holds no IR.
    static constexpr juce::int64 kMaxDumpBytes = 256 * 1024;
    static constexpr juce::int64 kMaxWavBytes = 64 * 1024 * 1024;
    // The folder under the output folder that device dumps are written into.
    static constexpr const char* kDumpFolder = "SYX";

    ~ToolBatchThread() override;

    void run() override;

    // The log's folder: the desktop unless set (tests use a temporary folder). Set it before
    // the batch starts.
    void setErrorLogFolder(const juce::File& folder) { errorLogFolder = folder; }
    juce::File getErrorLogFile() const;
    // Appends a line to the error log, opening it on first use.
    void LogErrorMessage(const juce::String& line);
    void CreateErrorLogger();

    // IRs written so far in this run, and the source files of this run of which something could
    // not be read or written (each is named in the error log).
    int getNumIrsConverted() const noexcept { return numConverted.load(); }
    int getNumFilesNotConverted() const noexcept { return numNotConverted.load(); }

    // The index in the list of the file in hand, -1 before the first file and once the run has
    // ended.
    int getFileInHand() const noexcept { return fileInHand.load(); }
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }

    // Whether an output file that already exists may be replaced (the user agreed once for the
    // batch); true unless set. Set it before the batch starts.
    void setReplaceExisting(bool replace) noexcept { replaceExisting = replace; }

    // Called on the worker thread after each source file (its index), whether it was converted
    // or not. For tests that cancel at a chosen point.
    void setFileFinishedCallback(std::function<void(int)> callback) { fileFinished = std::move(callback); }

    // The size cap of a file by its extension (.wav: kMaxWavBytes, else kMaxDumpBytes).
    static juce::int64 sizeCapFor(const juce::File& file);
    // Why a batch does not read the file ("not a regular file", "larger than 256 KiB"); empty
    // when it may.
    static juce::String whyNotReadable(const juce::File& file);

    // The path under outputRoot, in the folder (none when empty), that mirrors the source's place
    // under inputRoot, with the file name given: a source Sub/Cab.wav with the folder "SYX" and
    // the name "Cab_L.syx" gives outputRoot/SYX/Sub/Cab_L.syx. A source outside the input root
    // keeps only the file name.
    static juce::File mirroredPath(const juce::File& inputRoot, const juce::File& outputRoot, const juce::File& source,
                                   const juce::String& folder, const juce::String& fileName);

    // True when the two paths name the same file or folder, through links, "." and ".." too.
    static bool isSameFile(const juce::File& a, const juce::File& b) { return keyOf(a) == keyOf(b); }

protected:
    // count: how many files of the list the batch takes (at most the list's size).
    ToolBatchThread(const juce::String& threadName, const juce::String& logFileName, juce::Array<juce::File> files,
                    int count, const juce::File& inputRoot, const juce::File& outputRoot,
                    std::atomic<double>* progress);

    // Called once as the run starts; false converts nothing.
    virtual bool beginBatch() { return true; }
    // One source file of the list, one the batch may read.
    virtual void processFile(int index, const juce::File& file) = 0;
    // A source file the batch does not read; by default logged as the reason and the path.
    virtual void refuseFile(const juce::File& file, const juce::String& reason);

    enum class WriteResult
    {
        written,
        failed,  // the write failed: the old file is as it was, a line is logged
        skipped, // another rule kept the file from being written; a line is logged
    };

    // Writes the bytes as the output file of the source, in one step, after the rules above:
    // an output of this batch already written, a source file of this batch, or an existing file
    // the user did not agree to replace is not written. failureText begins the logged line of a
    // failed write (" Source IR: " and the source's path follow).
    WriteResult writeOutput(const juce::File& target, const void* data, size_t size, const juce::File& source,
                            const juce::String& failureText);

    // True, with the line logged that writeOutput would log, when the batch has written the
    // output already (two sources for one name): the work for it can be left undone.
    bool skipOutputWrittenBefore(const juce::File& target, const juce::File& source);

    void countIrWritten() noexcept { ++numConverted; }
    void countFileNotConverted() noexcept { ++numNotConverted; }

    juce::Array<juce::File> files;
    juce::File inputRoot, outputRoot;
    int fileCount = 0;

private:
    static juce::String keyOf(const juce::File& file);

    std::atomic<int> numConverted{0};
    std::atomic<int> numNotConverted{0};
    std::atomic<int> fileInHand{-1};
    std::atomic<double>* progress = nullptr;
    bool replaceExisting = true;

    juce::String logFileName;
    juce::File errorLogFolder;
    std::unique_ptr<juce::FileLogger> errorLog;

    std::set<juce::String> outputsOfBatch, sourcesOfBatch;
    std::function<void(int)> fileFinished;

    JUCE_DECLARE_NON_COPYABLE(ToolBatchThread)
};
