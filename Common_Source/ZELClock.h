#pragma once

#include <cstdint>

// Millisecond clock behind every time-out of the device link. The application uses the
// system's monotonic counter; tests install a manual clock so that nothing ever sleeps.
class ZELClock
{
public:
    virtual ~ZELClock() = default;

    // Milliseconds since an arbitrary origin. Wraps at 2^32: compare with wrap-safe
    // unsigned subtraction (ZELClock_Elapsed), never with absolute differences.
    virtual uint32_t nowMs() const = 0;
};

// The clock in force: the system clock unless a test installed another.
ZELClock& ZELClock_Get();

// Installs a clock (null restores the system clock). Tests only; not thread-safe against
// readers running at the same moment.
void ZELClock_Set(ZELClock* clock);

// Milliseconds from `since` to `now`, correct across the 32-bit wrap.
inline uint32_t ZELClock_Elapsed(uint32_t since, uint32_t now) { return now - since; }
