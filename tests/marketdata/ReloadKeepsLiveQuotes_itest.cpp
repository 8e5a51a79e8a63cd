// The reload that follows a chart's first load which went on without the
// day's quotes (they came late) keeps every trade that the live quotes
// brought while its day's quotes were on the way: once the market stands
// still, today's minutes hold wqsim's whole volume of the day. wqsim answers
// the day's quotes three seconds after it read them here, and pushes the
// trades of those seconds right after its answer.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/WqsimServices.h"

namespace reload_keeps_quotes {

using namespace std::chrono_literals;

// Only a hang goes past this: the centre owes every answer long before.
constexpr auto kUnanswered = 5min;
constexpr int kUnansweredMs = 300000;
constexpr int kToday = 20261214;

class MinutesListener : public RecordingNotify {
public:
    int OnBars(int, const DC_BarsNotice*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++notices;
        changed.notify_all();
        return 0;
    }
    void OnTraces(const DC_ContractQuote*) override {}
    int Notices()
    {
        std::lock_guard<std::mutex> guard(lock);
        return notices;
    }
    bool WaitNoticeAfter(int seen, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return notices > seen; });
    }
    int notices = 0;
};

class ReloadKeepsLiveQuotes : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(23, "2026-12-14 09:40:00"); }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=0");
        centre = StartDemoCentre(*sim, dir.path(), listener);
        ASSERT_TRUE(listener.WaitLoginEnd(kUnanswered));
        ASSERT_EQ(listener.Statuses().back().first, DC_STATUS_READY);
        contract = ChartedMainContract(*centre, "SHFE", "CU");
        DC_Contract copy = contract;
        const std::string month(copy.Month);
        line = std::string(copy.Breed->Exchange->Code) + "|" + copy.SeriesCode + "|" + month.substr(month.size() - 2);
    }
    void TearDown() override
    {
        if (centre)
            centre->Shutdown();
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=0");
    }
    // Asks as a chart does until the minutes are there.
    void LoadMinutes()
    {
        DC_BarRequest io;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (std::chrono::steady_clock::now() < deadline) {
            const int seen = listener.Notices();
            const int r = centre->RequestBars(&listener, &contract, PERIOD_MINUTE, 1, &io, 300);
            if (r == DC_OK)
                return;
            ASSERT_EQ(r, DC_ACCEPTED);
            ASSERT_TRUE(listener.WaitNoticeAfter(seen, kUnanswered)) << "the minutes were never answered";
        }
        FAIL() << "no minutes";
    }
    // Today's minutes as a chart reads them whole.
    std::vector<DC_KData> TodaysMinutes()
    {
        std::vector<DC_KData> today;
        DC_BarRequest io;
        if (centre->RequestBars(&listener, &contract, PERIOD_MINUTE, 1, &io, 300) != DC_OK)
            return today;
        for (const DC_KData& bar : io.Bars)
            if (bar.TradingDay == kToday)
                today.push_back(bar);
        return today;
    }
    // The market stands still once the reload has taken the day's quotes;
    // the centre then holds wqsim's last quote. wqsim's volume of the day.
    int HoldTheMarketOnceReloaded()
    {
        EXPECT_TRUE(WaitUntil([&] { return HoldsTheMorning(); }, kUnansweredMs))
            << "the day's quotes never joined the minutes";
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=1");
        const WqsimQuotes held = ReadWqsimQuotes(sim->Ports().quote, {line});
        if (held.count(line) != 1) {
            ADD_FAILURE() << "wqsim holds no quote of " << line;
            return -1;
        }
        const int volume = std::stoi(held.at(line)[15]);
        DC_ContractQuote quote{};
        EXPECT_TRUE(WaitUntil([&] {
            centre->SubscribeQuote(nullptr, &contract, &quote, 1);
            return quote.Quote.Volume == volume;
        }, kUnansweredMs)) << line << ": the last pushes did not come";
        return volume;
    }
    // The day session's first minute comes only with the day's quotes.
    bool HoldsTheMorning()
    {
        for (const DC_KData& bar : TodaysMinutes())
            if (bar.Time == At(9, 0))
                return true;
        return false;
    }
    static std::int64_t At(int h, int mi)
    {
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 11;
        tm.tm_mday = 14;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }
    void ExpectTheDaysWholeVolume(int volume)
    {
        ASSERT_GT(volume, 0);
        // The last pushes reach the series after the quote: read until they add up or a hang.
        int sum = 0;
        WaitUntil([&] {
            sum = 0;
            for (const DC_KData& bar : TodaysMinutes())
                sum += bar.Volume;
            return sum == volume;
        }, 30000);
        EXPECT_EQ(sum, volume) << "today's minutes miss " << volume - sum << " of wqsim's day volume " << volume;
    }

    TestProgramDir dir;
    MinutesListener listener;
    std::unique_ptr<CTickvault> centre;
    DC_Contract contract{};
    std::string line;
};

TEST_F(ReloadKeepsLiveQuotes, AFirstLoadWithoutItsLateDayQuotesKeepsTheTradesUntilTheyCome)
{
    DC_ContractQuote quote{};
    centre->SubscribeQuote(&listener, &contract, &quote, 1);
    // The first ask for the day's quotes goes unanswered: the minutes show
    // their history without them, and a reload follows.
    Control("/_wqsim/fault?quote.drop=DRMX");
    LoadMinutes();
    ASSERT_FALSE(HoldsTheMorning()) << "the day's quotes came with the history: nothing was late";
    Control("/_wqsim/fault?clear=1");
    Control("/_wqsim/fault?quote.delay=3000");
    ExpectTheDaysWholeVolume(HoldTheMarketOnceReloaded());
}

} // namespace reload_keeps_quotes
