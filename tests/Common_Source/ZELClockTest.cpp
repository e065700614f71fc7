/*
 * Checks that the elapsed time between two 32-bit clock readings stays right when the counter
 * wraps, and that a ManualClock stands in for the clock ZELClock_Get returns only while it exists.
 */
#include "TestSeams.h"

#include <gtest/gtest.h>

TEST(ZELClockTest, ElapsedIsCorrectAcrossTheWrap)
{
    struct Case { uint32_t since, now, elapsed; };
    // Across the wrap, 0xFFFFFF00 to 0x00000100 is 0x100 steps up to zero plus 0x100 more, so
    // 0x200.
    const Case cases[] = {
        { 0u, 3000u, 3000u },
        { 0xFFFFFF00u, 0x00000100u, 0x200u },
        { 0xFFFFFFFFu, 0u, 1u },
        { 1234u, 1234u, 0u },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZELClock_Elapsed(c.since, c.now), c.elapsed) << c.since << " -> " << c.now;
}

TEST(ZELClockTest, ManualClockReplacesTheSystemClockWhileInstalled)
{
    {
        ManualClock clock(42);
        EXPECT_EQ(ZELClock_Get().nowMs(), 42u);
        clock.advance(3000);
        EXPECT_EQ(ZELClock_Get().nowMs(), 3042u);
    }
    // Once the ManualClock is destroyed, ZELClock_Get no longer returns it.
    EXPECT_EQ(dynamic_cast<ManualClock*>(&ZELClock_Get()), nullptr);
}
