/*
 * Supplies the system millisecond counter as the default clock, lets a test override it through an
 * atomic pointer, and shares one sleep.
 */
#include "ZELClock.h"

#include <atomic>
#include <juce_core/juce_core.h>

namespace
{
class SystemClock final : public ZELClock
{
public:
    uint32_t nowMs() const override { return juce::Time::getMillisecondCounter(); }
};

SystemClock g_systemClock;
std::atomic<ZELClock*> g_clock { nullptr };
} // namespace

void ZELClock::sleep(const juce::Thread& thread, uint32_t since, uint32_t ms) const
{
    const auto passed = ZELClock_Elapsed(since, nowMs());
    // The elapsed time is wrap-safe: since 4294967040 and now 240 give 496 passed, so with ms 500
    // the thread waits 4. The wait is clamped to int range.
    if (passed < ms)
        thread.wait(static_cast<int>(juce::jmin<uint32_t>(ms - passed, 0x7FFFFFFF)));
}

ZELClock& ZELClock_Get()
{
    if (auto* c = g_clock.load(std::memory_order_acquire))
        return *c;
    return g_systemClock;
}

void ZELClock_Set(ZELClock* clock) { g_clock.store(clock, std::memory_order_release); }
