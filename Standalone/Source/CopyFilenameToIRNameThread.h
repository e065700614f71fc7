#pragma once

#include "TonmiraWorkerThread.h"

#include <functional>

// The copy-file-name batch: for every device IR dump (.syx) and .ir file in a list, sets
// the IR name stored inside the file to the file's own name without extension and
// replaces the file in one step.
//
// The list is the one given, or the one the worker's own search of the folder makes
// (setSearch): the walk runs on the worker, so that the dialog answers and Cancel works from the
// first moment; the progress is -1 (busy) meanwhile. A search that finds no file, with every
// folder read, ends the run there (Phase::foundNothing). A folder that cannot be read is named
// to the user with the files left unchanged.
//
// A file the batch cannot use (unreadable, not a device IR dump, not one of the system's
// .ir files, another extension, ".SYX" or ".IR" in capitals) is left untouched and listed in getSkippedFiles(); the
// batch goes on. A file that cannot be written ends the batch with a message for the user
// (showPendingAlerts, on the message thread) and leaves that file as it was.
//
// Threading: made and started by its dialog on the message thread, run on its own thread; the
// dialog polls the progress (an atomic it owns), the phase and the count, and reads the list and
// the skipped files and folders once the thread has stopped.
class CopyFilenameToIRNameThread : public TonmiraWorkerThread
{
public:
    enum class Phase
    {
        ready,           // not started
        searching,       // walking the folder
        searchCancelled, // cancelled while searching: nothing was done
        foundNothing,    // the search found no file and every folder was read
        renaming,
        finished,        // every file of the list was taken
        cancelled,       // cancelled before the last file
        stopped,         // a write failed: the batch ended at that file
    };

    CopyFilenameToIRNameThread(juce::Array<juce::File> files, const juce::File& folder,
                               std::atomic<double>* progress);
    ~CopyFilenameToIRNameThread() override;

    // The run makes its list first: every file under the folder and its subfolders whose name
    // matches one of the patterns ("*.syx;*.ir"), in any case (ToolBatchThread::findFiles). Set it
    // before the thread starts.
    void setSearch(const juce::String& patterns);

    Phase getPhase() const noexcept { return phase.load(); }
    // The list of the batch, and its size. Read once the thread has stopped.
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    int getNumFiles() const noexcept { return fileCount; }

    void run() override;

    // Replaces the file with the block's bytes in one step (missing folders created); the
    // old content stays whole when anything fails.
    static bool writeIRToDisk(const juce::File& file, const juce::MemoryBlock& data);

    // Sets the name in the file's image; false when the image is not one the batch may
    // touch (the reason goes to whyNot).
    static bool renameImage(const juce::File& file, juce::MemoryBlock& data, juce::String& whyNot);

    // Files renamed in this run.
    int getNumIrsRenamed() const noexcept { return numRenamed.load(); }

    // The files left untouched, each as its full path, ": " and the reason. Read once the
    // thread has stopped.
    juce::StringArray getSkippedFiles() const;
    // The folders of the search that could not be read, each as its full path, ": " and the
    // reason. Read once the thread has stopped.
    juce::StringArray getFoldersNotRead() const;

    // Called on the worker thread after each file (its index). For tests.
    void setFileFinishedCallback(std::function<void(int)> callback) { fileFinished = std::move(callback); }

private:
    juce::Array<juce::File> files;
    juce::File sourceFolder;
    int fileCount = 0;
    std::atomic<int> numRenamed { 0 };
    std::atomic<double>* progress = nullptr;
    std::atomic<Phase> phase { Phase::ready };
    juce::String searchPatterns;
    bool searchPending = false;

    mutable juce::CriticalSection skippedLock;
    juce::StringArray skipped, foldersNotRead;
    std::function<void(int)> fileFinished;

    JUCE_DECLARE_NON_COPYABLE(CopyFilenameToIRNameThread)
};
