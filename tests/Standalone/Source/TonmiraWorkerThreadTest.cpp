#include <TonmiraWorkerThread.h>
#include <TestSeams.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A worker whose body the test steps through: it reports what it saw of the run flag and
// the exit request, and finishes its "file" only when the test opens the gate.
class SteppedWorker : public TonmiraWorkerThread
{
public:
    SteppedWorker() : TonmiraWorkerThread("SteppedWorker") {}
    ~SteppedWorker() override { stopWorker(); }

    void run() override
    {
        runFlagAtStart = getRunFlag();
        entered.signal();

        if (waitForExitRequest)
        {
            while (!threadShouldExit())
                wait(-1);
            exitSeen.signal();
        }

        // One file in hand: it is finished whatever happens meanwhile.
        gate.wait(-1);
        fileFinished = true;
        continuedAfterFile = shouldContinue();
    }

    bool waitForExitRequest = false;
    juce::WaitableEvent entered, exitSeen, gate;
    std::atomic<bool> runFlagAtStart { false }, fileFinished { false }, continuedAfterFile { true };

    void raiseAlert(const juce::String& message) { setPendingAlert("Error", message); }
};
} // namespace

TEST(TonmiraWorkerThreadTest, StartSetsTheRunFlagBeforeTheThreadRuns)
{
    SteppedWorker worker;
    worker.setRunFlag(false); // left over from an earlier cancel

    ASSERT_TRUE(worker.startWorker());
    worker.entered.wait(-1);
    EXPECT_TRUE(worker.runFlagAtStart);

    worker.gate.signal();
    worker.waitForThreadToExit(-1);
    EXPECT_TRUE(worker.fileFinished);
    EXPECT_TRUE(worker.continuedAfterFile);
}

TEST(TonmiraWorkerThreadTest, CancelRightAfterStartIsHonoured)
{
    SteppedWorker worker;
    ASSERT_TRUE(worker.startWorker());
    worker.setRunFlag(false); // before, during or after the thread's first steps
    worker.gate.signal();
    worker.waitForThreadToExit(-1);

    EXPECT_TRUE(worker.fileFinished);
    EXPECT_FALSE(worker.continuedAfterFile);
}

TEST(TonmiraWorkerThreadTest, StopWaitsForTheFileInHandAndNeverKills)
{
    SteppedWorker worker;
    worker.waitForExitRequest = true;
    ASSERT_TRUE(worker.startWorker());
    worker.entered.wait(-1);

    std::atomic<bool> stopReturned { false };
    std::thread stopper([&] {
        worker.stopWorker();
        stopReturned = true;
    });

    // The body has seen the exit request and is blocked in its file: stop cannot have
    // returned, and a start meanwhile neither restarts nor re-arms the worker.
    worker.exitSeen.wait(-1);
    EXPECT_FALSE(stopReturned);
    EXPECT_FALSE(worker.startWorker());

    worker.gate.signal();
    stopper.join();

    EXPECT_TRUE(stopReturned);
    EXPECT_TRUE(worker.fileFinished);
    EXPECT_FALSE(worker.continuedAfterFile);
    EXPECT_FALSE(worker.isThreadRunning());
}

TEST(TonmiraWorkerThreadTest, DestructorStopsARunningWorker)
{
    auto worker = std::make_unique<SteppedWorker>();
    ASSERT_TRUE(worker->startWorker());
    worker->entered.wait(-1);
    auto* raw = worker.get();
    std::thread opener([raw] { raw->gate.signal(); });
    worker.reset(); // waits for the body, whichever comes first
    opener.join();
    SUCCEED();
}

TEST(TonmiraWorkerThreadTest, WorkerCanBeStartedAgainAfterItStopped)
{
    SteppedWorker worker;
    for (int round = 0; round < 3; ++round)
    {
        worker.gate.reset();
        worker.fileFinished = false;
        ASSERT_TRUE(worker.startWorker());
        worker.gate.signal();
        worker.waitForThreadToExit(-1);
        EXPECT_TRUE(worker.fileFinished);
    }
}

TEST(TonmiraWorkerThreadTest, PendingAlertIsShownOnceByTheOwner)
{
    RecordingAlerts alerts;
    SteppedWorker worker;
    worker.raiseAlert("first");
    worker.raiseAlert("second"); // the first reason is the one the user sees
    EXPECT_TRUE(worker.hasPendingAlert());

    worker.showPendingAlerts();
    worker.showPendingAlerts();

    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "first");
    EXPECT_FALSE(worker.hasPendingAlert());
}
