#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Base of the background workers that the browser and the batch tools run (folder scan,
// Viv2Uza conversion, copying file names into IR names).
//
// Threading: the owner (a panel or tool dialog, on the message thread) starts a worker with
// startWorker(), polls isThreadRunning() on its timer and reads the results once the thread has
// stopped. Everything the owner polls while the thread runs (run flag, progress, counts) is a
// single atomic value; the pending alert is set on the worker and shown by the owner, under
// alertLock.
//
// A worker is never killed: it checks shouldContinue() between files, and stopWorker()
// (also run by every worker's destructor) waits for run() to return, so a file write that
// has started always finishes.
class TonmiraWorkerThread : public juce::Thread
{
public:
    explicit TonmiraWorkerThread(const juce::String& name);
    ~TonmiraWorkerThread() override;

    // Sets the run flag, then starts the thread, so a cancel made at any moment after this
    // call is honoured. Does nothing and returns false while the thread still runs.
    bool startWorker();

    // Clears the run flag, asks the thread to exit and waits until it has (no time limit:
    // the thread finishes the file in hand and stops). Safe to call when not running.
    void stopWorker();

    // The owner clears the run flag to cancel; no further file is started afterwards.
    void setRunFlag(bool run) noexcept { runFlag.store(run); }
    bool getRunFlag() const noexcept { return runFlag.load(); }

    // A message the worker has for the user. Workers never show anything from their own
    // thread: the owner calls this on the message thread once the worker has stopped, and
    // each pending message is shown once (warning icon, one "OK" button).
    void showPendingAlerts();
    bool hasPendingAlert() const;

protected:
    // True while the batch may go on: the thread has not been asked to exit and the run
    // flag is still set.
    bool shouldContinue() const { return !threadShouldExit() && runFlag.load(); }

    void setPendingAlert(const juce::String& title, const juce::String& message);

private:
    std::atomic<bool> runFlag { true };

    mutable juce::CriticalSection alertLock;
    juce::String alertTitle, alertMessage;

    JUCE_DECLARE_NON_COPYABLE(TonmiraWorkerThread)
};
