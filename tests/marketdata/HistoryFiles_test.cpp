/*
 * Checks how contracts and trading days become object names in the history store, and how those
 * names become paths in the local cache. The second test feeds in texts that could climb out of
 * the data folder, and expects an empty name, a rejection or an empty path for each one.
 */
#include "marketdata/HistoryFiles.h"

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/HistoryFixtures.h"

TEST(HistoryFiles, ObjectNamesOfEveryKind)
{
    TestMarket m;
    const DC_Contract cu = m.Contract(m.cu, "1809");
    const DC_Contract sr = m.Contract(m.sr, "1901");
    // The folder is the yyyymm of the day (20180815 / 100 = 201808), and the file takes the last
    // two digits of the month "1809".
    EXPECT_EQ(MinuteObjectName(cu, 20180815), "dig/SHFE/cu/201808/SHFE_cu_09.1m");
    EXPECT_EQ(DayObjectName(cu), "dig/SHFE/cu/SHFE_cu_09.day");
    EXPECT_EQ(TickObjectName(cu, 20180814), "dig/SHFE/cu/09/20180814.tick");
    // The series code carries the year letter of breeds split by year.
    EXPECT_EQ(MinuteObjectName(sr, 20181203), "dig/SHFE/SRY/201812/SHFE_SRY_01.1m");
    EXPECT_EQ(MainContractsObjectName(20180903), "dig/Contract/2018/20180903.main");
}

TEST(HistoryFiles, OutsideTextsNeverLeaveTheDataFolder)
{
    TestMarket m;
    DC_Exchange evil;
    // An exchange code of ".." would add a parent step to the path, so the day name comes back
    // empty.
    std::strcpy(evil.Code, "..");
    DC_Breed breed = m.cu;
    breed.Exchange = &evil;
    EXPECT_EQ(DayObjectName(m.Contract(breed, "1809")), "");
    // A month of "18.." yields an empty name. So does a contract with no breed or exchange, as on
    // the next line.
    EXPECT_EQ(TickObjectName(m.Contract(m.cu, "18.."), 20180814), "");
    EXPECT_EQ(DayObjectName(DC_Contract()), "");

    // Each name here is refused: empty, no object after "dig/", a different root, ".." or "."
    // steps, an empty segment, a backslash, a space, or bytes outside plain ASCII.
    for (const char* bad : {"", "dig", "dig/", "x/a.day", "dig/../a", "dig/a//b", "dig/a\\b", "dig/./a", "dig/a b",
                            "dig/a/..", "dig/\xd6\xd0"})
        EXPECT_FALSE(IsSafeHistoryObjectName(bad)) << bad;
    EXPECT_TRUE(IsSafeHistoryObjectName("dig/SHFE/cu/09/20180814.tick"));

    TestProgramDir dir;
    // Cache paths sit under the program folder's data directory, with every slash turned into a
    // backslash.
    EXPECT_EQ(HistoryCachePath("dig/SHFE/cu/SHFE_cu_09.day"), CString(dir.path().c_str()) + "\\data\\dig\\SHFE\\cu\\SHFE_cu_09.day");
    EXPECT_EQ(HistoryCachePath("dig/../x"), "");
}
