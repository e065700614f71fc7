#pragma once

#include "Tools/ToolDialogSupport.h"
#include "UI/ZELFileDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The base of the tool dialogs that take files and folders dropped from the desktop: a
// component built from its skin section that draws nothing of its own (the skin's widgets
// cover it) and is interested in every drag; the dialog decides in filesDropped. While a drag
// hovers a place that would take it (dropZoneAt), that place is outlined in the accent, as
// every drop target of the application shows it; filesDropped ends the outline (endDropHighlight).
class ToolDialogComponent : public juce::Component, public ZELFileDropTarget
{
public:
    // The widget of the dialog by its skin name, or null.
    juce::Component* getWidget(const juce::String& name) const { return ToolDialogs::findChild(*this, name); }

    void paint(juce::Graphics&) override {}
    void paintOverChildren(juce::Graphics& g) override { ToolDialogs::paintDropHighlight(g, highlighted); }

    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void fileDragEnter(const juce::StringArray&, int x, int y) override { highlight(dropZoneAt({ x, y })); }
    void fileDragMove(const juce::StringArray&, int x, int y) override { highlight(dropZoneAt({ x, y })); }
    void fileDragExit(const juce::StringArray&) override { endDropHighlight(); }

    // The place that takes a drop at the point, or an empty rectangle.
    virtual juce::Rectangle<int> dropZoneAt(juce::Point<int>) const { return {}; }
    const juce::Rectangle<int>& getDropHighlight() const { return highlighted; }

protected:
    void endDropHighlight() { highlight({}); }

private:
    void highlight(juce::Rectangle<int> zone)
    {
        if (zone == highlighted)
            return;
        repaint(highlighted.expanded(4));
        highlighted = zone;
        repaint(highlighted.expanded(4));
    }

    juce::Rectangle<int> highlighted;
};

// The base of the tool dialogs that run their work on a worker thread (the copy of file names to
// IR names, and the folder batches through FolderBatchDialog), whatever the worker and the
// dialog's form: the worker of the last batch, the progress it shares with the dialog, and the dialog's two timers: timer 0 polls the worker
// every 500 ms and ends the batch once its thread has stopped, timer 1 copies the worker's
// progress into the value the progress bar reads every 50 ms. The progress bar (the widget
// "progressBar") shows only while a batch runs. A worker is never killed: stopping waits for the
// file in hand.
//
// Threading: the dialog lives on the message thread and the worker on its own. What they share
// while the worker runs is the progress (BatchProgress, an atomic the worker writes) and the
// worker's atomic counts and phase; the rest of the worker is read once its thread has stopped.
template <typename Worker>
class WorkerToolDialog : public ToolDialogComponent, public juce::Button::Listener, public juce::MultiTimer
{
public:
    enum
    {
        eTimerPoll = 0,
        eTimerProgress = 1
    };
    static constexpr int kPollMs = 500, kProgressMs = 50;

    ~WorkerToolDialog() override
    {
        stopTimer(eTimerPoll);
        stopTimer(eTimerProgress);
        worker.reset();
    }

    // True while a batch runs.
    bool isProcessing() const { return worker != nullptr && worker->isThreadRunning(); }

    // Stops a running batch once the file in hand is written and brings the dialog back to
    // idle without a message; true once nothing runs.
    bool stopProcessing()
    {
        if (worker == nullptr)
            return true;
        worker->stopWorker();
        if (isTimerRunning(eTimerPoll))
            endBatch(false);
        return !worker->isThreadRunning();
    }

    double getShownProgress() const { return progress.shown; }
    double getSharedProgress() const { return progress.shared.load(); }
    Worker* getWorker() const { return worker.get(); }

    // Runs with each new worker just before it starts (for tests that stop a batch at a chosen file).
    std::function<void(Worker&)> onWorkerStarting;

    void timerCallback(int timerId) override
    {
        // A call that was on its way when the batch ended has nothing left to do.
        if (!isTimerRunning(timerId))
            return;
        if (timerId == eTimerProgress)
        {
            progress.copy();
            if (worker == nullptr)
                return;
            // A worker that waits for the user is answered at once, not at the next poll.
            if (!worker->isThreadRunning() && takePause(*worker))
                return;
            progressShown(*worker);
        }
        else if (timerId == eTimerPoll && worker != nullptr && !worker->isThreadRunning() && !takePause(*worker))
            endBatch(true);
    }

protected:
    // The worker of the last batch goes (it has ended) and the progress returns to 0, before
    // the next worker is made on the progress.
    void prepareBatch()
    {
        worker.reset();
        progress.reset();
    }

    void startBatch(std::unique_ptr<Worker> next)
    {
        worker = std::move(next);
        if (onWorkerStarting != nullptr)
            onWorkerStarting(*worker);
        worker->startWorker();
        showProgressBar(true);
        startTimer(eTimerPoll, kPollMs);
        startTimer(eTimerProgress, kProgressMs);
    }

    // The batch has ended: the dialog shows its outcome; with tellUser the worker's messages too.
    virtual void batchEnded(Worker& ended, bool tellUser) = 0;
    // The worker's thread has stopped before its batch ended (it waits for an answer, or found
    // nothing to do): true when the dialog has dealt with it (resumeBatch or endWithoutOutcome).
    virtual bool takePause(Worker&) { return false; }

    // The timers stop while the dialog asks the user; the bar stays.
    void pauseTimers()
    {
        stopTimer(eTimerPoll);
        stopTimer(eTimerProgress);
    }
    // The worker's thread runs again, polled as before.
    void resumeBatch()
    {
        worker->startWorker();
        startTimer(eTimerPoll, kPollMs);
        startTimer(eTimerProgress, kProgressMs);
    }
    // The batch did not run: the timers stop and the bar goes, with no outcome to show.
    void endWithoutOutcome()
    {
        pauseTimers();
        progress.reset();
        showProgressBar(false);
    }
    // The progress bar has just taken the worker's progress; the dialog may show more of it.
    virtual void progressShown(Worker&) {}

    ToolDialogs::BatchProgress progress;

private:
    void endBatch(bool tellUser)
    {
        stopTimer(eTimerPoll);
        stopTimer(eTimerProgress);
        progress.copy();
        // Idle again: the outcome is told in words, the bar goes.
        showProgressBar(false);
        if (worker != nullptr)
            batchEnded(*worker, tellUser);
    }

    void showProgressBar(bool shown)
    {
        if (auto* bar = getWidget("progressBar"))
            bar->setVisible(shown);
    }

    std::unique_ptr<Worker> worker;
};
