/*
 * Checks that GetTickCount and GetLocalTime64 read whichever source was last injected, and that a
 * reset brings back the real clock. Each test resets what it set so that later tests see the real
 * clock.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, TickCountWrapsThroughTheInjectedSource)
{
    DWORD fake = 0xFFFFFFF0u;
    SetTickCountSource([&] { return fake; });
    DWORD start = GetTickCount();
    fake += 0x20;   // wraps past 2^32
    // The lambda captures fake by reference, so changing it changes the next reading: 0xFFFFFFF0 +
    // 0x20 wraps to 0x10.
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(GetTickCount() - start, 0x20u);   // unsigned difference survives the wrap
    ResetTickCountSource();
}

TEST(ClockTest, RealTickCountMovesForward)
{
    ResetTickCountSource();
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_LT(b - a, 1000u);
}

TEST(ClockTest, SourceMayReadTheClockItself)
{
    // This time source calls GetTickCount while it is being read, so it returns the injected tick
    // value 7.
    SetLocalTimeSource([] { return LONGLONG{GetTickCount()}; });
    SetTickCountSource([] { return DWORD{7}; });
    EXPECT_EQ(GetLocalTime64(), 7);
    ResetTickCountSource();
    ResetLocalTimeSource();
}

}  // namespace
