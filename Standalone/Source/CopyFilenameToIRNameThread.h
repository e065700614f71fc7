#pragma once

#include "TonmiraWorkerThread.h"

#include <functional>

// The copy-file-name batch: for every device IR dump (.syx) and .ir file in a list, sets
// the IR name stored inside the file to the file's own name without extension and
// replaces the file in one step.
//
// A file the batch cannot use (unreadable, not a device IR dump, not one of the system's
// .ir files, another extension, ".SYX" or ".IR" in capitals) is left untouched and listed in getSkippedFiles(); the
// batch goes on. A file that cannot be written ends the batch with a message for the user
// (showPendingAlerts, on the message thread) and leaves that file as it was.
//
// Threading: made and started by its dialog on the message thread, run on its own thread; the
// dialog polls the progress (an atomic it owns) and the count, and reads the skipped files once
// the thread has stopped.
class CopyFilenameToIRNameThread : public TonmiraWorkerThread
{
public:
    CopyFilenameToIRNameThread(juce::Array<juce::File> files, const juce::File& folder,
                               std::atomic<double>* progress);
    ~CopyFilenameToIRNameThread() override;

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

    // Called on the worker thread after each file (its index). For tests.
    void setFileFinishedCallback(std::function<void(int)> callback) { fileFinished = std::move(callback); }

private:
    juce::Array<juce::File> files;
    juce::File sourceFolder;
    int fileCount = 0;
    std::atomic<int> numRenamed { 0 };
    std::atomic<double>* progress = nullptr;

    mutable juce::CriticalSection skippedLock;
    juce::StringArray skipped;
    std::function<void(int)> fileFinished;

    JUCE_DECLARE_NON_COPYABLE(CopyFilenameToIRNameThread)
};
