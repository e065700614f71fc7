#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Counts the times the test's own code has entered and left the message loop. TestMain's guard
// reads it: while a modal loop of the application's own runs, messages are still delivered but
// this count stands still, since the test's code never gets control back.
inline std::atomic<juce::uint32> testDispatchCount { 0 };

// Runs the message loop for about that many milliseconds on behalf of the test.
inline void dispatchMessagesFor(int milliseconds)
{
    ++testDispatchCount;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    ++testDispatchCount;
}

// Runs the message loop (timers, posted messages, file-descriptor callbacks) until the
// condition holds, at most timeoutMs of real time. True when it holds. For code that answers
// on the message thread: a test waits for the answer instead of for a fixed time. The bound is
// far beyond any answer on a loaded machine or under a sanitizer; only a fault reaches it.
inline bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        dispatchMessagesFor(2);
    }
    return true;
}
