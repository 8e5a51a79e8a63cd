/*
 * Tests CMarketModel against JSON service texts that the helpers below build by hand: a breed list
 * of exchanges with their breeds and trading sessions, a contract list of months per breed, and
 * main-contract replies. The fixture loads breeds before contracts, because contract months are
 * matched to breeds that are already loaded. The tests then check what the getters return:
 * exchanges, breeds, contracts, the MI and HOT blocks, and contracts built by MakeContract. They
 * also cover series codes and what Clear and a second load leave behind.
 */
#include "marketdata/MarketModel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marketdata/SeriesCode.h"

namespace {

// Each segment object has five members. With withShortOne a third object without "seq" is added,
// and the breed test expects that four-member segment to be dropped, leaving cu with two sessions.
std::string Segments(bool withShortOne)
{
    std::string s = "[{\"from\":\"210000\",\"to\":\"10000\",\"flag1\":\"P\",\"flag2\":\"0\",\"seq\":\"1\"},"
                    "{\"from\":\"90000\",\"to\":\"101500\",\"flag1\":\"D\",\"flag2\":\"0\",\"seq\":\"2\"}";
    if (withShortOne)
        s += ",{\"from\":\"103000\",\"to\":\"113000\",\"flag1\":\"D\",\"flag2\":\"0\"}";
    return s + "]";
}

// The fixed unit, tick, fee and margin strings are what ExchangesAndBreedsReadFromTheServiceTexts
// reads back as numbers, for example "0.00005" becomes Fee and "1x" gives Type '1'.
std::string Breed(const char* code, const char* name, bool shortSegment = false)
{
    return std::string("{\"code\":\"") + code + "\",\"name\":\"" + name +
           "\",\"type\":\"1x\",\"unit\":\"5\",\"tick\":\"10.0\",\"pect\":\"0\",\"deno\":\"1\",\"poundagetype\":\"1\","
           "\"poundage\":\"0.00005\",\"marginlevel\":\"0.1\",\"sxfremark\":\"万分之零点五\",\"TimeSegment\":" +
           Segments(shortSegment) + "}";
}

std::string Exchange(const char* code, const char* name, const std::vector<std::string>& breeds)
{
    // The comma is added only once the list holds something, so an empty breed vector yields
    // "breedlist":[].
    std::string list;
    for (const auto& b : breeds)
        list += (list.empty() ? "" : ",") + b;
    return std::string("{\"code\":\"") + code + "\",\"name\":\"" + name + "\",\"breedlist\":[" + list + "]}";
}

// The data is chosen for edge cases: SHFE lists cu twice, and XX belongs to both DCE and ZCE.
// MakeContract resolves that code to ZCE, the later exchange.
std::string BreedList()
{
    return "{\"status\":1,\"data\":[" +
           Exchange("SHFE", "上期所", {Breed("cu", "沪铜", true), Breed("rb", "螺纹钢"), Breed("SN", "锡"), Breed("cu", "重复")}) +
           "," + Exchange("DCE", "大商所", {Breed("A", "豆一"), Breed("I", "铁矿石"), Breed("XX", "大商XX")}) + "," +
           Exchange("ZCE", "郑商所", {Breed("SR", "白糖"), Breed("XX", "郑商XX")}) + "," +
           Exchange("CFFEX", "中金所", {Breed("IF", "沪深300"), Breed("T", "十年国债")}) + "," +
           Exchange("INE", "能源中心", {Breed("SC", "原油")}) + "]}";
}

const char* kContractList = R"({"exchange":[
 {"code":"SHFE","cmdt":[{"code":"cu","contract":["1809","1810","1712"]},{"code":"rb","contract":["1810","1810"]},
                        {"code":"zz","contract":["1801"]}]},
 {"code":"DCE","cmdt":[{"code":"A","contract":["1901","1905","1909"]},{"code":"I","contract":[]},
                       {"code":"XX","contract":["1901"]}]},
 {"code":"ZCE","cmdt":[{"code":"SR","contract":["901","903","905","907","909"]},{"code":"XX","contract":["901"]}]},
 {"code":"CFFEX","cmdt":[{"code":"IF","contract":["1809","123456789012"]}]},
 {"code":"INE","cmdt":[{"code":"SC","contract":["1809","1810"]}]},
 {"code":"NOPE","cmdt":[{"code":"cu","contract":["1809"]}]}]})";

// Collects the Key of the first count records, so that the order of a result can be compared with
// one vector.
std::vector<std::string> Keys(const DC_Contract* contracts, int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(contracts[i].Key);
    return keys;
}

class MarketModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.LoadBreeds(BreedList().c_str()));
        ASSERT_TRUE(model.LoadContracts(kContractList));
    }
    CMarketModel model;
};

}  // namespace

// A reply is refused when it is empty, not JSON, or lacks "status", has status 0, or has status 1
// with no "data". After all of these the model still holds no exchange.
TEST(MarketModelLoad, BreedListFailures)
{
    CMarketModel model;
    for (const char* reply : {"", "<html/>", "{\"data\":[]}", "{\"status\":0,\"data\":[]}", "{\"status\":1}"})
        EXPECT_FALSE(model.LoadBreeds(reply)) << reply;
    EXPECT_FALSE(model.HasExchanges());
    EXPECT_FALSE(model.LoadContracts("not json"));
}

TEST_F(MarketModelTest, ExchangesAndBreedsReadFromTheServiceTexts)
{
    // A null buffer with size 0 returns only the count. A buffer of 2 is filled with the first two
    // exchanges in byte order of their codes, CFFEX then DCE.
    EXPECT_EQ(model.GetExchanges(nullptr, 0), 5);
    DC_Exchange exchanges[5];
    ASSERT_EQ(model.GetExchanges(exchanges, 2), 2);
    EXPECT_STREQ(exchanges[0].Code, "CFFEX");
    EXPECT_STREQ(exchanges[1].Name, "大商所");

    EXPECT_EQ(model.GetBreeds(nullptr, 0, "SHFE"), 3);  // the second cu is skipped
    EXPECT_EQ(model.GetBreeds(nullptr, 0, "NOPE"), 0);
    EXPECT_EQ(model.GetBreeds(nullptr, 0, nullptr), 0);
    std::vector<DC_Breed> breeds(3);
    ASSERT_EQ(model.GetBreeds(breeds.data(), 3, "SHFE"), 3);
    const DC_Breed& cu = breeds[1];  // SN, cu, rb in byte order
    EXPECT_STREQ(breeds[0].Name, "沪锡");  // the built-in short name
    EXPECT_STREQ(cu.Code, "cu");
    EXPECT_STREQ(cu.Name, "沪铜");
    EXPECT_STREQ(cu.Exchange->Code, "SHFE");
    EXPECT_EQ(cu.Type, '1');
    EXPECT_EQ(cu.Unit, 5);
    EXPECT_EQ(cu.Tick, 10.0);
    EXPECT_EQ(cu.FeeType, 1);
    EXPECT_DOUBLE_EQ(cu.Fee, 0.00005);
    EXPECT_DOUBLE_EQ(cu.MarginRate, 0.1);
    EXPECT_EQ(cu.FeeRemark, "万分之零点五");
    ASSERT_EQ(cu.Sessions.size(), 2u);  // the four-member session is skipped
    EXPECT_EQ(cu.Sessions[0].From, 210000);
    EXPECT_EQ(cu.Sessions[0].Flag1, 'P');
    // GetBreedName returns a built-in short name where the model has one (T gives 十债, not the
    // listed 十年国债). Otherwise, as for IF, it returns the code, and an unknown code gives an empty
    // string.
    EXPECT_EQ(model.GetBreedName("IF"), "IF");
    EXPECT_EQ(model.GetBreedName("T"), "十债");
    EXPECT_EQ(model.GetBreedName("nope"), "");
}

TEST_F(MarketModelTest, ContractMonthsAndTheContinuousContract)
{
    DC_Contract c;
    // A key has three words: exchange, breed code and month. Name joins the breed name and the
    // month, Code joins breed and month with no space, and for cu the series code is the breed
    // code itself.
    ASSERT_TRUE(model.FindContract(&c, "SHFE cu 1809"));
    EXPECT_STREQ(c.Breed->Code, "cu");
    EXPECT_STREQ(c.Month, "1809");
    EXPECT_STREQ(c.Name, "沪铜1809");
    EXPECT_STREQ(c.FullName, "SHFE cu 1809");
    EXPECT_STREQ(c.Code, "cu1809");
    EXPECT_STREQ(c.Key, "SHFE cu 1809");
    EXPECT_STREQ(c.SeriesCode, "cu");
    EXPECT_EQ(c.Listed, 'Y');
    EXPECT_EQ(c.KeyTag, 0);

    // The continuous contract MI exists for every breed that has a contract entry. It is not
    // listed ('N') and its series code is MI.
    ASSERT_TRUE(model.FindContract(&c, "SHFE cu MI"));
    EXPECT_STREQ(c.Name, "沪铜主连");
    EXPECT_STREQ(c.Code, "cuMI");
    EXPECT_STREQ(c.SeriesCode, "MI");
    EXPECT_EQ(c.Listed, 'N');

    EXPECT_TRUE(model.FindContract(&c, "DCE I MI"));         // an empty month list still gets one
    EXPECT_FALSE(model.FindContract(&c, "SHFE zz 1801"));    // unknown breed skipped
    EXPECT_FALSE(model.FindContract(&c, "NOPE cu 1809"));    // unknown exchange skipped
    EXPECT_EQ(model.GetContracts(nullptr, 0, "CFFEX", "IF"), 2);  // the over-long month is refused
    EXPECT_EQ(model.GetContracts(nullptr, 0, "SHFE", "rb"), 2);   // a repeated month is one record
    ASSERT_TRUE(model.FindContract(&c, "INE SC 1809"));
    EXPECT_STREQ(c.SeriesCode, "SCX");
}

TEST_F(MarketModelTest, SugarAndSoybeanMonthsAreExtended)
{
    DC_Contract sr[10];
    // Seven records: MI, the five listed SR months, and 911 added after the last one. For A the
    // count is nine: MI, three listed months, and five added months, 1911 through 2007.
    ASSERT_EQ(model.GetContracts(sr, 10, "ZCE", "SR"), 7);
    EXPECT_EQ(Keys(sr, 7), (std::vector<std::string>{"ZCE SR MI", "ZCE SR 901", "ZCE SR 903", "ZCE SR 905", "ZCE SR 907",
                                                     "ZCE SR 909", "ZCE SR 911"}));
    DC_Contract a[12];
    ASSERT_EQ(model.GetContracts(a, 12, "DCE", "A"), 9);
    EXPECT_EQ(Keys(a, 9), (std::vector<std::string>{"DCE A MI", "DCE A 1901", "DCE A 1905", "DCE A 1909", "DCE A 1911",
                                                    "DCE A 2001", "DCE A 2003", "DCE A 2005", "DCE A 2007"}));
    EXPECT_STREQ(a[5].SeriesCode, "AX");
    EXPECT_STREQ(a[1].SeriesCode, "AY");
}

TEST_F(MarketModelTest, ContractQueries)
{
    DC_Contract out[16];
    // When a breed is named, MI comes first and the months follow in key order. When the breed is
    // null or empty, all breeds of the exchange are sorted by key, so each MI falls after its
    // months: six records from cu's three months plus MI and rb's single month plus MI.
    ASSERT_EQ(model.GetContracts(out, 16, "SHFE", "cu"), 4);
    EXPECT_EQ(Keys(out, 4), (std::vector<std::string>{"SHFE cu MI", "SHFE cu 1712", "SHFE cu 1809", "SHFE cu 1810"}));
    EXPECT_EQ(model.GetContracts(out, 2, "SHFE", "cu"), 2);
    EXPECT_EQ(model.GetContracts(nullptr, 0, "SHFE", nullptr), 6);
    ASSERT_EQ(model.GetContracts(out, 16, "SHFE", ""), 6);
    EXPECT_EQ(Keys(out, 6), (std::vector<std::string>{"SHFE cu 1712", "SHFE cu 1809", "SHFE cu 1810", "SHFE cu MI",
                                                      "SHFE rb 1810", "SHFE rb MI"}));
    EXPECT_EQ(model.GetContracts(out, 16, "SHFE", "nope"), 0);
    EXPECT_EQ(model.GetContracts(out, 16, nullptr, "cu"), 0);

    DC_Contract c;
    struct Case {
        const char* key;
        bool found;
    } cases[] = {
        {"SHFE cu 1809", true}, {"SHFE  cu 1809", true}, {"  SHFE cu  1809 ", true}, {"SHFE cu", false},
        {"SHFE cu 1809 x", false}, {"SHFE cu 1811", false}, {"shfe cu 1809", false}, {"", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(model.FindContract(&c, k.key), k.found) << k.key;
    EXPECT_FALSE(model.FindContract(&c, nullptr));
}

TEST_F(MarketModelTest, BlockMiListsShfeThenDceThenZceThenTheRest)
{
    EXPECT_EQ(model.GetBlockContracts(nullptr, 0, "MI"), 9);
    DC_Contract out[9];
    ASSERT_EQ(model.GetBlockContracts(out, 9, "MI"), 9);
    EXPECT_EQ(Keys(out, 9), (std::vector<std::string>{"SHFE cu MI", "SHFE rb MI", "DCE A MI", "DCE I MI", "DCE XX MI",
                                                      "ZCE SR MI", "ZCE XX MI", "CFFEX IF MI", "INE SC MI"}));
    EXPECT_EQ(model.GetBlockContracts(out, 2, "MI"), 2);
    EXPECT_EQ(model.GetBlockContracts(out, 9, "nope"), 0);
}

TEST_F(MarketModelTest, MakeContractBuildsAnyMonthOfABreed)
{
    DC_Contract c;
    // MakeContract fills a record for any month of a known breed. Its Code keeps a space between
    // breed and month, unlike the stored records.
    ASSERT_TRUE(model.MakeContract("cu", "1701", &c));
    EXPECT_STREQ(c.Month, "1701");
    EXPECT_STREQ(c.Code, "cu 1701");
    EXPECT_STREQ(c.Key, "SHFE cu 1701");
    EXPECT_STREQ(c.FullName, "SHFE cu 1701");
    EXPECT_STREQ(c.Name, "沪铜1701");
    EXPECT_STREQ(c.SeriesCode, "cu");
    EXPECT_EQ(c.Listed, 'Y');
    EXPECT_FALSE(model.FindContract(&c, "SHFE cu 1701"));  // not stored in the model

    ASSERT_TRUE(model.MakeContract("A", "2101", &c));  // year 21: series AY, as 1901
    EXPECT_STREQ(c.Key, "DCE A 2101");
    EXPECT_FALSE(model.MakeContract("SC", "1911", &c));  // SCY: no listed month of that class
    EXPECT_FALSE(model.MakeContract("nope", "1809", &c));
    ASSERT_TRUE(model.MakeContract("XX", "1901", &c));   // a code of two exchanges: the later one
    EXPECT_STREQ(c.Key, "ZCE XX 1901");
    EXPECT_EQ(model.GetBreeds(nullptr, 0, "DCE"), 3);
    EXPECT_EQ(model.GetBreeds(nullptr, 0, "ZCE"), 2);
}

TEST(SeriesCode, YearClassLetters)
{
    struct Case {
        const char* breed;
        const char* month;
        const char* code;
    } cases[] = {
        {"SC", "1809", "SCX"}, {"SC", "1909", "SCY"}, {"SC", "2009", "SCZ"}, {"A", "1909", "AY"},
        {"A", "1809", "AX"},   {"SR", "809", "SRX"},  {"BU", "1901", "BUY"}, {"WS", "1801", "WSX"},
        {"cu", "1809", "cu"},  {"SR", "MI", "SR"},    {"a", "1909", "a"},
    };
    // Series codes of breeds without a year class (cu, lowercase a) and MI months come back
    // unchanged. For the others the letter follows the month's year, as the cases show for 18, 19
    // and 20.
    for (const Case& c : cases)
        EXPECT_EQ(MakeSeriesCode(c.breed, c.month), c.code) << c.breed << c.month;
}

TEST_F(MarketModelTest, MainContractsTakeTheLargestValuePerBreed)
{
    // Keys are exchange and series code, and mi is the last two digits of the month. Per breed the
    // entry with the largest value wins, so DCE_AY (9) beats DCE_AX (7) and gives A 1909. A number
    // or a string works for mi and for value. rb 1801 is not listed, so rb drops out and four
    // contracts remain.
    model.LoadMainContracts(R"({"SHFE_cu":{"mi":"10","value":3},"SHFE_rb":{"mi":"01","value":9},
        "DCE_AY":{"mi":"09","value":9},"DCE_AX":{"mi":"01","value":7},
        "ZCE_SRY":{"mi":9,"value":1},"INE_SCX":{"mi":"10","value":"2"}})");
    DC_Contract out[8];
    ASSERT_EQ(model.GetBlockContracts(out, 8, "HOT"), 4);
    EXPECT_EQ(Keys(out, 4), (std::vector<std::string>{"SHFE cu 1810", "DCE A 1909", "ZCE SR 909", "INE SC 1810"}));

    // Each load replaces the whole HOT block. AX with month 01 resolves to 2001, one of the months
    // added for A.
    model.LoadMainContracts(R"({"DCE_AX":{"mi":"01","value":7}})");
    ASSERT_EQ(model.GetBlockContracts(out, 8, "HOT"), 1);
    EXPECT_STREQ(out[0].Key, "DCE A 2001");

    model.LoadMainContracts("{broken");
    EXPECT_TRUE(model.IsBlockEmpty("HOT"));
}

TEST_F(MarketModelTest, PastDatesMainContractThatTodaysListLacksIsMadeForThatDate)
{
    // Without a date, a main contract whose month is missing from today's list is left out. With a
    // replay date, the missing contract is built for that date (DCE A 1808, ZCE SR 912), given a
    // breed and a series code, and kept out of FindContract.
    const CString past = R"({"DCE_AX":{"mi":"08","value":4},"ZCE_SRY":{"mi":"12","value":1},
        "SHFE_cu":{"mi":"10","value":3}})";
    model.LoadMainContracts(past);
    DC_Contract out[8];
    ASSERT_EQ(model.GetBlockContracts(out, 8, "HOT"), 1) << "today's list holds only cu 1810";

    model.LoadMainContracts(past, 20180305);  // a replay of that date
    ASSERT_EQ(model.GetBlockContracts(out, 8, "HOT"), 3);
    EXPECT_EQ(Keys(out, 3), (std::vector<std::string>{"SHFE cu 1810", "DCE A 1808", "ZCE SR 912"}));
    EXPECT_STREQ(out[1].SeriesCode, "AX");
    EXPECT_NE(out[1].Breed, nullptr);
    EXPECT_STREQ(out[2].Month, "912");
    DC_Contract found;
    EXPECT_FALSE(model.FindContract(&found, "DCE A 1808")) << "not one of today's contracts";
}

TEST_F(MarketModelTest, ClearLeavesNothingPointingAtReleasedRecords)
{
    model.LoadMainContracts(R"({"SHFE_cu":{"mi":"10","value":3}})");
    // After Clear, no getter reaches a record that was freed: the blocks, breed names,
    // MakeContract and FindContract all come back empty.
    model.Clear();
    DC_Contract c;
    EXPECT_FALSE(model.HasExchanges());
    EXPECT_EQ(model.GetBlockContracts(nullptr, 0, "MI"), 0);
    EXPECT_EQ(model.GetBlockContracts(nullptr, 0, "HOT"), 0);
    EXPECT_EQ(model.GetBreedName("cu"), "");
    EXPECT_FALSE(model.MakeContract("cu", "1809", &c));
    EXPECT_FALSE(model.FindContract(&c, "SHFE cu 1809"));

    ASSERT_TRUE(model.LoadBreeds(BreedList().c_str()));  // the next login loads again
    ASSERT_TRUE(model.LoadContracts(kContractList));
    EXPECT_EQ(model.GetBlockContracts(nullptr, 0, "MI"), 9);
}

TEST_F(MarketModelTest, ReloadedRecordsReplaceTheOldOnesInEveryBlock)
{
    model.LoadMainContracts(R"({"SHFE_cu":{"mi":"10","value":3}})");
    // A second LoadContracts makes new records. The HOT entry pointed at the old cu 1810, so the
    // HOT block is emptied rather than left pointing at a freed record.
    ASSERT_TRUE(model.LoadContracts(kContractList));  // every month and continuous contract is a new record
    DC_Contract out[9];
    ASSERT_EQ(model.GetBlockContracts(out, 9, "MI"), 9);
    EXPECT_STREQ(out[0].Name, "沪铜主连");
    EXPECT_EQ(model.GetBlockContracts(nullptr, 0, "HOT"), 0);  // its record was replaced

    // An exchange listed twice in the breed list: the later object replaces the earlier one whole.
    CMarketModel twice;
    ASSERT_TRUE(twice.LoadBreeds(("{\"status\":1,\"data\":[" + Exchange("SHFE", "一", {Breed("cu", "铜"), Breed("al", "铝")}) +
                                  "," + Exchange("SHFE", "二", {Breed("cu", "新铜")}) + "]}")
                                     .c_str()));
    DC_Breed breeds[2];
    ASSERT_EQ(twice.GetBreeds(breeds, 2, "SHFE"), 1);
    EXPECT_STREQ(breeds[0].Name, "新铜");
    EXPECT_STREQ(breeds[0].Exchange->Name, "二");
    ASSERT_TRUE(twice.LoadContracts(R"({"exchange":[{"code":"SHFE","cmdt":[{"code":"cu","contract":["1809"]}]}]})"));
    DC_Contract c;
    // al belonged only to the first SHFE object, so it is gone. cu now carries the second object's
    // name.
    EXPECT_FALSE(twice.MakeContract("al", "1809", &c));
    ASSERT_TRUE(twice.MakeContract("cu", "1901", &c));
    EXPECT_STREQ(c.Name, "新铜1901");
}
