// The whole login and initialisation sequence, and bars built from history
// and live quotes, against wqsim on free ports.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

using Statuses = std::vector<RecordingNotify::Entry>;

namespace {

constexpr const char* kClock = "2026-12-14 09:30:00";  // a Monday inside the day session
constexpr int kToday = 20261214;

const Statuses kFullSequence = {
    {0, "开始登录"},       {0, "登录行情服务器"}, {0, "登录成功"},       {0, "查询品种信息"},
    {0, "查询合约信息"},   {0, "初始化数据中心"}, {0, "初始化主力合约"}, {1, "数据初始化完毕"},
};

// Records the bar notices too.
class BarsListener : public RecordingNotify {
public:
    int OnBars(int flag, const DC_BarsNotice* notice) override
    {
        std::lock_guard<std::mutex> guard(lock);
        notices.push_back({flag, notice->PeriodType, notice->PeriodCount,
                           std::vector<DC_KData>(notice->Bars, notice->Bars + notice->Count)});
        changed.notify_all();
        return 0;
    }
    struct Notice {
        int flag, type, count;
        std::vector<DC_KData> bars;
    };
    // Waits for a notice of the series of (type, count) after the first `seen` ones.
    bool WaitNotice(std::size_t& seen, int type, int count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            for (; seen < notices.size(); ++seen) {
                if (notices[seen].type == type && notices[seen].count == count) {
                    ++seen;
                    return true;
                }
            }
            return false;
        });
    }
    bool WaitHistory(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return !history.empty(); });
    }
    std::vector<Notice> notices;
};

class LoginSequence : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(11, kClock); }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        Control("/_wqsim/fault?clear=1");
        centre = MakeCentreOn(*sim, dir.path(), listener);
    }
    void TearDown() override
    {
        if (centre)
            centre->Shutdown();
    }
    Statuses Login(const char* type, const char* account, const char* password, const char* phone = "",
                   const char* random = "")
    {
        DC_LoginInfo user;
        user.LoginType = type;
        user.Account = account;
        user.Password = password;
        user.Phone = phone;
        user.Random = random;
        user.ServerAddress = "127.0.0.1";
        user.ServerPort = sim->Ports().quote;
        centre->Login(user);
        EXPECT_TRUE(listener.WaitLoginEnd(std::chrono::seconds(30)));
        return listener.Statuses();
    }
    // Logs in and waits for the server clock; the main contract of the
    // SHFE as the chart control asks for its bars.
    void LogInForCharts(DC_Contract* contract)
    {
        ASSERT_EQ(Login("1", "demo", "demo"), kFullSequence);
        *contract = MainContract();
        contract->KeyTag = 1;
        // The server clock is set from the time service soon after the centre
        // starts; the market clock is this morning whatever the machine's time.
        const std::int64_t marketStart = At(2026, 12, 14, 9, 30);  // kClock
        EXPECT_TRUE(WaitUntil([&] { return std::llabs(centre->GetServerTime(true) - marketStart) <= 600; }, 30000));
        ASSERT_LE(std::llabs(centre->GetServerTime(true) - marketStart), 600);
    }
    DC_Contract MainContract()
    {
        DC_Contract hot[64];
        int n = centre->GetBlockContracts(hot, 64, "HOT");
        EXPECT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(hot[i].Breed->Exchange->Code, "SHFE") == 0)
                return hot[i];
        }
        return hot[0];
    }

    TestProgramDir dir;
    BarsListener listener;
    std::unique_ptr<CTickvault> centre;
};

// How long the day's quotes may take to join the history: a reload waits
// for them through a few tries; only a hang goes past this.
constexpr int kJoinBoundMs = 120000;

// The minutes of this morning (the series read whole again until they hold
// it) run without a gap from the day session's first minute, from the day's
// quotes, to the live ones.
void ExpectThisMorningJoined(CTickvault& centre, IDataCenterNotify* listener, const DC_Contract& contract)
{
    // Read whole, as a chart reads a series that was loaded again.
    DC_BarRequest io;
    const std::int64_t morning = At(2026, 12, 14, 9, 0);
    std::vector<std::int64_t> today;
    const auto joined = [&] {
        today.clear();
        io = DC_BarRequest();
        if (centre.RequestBars(listener, &contract, 3, 1, &io, 2000) != DC_OK)
            return false;
        for (const DC_KData& bar : io.Bars) {
            if (bar.Time >= morning)
                today.push_back(bar.Time);
        }
        return !today.empty() && today.front() == morning && today.size() >= 20u;
    };
    EXPECT_TRUE(WaitUntil(joined, kJoinBoundMs));
    ASSERT_FALSE(today.empty());
    EXPECT_EQ(today.front(), morning);
    ASSERT_GE(today.size(), 20u);
    for (std::size_t i = 1; i < today.size(); ++i) {
        std::int64_t step = today[i] - today[i - 1];
        EXPECT_TRUE(step == 60 || step == 15 * 60 + 60) << "gap before " << today[i];  // the 10:15 break
    }
}


TEST_F(LoginSequence, PasswordLoginRunsEveryStepInOrder)
{
    EXPECT_EQ(Login("1", "demo", "demo"), kFullSequence);
    EXPECT_TRUE(centre->IsConnected());
    EXPECT_EQ(centre->GetExchanges(nullptr, 0), 5);
    EXPECT_GT(centre->GetBlockContracts(nullptr, 0, "HOT"), 0);
    EXPECT_GT(centre->GetBlockContracts(nullptr, 0, "MI"), 0);

    // A reconnection logs in at the quote server and runs the second thread again.
    listener.statuses.clear();
    centre->Reconnect();
    ASSERT_TRUE(listener.WaitLoginEnd(std::chrono::seconds(30)));
    EXPECT_EQ(listener.Statuses(), (Statuses{{0, "登录成功"}, {0, "初始化数据中心"}, {1, "数据初始化完毕"}}));
}

TEST_F(LoginSequence, SmsLoginRunsEveryStepInOrder)
{
    EXPECT_EQ(Login("3", "13800000000", "", "13800000000", "123456"), kFullSequence);
}

TEST_F(LoginSequence, FailuresReportTheirCodeAndText)
{
    Statuses s = Login("1", "demo", "wrong");
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().first, -1);
    EXPECT_FALSE(centre->IsConnected());

    struct Case {
        const char* fault;
        int code;
        const char* text;
    } cases[] = {
        {"web.status-false=readAuthorize", -6, "数据中心初始化失败"},
        {"web.status-false=pcWriteAuthorize", -3, "访问数据中心失败"},
        {"store.404=MI.config", -3, "主力合约获取失败"},
        {"quote.drop=HYLB", -2, "获取合约信息失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TearDown();
        Control("/_wqsim/fault?clear=1");
        Control(std::string("/_wqsim/fault?") + c.fault);
        ClearHttpCookies();
        listener.statuses.clear();
        centre = std::make_unique<CTickvault>();
        centre->CreateStoreMap();
        centre->AddListener(&listener);
        s = Login("1", "demo", "demo");
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.back(), (RecordingNotify::Entry{c.code, c.text}));
    }
}

TEST_F(LoginSequence, BarsJoinHistoryAndLiveQuotes)
{
    DC_Contract contract;
    ASSERT_NO_FATAL_FAILURE(LogInForCharts(&contract));

    // The newest bar of each period carries today's trading day, or the first
    // day of today's week, month or season.
    const struct {
        int type, count, lastDay;
    } periods[] = {{3, 1, kToday},  {3, 5, kToday},  {3, 15, kToday},   {3, 30, kToday},   {4, 1, kToday},
                   {5, 1, kToday},  {6, 1, kToday},  {7, 1, 20261201}, {7, 3, 20261001}};
    std::size_t notices = 0;
    for (const auto& p : periods) {
        SCOPED_TRACE(std::to_string(p.type) + "/" + std::to_string(p.count));
        int type = p.type, count = p.count;
        NormalizePeriod(type, count);
        DC_BarRequest io;
        int r = DC_ACCEPTED;
        for (int ask = 0; ask < 5 && r == DC_ACCEPTED; ++ask) {
            r = centre->RequestBars(&listener, &contract, p.type, p.count, &io, 200);
            if (r == DC_ACCEPTED) {
                ASSERT_TRUE(listener.WaitNotice(notices, type, count, std::chrono::seconds(30)));
            }
        }
        ASSERT_EQ(r, DC_OK);
        // The day's quotes may come after the history (a busy machine or
        // server): the series are loaded again with them and say so.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return centre->RefreshBars(&contract, p.type, p.count, &io) == DC_OK && io.Count > 1 &&
                       io.Bars.back().TradingDay == p.lastDay;
            },
            kJoinBoundMs));
        ASSERT_GT(io.Count, 1);
        // Oldest first, no two bars at one time, and today's bars are there.
        for (int i = 1; i < io.Count; ++i)
            ASSERT_LT(io.Bars[i - 1].Time, io.Bars[i].Time) << i;
        EXPECT_EQ(io.Bars.back().TradingDay, p.lastDay);
    }

    // Minute bars of this morning run without a gap from the day session's
    // first minute to the live ones.
    DC_BarRequest minutes;
    for (int ask = 0; ask < 5 && centre->RequestBars(&listener, &contract, 3, 1, &minutes, 2000) != DC_OK; ++ask)
        ASSERT_TRUE(listener.WaitNotice(notices, 3, 1, std::chrono::seconds(30)));
    ASSERT_GT(minutes.Count, 0);
    ExpectThisMorningJoined(*centre, &listener, contract);

    // By date: the bars of a past day come through OnHistoryBars.
    EXPECT_EQ(centre->RequestBarsByDate(&listener, &contract, 20261211, 100, 3, 5), DC_ACCEPTED);
    ASSERT_TRUE(listener.WaitHistory(std::chrono::seconds(30)));
    EXPECT_EQ(listener.history.front().first, 20261211);
    EXPECT_FALSE(listener.history.front().second.empty());  // bars came

    // The history files are cached below "\data\".
    bool cached = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path() + "/data"))
        cached |= e.is_regular_file();
    EXPECT_TRUE(cached);
}

TEST_F(LoginSequence, MinuteBarsTakeTheDaysQuotesThatCameAfterTheirHistory)
{
    DC_Contract contract;
    ASSERT_NO_FATAL_FAILURE(LogInForCharts(&contract));
    // The quote server leaves the ask for the day's quotes unanswered: the
    // first load shows the history without them once the centre's wait is over.
    Control("/_wqsim/fault?quote.drop=DRMX");
    DC_BarRequest minutes;
    std::size_t notices = 0;
    for (int ask = 0; ask < 5 && centre->RequestBars(&listener, &contract, 3, 1, &minutes, 2000) != DC_OK; ++ask)
        ASSERT_TRUE(listener.WaitNotice(notices, 3, 1, std::chrono::seconds(60)));
    ASSERT_GT(minutes.Count, 0);
    const std::int64_t morning = At(2026, 12, 14, 9, 0);
    for (const DC_KData& bar : minutes.Bars)
        ASSERT_NE(bar.Time, morning) << "the day's quotes came with the history: nothing was late";
    // From now on the server answers: the day joins the minutes shown.
    Control("/_wqsim/fault?clear=1");
    ExpectThisMorningJoined(*centre, &listener, contract);
}

}  // namespace
