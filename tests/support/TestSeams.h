#pragma once

#include "UI/SLCItem.h"
#include "ZELAlerts.h"
#include "ZELClock.h"
#include "ZELWebBrowser.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// A clock that moves only when the test says so. Installed for the life of the object.
//
// A thread that sleeps on it (ZELClock::sleep) sleeps until the test moves the clock past the
// end of its sleep or something notifies the thread: nothing wakes by the passing of real time.
// A test sees through waitUntilAsleep that a thread has gone to sleep, and so that whatever wakes
// it next is what the test does.
class ManualClock : public ZELClock
{
public:
    explicit ManualClock(uint32_t start = 1000) : now(start) { ZELClock_Set(this); }
    // Threads still asleep on the clock are woken, and sleep on the system clock from then on.
    ~ManualClock() override
    {
        ZELClock_Set(nullptr);
        std::unique_lock<std::mutex> hold(sleepLock);
        for (auto& s : sleepers)
            s.thread->notify();
        changed.wait(hold, [this] { return sleepers.empty(); });
    }

    uint32_t nowMs() const override { return now.load(); }
    void advance(uint32_t ms)
    {
        now.fetch_add(ms);
        wakeThoseDue();
    }
    void set(uint32_t ms)
    {
        now.store(ms);
        wakeThoseDue();
    }

    void sleep(const juce::Thread& thread, uint32_t since, uint32_t ms) const override
    {
        {
            const std::lock_guard<std::mutex> hold(sleepLock);
            // A move of the clock before the thread was counted asleep is seen here; one after
            // it notifies the thread, whose wait below then returns at once.
            if (ZELClock_Elapsed(since, now.load()) >= ms)
                return;
            sleepers.push_back({ &thread, since, ms, false });
            changed.notify_all();
        }
        thread.wait(-1);
        // The clock is not touched once the thread is off the list: it may be going.
        const std::lock_guard<std::mutex> hold(sleepLock);
        sleepers.erase(std::find_if(sleepers.begin(), sleepers.end(),
                                    [&thread](const Sleeper& s) { return s.thread == &thread; }));
        changed.notify_all();
    }

    // Waits (bounded, in real time) until the thread sleeps on this clock; false when it does
    // not within timeoutMs.
    bool waitUntilAsleep(const juce::Thread& thread, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> hold(sleepLock);
        return changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(sleepers.begin(), sleepers.end(),
                               [&thread](const Sleeper& s) { return s.thread == &thread && !s.woken; });
        });
    }

private:
    struct Sleeper
    {
        const juce::Thread* thread;
        uint32_t since, ms;
        bool woken; // by the clock, and not up yet
    };

    void wakeThoseDue()
    {
        const std::lock_guard<std::mutex> hold(sleepLock);
        for (auto& s : sleepers)
            if (ZELClock_Elapsed(s.since, now.load()) >= s.ms)
            {
                s.woken = true;
                s.thread->notify();
            }
    }

    std::atomic<uint32_t> now;
    mutable std::mutex sleepLock;
    mutable std::condition_variable changed;
    mutable std::vector<Sleeper> sleepers;
};

// Counts the heap's trims (SLC_TrimHeap) instead of making them. Installed for the life of the
// object; one at a time.
class CountedHeapTrims
{
public:
    CountedHeapTrims()
    {
        counted().store(0);
        SLC_SetHeapTrim([] { counted().fetch_add(1); });
    }
    ~CountedHeapTrims() { SLC_SetHeapTrim(nullptr); }

    int count() const { return counted().load(); }

private:
    static std::atomic<int>& counted()
    {
        static std::atomic<int> trims { 0 };
        return trims;
    }
};

// Records every alert instead of showing it; questions get the answer the test chose.
class RecordingAlerts : public ZELAlerts
{
public:
    struct Shown
    {
        Icon icon;
        juce::String title, message;
    };

    RecordingAlerts() { ZELAlerts_Set(this); }
    ~RecordingAlerts() override { ZELAlerts_Set(nullptr); }

    void showMessage(Icon icon, const juce::String& title, const juce::String& message) override
    {
        const juce::ScopedLock sl(lock);
        shown.push_back({ icon, title, message });
    }

    // Recorded like showMessage; the box counts as open until the test calls dismissAll().
    void showMessageAndThen(Icon icon, const juce::String& title, const juce::String& message,
                            std::function<void()> onDismissed) override
    {
        const juce::ScopedLock sl(lock);
        shown.push_back({ icon, title, message });
        if (onDismissed != nullptr)
            pending.push_back(std::move(onDismissed));
    }

    // Closes every box still open, in the order shown, running what waited on each.
    void dismissAll()
    {
        std::vector<std::function<void()>> toRun;
        {
            const juce::ScopedLock sl(lock);
            toRun.swap(pending);
        }
        for (auto& f : toRun)
            f();
    }

    size_t openBoxes()
    {
        const juce::ScopedLock sl(lock);
        return pending.size();
    }

    bool askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::String&, const juce::String&) override
    {
        asked({ icon, title, message });
        return answer;
    }

    Answer askYesNoCancel(Icon icon, const juce::String& title, const juce::String& message,
                          const juce::String&, const juce::String&, const juce::String&) override
    {
        asked({ icon, title, message });
        return threeWayAnswer;
    }

    std::vector<Shown> taken()
    {
        const juce::ScopedLock sl(lock);
        auto out = shown;
        shown.clear();
        return out;
    }

    bool answer = true;
    Answer threeWayAnswer = Answer::Yes;
    // Runs while a question is open, before it is answered: what the application's nested
    // loop would do meanwhile (ticks of the heartbeat, another request of the user).
    std::function<void(const Shown&)> whileAsking;

private:
    void asked(const Shown& question)
    {
        {
            const juce::ScopedLock sl(lock);
            shown.push_back(question);
        }
        if (whileAsking)
            whileAsking(question);
    }

    juce::CriticalSection lock;
    std::vector<Shown> shown;
    std::vector<std::function<void()>> pending;
};

// A web browser that answers as the test chose, later on the message thread as the system's
// does, and records the documents it was asked to open. Installed for the life of the object.
class ScriptedWebBrowser : public ZELWebBrowser
{
public:
    explicit ScriptedWebBrowser(bool opensDocuments) : opens(opensDocuments) { ZELWebBrowser_Set(this); }
    ~ScriptedWebBrowser() override { ZELWebBrowser_Set(nullptr); }

    void open(const juce::File& document, std::function<void(bool)> finished) override
    {
        asked.push_back(document);
        if (finished)
            juce::MessageManager::callAsync([finished, answer = opens] { finished(answer); });
    }

    bool opens;
    std::vector<juce::File> asked;
};
