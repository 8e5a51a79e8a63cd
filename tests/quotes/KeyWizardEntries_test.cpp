// The key wizard's entries and what typed text finds among them.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/KeyWizardEntries.h"
#include "tests/quotes/FakeMarket.h"

namespace {

// Each test gets its own FakeMarket, whose server time is set to the local clock while the fixture
// is built, and a KeyWizardEntries that the test fills by calling BuildItems before it reads or
// matches.
class KeyWizardEntriesTest : public ::testing::Test {
protected:
    KeyWizardEntriesTest() { market.serverTime = GetLocalTime64(); }

    // Maps each index that Match returns into Items() to that item's Display text, in Match's
    // order, so a whole result can be compared as a list of strings.
    std::vector<std::string> Displays(const char* typed)
    {
        std::vector<std::string> displays;
        for (int index : entries.Match(typed))
            displays.push_back(entries.Items()[static_cast<std::size_t>(index)].Display.ToStdString());
        return displays;
    }

    FakeMarket market;
    KeyWizardEntries entries;
};

TEST_F(KeyWizardEntriesTest, EntriesComeInTheirFixedOrder)
{
    entries.BuildItems();
    const auto& items = entries.Items();
    // The indexes below rely on this layout: 0 to 16 are the 17 indicator entries, 17 to 26 the
    // ten chart periods, 27 to 30 the four commands, and from 31 on there is one entry per
    // contract, in the market's order.
    ASSERT_EQ(items.size(), 17u + 10u + 4u + market.contracts.size());
    EXPECT_EQ(items[0].Display, "MA 均线 主图");
    EXPECT_EQ(items[1].Caption, "指数平滑移动平均线");
    EXPECT_EQ(items[4].Display, "DMI 趋向指标 副图");
    EXPECT_EQ(items[16].Display, "ATR 真实波幅 副图");
    EXPECT_EQ(items[17].Display, "1分钟线");
    EXPECT_EQ(items[18].PeriodCount, 3);
    EXPECT_EQ(items[26].Key, "10");
    EXPECT_EQ(items[26].PeriodKind, 8);
    EXPECT_EQ(items[29].Display, ". 行情报价");
    EXPECT_EQ(items[29].Type, KEY_WIZARD_COMMAND);

    // Key is the contract code and Caption is the upper-cased initials of the name 沪铜2501, the
    // same ht2501 that the pinyin tests give; Display adds the commodity code and the exchange
    // name.
    const KeyWizardItem& copper = items[31];
    EXPECT_EQ(copper.Type, KEY_WIZARD_CONTRACT);
    EXPECT_EQ(copper.Key, "CU2501");
    EXPECT_EQ(copper.Caption, "HT2501");
    EXPECT_EQ(copper.Display, "CU 沪铜2501   上海期货交易所");
    EXPECT_STREQ(copper.Contract.Key, "SHFE CU 2501");
    EXPECT_EQ(items.back().Caption, "IFZS2503");
}

TEST_F(KeyWizardEntriesTest, TypedTextMatchesKeysAndCaptionsFromTheStart)
{
    entries.BuildItems();
    struct Case {
        const char* Typed;
        std::vector<std::string> Displays;
    };
    // Typed text matches the start of an entry's Key or Caption, ignoring case, and results keep
    // item order: 'ma' finds the MA and MACD indicators before the contract MA2509, '1' finds 1分钟线
    // and 年线 (whose key is 10), 'dp' finds 豆粕 through its initials, and 'A2' finds A2505 but not
    // AG2502; text that starts nothing finds nothing, and so does empty text.
    const std::vector<Case> cases = {
        {"ma", {"MA 均线 主图", "MACD 指数平滑移动平均线 副图", "MA 甲醇2509   大连商品交易所"}},
        {"1", {"1分钟线", "年线"}},
        {"10", {"年线"}},
        {"0", {"05 图形切换", "06 自选板块", "07 盘口报价"}},
        {".", {". 行情报价"}},
        {"dp", {"M 豆粕2505   大连商品交易所"}},
        {"均线", {"MA 均线 主图"}},
        {"a", {"ASI 振动升降指标 副图", "ATR 真实波幅 副图", "AG 白银2502   上海期货交易所",
               "A 豆一2505   大连商品交易所", "A 豆一MI   大连商品交易所"}},
        {"A2", {"A 豆一2505   大连商品交易所"}},
        {"u", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(Displays(c.Typed), c.Displays);
    }
}

TEST_F(KeyWizardEntriesTest, LongListsStopAfterOneHundredAndOneRows)
{
    // Giving the first commodity the code Z and appending 150 copies of its first contract, with
    // months 0000 to 0149, makes one prefix match far more entries than the list keeps.
    DC_Breed& zinc = market.breeds.front();
    std::strcpy(zinc.Code, "Z");
    for (int i = 0; i < 150; ++i) {
        DC_Contract c = market.contracts.front();
        std::snprintf(c.Month, sizeof c.Month, "%04d", i);  // the code follows the month
        market.contracts.push_back(c);
    }
    DC_Contract continuous = market.contracts.front();
    std::strcpy(continuous.Month, "MI");
    std::strcpy(continuous.Code, "ZMI");
    // The continuous contract ZMI goes to the front of the contract list, yet the expectations
    // below place it after every monthly row.
    market.contracts.insert(market.contracts.begin(), continuous);
    entries.BuildItems();

    const std::vector<int> rows = entries.Match("Z");
    // 101 monthly rows are kept: the original contract, now coded Z2501, then Z0000 through Z0099;
    // the continuous ZMI follows them as row 102.
    ASSERT_EQ(rows.size(), 102u);
    EXPECT_EQ(entries.Items()[static_cast<std::size_t>(rows[100])].Key, "Z0099");
    EXPECT_EQ(entries.Items()[static_cast<std::size_t>(rows[101])].Key, "ZMI");

    std::vector<DC_Contract> found(1);
    // Lower-case 'z' finds the same 102 contracts that Match gave for 'Z', and 1 + 102 = 103.
    entries.FindContracts(found, "z");
    ASSERT_EQ(found.size(), 103u);  // appended after what was there
    EXPECT_STREQ(found[1].Code, "Z2501");  // the first contract of the renamed commodity
    EXPECT_STREQ(found.back().Code, "ZMI");
}

TEST_F(KeyWizardEntriesTest, FindContractsKeepsToContracts)
{
    entries.BuildItems();
    std::vector<DC_Contract> found;
    // 'A' would also match the ASI and ATR indicator entries; FindContracts copies out only
    // contract entries, in item order, so the continuous AMI comes last.
    entries.FindContracts(found, "A");
    std::vector<std::string> codes;
    for (const auto& c : found)
        codes.push_back(c.Code);
    EXPECT_EQ(codes, (std::vector<std::string>{"AG2502", "A2505", "AMI"}));
}

// Builds a timestamp for noon of a local calendar day: mktime reads the fields as local time, and
// noon keeps the result inside that day even if the clock shifts by an hour.
std::int64_t LocalTime(int year, int month, int day)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return std::mktime(&t);
}

DC_Breed Breed(const DC_Exchange* exchange, const char* code, const char* name)
{
    DC_Breed breed;
    breed.Exchange = exchange;
    std::strcpy(breed.Code, code);
    std::strcpy(breed.Name, name);
    return breed;
}

TEST(ContractDisplayName, YearDigitsFollowTheServerDate)
{
    DC_Exchange shfe{"SHFE", ""};
    DC_Exchange zce{"ZCE", ""};
    DC_Exchange ine{"INE", ""};
    const DC_Breed copper = Breed(&shfe, "CU", "沪铜");
    const DC_Breed sugar = Breed(&zce, "SR", "白糖");
    const DC_Breed methanol = Breed(&zce, "MA", "甲醇");
    const DC_Breed crude = Breed(&ine, "SC", "原油");
    struct Case {
        const DC_Breed* Breed;
        const char* Month;
        const char* Series;
        const char* Name;
        const char* Code;
    };
    const Case cases[] = {
        {&copper, "2501", "CU", "沪铜2701", "CU2701"},
        {&copper, "2512", "CU", "沪铜2612", "CU2612"},  // the server's own month
        {&sugar, "509", "SRY", "白糖709", "SR709"},
        {&sugar, "509", "SRX", "白糖809", "SR809"},
        {&methanol, "2505", "MA", "甲醇705", "MA705"},  // four digits lose one on ZCE
        {&crude, "2503", "SCX", "原油2803", "SC2803"},
        {&copper, "2501", "CUX", "old", "old"},        // no listed month fits
        {&copper, "MI", "CU", "old", "old"},           // continuous contracts keep their names
    };
    // The server date falls in December 2026 and the local clock passed in falls in January 2027,
    // so the months differ and the year digits are rebuilt from the server date: month 01 becomes
    // 2701 and month 12 stays at 2612.
    const std::int64_t server = LocalTime(2026, 12, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Breed->Code) + c.Series);
        DC_Contract contract;
        contract.Breed = c.Breed;
        std::strcpy(contract.Month, c.Month);
        std::strcpy(contract.SeriesCode, c.Series);
        // Both fields start as 'old', so the cases where no name is built can be told apart from
        // those where one is.
        std::strcpy(contract.Name, "old");
        std::strcpy(contract.Code, "old");
        RefreshContractNames(contract, server, LocalTime(2027, 1, 3));
        EXPECT_STREQ(contract.Name, c.Name);
        EXPECT_STREQ(contract.Code, c.Code);
    }
    // Server and local clock in one month: the month text is taken as it is.
    DC_Contract same;
    same.Breed = &copper;
    std::strcpy(same.Month, "2501");
    // 2026-12-14 and 2026-12-01 share a month, so 2501 is kept even though it lies before the
    // server date.
    RefreshContractNames(same, server, LocalTime(2026, 12, 1));
    EXPECT_STREQ(same.Name, "沪铜2501");
    EXPECT_STREQ(same.Code, "CU2501");
}

}  // namespace
