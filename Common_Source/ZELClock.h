#pragma once

#include <cstdint>

namespace juce
{
class Thread;
}

// Millisecond clock behind every time-out of the device link. The application uses the
// system's monotonic counter; tests install a manual clock so that nothing ever sleeps.
//
// Threading: nowMs is read on the message thread (the heartbeat, the communicator, widgets'
// guards) and the MIDI processing thread (requests' time stamps and time-outs); sleep is called
// by the MIDI processing thread for itself. The clock in force is an atomic pointer.
class ZELClock
{
public:
    virtual ~ZELClock() = default;

    // Milliseconds since an arbitrary origin. Wraps at 2^32: compare with wrap-safe
    // unsigned subtraction (ZELClock_Elapsed), never with absolute differences.
    virtual uint32_t nowMs() const = 0;

    // Puts the calling thread to sleep until `ms` milliseconds of this clock have passed since
    // `since` (a reading of nowMs), or sooner when something notifies the thread
    // (juce::Thread::notify). The thread's loop decides what to do once it wakes, whatever woke
    // it. The system clock sleeps for the time that is left; a test's clock sleeps until the
    // test moves it on.
    virtual void sleep(const juce::Thread& thread, uint32_t since, uint32_t ms) const;
};

// The clock in force: the system clock unless a test installed another.
ZELClock& ZELClock_Get();

// Installs a clock (null restores the system clock). Tests only; not thread-safe against
// readers running at the same moment.
void ZELClock_Set(ZELClock* clock);

// Milliseconds from `since` to `now`, correct across the 32-bit wrap.
inline uint32_t ZELClock_Elapsed(uint32_t since, uint32_t now) { return now - since; }
