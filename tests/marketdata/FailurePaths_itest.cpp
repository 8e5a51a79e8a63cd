// The centre on its failure paths against wqsim: an unreachable quote server,
// history requests that fail or find files missing, scrolling back across a
// night session's month boundary, trades missed during an outage, a time
// service that is down, and the history and main contracts of long-past days.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/ServerClock.h"
#include "tests/common/WaitUntil.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

using Statuses = std::vector<RecordingNotify::Entry>;

namespace {

constexpr const char* kClock = "2026-12-14 09:30:00";  // a Monday inside the day session
constexpr int kToday = 20261214;

class Listener : public RecordingNotify {
public:
    int OnBars(int flag, const DC_BarsNotice* notice) override
    {
        std::lock_guard<std::mutex> guard(lock);
        flags.push_back(flag);
        (void)notice;
        changed.notify_all();
        return 0;
    }
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    // Waits for a bar notice after the first `seen` ones; its flag, or 1 on
    // time-out. Every accepted request is answered, but requests queue behind
    // each other on a busy machine: the bound only catches one never answered.
    int WaitNotice(std::size_t& seen, std::chrono::milliseconds bound = std::chrono::minutes(5))
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!changed.wait_for(guard, bound, [&] { return flags.size() > seen; }))
            return 1;
        return flags[seen++];
    }
    bool WaitTraces(int more, std::chrono::milliseconds bound = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> guard(lock);
        const int target = traces + more;
        return changed.wait_for(guard, bound, [&] { return traces >= target; });
    }
    void OnHistoryBars(const DC_Contract*, int date, const DC_KData* bars, int count, bool) override
    {
        std::lock_guard<std::mutex> guard(lock);
        byDate.assign(bars, bars + std::max(count, 0));
        (void)date;
        byDateDone = true;
        changed.notify_all();
    }
    bool WaitByDate(std::chrono::milliseconds bound = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return byDateDone; });
    }
    void OnStatus(int code, const char* text) override
    {
        RecordingNotify::OnStatus(code, text);
        std::lock_guard<std::mutex> guard(lock);
        order.push_back("status " + std::to_string(code));
    }
    void OnDataReset(int kind, std::int64_t time) override
    {
        RecordingNotify::OnDataReset(kind, time);
        std::lock_guard<std::mutex> guard(lock);
        order.push_back("reset " + std::to_string(kind) + " " + std::to_string(time));
        changed.notify_all();
    }
    std::vector<std::string> Order()
    {
        std::lock_guard<std::mutex> guard(lock);
        return order;
    }
    std::vector<int> flags;
    std::vector<std::string> order;  // statuses and resets as they came
    int traces = 0;
    std::vector<DC_KData> byDate;
    bool byDateDone = false;
};

class FailurePaths : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(13, kClock); }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        Control("/_wqsim/fault?clear=1");
        BeforeCentreStarts();
        centre = MakeCentreOn(*sim, dir.path(), listener);
    }
    void TearDown() override
    {
        if (centre)
            centre->Shutdown();
        Control("/_wqsim/fault?clear=1");
    }
    // Faults a test needs from the centre's first request on.
    virtual void BeforeCentreStarts() {}
    Statuses Login(int quotePort)
    {
        {
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.statuses.clear();
        }
        const DC_LoginInfo user = DemoLogin(quotePort);
        centre->Login(user);
        EXPECT_TRUE(listener.WaitLoginEnd(std::chrono::seconds(30)));
        return listener.Statuses();
    }
    DC_Contract NightContract()
    {
        DC_Contract hot[64];
        const int n = centre->GetBlockContracts(hot, 64, "HOT");
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(hot[i].Breed->Exchange->Code, "SHFE") == 0 && std::strcmp(hot[i].Breed->Code, "CU") == 0) {
                hot[i].KeyTag = 1;  // as the chart control asks
                return hot[i];
            }
        }
        ADD_FAILURE() << "no SHFE CU main contract";
        return {};
    }
    // Asks until the bars are there (0) or a notice reports a failure (its flag).
    int RequestUntilAnswered(const DC_Contract& contract, int type, int count, DC_BarRequest* io, int wanted)
    {
        for (int ask = 0; ask < 6; ++ask) {
            const int r = centre->RequestBars(&listener, &contract, type, count, io, wanted);
            if (r != DC_ACCEPTED)
                return r;
            const int flag = listener.WaitNotice(seen);
            if (flag != DC_BARS_READY)
                return flag;
        }
        return DC_ACCEPTED;
    }

    TestProgramDir dir;
    Listener listener;
    std::size_t seen = 0;
    std::unique_ptr<CTickvault> centre;
};

const Statuses kFullSequence = {
    {0, "开始登录"},       {0, "登录行情服务器"}, {0, "登录成功"},       {0, "查询品种信息"},
    {0, "查询合约信息"},   {0, "初始化数据中心"}, {0, "初始化主力合约"}, {1, "数据初始化完毕"},
};

int TimeRequests(const std::string& state)
{
    const std::string name = "\"timeRequests\":";
    const std::size_t at = state.find(name);
    return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + name.size());
}

std::string ReadLog(const std::string& programDir)
{
    std::string text;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(programDir) / "log", ec))
        text += TestProgramDir::ReadFile(f.path());
    return text;
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::set<int> TradingMonths(const std::vector<DC_KData>& bars)
{
    std::set<int> months;
    for (const DC_KData& bar : bars)
        months.insert(bar.TradingDay / 100);
    return months;
}

}  // namespace

TEST_F(FailurePaths, UnreachableQuoteServerEndsTheLoginAndTheUserCanTryAgain)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Login(1), (Statuses{{0, "开始登录"}, {0, "登录行情服务器"}, {-1, "连接行情服务器失败"}}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_FALSE(centre->IsConnected());
    EXPECT_EQ(centre->LastError(), CString("连接行情服务器失败"));

    EXPECT_EQ(Login(sim->Ports().quote), kFullSequence);
    EXPECT_TRUE(centre->IsConnected());
}

TEST_F(FailurePaths, FailedBreedListEndsTheLoginAndTheNextLoginLoadsEverything)
{
    Control("/_wqsim/fault?web.status-false=breadList");
    EXPECT_EQ(Login(sim->Ports().quote), (Statuses{{0, "开始登录"},
                                                   {0, "登录行情服务器"},
                                                   {0, "登录成功"},
                                                   {0, "查询品种信息"},
                                                   {-1, "获取品种信息失败"}}));
    EXPECT_EQ(centre->GetExchanges(nullptr, 0), 0) << "no half-loaded model stays behind";
    Control("/_wqsim/fault?clear=1");
    EXPECT_EQ(Login(sim->Ports().quote), kFullSequence);
    EXPECT_GT(centre->GetExchanges(nullptr, 0), 0);
}

TEST_F(FailurePaths, ReconnectionAfterAReplayEndsWithADataResetAfterTheReadyStatus)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    DC_ContractQuote quote{};
    centre->SubscribeQuote(&listener, &contract, &quote, 1);
    centre->SetReplay(At(2026, 12, 11, 10, 0), 0, At(2026, 12, 11, 15, 0));
    centre->SetReplay(0, 0, 0);

    Control("/_wqsim/fault?quote.close-after=1");
    ASSERT_TRUE(listener.WaitStatuses([&](const Statuses&) { return !listener.lost.empty(); }, std::chrono::seconds(20)));
    Control("/_wqsim/fault?clear=1");
    const std::size_t before = listener.Order().size();
    centre->Reconnect();
    ASSERT_TRUE(listener.WaitStatuses(
        [&](const Statuses&) { return listener.order.size() >= before + 2 && listener.order.back() == "reset 0 0"; },
        std::chrono::seconds(30)))
        << "no data reset after the reconnection";
    const std::vector<std::string> order = listener.Order();
    const std::vector<std::string> after(order.begin() + static_cast<std::ptrdiff_t>(before), order.end());
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2], "status 1") << "the reset comes after the ready status";
    EXPECT_EQ(std::count(after.begin(), after.end(), "reset 0 0"), 1);
    // The listener reads its data again: the subscription was sent anew and quotes come.
    DC_ContractQuote again{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (centre->SubscribeQuote(&listener, &contract, &again, 1) != 0 && std::chrono::steady_clock::now() < end)
        listener.WaitTraces(1, std::chrono::milliseconds(200));
    EXPECT_GT(again.Quote.UpdateTime, 0);
}

TEST_F(FailurePaths, ScrollingBackLoadsTheMonthBeforeTheNightSessionsFirstBar)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    DC_BarRequest io;
    ASSERT_EQ(RequestUntilAnswered(contract, 3, 5, &io, 300), DC_OK);
    std::vector<DC_KData> first = io.Bars;
    ASSERT_FALSE(first.empty());
    // December's file begins with the night session of 30 November.
    DC_BarRequest all;
    int wanted = 300;
    while (TradingMonths(all.Bars).count(202611) == 0 && wanted < 20000) {
        wanted += 1500;
        ASSERT_EQ(RequestUntilAnswered(contract, 3, 5, &all, wanted), DC_OK) << wanted;
    }
    const std::set<int> months = TradingMonths(all.Bars);
    EXPECT_TRUE(months.count(202611)) << "November was skipped";
    EXPECT_TRUE(months.count(202612));
    for (std::size_t i = 1; i < all.Bars.size(); ++i)
        ASSERT_LT(all.Bars[i - 1].Time, all.Bars[i].Time) << i;
}

TEST_F(FailurePaths, FailedHistoryTellsTheWaitingListenerAndIsAskedAgain)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    Control("/_wqsim/fault?store.403=SHFE_CU_");  // every minute and day file of the breed
    DC_BarRequest io;
    EXPECT_EQ(centre->RequestBars(&listener, &contract, 3, 1, &io, 200), DC_ACCEPTED);
    EXPECT_EQ(listener.WaitNotice(seen), DC_BARS_FAILED);
    EXPECT_EQ(centre->RequestBars(&listener, &contract, 5, 1, &io, 200), DC_ACCEPTED);
    EXPECT_EQ(listener.WaitNotice(seen), DC_BARS_FAILED);
}

// The web service forgot the login (and the storage credentials it gave
// with it go stale): the history request is refused, and its series says so
// rather than failing as a request that asking again would mend.
TEST_F(FailurePaths, HistoryRefusedForALapsedLoginIsToldAsARefusal)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    Control("/_wqsim/forget-sessions");
    Control("/_wqsim/expire-credentials");
    DC_BarRequest io;
    EXPECT_EQ(centre->RequestBars(&listener, &contract, 5, 1, &io, 200), DC_ACCEPTED);
    EXPECT_EQ(listener.WaitNotice(seen), DC_BARS_REFUSED);
}

// The services came back without the login (the web service forgot it and
// the store's credentials went stale) while charts keep asking for history:
// from the first refusal on, the store hears no object again and the web
// service is asked for credentials again only after pauses that double (2,
// 4, 8 s ...); a new login brings the history at once.
TEST_F(FailurePaths, AfterTheLoginLapsedChartsAskingAgainPressNeitherTheStoreNorTheService)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    Control("/_wqsim/forget-sessions");
    Control("/_wqsim/expire-credentials");
    const Json::Value before = WqsimStateOf(*sim);
    const auto began = std::chrono::steady_clock::now();
    for (int round = 0; round < 10; ++round) {
        for (const int type : {PERIOD_DAY, PERIOD_MINUTE}) {
            DC_BarRequest io;
            ASSERT_EQ(centre->RequestBars(&listener, &contract, type, 1, &io, 200), DC_ACCEPTED);
            EXPECT_EQ(listener.WaitNotice(seen), DC_BARS_REFUSED) << "round " << round;
        }
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    const Json::Value after = WqsimStateOf(*sim);
    // The first refusal, then one more after each pause that ran out.
    const int allowed = 1 + static_cast<int>(std::floor(std::log2(elapsedMs / 2000.0 + 1.0)));
    EXPECT_LE(after["historyCredentialRequests"].asInt() - before["historyCredentialRequests"].asInt(), allowed)
        << "in " << elapsedMs << " ms";
    // Each file at most once: the day file and the minute files of the months a chart reaches back to.
    EXPECT_LE(after["storeRefusals"].asInt() - before["storeRefusals"].asInt(), 13);

    const Statuses again = Login(sim->Ports().quote);
    ASSERT_FALSE(again.empty());
    ASSERT_EQ(again.back().first, DC_STATUS_READY);
    DC_BarRequest io;
    EXPECT_EQ(RequestUntilAnswered(contract, PERIOD_DAY, 1, &io, 100), DC_OK);
    EXPECT_FALSE(io.Bars.empty());
}

// A service that still knows the login and answers the credentials request
// with a false status for another reason ("服务器繁忙") refused no login: the
// history fails as any failure does, to be asked again, and nobody is told
// to log in again.
TEST_F(FailurePaths, HistoryRefusedByABusyServiceThatKnowsTheLoginIsAFailure)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    Control("/_wqsim/fault?web.status-false=readAuthorize");
    Control("/_wqsim/expire-credentials");
    DC_BarRequest io;
    EXPECT_EQ(centre->RequestBars(&listener, &contract, 5, 1, &io, 200), DC_ACCEPTED);
    EXPECT_EQ(listener.WaitNotice(seen), DC_BARS_FAILED);
}

// Older bars that reach a series holding none (they answer the series a
// replay's start or stop replaced) are not its, yet whoever waits on it is
// told at once, and asks again.
TEST_F(FailurePaths, AnAnswerNotForTheSeriesStillEndsTheWaitOfItsChart)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    DC_Contract contract = NightContract();
    Control("/_wqsim/fault?store.delay=600000");  // its own answer stays away
    DC_BarRequest io;
    ASSERT_EQ(centre->RequestBars(&listener, &contract, PERIOD_DAY, 1, &io, 100), DC_ACCEPTED);
    DC_HistoryResult older;
    older.Key = GetContractKey(contract);
    older.BaseType = PERIOD_DAY;
    older.BaseCount = 1;
    older.KeyTag = 1;
    DC_KData bar;
    bar.Time = At(2026, 11, 2, 0, 0);
    bar.Open = bar.High = bar.Low = bar.Close = 70000;
    bar.Volume = 10;
    bar.TradingDay = 20261102;
    older.Bars = {bar};
    older.Newest = false;
    centre->DeliverHistory(older);  // the notice is sent on this thread
    {
        std::lock_guard<std::mutex> guard(listener.lock);
        ASSERT_GT(listener.flags.size(), seen) << "the waiting chart was not told";
        EXPECT_EQ(listener.flags[seen], DC_BARS_FAILED);
    }
    DC_BarRequest again;
    EXPECT_EQ(centre->RequestBars(&listener, &contract, PERIOD_DAY, 1, &again, 100), DC_ACCEPTED);
    EXPECT_TRUE(again.Bars.empty()) << "the older bars were taken";
    // Its own request is answered too (the delayed download ends with the
    // request's time-out), so the history task is free for the next centre.
    Control("/_wqsim/fault?clear=1");
    std::size_t next = seen + 1;
    EXPECT_NE(listener.WaitNotice(next), 1) << "its own request was never answered";
}

TEST_F(FailurePaths, MissingCurrentMonthFileStillGivesBarsUpToToday)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    Control("/_wqsim/fault?store.404=/202612/SHFE_CU_");
    DC_BarRequest io;
    ASSERT_EQ(RequestUntilAnswered(contract, 3, 1, &io, 500), DC_OK);
    ASSERT_FALSE(io.Bars.empty());
    const std::set<int> months = TradingMonths(io.Bars);
    EXPECT_TRUE(months.count(202611)) << "the months before come from their files";
    // Today's bars come from today's quotes, which may reach the centre after
    // the history's answer: the chart holds today once they have.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (io.Bars.back().TradingDay != kToday && std::chrono::steady_clock::now() < bound) {
        listener.WaitTraces(1, std::chrono::seconds(1));
        ASSERT_EQ(RequestUntilAnswered(contract, 3, 1, &io, 500), DC_OK);
        ASSERT_FALSE(io.Bars.empty());
    }
    EXPECT_EQ(io.Bars.back().TradingDay, kToday) << "today's quotes made no bar of today";
}

TEST_F(FailurePaths, TradesMissedDuringAnOutageReachTheTickListAfterReconnecting)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    DC_ContractQuote quote{};
    centre->SubscribeQuote(&listener, &contract, &quote, 1);
    std::vector<DC_TraceData> rows;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (centre->GetTraces(&listener, &rows, &contract) != 0 && std::chrono::steady_clock::now() < end)
        listener.WaitTraces(1, std::chrono::milliseconds(500));
    ASSERT_FALSE(rows.empty());

    // The connection breaks; trades go on at the exchange meanwhile.
    const auto known = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (centre->GetServerTime(true) < At(2026, 12, 14, 9, 30) && std::chrono::steady_clock::now() < known)
        listener.WaitTraces(1, std::chrono::milliseconds(200));  // until the clock offset is known
    ASSERT_GE(centre->GetServerTime(true), At(2026, 12, 14, 9, 30));
    Control("/_wqsim/fault?quote.close-after=1");
    ASSERT_TRUE(listener.WaitStatuses([&](const std::vector<RecordingNotify::Entry>&) { return !listener.lost.empty(); },
                                      std::chrono::seconds(20)));
    Control("/_wqsim/fault?clear=1");
    const std::int64_t lostAt = centre->GetServerTime(true);
    // The outage lasts six seconds of market time.
    while (centre->GetServerTime(true) < lostAt + 6)
        listener.WaitTraces(1, std::chrono::milliseconds(200));
    const std::int64_t backAt = centre->GetServerTime(true);
    centre->Reconnect();
    ASSERT_TRUE(listener.WaitTraces(1));

    // Rows of the outage are in the list: more than the one snapshot that a
    // new subscription brings.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int during = 0;
    while (during < 3 && std::chrono::steady_clock::now() < bound) {
        centre->GetTraces(nullptr, &rows, &contract);
        during = 0;
        for (const DC_TraceData& row : rows)
            during += row.Time > lostAt && row.Time < backAt;
        if (during < 3)
            listener.WaitTraces(1, std::chrono::milliseconds(500));
    }
    EXPECT_GE(during, 3) << "rows between " << lostAt << " and " << backAt;
}

TEST_F(FailurePaths, ReplayDailyCandleIsTheReplayDaysTradesUpToTheClock)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    constexpr int kDay = 20261211;  // its night session runs from Thursday 21:00
    std::vector<DC_KData> minutes;
    ASSERT_TRUE(WaitUntil([&] {
        minutes.clear();
        return centre->LoadHistoryBars(contract, kDay, PERIOD_MINUTE, 1, &minutes) && !minutes.empty();
    }, 60000));
    // The night session before and after midnight, the morning, the afternoon.
    for (const std::int64_t clock : {At(2026, 12, 10, 22, 30), At(2026, 12, 11, 0, 45, 30), At(2026, 12, 11, 10, 5),
                                     At(2026, 12, 11, 14, 20, 30)}) {
        SCOPED_TRACE(clock);
        // The day's minutes before the clock's minute, and up to its end,
        // folded here: the candle holds the first whole and the clock's
        // minute only up to the clock (its trades are replayed).
        auto fold = [&](std::int64_t until) {
            DC_KData folded{};
            for (const DC_KData& m : minutes) {
                if (m.TradingDay != kDay || m.Time >= until)
                    continue;
                if (folded.Volume == 0) {
                    folded = m;
                    continue;
                }
                folded.High = std::max(folded.High, m.High);
                folded.Low = std::min(folded.Low, m.Low);
                folded.Close = m.Close;
                folded.Volume += m.Volume;
            }
            return folded;
        };
        const DC_KData expected = fold(clock - clock % 60);
        const DC_KData whole = fold(clock - clock % 60 + 60);
        ASSERT_GT(expected.Volume, 0);
        centre->SetReplay(clock, 0, At(2026, 12, 11, 15, 0));  // paused at the clock
        DC_BarRequest days;
        ASSERT_EQ(RequestUntilAnswered(contract, PERIOD_DAY, 1, &days, 100), DC_OK);
        ASSERT_FALSE(days.Bars.empty());
        const DC_KData& last = days.Bars.back();
        EXPECT_EQ(last.TradingDay, kDay);
        EXPECT_FLOAT_EQ(last.Open, expected.Open);
        EXPECT_GE(last.High, expected.High);
        EXPECT_LE(last.High, whole.High);
        EXPECT_LE(last.Low, expected.Low);
        EXPECT_GE(last.Low, whole.Low);
        EXPECT_GE(last.Volume, expected.Volume);
        EXPECT_LE(last.Volume, whole.Volume);
        if (clock % 60 == 0) {  // a few trades at the clock's very second at most
            EXPECT_LT(last.Volume, whole.Volume);
        }
        EXPECT_LT(days.Bars[days.Bars.size() - 2].TradingDay, kDay);
    }
    centre->SetReplay(0, 0, 0);
}

TEST_F(FailurePaths, ByDateHourBarsAreGroupedAsTheLiveOnes)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    constexpr int kDay = 20261211;
    EXPECT_EQ(centre->RequestBarsByDate(&listener, &contract, kDay, 30, 3, 60), DC_ACCEPTED);
    ASSERT_TRUE(listener.WaitByDate());
    std::set<std::int64_t> byDate;
    for (const DC_KData& bar : listener.byDate)
        if (bar.TradingDay == kDay)
            byDate.insert(bar.Time);
    DC_BarRequest io;
    ASSERT_EQ(RequestUntilAnswered(contract, 4, 1, &io, 100), DC_OK);
    std::set<std::int64_t> live;
    for (const DC_KData& bar : io.Bars)
        if (bar.TradingDay == kDay)
            live.insert(bar.Time);
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(byDate, live);
    EXPECT_TRUE(byDate.count(At(2026, 12, 11, 11, 15))) << "an hour runs across the 10:15 break";
}

// The centre asks for the server clock as soon as it starts: the service is
// down from before then.
class TimeServiceDown : public FailurePaths {
protected:
    void BeforeCentreStarts() override { Control("/_wqsim/fault?time.down=1"); }
    bool WaitForTimeRequests(int count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (TimeRequests(Control("/_wqsim/state")) < count && std::chrono::steady_clock::now() < end)
            listener.WaitTraces(1, std::chrono::milliseconds(200));
        return TimeRequests(Control("/_wqsim/state")) >= count;
    }
};

TEST_F(TimeServiceDown, IsAskedLessOftenAndLoggedOnce)
{
    const int base = TimeRequests(Control("/_wqsim/state"));
    ASSERT_GE(base, 0);
    // From a failed request on, the pauses are 2, 4, 8 s: three more requests
    // take 14 s where a request every pass (2 s) would take 6 s.
    ASSERT_TRUE(WaitForTimeRequests(base + 1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitForTimeRequests(base + 4));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(7));
    std::string log = ReadLog(dir.path());
    EXPECT_EQ(Occurrences(log, "time service unreachable"), 1);
    EXPECT_EQ(Occurrences(log, sim->TimeUrl()), 0) << "no line per request";

    Control("/_wqsim/fault?clear=1");
    const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (Occurrences(ReadLog(dir.path()), "time service answers again") == 0 && std::chrono::steady_clock::now() < back)
        listener.WaitTraces(1, std::chrono::milliseconds(200));
    EXPECT_EQ(Occurrences(ReadLog(dir.path()), "time service answers again"), 1);
    EXPECT_GE(centre->GetServerTime(true), At(2026, 12, 14, 9, 30));
}

TEST_F(FailurePaths, ReplayOfAPastDateListsTheMainContractOfEveryBreed)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    auto hotBreeds = [&] {
        DC_Contract hot[128];
        const int n = centre->GetBlockContracts(hot, 128, "HOT");
        std::map<std::string, std::string> months;
        for (int i = 0; i < n; ++i)
            months[std::string(hot[i].Breed->Exchange->Code) + " " + hot[i].Breed->Code] = hot[i].Month;
        return months;
    };
    const std::map<std::string, std::string> live = hotBreeds();
    ASSERT_TRUE(live.count("SHFE BU"));

    // The 2020 main contract of asphalt has no counterpart among today's contracts.
    centre->SetReplay(At(2020, 3, 5, 9, 30), 0, At(2020, 3, 5, 15, 0));
    const std::map<std::string, std::string> replayed = hotBreeds();
    centre->SetReplay(0, 0, 0);
    std::string missing;
    for (const auto& [breed, month] : live)
        if (!replayed.count(breed))
            missing += breed + " ";
    EXPECT_EQ(missing, "") << "a breed without its row";
    ASSERT_TRUE(replayed.count("SHFE BU"));
    EXPECT_EQ(replayed.at("SHFE BU").substr(0, 2), "20") << replayed.at("SHFE BU");
    EXPECT_EQ(hotBreeds(), live) << "back to today's list after the replay";
}

TEST_F(FailurePaths, DailyHistoryReachesADayLongPast)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    std::vector<DC_KData> days, minutes;
    // Each load gives up after its own bound while the download goes on; on
    // a loaded machine the day file of six years may take longer than that.
    const auto loaded = [&](int type, std::vector<DC_KData>& bars) {
        return WaitUntil(
            [&] {
                bars.clear();
                return centre->LoadHistoryBars(contract, 20200508, type, 1, &bars);
            },
            120000);
    };
    ASSERT_TRUE(loaded(5, days));
    ASSERT_TRUE(loaded(3, minutes));
    ASSERT_FALSE(minutes.empty());
    bool dayBefore = false;
    for (const DC_KData& bar : days)
        dayBefore |= bar.TradingDay == 20200507;
    EXPECT_TRUE(dayBefore) << "a daily chart of a 2020 replay has its history, as the minute charts do";
}

namespace {

// A centre left running from Monday afternoon into Wednesday: its own wqsim,
// whose clock the test moves on.
class FailurePathsAcrossDays : public FailurePaths {
protected:
    static void SetUpTestSuite() { StartWqsim(13, "2026-12-14 14:00:00"); }
    void TearDown() override
    {
        FailurePaths::TearDown();
        Control("/_wqsim/clock?set=2026-12-14+14:00:00");
        RefreshServerClock();
    }
    static std::set<int> TradingDays(const std::vector<DC_KData>& bars)
    {
        std::set<int> days;
        for (const DC_KData& bar : bars)
            days.insert(bar.TradingDay);
        return days;
    }
};

TEST_F(FailurePathsAcrossDays, HistoryAskedOnALaterTradingDayHasTheDaysBetween)
{
    ASSERT_EQ(Login(sim->Ports().quote), kFullSequence);
    const DC_Contract contract = NightContract();
    // Monday: a chart reads the day file and December's minute file.
    DC_BarRequest days, minutes;
    ASSERT_EQ(RequestUntilAnswered(contract, PERIOD_DAY, 1, &days, 100), DC_OK);
    ASSERT_EQ(RequestUntilAnswered(contract, PERIOD_MINUTE, 5, &minutes, 300), DC_OK);
    ASSERT_TRUE(TradingDays(days.Bars).count(20261211));

    // Wednesday: the centre's clock follows the time service.
    Control("/_wqsim/clock?set=2026-12-16+14:00:00");
    ASSERT_TRUE(RefreshServerClock());
    ASSERT_GE(centre->GetServerTime(true), At(2026, 12, 16, 14, 0));

    // History of both growing files holds Monday and Tuesday now.
    std::vector<DC_KData> daysNow, minutesNow;
    ASSERT_TRUE(centre->LoadHistoryBars(contract, 20261216, PERIOD_DAY, 1, &daysNow));
    ASSERT_TRUE(centre->LoadHistoryBars(contract, 20261216, PERIOD_MINUTE, 1, &minutesNow));
    for (const auto* bars : {&daysNow, &minutesNow}) {
        const std::set<int> seen = TradingDays(*bars);
        EXPECT_TRUE(seen.count(20261214) && seen.count(20261215))
            << (bars == &daysNow ? "day" : "minute") << " history ends on trading day "
            << (seen.empty() ? 0 : *seen.rbegin());
    }
}

}  // namespace
