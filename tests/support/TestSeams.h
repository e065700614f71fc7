#pragma once

#include "ZELAlerts.h"
#include "ZELClock.h"

#include <atomic>
#include <functional>
#include <vector>

// A clock that moves only when the test says so. Installed for the life of the object.
class ManualClock : public ZELClock
{
public:
    explicit ManualClock(uint32_t start = 1000) : now(start) { ZELClock_Set(this); }
    ~ManualClock() override { ZELClock_Set(nullptr); }

    uint32_t nowMs() const override { return now.load(); }
    void advance(uint32_t ms) { now.fetch_add(ms); }
    void set(uint32_t ms) { now.store(ms); }

private:
    std::atomic<uint32_t> now;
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
