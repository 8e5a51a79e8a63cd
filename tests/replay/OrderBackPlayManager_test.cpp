/*
 * Tests the bill replay manager and the free functions around it: the trading-day rule, the series
 * key that groups contracts, the note store keyed by trade Id and note id, the pipe-separated
 * trade line reader and the bill reply decoder. The fixture registers itself as a listener, so its
 * counters record every bill change, status text and next-trade notice. Trades are first
 * registered as records and then joined to the current bill by Id. The decoding test shows that
 * DecodeBillReply only fills a DecodedBill and that RegisterBillTrades is the step that reaches
 * the manager.
 */
#include "replay/OrderBackPlayManager.h"

#include <gtest/gtest.h>

#include "common/Base64.h"
#include "platform/base/CTime.h"
#include "replay/BillDecoder.h"
#include "tests/replay/GzipForTest.h"
#include "tests/replay/ReplayFakes.h"

namespace {

// Turns a local wall-clock time with zero seconds into seconds through CTime, so each case reads
// as a clock time.
std::int64_t At(int y, int mo, int d, int h, int mi)
{
    return CTime(y, mo, d, h, mi, 0).GetTime();
}

struct DayCase {
    const char* name;
    std::int64_t time;
    int day;
};

// From 17:00 a time counts toward the next day, while early-morning hours keep their own date.
// Friday night and early Saturday roll on to Monday, Saturday daytime keeps its date, and Saturday
// evening gives Sunday.
TEST(NextTradingDay, NightsWeekendsAndHolidays)
{
    // 2018-09-07 is a Friday; 2018-10-01 to 10-07 is the national holiday.
    const DayCase cases[] = {
        {"day session", At(2018, 9, 5, 10, 0), 20180905},
        {"evening", At(2018, 9, 5, 21, 0), 20180906},
        {"five in the afternoon", At(2018, 9, 5, 17, 0), 20180906},
        {"after midnight on a weekday", At(2018, 9, 6, 1, 0), 20180906},
        {"Friday night", At(2018, 9, 7, 21, 0), 20180910},
        {"Saturday after midnight", At(2018, 9, 8, 1, 0), 20180910},
        {"Saturday day keeps its date", At(2018, 9, 8, 10, 0), 20180908},
        {"Saturday evening gives Sunday", At(2018, 9, 8, 20, 0), 20180909},
        {"Sunday before five", At(2018, 9, 9, 16, 59), 20180909},
        // The rule knows weekends only: the night before a holiday names the next calendar day.
        {"night before the holiday", At(2018, 9, 28, 21, 0), 20181001},
    };
    for (const DayCase& c : cases)
        EXPECT_EQ(NextTradingDay(c.time), c.day) << c.name;
    // A negative time, and one too large to become a calendar date, both give 0.
    EXPECT_EQ(NextTradingDay(-5), 0);
    EXPECT_EQ(NextTradingDay(INT64_MAX / 1000), 0);
}

// Only SR and SC are split. The year digit in front of the month picks the suffix: 8 gives X and 9
// gives Y, and for SC 0 gives Z. A three-digit month such as 909 uses its first digit. Other
// breeds, and months that are not digits, keep the bare code.
TEST(GetTradeSeriesKey, SplitsOnlyTheYearSeriesBreeds)
{
    EXPECT_EQ(GetTradeSeriesKey("RB", "1809"), CString("RB"));
    EXPECT_EQ(GetTradeSeriesKey("SR", "1809"), CString("SRX"));
    EXPECT_EQ(GetTradeSeriesKey("SR", "1909"), CString("SRY"));
    EXPECT_EQ(GetTradeSeriesKey("SR", "909"), CString("SRY"));  // three-digit months
    EXPECT_EQ(GetTradeSeriesKey("SC", "1812"), CString("SCX"));
    EXPECT_EQ(GetTradeSeriesKey("SC", "1912"), CString("SCY"));
    EXPECT_EQ(GetTradeSeriesKey("SC", "2012"), CString("SCZ"));
    EXPECT_EQ(GetTradeSeriesKey("A", "MI"), CString("A"));
}

class ManagerTest : public ::testing::Test, public IOrderBackPlayNotify {
protected:
    void SetUp() override { manager.AddListener(this); }
    void OnBillChanged() override { ++changed; }
    void OnStatusText(CString text) override { titles.push_back(text); }
    void OnNextTrade(TradeDetail* trade) override { next.push_back(trade->Id); }

    // Only creates the record; a trade joins the current bill when AddTrade is called with its Id.
    TradeDetail* Register(std::int64_t id, const char* breed, const char* month, std::int64_t time)
    {
        TradeDetail t;
        t.Id = id;
        t.BreedCode = breed;
        t.Month = month;
        t.Time = time;
        return manager.RegisterTrade(t);
    }

    COrderBackPlayManager manager;
    int changed = 0;
    std::vector<CString> titles;
    std::vector<std::int64_t> next;
};

TEST_F(ManagerTest, GroupsTradesBySeriesAndMonth)
{
    Register(1, "RB", "1809", 100000);
    Register(2, "RB", "1909", 100100);
    Register(3, "SR", "1809", 100200);
    Register(4, "SR", "1909", 100300);
    manager.SetStatusText("账单一");
    for (std::int64_t id : {1, 2, 3, 4, 2, 99})  // a repeat and an unknown Id change nothing
        manager.AddTrade(id);
    EXPECT_EQ(manager.GetTradeList().size(), 4u);
    std::vector<TradeDetail*> found;
    // RB is not split by year, so both RB trades match whatever month is asked. SR with 1809 maps
    // to SRX and finds only Id 3, and a breed that was never registered finds nothing.
    manager.FindTrades("RB", "1909", found);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    manager.FindTrades("SR", "1809", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Id, 3);
    found.clear();
    manager.FindTrades("CU", "1809", found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(titles, std::vector<CString>{"账单一"});
    EXPECT_EQ(changed, 1);  // the reset that began the bill
    manager.Reset();
    EXPECT_FALSE(manager.HasBillTrades());
    EXPECT_NE(manager.FindTradeRecord(1), nullptr);  // records outlive the bill
}

TEST_F(ManagerTest, SeekToNamesTheNextTrade)
{
    for (std::int64_t id : {1, 2, 3})
        manager.AddTrade(Register(id, "RB", "1810", 100000 * id)->Id);
    // The index lands on the last trade strictly before the time. A time equal to trade 2's time
    // therefore gives 0, a time before every trade gives -1, and a time after every trade gives 2.
    manager.SeekTo(200000);  // equal to the second trade's time
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    manager.SeekTo(50);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    manager.SeekTo(400000);  // later than every trade
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    // A seek that leaves a later trade reports it as the next one: Id 2 after the first seek and
    // Id 1 after the second. The last seek has no later trade, so it sends nothing.
    EXPECT_EQ(next, (std::vector<std::int64_t>{2, 1}));
}

CString Encoded(const std::string& json)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(json.data()), json.size());
}

TEST_F(ManagerTest, NotesDecodeIntoTradeNotes)
{
    Register(7, "RB", "1810", 100000);
    manager.SetNoteText(7, 5, Encoded(R"({"stars":2,"soundsec":3,"img":"","sound":"a/b.wav","datetime":"2018-09-03 21:05:00",)"
                              R"("detail":{"txt":"止损","color":255,"fontsize":105,"bold":true,"italic":false}})"));
    manager.SetNoteText(7, 2, Encoded(R"({"soundsec":0,"datetime":"2018-09-03 09:00:00"})"));  // no "detail"
    manager.SetNoteText(7, 9, "!!!");  // not base64 of JSON: left out
    // The count includes the stored text that does not decode, while GetNote returns only the
    // decoded notes in note id order, so note 2, which has no detail, comes first with an empty
    // txt.
    EXPECT_EQ(manager.GetNoteCount(7), 3);
    std::vector<TradeNote> notes;
    manager.GetNote(7, notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].txt, CString(""));
    EXPECT_EQ(notes[1].txt, CString("止损"));
    EXPECT_EQ(notes[1].soundsec, 3);
    EXPECT_EQ(notes[1].sound, CString("a/b.wav"));
    EXPECT_EQ(notes[1].datetime, CTime(2018, 9, 3, 21, 5, 0).GetTime());
    manager.RemoveNoteText(7, 5);
    manager.RemoveNoteText(8, 1);  // unknown trade
    EXPECT_EQ(manager.GetNoteCount(7), 2);
    std::map<int, CString> copy{{1, "old"}};
    // The map ends up with only the trade's two remaining notes, so the old entry under key 1 is
    // not kept alongside them.
    manager.CopyNotes(7, copy);
    EXPECT_EQ(copy.size(), 2u);
    // An unknown trade empties the output vector instead of leaving the notes from the earlier
    // call.
    manager.GetNote(12345, notes);
    EXPECT_TRUE(notes.empty());
}

TEST(TradeDetailNotes, GoToTheProcessManager)
{
    TradeDetail trade;
    trade.Id = 777001;
    // Setting the same id twice counts once, and removing an id that is already gone changes
    // nothing. The process-wide manager sees the same count under the trade's Id.
    trade.SetNote(1, "e30=");
    trade.SetNote(1, "e30=");
    trade.SetNote(4, "e30=");
    EXPECT_EQ(trade.GetNoteCount(), 2);
    EXPECT_EQ(COrderBackPlayManager::GetInstance().GetNoteCount(777001), 2);
    trade.RemoveNote(1);
    trade.RemoveNote(4);
    trade.RemoveNote(4);
    EXPECT_EQ(trade.GetNoteCount(), 0);
}

struct LineCase {
    const char* line;
    bool read;
};

TEST(ReadTradeLine, ReadsTenFieldsAndSkipsBadLines)
{
    // Milliseconds with a 250 ms remainder, which the reader must drop when it turns the value
    // into seconds.
    const std::int64_t ms = CTime(2018, 9, 7, 21, 30, 0).GetTime() * 1000LL + 250;
    // The fields are the Id, the contract code, a third field, the time in ms, the direction word,
    // the offset word, the volume, the fee, the close profit and the price. The code is split into
    // an upper-case breed and its month.
    const std::string good = "123|rb1810|0|" + std::to_string(ms) + "|buy|open|3|12.5|0|3650.5";
    std::optional<TradeDetail> trade = ReadTradeLine(good.c_str());
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->Id, 123);
    EXPECT_EQ(trade->BreedCode, CString("RB"));
    EXPECT_EQ(trade->Month, CString("1810"));
    EXPECT_EQ(trade->Time, ms / 1000);
    EXPECT_EQ(trade->TradingDay, 20180910);  // Friday night
    EXPECT_EQ(trade->Direction, 'B');
    EXPECT_EQ(trade->Offset, 'O');
    EXPECT_EQ(trade->Volume, 3);
    EXPECT_DOUBLE_EQ(trade->Fee, 12.5);
    EXPECT_DOUBLE_EQ(trade->Price, 3650.5);

    const LineCase cases[] = {
        {"5|SR901|0|1536000000000|sell|close|1|2|-30|5000", true},
        {"5|SR901|0|9000|sell|close|1|2|-30|5000", false},  // 9 seconds
        {"5|SR901|0|1536000000000|sell|close|1|2|-30", false},  // nine fields
        {"", false},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(ReadTradeLine(c.line).has_value(), c.read) << c.line;
    std::optional<TradeDetail> sell = ReadTradeLine("5|SR901|0|1536000000000|sell|close|1|2|-30|5000");
    // The month keeps every digit after the breed, so SR901 gives 901, and the words sell and
    // close become S and C.
    EXPECT_EQ(sell->Month, CString("901"));
    EXPECT_EQ(sell->Direction, 'S');
    EXPECT_EQ(sell->Offset, 'C');
    std::optional<TradeDetail> odd = ReadTradeLine("6|abcde12|0|1536000000000|b|o|1|0|0|1");
    EXPECT_EQ(odd->BreedCode, CString(""));  // no digit within the first four characters
}

TEST(DecodeBillReply, UnpacksRegistersAndCountsBadLines)
{
    ScopedReplayFakes fakes(0);
    COrderBackPlayManager manager;
    const std::string bill =
        R"({"bill":{"name":"趋势·张三 第3期","id":4},"tradeDetailList":[)"
        R"("11|rb1810|0|1536000000000|buy|open|2|1|0|3600","bad line","12|rb1810|0|1536003600000|sell|close|2|1|80|3640"]})";
    DecodedBill decoded;
    // PackText puts the bill into the packed form the decoder undoes, and the result becomes the
    // data string of a status-1 reply.
    const CString reply = CString(R"({"status":1,"data":")") + PackText(bill).c_str() + "\"}";
    ASSERT_TRUE(DecodeBillReply(&fakes.centre, reply, &decoded));
    EXPECT_EQ(manager.FindTradeRecord(11), nullptr);  // nothing shared is touched on the worker
    EXPECT_EQ(decoded.Name, CString("趋势·张三 第3期"));
    EXPECT_EQ(decoded.BillId, 4);
    // Registration returns the Ids of the lines that parse, in order, and SkippedLines holds the
    // one bad line between them.
    EXPECT_EQ(RegisterBillTrades(decoded, manager), (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(decoded.SkippedLines, 1);
    EXPECT_DOUBLE_EQ(manager.FindTradeRecord(12)->CloseProfit, 80);

    DecodedBill failed;
    // A status of 0, data that is not a packed payload, and an empty payload are each refused.
    EXPECT_FALSE(DecodeBillReply(&fakes.centre, R"({"status":0,"msg":"账单不存在"})", &failed));
    EXPECT_FALSE(DecodeBillReply(&fakes.centre, R"({"status":1,"data":"bm90IGd6aXA="})", &failed));
    std::string out;
    EXPECT_FALSE(DecodePackedPayload(&fakes.centre, "", &out));
}

}  // namespace
