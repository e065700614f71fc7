#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop (timers, posted messages, file-descriptor callbacks) until the
// condition holds, at most timeoutMs of real time. True when it holds. For code that answers
// on the message thread: a test waits for the answer instead of for a fixed time.
inline bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}
