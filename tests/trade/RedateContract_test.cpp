/*
 * Tests RedateContract, which rewrites a contract's Code and Name so the month part reads as it
 * would have on the server's day, while Key and Month stay unchanged. The fixture fixes the local
 * clock and sets the trade centre's server clock to an earlier day. Make builds each case's
 * contract on the fixture's shared exchange and breed, and each case compares the rewritten Code
 * and Name with what it expects.
 */
#include "trade/RedateContract.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/ContractKey.h"
#include "platform/base/Clock.h"
#include "tests/trade/TradeCentre.h"

namespace {

// One contract to build, and the Code and Name RedateContract must leave on it; the series code
// changes the result, as A1809 with AX and with AY shows.
struct RedateCase {
    const char* exchange;
    const char* breed;
    const char* month;
    const char* series;
    const char* code;  // expected Code afterwards
    const char* name;  // expected Name afterwards
    bool blank = false;  // the contract's own code has a blank between breed and month
};

class RedateContractTest : public ::testing::Test {
protected:
    RedateContractTest()
    {
        // The two clocks fall in different months, so there is something to redate; the second
        // test puts the server clock one day after the local clock to show the opposite case.
        SetLocalTimeSource([] { return 1797220800LL; });  // 2026-12-14
        centre.serverTime = 1462845600;                    // 2016-05-10 10:00 in China
    }
    ~RedateContractTest() override { ResetLocalTimeSource(); }

    // Each call overwrites the shared exchange and breed. The key comes from the code as written,
    // so the checks can show RedateContract leaves it alone.
    DC_Contract Make(const RedateCase& c)
    {
        std::snprintf(exchange.Code, sizeof(exchange.Code), "%s", c.exchange);
        std::snprintf(breed.Code, sizeof(breed.Code), "%s", c.breed);
        std::snprintf(breed.Name, sizeof(breed.Name), "名%s", c.breed);
        breed.Exchange = &exchange;
        DC_Contract contract;
        contract.Breed = &breed;
        std::snprintf(contract.Month, sizeof(contract.Month), "%s", c.month);
        std::snprintf(contract.Code, sizeof(contract.Code), c.blank ? "%s %s" : "%s%s", c.breed, c.month);
        std::snprintf(contract.Name, sizeof(contract.Name), "名%s%s", c.breed, c.month);
        std::snprintf(contract.SeriesCode, sizeof(contract.SeriesCode), "%s", c.series);
        GetContractKey(contract);
        return contract;
    }

    TradeCentre centre;
    DC_Exchange exchange;
    DC_Breed breed;
};

TEST_F(RedateContractTest, MonthCodesAsTheyWereAtTheReplayDate)
{
    const RedateCase cases[] = {
        {"ZCE", "SR", "809", "SRX", "SR609", "名SR609"},
        {"ZCE", "SR", "810", "SRX", "SR810", "名SR810"},   // only odd months trade
        {"ZCE", "AP", "810", "AP", "AP610", "名AP610"},    // four digits lose the first
        {"SHFE", "rb", "1810", "rb", "rb1610", "名rb1610"},
        {"DCE", "A", "1809", "AX", "A1609", "名A1609"},
        {"DCE", "A", "1809", "AY", "A1709", "名A1709"},
        {"INE", "SC", "1812", "SCX", "SC1812", "名SC1812"},
        {"INE", "SC", "1812", "SCY", "SC1612", "名SC1612"},
        {"SHFE", "rb", "MI", "rb", "rbMI", "名rbMI"},        // the continuous contract
        {"SHFE", "rb", "1810", "other", "rb1810", "名rb1810"},
        // A code written with a blank, as the centre writes the codes it
        // makes itself, keeps it.
        {"ZCE", "SR", "809", "SRX", "SR 609", "名SR609", true},
        {"SHFE", "ag", "2706", "ag", "ag 1606", "名ag1606", true},
    };
    for (const RedateCase& c : cases) {
        SCOPED_TRACE(std::string(c.breed) + c.month + " " + c.series);
        DC_Contract contract = Make(c);
        // Copied before the call so Key and Month can be compared after it.
        DC_Contract before = contract;
        RedateContract(contract);
        EXPECT_STREQ(contract.Code, c.code);
        EXPECT_STREQ(contract.Name, c.name);
        EXPECT_STREQ(contract.Key, before.Key);
        EXPECT_STREQ(contract.Month, before.Month);
    }
}

TEST_F(RedateContractTest, SameMonthOnBothClocksChangesNothing)
{
    centre.serverTime = 1797220800LL + 86400;
    DC_Contract contract = Make({"ZCE", "SR", "809", "SRX", "", ""});
    RedateContract(contract);
    EXPECT_STREQ(contract.Code, "SR809");
}

TEST_F(RedateContractTest, LongNamesAreCutWithoutSplittingACharacter)
{
    DC_Contract contract = Make({"SHFE", "rb", "1810", "rb", "", ""});
    // The breed's name is replaced after Make, and the result starts with it. So Name is rebuilt
    // from the breed's name and the new month, then cut to fit the field; only the 1 of 1610 is
    // left.
    std::snprintf(breed.Name, sizeof(breed.Name), "螺纹钢螺纹钢螺纹钢");  // 18 bytes
    RedateContract(contract);
    EXPECT_STREQ(contract.Name, "螺纹钢螺纹钢螺纹钢1");
    EXPECT_STREQ(contract.Code, "rb1610");
}

}  // namespace
