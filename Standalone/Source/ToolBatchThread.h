#pragma once

#include "TonmiraWorkerThread.h"
#include "ZELFileUtilities.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>

// What a part of a batch worker that converts files on the worker's behalf (IrChannelDumps) uses of
// the batch: the rules every output is written by, the error log, the counts and the message for
// the user. The worker hands its ToolBatchThread to the part; called on the worker's thread.
class ToolBatchOutputs
{
public:
    enum class WriteResult
    {
        written,
        failed,  // the write failed: the old file is as it was, a line is logged
        skipped, // another rule kept the file from being written; a line is logged
    };

    // As ToolBatchThread describes them.
    virtual juce::File outputPath(const juce::File& source, const juce::String& folder,
                                  const juce::String& fileName) const = 0;
    virtual WriteResult writeOutput(const juce::File& target, const void* data, size_t size, const juce::File& source,
                                    const juce::String& failureText) = 0;
    virtual bool skipOutputWrittenBefore(const juce::File& target, const juce::File& source) = 0;
    virtual bool writtenByTwin(const juce::File& target, const juce::File& source) const = 0;
    virtual void LogErrorMessage(const juce::String& line) = 0;
    virtual void countIrWritten() noexcept = 0;
    virtual void countFileNotConverted() noexcept = 0;
    virtual void alert(const juce::String& title, const juce::String& message) = 0;
    // True once the destination could not be written and the batch stopped: nothing more is written.
    virtual bool destinationStopped() const noexcept = 0;

protected:
    ~ToolBatchOutputs() = default;
};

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
// The list is the one given, or the one the worker's own search makes (setSearch): the walk of
// the source folder runs on the worker, so that the window answers and Cancel works from the
// first moment; the progress is -1 (busy) meanwhile. Before the first file the worker works out
// the outputs of the list; when some exist and the user has not been asked yet, the run ends
// there (phase askReplace), and the owner asks and starts the worker again to go on.
//
// Threading: the dialog (message thread) sets the worker up before startWorker, then reads the
// progress (an atomic double it owns), the phase, the file in hand and the counts while the
// thread runs; the list, the outputs and the counts are final once the thread has stopped. The
// error log, the search and the sets of written files belong to the worker's thread.
class ToolBatchThread : public TonmiraWorkerThread, protected ToolBatchOutputs
{
public:
    enum class Phase
    {
        ready,          // not started
        searching,      // walking the source folder
        searchCancelled, // cancelled while searching: nothing was done
        foundNothing,   // the search found no file and every folder was read
        askReplace,     // outputs exist and the user has not agreed to replace them
        converting,
        finished,       // every file of the list was taken
        cancelled,      // cancelled before the last file
        stopped,        // the destination could not be written: the batch stopped there
    };

    // What the worker searches for its list.
    struct SEARCH
    {
        juce::File folder;     // walked with its subfolders
        juce::String patterns; // "*.syx;*.ir"
        bool ignoreCase = true;
        // A folder inside the source tree that the batch writes into: what an earlier batch wrote
        // there is not taken for new sources.
        juce::File excluded;
        // Whether the user is asked before existing outputs are replaced.
        bool askBeforeReplacing = true;
    };
    void setSearch(SEARCH search);

    Phase getPhase() const noexcept { return phase.load(); }
    // The distinct outputs of the list that existed when the batch looked (askReplace).
    const juce::Array<juce::File>& getExistingOutputs() const noexcept { return existingOutputs; }
    // The number of distinct outputs the list gives: the IRs a whole batch writes.
    int getNumIrsExpected() const noexcept { return numExpected.load(); }
    // Folders of the search that could not be read (each is named in the error log).
    int getNumFoldersNotRead() const noexcept { return numFoldersNotRead.load(); }

    // Every file (not folder) under the folder and its subfolders whose name matches one of the
    // patterns ("*.syx;*.ir"), hidden files included, pipes and devices too; a folder reached again
    // through a symbolic link is not searched twice, and a file with two names is listed once, by
    // its name without links when the search met it. Sorted by path. The case of names counts by
    // the file system's rule unless ignoreCase. keepGoing (when given) is asked before each entry:
    // false ends the search. notRead gets each folder that could not be read.
    static juce::Array<juce::File> findFiles(const juce::File& folder, const juce::String& patterns, bool ignoreCase,
                                             const std::function<bool()>& keepGoing = {},
                                             const ZELFolderNotRead& notRead = {});

    // The outputs a source file of the list gives.
    virtual juce::Array<juce::File> outputsOf(const juce::File& source) const = 0;
    // The largest files a batch reads: device dumps and .ir files are read whole and are far
    // smaller; a WAV file above 64 MiB holds no IR.
    static constexpr juce::int64 kMaxDumpBytes = 256 * 1024;
    static constexpr juce::int64 kMaxWavBytes = 64 * 1024 * 1024;
    // The line of a Quelvar dump where the batch needs its samples: they are enciphered.
    static constexpr const char* kQuelvarDumpText = "A Quelvar dump cannot be converted to Standard: ";
    // The folder under the output folder that device dumps are written into.
    static constexpr const char* kDumpFolder = "SYX";

    ~ToolBatchThread() override;

    void run() override;

    // The log's folder: the desktop unless set (tests use a temporary folder). Set it before
    // the batch starts.
    void setErrorLogFolder(const juce::File& folder) { errorLogFolder = folder; }
    juce::File getErrorLogFile() const;
    // Appends a line to the error log, opening it on first use.
    void LogErrorMessage(const juce::String& line) override;
    void CreateErrorLogger();
    // True once this batch has written a line to its error log (the log could be written): only
    // then does the count name it.
    bool wroteErrorLog() const noexcept { return logWritten.load(); }
    // True when a write that failed with the system's error number shows that the destination as a
    // whole takes no more files (a full disk or quota, a read-only file system, a failing disk),
    // rather than that one file was refused.
    static bool stopsTheBatch(int systemError);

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
    // Why a batch does not read the file ("not a regular file", "larger than 256 KiB", "cannot be
    // read (permission denied)", "cannot be read (the file is gone)"); empty when it may.
    static juce::String whyNotReadable(const juce::File& file);
    // The reason of a load that failed, in the same words.
    static juce::String reasonOf(ZEL_FILE_LOAD_RESULT load, const juce::File& file);
    // Why the search could not read a folder, by the system's error number ("permission denied",
    // "the folder is gone", else the system's own words).
    static juce::String whyFolderNotRead(int error);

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
    // Called once after the last file taken (also after a cancel).
    virtual void endBatch() {}
    // A source file the batch does not read; by default logged as the reason and the path.
    virtual void refuseFile(const juce::File& file, const juce::String& reason);

    // The path under the batch's output root that mirrors the source's place under its input root
    // (mirroredPath).
    juce::File outputPath(const juce::File& source, const juce::String& folder,
                          const juce::String& fileName) const override
    {
        return mirroredPath(inputRoot, outputRoot, source, folder, fileName);
    }

    // Writes the bytes as the output file of the source, in one step, after the rules above:
    // an output of this batch already written, a source file of this batch, or an existing file
    // the user did not agree to replace is not written. failureText begins the logged line of a
    // failed write, which names the reason in brackets before its end (". Source IR: " and the
    // source's path follow): "Error writing .syx file to disk (no space left on device). Source IR:
    // ...". A write that finds the destination gone or read-only, or that fails because the
    // destination as a whole takes no more files (a full disk or quota, a read-only file system, a
    // failing disk), stops the batch (destinationLost); the file in hand is logged, and later writes
    // of the batch write nothing more.
    WriteResult writeOutput(const juce::File& target, const void* data, size_t size, const juce::File& source,
                            const juce::String& failureText) override;

    // True, with the line logged that writeOutput would log, when the batch has written the
    // output already (two sources for one name): the work for it can be left undone.
    bool skipOutputWrittenBefore(const juce::File& target, const juce::File& source) override;
    // True when the batch has written the output from the dump or .ir file of the source's name
    // in its folder (as Save Mix to File and the capture write them): the same IR, written once.
    bool writtenByTwin(const juce::File& target, const juce::File& source) const override;

    void countIrWritten() noexcept override { ++numConverted; }
    void countFileNotConverted() noexcept override { ++numNotConverted; }
    bool destinationStopped() const noexcept override { return destinationFailed.load(); }
    // A message for the user, shown by the owner once the worker has stopped.
    void alert(const juce::String& title, const juce::String& message) override { setPendingAlert(title, message); }

    juce::Array<juce::File> files;
    juce::File inputRoot, outputRoot;
    int fileCount = 0;

    // The path that stands for the file in comparisons: links resolved, without case where the
    // file system ignores it.
    static juce::String keyOf(const juce::File& file);

private:
    // The walk of the search; false when cancelled.
    bool search();
    // The outputs of the list, and those that exist.
    void findOutputs();
    // Stops the batch when the destination cannot be written, with the box that says so.
    bool destinationLost();
    // Stops the batch with the box that names the destination and why it cannot be written (the
    // text after "cannot be written: "); logReason says it in the log's lines.
    void stopForDestination(const juce::String& why, const juce::String& logReason);

    std::atomic<Phase> phase{Phase::ready};
    SEARCH searchSettings;
    bool searchPending = false;
    bool askBeforeReplacing = false;
    bool outputsFound = false;
    juce::Array<juce::File> existingOutputs;
    std::atomic<int> numExpected{0};
    std::atomic<int> numFoldersNotRead{0};
    std::atomic<bool> destinationFailed{false};
    juce::String destinationFailure; // why, in the log's words

    std::atomic<int> numConverted{0};
    bool destinationExisted = false;
    std::atomic<int> numNotConverted{0};
    std::atomic<int> fileInHand{-1};
    std::atomic<double>* progress = nullptr;
    bool replaceExisting = true;

    juce::String logFileName;
    juce::File errorLogFolder;
    std::unique_ptr<juce::FileLogger> errorLog;
    std::atomic<bool> logWritten{false};

    std::set<juce::String> sourcesOfBatch;
    std::map<juce::String, juce::File> outputsOfBatch; // and the source each was written from
    std::function<void(int)> fileFinished;

    JUCE_DECLARE_NON_COPYABLE(ToolBatchThread)
};
