/*
 * Tests WriteLog with its clock replaced through SetLogClock, inside a temporary program folder
 * from TestProgramDir. Lines go under log into one file per local day named by the date, and each
 * message is stamped once with the local date and time.
 */
#include "common/Log.h"

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/common/LocalTime.h"
#include "tests/common/TestProgramDir.h"

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
protected:
    // Passing an empty function restores the default clock, so later tests do not run on a fixed
    // time.
    void TearDown() override { SetLogClock({}); }
    TestProgramDir dir;
};

TEST_F(LogTest, OneFilePerLocalDayWithLineFormat)
{
    std::int64_t now = LocalTime(2026, 12, 14, 23, 59, 58);
    SetLogClock([&] { return now; });
    WriteLog("before midnight");
    // Three seconds later crosses local midnight, so this write opens the next day's file; the
    // multi-line message keeps its inner newline and gets a single stamp.
    now = LocalTime(2026, 12, 15, 0, 0, 1);
    WriteLog("after midnight\nsecond line");

    fs::path log = fs::path(dir.path()) / "log";
    EXPECT_EQ(TestProgramDir::ReadFile(log / "RorerAde_20261214.log"), "2026-12-14 23:59:58 before midnight\n");
    EXPECT_EQ(TestProgramDir::ReadFile(log / "RorerAde_20261215.log"),
              "2026-12-15 00:00:01 after midnight\nsecond line\n");
}

TEST_F(LogTest, LineThatCannotBeWrittenIsDroppedAndNextCallRetries)
{
    std::int64_t now = LocalTime(2026, 3, 2, 9, 0, 0);
    SetLogClock([&] { return now; });
    fs::path blocker = fs::path(dir.path()) / "log";
    { std::ofstream(blocker) << "not a folder"; }
    WriteLog("dropped");
    fs::remove(blocker);

    now = LocalTime(2026, 3, 2, 9, 0, 5);
    WriteLog("kept");
    EXPECT_EQ(TestProgramDir::ReadFile(blocker / "RorerAde_2026032.log"), "");
    // Only the later line is in the day's file; the line that failed was not kept for the retry.
    EXPECT_EQ(TestProgramDir::ReadFile(blocker / "RorerAde_20260302.log"), "2026-03-02 09:00:05 kept\n");
}

TEST_F(LogTest, AppendsToAnExistingFile)
{
    std::int64_t now = LocalTime(2026, 1, 5, 10, 0, 0);
    SetLogClock([&] { return now; });
    fs::create_directories(fs::path(dir.path()) / "log");
    { std::ofstream(fs::path(dir.path()) / "log" / "RorerAde_20260105.log") << "earlier\n"; }
    WriteLog("later");
    EXPECT_EQ(TestProgramDir::ReadFile(fs::path(dir.path()) / "log" / "RorerAde_20260105.log"),
              "earlier\n2026-01-05 10:00:00 later\n");
}

}  // namespace
