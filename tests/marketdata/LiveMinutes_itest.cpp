// Charts of several contracts opened while the market trades, held through
// lost quote links or not, against wqsim's own one-minute file of the day:
// once the market stands still, every finished minute of a 1-minute chart
// holds the file's minute, every finished five minutes the file's minutes
// summed, and the day's candle the day's volume, lot for lot: the minute a
// chart was opened in and the minutes the links came back in included.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ServerClock.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

struct Period {
    int type;
    int count;
    int wanted;
};
const Period kCharts[] = {{PERIOD_MINUTE, 1, 300}, {PERIOD_MINUTE, 5, 200}, {PERIOD_DAY, 1, 100}};

const std::pair<const char*, const char*> kContracts[] = {{"SHFE", "CU"}, {"SHFE", "RB"}, {"DCE", "M"},
                                                          {"ZCE", "SR"},  {"DCE", "I"},   {"SHFE", "AG"},
                                                          {"ZCE", "CF"},  {"DCE", "P"}};

class ChartsListener : public SeriesNoticeListener {
public:
    static std::string NameOf(DC_Contract contract, int type, int count)
    {
        return GetContractKey(contract) + " " + CBarSeries::MakeKey(type, count, 1);
    }

    // The series named that had no ready notice after the first `from`,
    // with the flags of the notices they had.
    std::string NotReady(std::size_t from, const std::set<std::string>& names)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::map<std::string, std::string> flags;
        for (const std::string& name : names)
            flags[name];
        for (std::size_t i = from; i < notices.size(); ++i)
            if (flags.count(notices[i].second))
                flags[notices[i].second] += " " + std::to_string(notices[i].first);
        std::string out;
        for (const auto& [name, seen] : flags)
            if (seen.find(" " + std::to_string(DC_BARS_READY)) == std::string::npos)
                out += name + ":" + seen + ";";
        return out;
    }
};

// What the centre holds of one contract once the market stands still.
struct Held {
    std::string line;  // wqsim's subscription line
    std::string fileObject;  // of wqsim's minute file of the day's month
    std::vector<DC_KData> minutes, fives, days;
    int volume = 0;    // wqsim's cumulative volume of the day
    int tradingDay = 0;
};

std::string Clock(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &parts);
    return text;
}

class LiveMinutes : public WqsimCentreSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(17, "2026-12-14 10:40:35"); }
    // Opens the 1-minute, 5-minute and daily charts of the first n contracts
    // one after the other, as a user does; a request that failed is asked
    // again, as a chart does.
    void OpenCharts(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            contracts.push_back(ChartedMainContract(*centre, kContracts[i].first, kContracts[i].second));
        for (const DC_Contract& contract : contracts) {
            for (const Period& p : kCharts) {
                int type = p.type, count = p.count;
                NormalizePeriod(type, count);
                const std::string name = ChartsListener::NameOf(contract, type, count);
                names.insert(name);
                DC_BarRequest io;
                const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
                for (;;) {
                    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no bars for " << name;
                    const std::size_t from = listener.NoticeCount();
                    const int r = centre->RequestBars(&listener, &contract, p.type, p.count, &io, p.wanted);
                    if (r == DC_OK)
                        break;
                    ASSERT_EQ(r, DC_ACCEPTED);
                    ASSERT_NE(listener.WaitNoticeOf(name, from, kUnanswered), 1) << name << " was never answered";
                }
            }
        }
        lastEvent = centre->GetServerTime(false);
    }
    // The link drops while the market trades and comes back at once; every
    // chart is given its series again (or, when the next link is lost at
    // once, the reloads run on meanwhile).
    void LoseTheLink(bool waitForTheCharts = true)
    {
        Control("/_wqsim/fault?quote.unreachable=1");
        // The centre stays without its link until it is told to reconnect.
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->IsConnected() && std::chrono::steady_clock::now() < deadline)
            listener.WaitStatuses([](const auto&) { return false; }, 50ms);  // a bounded wait for the loss
        ASSERT_FALSE(centre->IsConnected()) << "the link never dropped: " << Control("/_wqsim/state");
        Control("/_wqsim/fault?clear=1");
        const std::size_t before = listener.NoticeCount();
        // A try that finds wqsim not yet listening again is followed by another.
        ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered))
            << "the link never came back: " << Control("/_wqsim/state");
        if (waitForTheCharts) {
            ASSERT_TRUE(listener.WaitAllReady(before, names, kUnanswered))
                << "not every chart was given its series again: " << listener.NotReady(before, names);
        }
        lastEvent = centre->GetServerTime(false);
    }
    // The market trades into the minute after the last opening or
    // reconnection, then stands still; the centre takes wqsim's last quotes.
    void HoldTheMarket()
    {
        const std::int64_t next = lastEvent - lastEvent % 60 + 60;
        // The minute need not trade through in real time: the market runs
        // on from its last seconds. The quotes skipped are all of that
        // minute, and the next quote's volume brings their trades into it,
        // where wqsim's minute file has them too.
        const std::int64_t market = WqsimClock();
        if (market >= next - 60 && market < next - 15)
            MarketRunsFrom(next - 8);
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->GetServerTime(false) < next + 2 && std::chrono::steady_clock::now() < deadline)
            listener.WaitStatuses([](const auto&) { return false; }, 200ms);  // a bounded wait for the clock
        Control("/_wqsim/clock?hold=1");
        for (const DC_Contract& c : contracts) {
            Held h;
            DC_Contract copy = c;
            const std::string month(copy.Month);
            h.line = std::string(copy.Breed->Exchange->Code) + "|" + copy.SeriesCode + "|" + month.substr(month.size() - 2);
            const WqsimQuotes quotes = ReadWqsimQuotes(sim->Ports().quote, {h.line});
            ASSERT_EQ(quotes.count(h.line), 1u) << h.line;
            h.volume = std::stoi(quotes.at(h.line)[15]);
            h.tradingDay = std::stoi(quotes.at(h.line)[0]);
            h.fileObject = MinuteFileObject(copy.Breed->Exchange->Code, copy.SeriesCode, month, h.tradingDay / 100);
            heldMinute = std::max<std::int64_t>(heldMinute, std::stoll(quotes.at(h.line)[4]) / 60 * 60);
            // wqsim pushes every quote a busy connection owes, after the day
            // answers it is still building: as long as they take.
            DC_ContractQuote quote{};
            const auto pushed = std::chrono::steady_clock::now() + kUnanswered;
            while (quote.Quote.Volume != h.volume && std::chrono::steady_clock::now() < pushed) {
                listener.WaitStatuses([](const auto&) { return false; }, 100ms);  // a bounded wait for the last pushes
                centre->SubscribeQuote(nullptr, &c, &quote, 1);
            }
            ASSERT_EQ(quote.Quote.Volume, h.volume) << h.line << ": the last pushes did not come";
            CContractStore* store = centre->FindStore(c);
            ASSERT_NE(store, nullptr);
            auto bars = [store](int type, int count) {
                auto* s = static_cast<CBarSeries*>(store->FindSeries(CBarSeries::MakeKey(type, count, 1)));
                return s ? s->Bars() : std::vector<DC_KData>();
            };
            h.minutes = bars(PERIOD_MINUTE, 1);
            h.fives = bars(PERIOD_MINUTE, 5);
            h.days = bars(PERIOD_DAY, 1);
            held.push_back(h);
        }
    }
    // Every finished minute and five minutes of the trading day, and the
    // day's candle, against wqsim's minute file (read with wqsim's clock on
    // the next trading day, when the day's file is whole). Empty when all agree;
    // otherwise each difference in lots, and their sum.
    std::string AgainstWqsimsMinuteFile()
    {
        StopCentre();
        SetClock("2026-12-15 12:00:00", true);
        std::ostringstream out;
        int lots = 0;
        auto differ = [&](const Held& h, const std::string& what, int shown, int file) {
            out << h.line << " " << what << ": " << shown << " against the file's " << file << "\n";
            lots += std::abs(shown - file);
        };
        for (const Held& h : held) {
            std::string error;
            const std::vector<FileMinute> file = ReadWqsimMinuteFile(*sim, h.fileObject, &error);
            std::map<std::int64_t, int> minutes, fives;
            for (const FileMinute& m : file) {
                if (m.tradingDay != h.tradingDay || m.time >= heldMinute)
                    continue;
                minutes[m.time / 60 * 60] += m.volume;
                fives[m.time / 300 * 300] += m.volume;
            }
            if (minutes.empty()) {
                out << h.line << ": wqsim's minute file holds none of the day " << h.tradingDay << " " << error
                    << "\n";
                continue;
            }
            std::map<std::int64_t, int> shown, shownFives;
            for (const DC_KData& b : h.minutes)
                if (b.TradingDay == h.tradingDay && b.Time < heldMinute)
                    shown[b.Time] = b.Volume;
            for (const DC_KData& b : h.fives)
                if (b.TradingDay == h.tradingDay)
                    shownFives[b.Time] = b.Volume;
            for (const auto& [t, v] : minutes)
                if (shown[t] != v)
                    differ(h, "minute " + Clock(t), shown[t], v);
            for (const auto& [t, v] : shown)
                if (!minutes.count(t))
                    differ(h, "minute " + Clock(t) + " (not in the file)", v, 0);
            for (const auto& [t, v] : fives)
                if (t + 300 <= heldMinute && shownFives[t] != v)
                    differ(h, "five minutes from " + Clock(t), shownFives[t], v);
            const int day = h.days.empty() ? 0 : h.days.back().Volume;
            if (day != h.volume)
                differ(h, "day", day, h.volume);
        }
        if (lots > 0)
            out << lots << " lots off in all";
        return out.str();
    }

    ChartsListener listener;
    std::vector<DC_Contract> contracts;
    std::set<std::string> names;
    std::int64_t lastEvent = 0;
    std::int64_t heldMinute = 0;
    std::vector<Held> held;
};

TEST_F(LiveMinutes, ChartsOpenedWhileTheMarketTradesHoldWqsimsMinutes)
{
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, "2026-12-14 10:40:35"));
    ASSERT_NO_FATAL_FAILURE(OpenCharts(6));
    ASSERT_NO_FATAL_FAILURE(HoldTheMarket());
    EXPECT_EQ(AgainstWqsimsMinuteFile(), "");
}

TEST_F(LiveMinutes, ChartsHeldThroughThreeLostLinksHoldWqsimsMinutes)
{
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, "2026-12-14 13:45:10"));
    ASSERT_NO_FATAL_FAILURE(OpenCharts(6));
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(LoseTheLink());
    ASSERT_NO_FATAL_FAILURE(HoldTheMarket());
    EXPECT_EQ(AgainstWqsimsMinuteFile(), "");
}

TEST_F(LiveMinutes, ChartsHeldThroughFourLinksLostWithinTwentySecondsHoldWqsimsMinutes)
{
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, "2026-12-14 14:10:05"));
    ASSERT_NO_FATAL_FAILURE(OpenCharts(8));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(LoseTheLink(i == 3));
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_NO_FATAL_FAILURE(HoldTheMarket());
    EXPECT_EQ(AgainstWqsimsMinuteFile(), "") << "four lost links in " << took.count() << " s";
}

}  // namespace
