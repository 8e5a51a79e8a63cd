// Today's quote cache and the synchronous loads of market replay.
#include "marketdata/HisDataCenter.h"
#include "marketdata/HisDataTask.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/MappedMemory.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/HistoryFixtures.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/TickShift.h"

namespace {

// A quote line of 40 '|'-separated fields; fields not given are empty.
std::string QuoteText(const std::map<int, std::string>& fields)
{
    std::string out;
    for (int i = 0; i < 40; ++i) {
        if (i)
            out += '|';
        auto it = fields.find(i);
        if (it != fields.end())
            out += it->second;
    }
    return out;
}

struct Lines {
    explicit Lines(std::string text) : buffer(std::move(text)) { count = SplitQuoteLines(buffer.data(), recs); }
    std::string buffer;
    std::vector<QuoteLineRec> recs;
    int count = 0;
};

std::map<int, std::string> Tick(const char* day, std::int64_t time, const char* last, const char* volume)
{
    return {{0, day}, {1, "SHFE"}, {2, "cu"}, {3, "09"}, {4, std::to_string(time)}, {6, "49000"},
            {7, "49000"}, {10, last}, {15, volume}};
}

class HisDataCenterTest : public ::testing::Test {
protected:
    HisDataCenterTest()
    {
        auto fake = std::make_unique<FakeObjectStore>();
        store = fake.get();
        host.now = At(2018, 9, 3, 10, 0);
        center = std::make_unique<CHisDataCenter>(&host, std::move(fake));
    }
    ~HisDataCenterTest() override { center.reset(); }

    void ApplyDay(const std::string& text)
    {
        Lines lines(text);
        center->ApplyDayLines(lines.recs.data(), lines.count, "SHFE cu 1809");
    }

    TestProgramDir dir;
    TestMarket market;
    DC_Contract contract = market.Contract(market.cu, "1809");
    FakeHisDataHost host;
    FakeObjectStore* store = nullptr;
    std::unique_ptr<CHisDataCenter> center;
};

}  // namespace

TEST_F(HisDataCenterTest, DayQuotesAreAskedForOnceAndServedWhenTheyCame)
{
    DC_DayTicks quotes;
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), 1u);
    EXPECT_EQ(host.Subscriptions(), std::vector<std::string>{"cu1809"});

    const std::int64_t t = At(2018, 9, 3, 9, 0, 1);
    std::map<int, std::string> header = Tick("20180903", t - 1, "1", "1");
    header[7] = "";
    ApplyDay(QuoteText(header) + "\n" + QuoteText(Tick("20180903", t, "49010", "10")) + "\n" +
             QuoteText(Tick("", t, "49020", "12")) + "\n" + "1|2|3\n");
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 2u);  // the header line without settlement is skipped
    EXPECT_FLOAT_EQ(quotes[1].LastPrice, 49020);
    EXPECT_EQ(quotes[1].TradingDay, 20180903);  // carried from the line before
    EXPECT_EQ(quotes[0].Milliseconds, 0);
    EXPECT_EQ(quotes[1].Milliseconds, 500);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180831), -1);
}

// The replay asks for a day answered no earlier than a time: a day kept
// current, but asked for before it, is asked for anew (its live lines may
// lag the server), and the answer tells when its ask went out.
TEST_F(HisDataCenterTest, ADayAskedForBeforeTheTimeGivenIsAskedForAnew)
{
    DC_DayTicks quotes;
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    const std::int64_t firstAsk = host.now;
    const std::int64_t t = At(2018, 9, 3, 9, 0, 1);
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));

    std::int64_t askedAt = 0;
    host.now += 60;
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903, firstAsk + 30, &askedAt), 1);
    EXPECT_EQ(host.DayRequestCount(), 2u);
    EXPECT_EQ(askedAt, 0);
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")) + "\n" + QuoteText(Tick("20180903", t + 50, "49020", "12")));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903, firstAsk + 30, &askedAt), 0);
    EXPECT_EQ(askedAt, firstAsk + 60);
    EXPECT_EQ(quotes.size(), 2u);
    EXPECT_EQ(host.DayRequestCount(), 2u);
}

// A day of a few thousand quotes per contract, on pages of its own.
std::string BusyDay(const char* month, std::int64_t start)
{
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        std::map<int, std::string> fields = Tick("20180903", start + i, std::to_string(49000 + i % 37).c_str(),
                                                 std::to_string(10 + i).c_str());
        fields[3] = month;
        text += QuoteText(fields) + "\n";
    }
    return text;
}

bool SameQuotes(const DC_DayTicks& a, const DC_DayTicks& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const DC_Quote& x, const DC_Quote& y) {
               return x.UpdateTime == y.UpdateTime && x.Milliseconds == y.Milliseconds &&
                      x.LastPrice == y.LastPrice && x.Volume == y.Volume && x.TradingDay == y.TradingDay;
           });
}

// The replay's loader asks for today's quotes of contracts no chart reads:
// it gets them, and the centre holds them no longer (its pages go back).
// What a chart asked for stays and is kept current. Either way the replay
// and the charts see what a centre loaded afresh sees.
TEST_F(HisDataCenterTest, TodaysQuotesTheReplayTookAreGivenBackAndEveryoneSeesTheDayAsLoadedAfresh)
{
    const std::int64_t t = At(2018, 9, 3, 9, 0);
    const DC_Contract charted = market.Contract(market.cu, "1810");
    const DC_Contract both = market.Contract(market.cu, "1811");
    const std::map<std::string, std::string> days = {{"SHFE cu 1809", BusyDay("09", t)},
                                                     {"SHFE cu 1810", BusyDay("10", t + 1)},
                                                     {"SHFE cu 1811", BusyDay("11", t + 2)}};
    auto answer = [&](CHisDataCenter& c) {
        for (const auto& [key, text] : days) {
            Lines lines(text);
            c.ApplyDayLines(lines.recs.data(), lines.count, key);
        }
    };
    // The reference: a fresh centre whose charts asked for all three.
    FakeHisDataHost freshHost;
    freshHost.now = host.now.load();
    CHisDataCenter fresh(&freshHost, std::make_unique<FakeObjectStore>());
    for (const DC_Contract& c : {contract, charted, both})
        fresh.EnsureDayQuotes(c);
    answer(fresh);
    std::map<std::string, DC_DayTicks> expected;
    for (const DC_Contract& c : {contract, charted, both})
        ASSERT_EQ(fresh.GetDayQuotes(c, &expected[c.Code], 20180903), 0);

    DC_DayTicks replayed, chart;
    center->EnsureDayQuotes(charted);
    EXPECT_EQ(center->GetDayQuotes(contract, &replayed, 20180903), 1);
    EXPECT_EQ(center->GetDayQuotes(both, &replayed, 20180903), 1);
    center->EnsureDayQuotes(both);  // a chart opened on a contract the replay had asked for
    EXPECT_EQ(host.DayRequestCount(), 3u);
    answer(*center);

    const std::size_t pagesBefore = MappedPagesInUse();
    ASSERT_EQ(center->GetDayQuotes(contract, &replayed, 20180903), 0);
    EXPECT_TRUE(SameQuotes(replayed, expected["cu1809"]));
    const std::size_t taken = replayed.size() * sizeof(DC_Quote);
    ASSERT_GE(taken, kMappedFromBytes);
    replayed = DC_DayTicks();
    EXPECT_LE(MappedPagesInUse() + taken, pagesBefore) << "the centre still holds the quotes the replay took";
    EXPECT_FALSE(center->KeepsDayQuotes(contract));

    for (const DC_Contract& c : {charted, both}) {
        ASSERT_EQ(center->GetDayQuotes(c, &replayed, 20180903), 0);
        EXPECT_TRUE(SameQuotes(replayed, expected[c.Code])) << c.Code;
        ASSERT_EQ(center->GetDayQuotes(c, &chart, 20180903), 0) << c.Code;
        EXPECT_TRUE(SameQuotes(chart, expected[c.Code])) << c.Code;
        EXPECT_TRUE(center->KeepsDayQuotes(c)) << c.Code;
    }
    EXPECT_EQ(host.DayRequestCount(), 3u);

    // A chart opened later on the contract the replay took asks anew and
    // sees the day, live lines included, as the fresh centre does.
    const std::int64_t later = t + 5000;
    Lines live(QuoteText(Tick("20180903", later, "49100", "9000")));
    center->ApplyLiveLine("SHFE|cu|09", live.recs[0].Fields);  // held by nobody: not kept
    center->EnsureDayQuotes(contract);
    EXPECT_EQ(center->GetDayQuotes(contract, &chart, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), 4u);
    answer(*center);
    Lines liveAgain(QuoteText(Tick("20180903", later, "49100", "9000")));
    center->ApplyLiveLine("SHFE|cu|09", liveAgain.recs[0].Fields);
    Lines freshLive(QuoteText(Tick("20180903", later, "49100", "9000")));
    fresh.ApplyLiveLine("SHFE|cu|09", freshLive.recs[0].Fields);
    ASSERT_EQ(fresh.GetDayQuotes(contract, &expected["cu1809"], 20180903), 0);
    ASSERT_EQ(center->GetDayQuotes(contract, &chart, 20180903), 0);
    EXPECT_EQ(chart.size(), 4001u);
    EXPECT_TRUE(SameQuotes(chart, expected["cu1809"]));
}

// While a replay plays, nothing asks for today's quotes ahead of its
// reader or for a reader of a past day, and each reader (a chart's load, the replay's loader) is handed
// the day as a fresh centre loads it; the centre keeps no copy of it.
TEST_F(HisDataCenterTest, WhileAReplayPlaysEveryReaderIsHandedTodaysQuotesAndTheCentreKeepsNone)
{
    struct ReplayClock {
        ReplayClock(std::int64_t t) { CHisDataTask::Instance()->SetReplayClock(t); }
        ~ReplayClock() { CHisDataTask::Instance()->ClearReplayClock(); }
    };
    const std::int64_t t = At(2018, 9, 3, 9, 0);
    const std::string day = BusyDay("09", t);
    FakeHisDataHost freshHost;
    CHisDataCenter fresh(&freshHost, std::make_unique<FakeObjectStore>());
    fresh.EnsureDayQuotes(contract);
    Lines freshLines(day);
    fresh.ApplyDayLines(freshLines.recs.data(), freshLines.count, "SHFE cu 1809");
    DC_DayTicks expected;
    ASSERT_EQ(fresh.GetDayQuotes(contract, &expected, 20180903), 0);

    ReplayClock replaying(At(2018, 8, 31, 10, 0));
    center->EnsureDayQuotes(contract);
    DC_DayTicks past;
    EXPECT_EQ(center->GetDayQuotes(contract, &past, 20180831), -1) << "a chart of the replay's past day";
    EXPECT_EQ(host.DayRequestCount(), 0u) << "asked for ahead of any reader, or for a past day";
    for (int reader = 1; reader <= 2; ++reader) {
        DC_DayTicks quotes;
        EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
        EXPECT_EQ(host.DayRequestCount(), static_cast<std::size_t>(reader));
        Lines lines(day);
        center->ApplyDayLines(lines.recs.data(), lines.count, "SHFE cu 1809");
        const std::size_t pagesBefore = MappedPagesInUse();
        ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
        EXPECT_TRUE(SameQuotes(quotes, expected)) << "reader " << reader;
        const std::size_t taken = quotes.size() * sizeof(DC_Quote);
        quotes = DC_DayTicks();
        EXPECT_LE(MappedPagesInUse() + taken, pagesBefore) << "the centre still holds the quotes of reader " << reader;
    }
}

TEST_F(HisDataCenterTest, LiveLinesKeepTheDayCurrentFromTheAnswerOn)
{
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    auto live = [&](std::map<int, std::string> fields) {
        Lines lines(QuoteText(fields));
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
    };
    center->RequestDayQuotes(contract);
    // Pushed while the answer, made when asked, was on the way: the one it
    // holds is not taken twice, the later ones follow it.
    live(Tick("20180903", t - 60, "49010", "10"));
    live(Tick("20180903", t - 30, "49000", "15"));
    ApplyDay(QuoteText(Tick("20180903", t - 60, "49010", "10")));
    live(Tick("20180903", t, "49030", "20"));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[1].Volume, 15);
    EXPECT_FLOAT_EQ(quotes[1].LastPrice, 49000);
    EXPECT_EQ(quotes[2].Volume, 20);
    std::map<int, std::string> noSettlement = Tick("20180904", t + 60, "49040", "1");
    noSettlement[6] = noSettlement[7] = "";
    live(noSettlement);  // a new day empties the entry; a record without settlement is not kept
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180904), 0);
    EXPECT_TRUE(quotes.empty());
    live(Tick("20180904", t + 120, "49050", "2"));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180904), 0);
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_FLOAT_EQ(quotes[0].LastPrice, 49050);
}

// The subscription that keeps a loaded day current answers with the day's
// last quote once more, and a line may come twice: the day holds each trade
// once. A later line of the same volume (the book moved) is a quote of its own.
TEST_F(HisDataCenterTest, ALiveLineTheDayHoldsAlreadyIsNotTakenAgain)
{
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    auto live = [&](std::map<int, std::string> fields) {
        Lines lines(QuoteText(fields));
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
    };
    center->RequestDayQuotes(contract);
    ApplyDay(QuoteText(Tick("20180903", t - 60, "49010", "10")) + "\n" +
             QuoteText(Tick("20180903", t - 30, "49000", "15")));
    live(Tick("20180903", t - 30, "49000", "15"));  // the subscription's snapshot
    live(Tick("20180903", t - 60, "49010", "10"));  // an older line
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 2u);
    live(Tick("20180903", t - 20, "49000", "15"));
    live(Tick("20180903", t, "49020", "17"));
    live(Tick("20180903", t, "49020", "17"));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 4u);
    EXPECT_EQ(quotes[2].UpdateTime, t - 20);
    EXPECT_EQ(quotes[3].Volume, 17);
}

// An answer later than the live lines the centre keeps meanwhile: patched
// with those it kept, the day would miss the rest, so it is asked for again,
// and the log says so.
TEST_F(HisDataCenterTest, AnAnswerLaterThanTheLinesKeptMeanwhileIsAskedForAgain)
{
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    center->RequestDayQuotes(contract);
    const int pushed = static_cast<int>(CHisDataCenter::kMaxEarlyLines) + 5000;
    std::string text;
    for (int i = 1; i <= pushed; ++i)
        text += QuoteText(Tick("20180903", t + i, "49010", std::to_string(10 + i).c_str())) + "\n";
    Lines lines(std::move(text));  // cut once: a cut per line would clear a whole page of records each time
    ASSERT_EQ(lines.count, pushed);
    for (int i = 0; i < pushed; ++i)
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[i].Fields);
    ApplyDay(QuoteText(Tick("20180903", t, "49000", "10")));
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1) << "the day was patched with a gap";
    EXPECT_EQ(host.DayRequestCount(), 2u);
    std::string log;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(dir.path()) / "log"))
        log += TestProgramDir::ReadFile(file.path());
    EXPECT_NE(log.find("live lines came before it"), std::string::npos) << log;
    EXPECT_NE(log.find("the day is asked for again"), std::string::npos) << log;

    // The answer to the new ask, made once the lines above had been pushed.
    ApplyDay(QuoteText(Tick("20180903", t, "49000", "10")) + "\n" +
             QuoteText(Tick("20180903", t + pushed, "49010", std::to_string(10 + pushed).c_str())));
    Lines later(QuoteText(Tick("20180903", t + pushed + 1, "49020", std::to_string(11 + pushed).c_str())));
    center->ApplyLiveLine("SHFE|cu|09", later.recs[0].Fields);
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes.back().Volume, 11 + pushed);
}

TEST_F(HisDataCenterTest, ForgottenDayQuotesAreNoLongerKeptCurrentAndAreAskedForAgain)
{
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    center->RequestDayQuotes(contract);
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));
    center->ForgetDayQuotes();
    Lines live(QuoteText(Tick("20180903", t + 1, "49030", "20")));
    center->ApplyLiveLine("SHFE|cu|09", live.recs[0].Fields);
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));  // a late answer is not taken either
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), 2u) << "asked for anew";
}

TEST_F(HisDataCenterTest, DayQuotesThatNeverComeTimeOutAndAreAskedForAgain)
{
    TickShift ticks;
    DC_DayTicks quotes;
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs - 100);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    ticks.Advance(100);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), CHisDataCenter::kDayQuotesLate);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs - 100);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), CHisDataCenter::kDayQuotesLate);
    EXPECT_EQ(host.DayRequestCount(), 1u);
    ticks.Advance(100);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), 2u);
    // A late answer is still taken.
    ApplyDay(QuoteText(Tick("20180903", At(2018, 9, 3, 9, 0), "49010", "10")));
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
}

// Reloads asked for one after the other (every held series, a retry after
// one that ran out of time) while the day's answer is still on the way on
// the same quote link wait for that answer, which serves them all, instead of
// having the server build the whole day again for each; an ask on a link
// that is gone, an ask whose waits ran out, and a day already answered (its
// quotes may miss an outage) are sent anew.
TEST_F(HisDataCenterTest, AReloadWhileTheDaysAnswerIsOnTheWayWaitsForItInsteadOfAskingAgain)
{
    TickShift ticks;
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    auto live = [&](std::int64_t time, const char* volume) {
        Lines lines(QuoteText(Tick("20180903", time, "49010", volume)));
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
    };
    center->QuoteLinkRenewed();
    center->RequestDayQuotes(contract);
    live(t, "20");
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs - 100);
    center->RequestDayQuotes(contract);
    EXPECT_EQ(host.DayRequestCount(), 1u) << "asked again while the answer was on the way";
    ticks.Advance(100);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), CHisDataCenter::kDayQuotesLate);
    center->RequestDayQuotes(contract);
    EXPECT_EQ(host.DayRequestCount(), 1u) << "asked again while the late answer was still awaited";
    live(t + 30, "25");
    ApplyDay(QuoteText(Tick("20180903", t - 60, "49010", "10")));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes.back().Volume, 25);

    center->RequestDayQuotes(contract);  // answered: asked anew
    EXPECT_EQ(host.DayRequestCount(), 2u);
    center->QuoteLinkRenewed();  // that ask went before the new connection
    center->RequestDayQuotes(contract);
    EXPECT_EQ(host.DayRequestCount(), 3u);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), CHisDataCenter::kDayQuotesLate);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);
    center->RequestDayQuotes(contract);  // its waits ran out
    EXPECT_EQ(host.DayRequestCount(), 4u);
}

// The link drops and comes back: the day kept so far misses the outage, so
// a reload that looks for it once the new link is open (its quotes come on
// at once, the ask after the login) waits for the new answer instead of
// taking a day whose first quote after the outage holds all its trades.
// The days end with the old link, before the new one opens: until the
// centre notes the new link they are served as they stood at the loss, and
// the new link's first quote, whether it comes before the centre noted the
// new link or after, waits for the new answer (made after it or not) and is
// held once.
TEST_F(HisDataCenterTest, AfterANewQuoteLinkTheDayKeptServesNoLoadUntilTheNewAnswer)
{
    for (const bool firstQuoteBeforeTheRenewal : {false, true}) {
        SCOPED_TRACE(firstQuoteBeforeTheRenewal ? "the new link's first quote before the renewal"
                                                : "the renewal before the new link's first quote");
        center.reset();
        center = std::make_unique<CHisDataCenter>(&host, std::make_unique<FakeObjectStore>());
        const std::size_t asked = host.DayRequestCount();
        DC_DayTicks quotes;
        const std::int64_t t = At(2018, 9, 3, 9, 5);
        auto live = [&](std::int64_t time, const char* volume) {
            Lines lines(QuoteText(Tick("20180903", time, "49010", volume)));
            center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
        };
        center->RequestDayQuotes(contract);
        ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));
        live(t + 30, "20");
        ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
        center->QuoteLinkEnded();  // the new link opens after this
        auto volumes = [&] {
            std::vector<int> out;
            for (const DC_Quote& q : quotes)
                out.push_back(q.Volume);
            return out;
        };
        if (firstQuoteBeforeTheRenewal)
            live(t + 600, "90");
        ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0) << "the day up to the loss";
        EXPECT_EQ(volumes(), (std::vector<int>{10, 20})) << "served a day across the gap";
        center->QuoteLinkRenewed();
        if (!firstQuoteBeforeTheRenewal)
            live(t + 600, "90");
        EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1) << "served the day with the outage missing";
        center->RequestDayQuotes(contract);  // the reload after the reconnection
        EXPECT_EQ(host.DayRequestCount(), asked + 2);
        // The answer is made when the server takes the ask up: after the
        // first quote it pushed on the new link, when that came before the renewal.
        std::string answer = QuoteText(Tick("20180903", t, "49010", "10")) + "\n" +
                             QuoteText(Tick("20180903", t + 300, "49010", "60")) + "\n" +
                             QuoteText(Tick("20180903", t + 599, "49010", "85"));
        if (firstQuoteBeforeTheRenewal)
            answer += "\n" + QuoteText(Tick("20180903", t + 600, "49010", "90"));
        ApplyDay(answer);
        live(t + 601, "95");
        ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
        EXPECT_EQ(volumes(), (std::vector<int>{10, 60, 85, 90, 95}));
    }
}

std::vector<int> VolumesOf(const DC_DayTicks& day)
{
    std::vector<int> out;
    for (const DC_Quote& q : day)
        out.push_back(q.Volume);
    return out;
}

// The link is lost and the tries to open a new one fail, ten seconds apart
// as the status bar's watch tries: the day kept up to the loss is served at
// once to every reader (a chart's load, the replay cells' LoadDayTicks) for
// as long as no link is open, and takes no line. A link that opens and ends
// before answering leaves it served again; the answer on a link that lasts
// replaces it, the outage included, and is what the next loss holds.
TEST_F(HisDataCenterTest, WhileNoQuoteLinkIsOpenTheDayKeptUpToTheLossIsServedAtOnce)
{
    TickShift ticks;
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    auto live = [&](std::int64_t time, const char* volume) {
        Lines lines(QuoteText(Tick("20180903", time, "49010", volume)));
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
    };
    center->QuoteLinkRenewed();
    center->RequestDayQuotes(contract);
    const std::int64_t firstAsk = host.now;
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));
    live(t + 30, "20");
    const std::vector<int> upToTheLoss{10, 20};
    const std::size_t asked = host.DayRequestCount();

    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("failed try " + std::to_string(attempt));
        center->QuoteLinkEnded();
        host.now += 10;
        for (int reader = 0; reader < 2; ++reader) {
            std::int64_t askedAt = 0;
            ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903, 0, &askedAt), 0);
            EXPECT_EQ(VolumesOf(quotes), upToTheLoss);
            EXPECT_EQ(askedAt, firstAsk);
        }
        EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180904), -1) << "another trading day";
        DC_DayTicks replayed;
        ASSERT_TRUE(center->LoadDayTicks(contract, 20180903, &replayed));
        EXPECT_EQ(VolumesOf(replayed), upToTheLoss);
        ticks.Advance(10000);
    }

    // A link opens, pushes a line and ends before answering.
    center->QuoteLinkRenewed();
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1) << "served the day with the outage missing";
    EXPECT_EQ(host.DayRequestCount(), asked + 1) << "the first reader on the new link did not ask again";
    live(t + 600, "90");
    center->QuoteLinkEnded();
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    EXPECT_EQ(VolumesOf(quotes), upToTheLoss) << "a line of a new link joined the day kept up to the loss";

    // A link that lasts: its answer replaces the day held.
    center->QuoteLinkRenewed();
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), asked + 2);
    live(t + 700, "95");
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")) + "\n" + QuoteText(Tick("20180903", t + 300, "49010", "60")) +
             "\n" + QuoteText(Tick("20180903", t + 650, "49010", "92")));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    EXPECT_EQ(VolumesOf(quotes), (std::vector<int>{10, 60, 92, 95}));
    center->QuoteLinkEnded();
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    EXPECT_EQ(VolumesOf(quotes), (std::vector<int>{10, 60, 92, 95})) << "the next loss holds the new day";
    EXPECT_EQ(host.DayRequestCount(), asked + 2);
}

// A contract whose day is kept with no chart open on it is not reloaded
// after a reconnection: a chart opened on it seconds after the new link
// opened asks for the day again at once and is served the new answer,
// instead of waiting out the ask that went on the link that ended.
TEST_F(HisDataCenterTest, ADayKeptWithNothingOpenIsAskedAgainAtOnceByAChartOpenedAfterAReconnection)
{
    TickShift ticks;
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    center->QuoteLinkRenewed();
    center->EnsureDayQuotes(contract);
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")));
    center->QuoteLinkEnded();
    ticks.Advance(3000);
    center->QuoteLinkRenewed();
    ticks.Advance(1000);
    const std::size_t asked = host.DayRequestCount();
    center->EnsureDayQuotes(contract);  // the chart's load
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    EXPECT_EQ(host.DayRequestCount(), asked + 1) << "the chart waits for an answer that never comes";
    ApplyDay(QuoteText(Tick("20180903", t, "49010", "10")) + "\n" + QuoteText(Tick("20180903", t + 300, "49010", "60")));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    EXPECT_EQ(VolumesOf(quotes), (std::vector<int>{10, 60}));
}

// The first answer comes after the ask was repeated: it is still patched
// with every line pushed since it was made, those before the new ask
// included; the second answer adds only what the day does not hold.
TEST_F(HisDataCenterTest, AnAnswerAfterTheAskWasRepeatedKeepsEveryLinePushedSinceTheFirstAsk)
{
    TickShift ticks;
    DC_DayTicks quotes;
    const std::int64_t t = At(2018, 9, 3, 9, 5);
    auto live = [&](std::int64_t time, const char* volume) {
        Lines lines(QuoteText(Tick("20180903", time, "49010", volume)));
        center->ApplyLiveLine("SHFE|cu|09", lines.recs[0].Fields);
    };
    center->RequestDayQuotes(contract);  // as a chart asks: the day is kept current
    live(t - 30, "15");
    live(t, "20");
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), CHisDataCenter::kDayQuotesLate);
    ticks.Advance(CHisDataCenter::kDayQuotesWaitMs);
    EXPECT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 1);
    ASSERT_EQ(host.DayRequestCount(), 2u);
    live(t + 30, "25");
    ApplyDay(QuoteText(Tick("20180903", t - 60, "49010", "10")));  // made at the first ask
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    auto volumes = [&] {
        std::vector<int> out;
        for (const DC_Quote& q : quotes)
            out.push_back(q.Volume);
        return out;
    };
    EXPECT_EQ(volumes(), (std::vector<int>{10, 15, 20, 25}));

    ApplyDay(QuoteText(Tick("20180903", t - 60, "49010", "10")) + "\n" + QuoteText(Tick("20180903", t, "49010", "20")) +
             "\n" + QuoteText(Tick("20180903", t + 30, "49010", "25")) + "\n" +
             QuoteText(Tick("20180903", t + 40, "49010", "27")));
    ASSERT_EQ(center->GetDayQuotes(contract, &quotes, 20180903), 0);
    EXPECT_EQ(volumes(), (std::vector<int>{10, 15, 20, 25, 27}));
}

TEST_F(HisDataCenterTest, ReplayLoadsWaitForQueuedFiles)
{
    store->objects["dig/SHFE/cu/SHFE_cu_09.day"] = GzipText("20180831,49300,49800,49100,49700,110000,310000\n");
    const std::int64_t sept = At(2018, 9, 3, 9, 1, 30);
    const std::int64_t aug = At(2018, 8, 31, 14, 59);
    const std::int64_t lunch = At(2018, 8, 31, 12, 0);
    store->objects["dig/SHFE/cu/201809/SHFE_cu_09.1m"] =
        GzipText("20180903," + std::to_string(sept) + ",1,2,0.5,1.5,10,7\n");
    store->objects["dig/SHFE/cu/201808/SHFE_cu_09.1m"] = GzipText(
        "20180831," + std::to_string(lunch) + ",1,2,0.5,1.5,10,7\n20180831," + std::to_string(aug) + ",1,2,0.5,1.5,10,7\n");
    ASSERT_EQ(center->StartDownloader(), CHisDownloader::StartResult::Started);

    std::vector<DC_KData> bars;
    // A day-bar file that is only queued is waited for, not reported as failed.
    ASSERT_TRUE(center->LoadHistoryBars(contract, 20180903, 5, &bars));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].TradingDay, 20180831);

    ASSERT_TRUE(center->LoadHistoryBars(contract, 20180903, 3, &bars));
    ASSERT_EQ(bars.size(), 2u);  // earlier months in front, lunch dropped, times on the minute
    EXPECT_EQ(bars[0].Time, aug);
    EXPECT_EQ(bars[1].Time, sept - 30);
    // Eleven months that gave nothing end the walk back.
    EXPECT_EQ(store->Gets("dig/SHFE/cu/201709/SHFE_cu_09.1m"), 1);
    EXPECT_EQ(store->Gets("dig/SHFE/cu/201708/SHFE_cu_09.1m"), 0);
}

// After the close the replay cells' bar cache reads today from the day's
// tick file; when that file is empty or missing it gets the server's answer
// of the day (its last quote by then) rather than nothing.
TEST_F(HisDataCenterTest, AfterTheCloseTodaysTicksComeFromTheTickFileOrElseTheServersLastQuote)
{
    host.now = At(2018, 9, 3, 15, 5);
    const std::int64_t t = At(2018, 9, 3, 14, 59, 59);
    store->objects["dig/SHFE/cu/09/20180903.tick"] = GzipText("");
    auto fileLine = [](std::int64_t time, int volume) {
        std::string line = "20180903,SHFE,cu,11," + std::to_string(time) + ",,49000,49000,,49010,49010,49010,49010,,," +
                           std::to_string(volume);
        for (int i = 16; i < 40; ++i)
            line += ",";
        return line + "\n";
    };
    store->objects["dig/SHFE/cu/11/20180903.tick"] = GzipText(fileLine(t - 1, 7) + fileLine(t, 9));
    ASSERT_EQ(center->StartDownloader(), CHisDownloader::StartResult::Started);
    struct Case {
        const char* month;
        const char* file;
        std::vector<int> volumes;
    };
    for (const Case& c : {Case{"09", "empty", {345}}, Case{"10", "missing", {345}}, Case{"11", "whole", {7, 9}}}) {
        SCOPED_TRACE(std::string("a tick file ") + c.file);
        const DC_Contract month = market.Contract(market.cu, (std::string("18") + c.month).c_str());
        const std::size_t asked = host.DayRequestCount();
        auto today = std::async(std::launch::async, [&] {
            DC_DayTicks out;
            EXPECT_TRUE(center->LoadDayTicks(month, 20180903, &out));
            return VolumesOf(out);
        });
        if (std::string(c.file) != "whole") {
            ASSERT_TRUE(WaitUntil([&] { return host.DayRequestCount() > asked; }, 60000))
                << "the server's answer of the day was never asked for";
            std::map<int, std::string> last = Tick("20180903", t, "49030", "345");
            last[3] = c.month;
            Lines lines(QuoteText(last));
            center->ApplyDayLines(lines.recs.data(), lines.count, std::string("SHFE cu 18") + c.month);
        }
        EXPECT_EQ(today.get(), c.volumes);
    }
}

TEST_F(HisDataCenterTest, DayTicksComeFromTodaysQuotesOrTheTickFile)
{
    store->objects["dig/SHFE/cu/09/20180831.tick"] = GzipText("20180831,SHFE,cu,09,1535677200,0,,49000,,,49010,,,,,1\n");
    ASSERT_EQ(center->StartDownloader(), CHisDownloader::StartResult::Started);
    DC_DayTicks quotes;
    ASSERT_TRUE(center->LoadDayTicks(contract, 20180831, &quotes));
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_FALSE(center->LoadDayTicks(contract, 20180830, &quotes));

    auto today = std::async(std::launch::async, [&] {
        DC_DayTicks out;
        return center->LoadDayTicks(contract, 20180903, &out) ? out.size() : 0u;
    });
    ASSERT_TRUE(WaitUntil([&] { return host.DayRequestCount() > 0; }, 60000)) << "today's quotes were never asked for";
    ApplyDay(QuoteText(Tick("20180903", At(2018, 9, 3, 9, 0), "49010", "10")));
    EXPECT_EQ(today.get(), 1u);
}
