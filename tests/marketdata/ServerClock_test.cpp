/*
 * Tests how the time service's reply is parsed and how the server clock offset is refreshed. The
 * parser accepts exactly nineteen characters of a valid date and time, ignores surrounding
 * whitespace, and returns 0 otherwise. The refresh test points services.ini at a loopback server
 * and fixes the local time.
 */
#include "marketdata/ServerClock.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/LocalTime.h"
#include "tests/common/TestProgramDir.h"

namespace fs = std::filesystem;

TEST(TimeServiceReply, OnlyNineteenCharactersOfDateAndTime)
{
    const std::int64_t expected = LocalTime(2026, 12, 14, 9, 30, 5);
    struct Case {
        const char* reply;
        std::int64_t time;
    } cases[] = {
        {"2026-12-14 09:30:05", expected},
        {"  2026-12-14 09:30:05\r\n", expected},
        {"2026-12-14 09:30:0", 0},     // 18 characters
        {"2026-12-14 09:30:055", 0},   // 20 characters
        {"2026-13-14 09:30:05", 0},
        {"2026-12-14 24:30:05", 0},
        {"1899-12-14 09:30:05", 0},
        {"2026/12/14 09:30:05", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTimeServiceReply(c.reply), c.time) << c.reply;
}

TEST(ServerClock, RefreshSetsTheOffsetOnlyFromAReadableReply)
{
    TestProgramDir dir;
    std::string body = "2026-12-14 09:30:00";
    // The handler captures body by reference, so changing body later changes the next reply.
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        LoopbackResponse r;
        r.body = body;
        return r;
    });
    fs::create_directories(fs::path(dir.path()) / "config");
    std::ofstream(fs::path(dir.path()) / "config" / "services.ini") << "[Services]\nTimeService=" << server.base()
                                                                      << "/time\n";
    // Local 09:30:42 against the reply's 09:30:00 gives an offset of 42 seconds.
    SetLocalTimeSource([] { return LocalTime(2026, 12, 14, 9, 30, 42); });
    // Starting from 0 means the 42 can only come from the refresh.
    SetServerClockOffset(0);

    EXPECT_TRUE(RefreshServerClock());
    EXPECT_EQ(GetServerClockOffset(), 42);

    body = "2026-12-14 09:30:0";  // unreadable: the offset keeps its value
    EXPECT_FALSE(RefreshServerClock());
    EXPECT_EQ(GetServerClockOffset(), 42);

    // The time source and offset are process-wide, so later tests would inherit them.
    ResetLocalTimeSource();
    SetServerClockOffset(0);
}
