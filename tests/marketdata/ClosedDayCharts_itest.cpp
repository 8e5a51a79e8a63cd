// Charts open before the close whose series are emptied after it (a replay
// stopped, a lost link that reloads them), read at the edges of the market's
// day (after the close, before the night opens, after the night's end), for
// breeds with and without a night, against wqsim's own one-minute file: the
// closed day holds every minute of the file, lot for lot, in every period
// (1 and 5 minutes, the day and the week), and never one bar of the day's
// whole volume; a night already traded holds the file's minutes up to now.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kBeforeTheClose = "2026-12-14 14:50:00";
constexpr int kMonday = 20261214;
constexpr int kTuesday = 20261215;

enum class Road { ReplayStopped, LinkLost };

struct Edge {
    const char* name;
    const char* exchange;
    const char* breed;
    const char* clock;  // the market's clock once the series are emptied, held
    Road road;
    int night;          // a trading day whose night has traded by then, or 0
};

void PrintTo(const Edge& edge, std::ostream* out)
{
    *out << edge.name;
}

struct ChartPeriod {
    int type;
    int count;
    int wanted;
};
const ChartPeriod kPeriods[] = {{PERIOD_MINUTE, 1, 1000}, {PERIOD_MINUTE, 5, 300}, {PERIOD_DAY, 1, 100},
                                {PERIOD_WEEK, 1, 50}};

std::string ClockText(std::int64_t t)
{
    return tickfold::CstText(t, "%m-%d %H:%M");
}

// What the file holds of one trading day, folded as each period folds it.
struct FileDay {
    std::map<std::int64_t, int> minutes, fives;
    int volume = 0;
    float high = 0, low = 0;
};

class ClosedDayCharts : public WqsimCentreSuite, public ::testing::WithParamInterface<Edge> {
protected:
    static void SetUpTestSuite() { StartWqsim(41, kBeforeTheClose); }

    std::string NameOf(int type, int count)
    {
        NormalizePeriod(type, count);
        DC_Contract copy = contract;
        return GetContractKey(copy) + " " + CBarSeries::MakeKey(type, count, 1);
    }
    // Asks for the period's bars as a chart does until they are there.
    std::vector<DC_KData> Open(const ChartPeriod& p)
    {
        const std::string name = NameOf(p.type, p.count);
        DC_BarRequest io;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t from = listener.NoticeCount();
            const int r = centre->RequestBars(&listener, &contract, p.type, p.count, &io, p.wanted);
            if (r == DC_OK)
                return io.Bars;
            EXPECT_EQ(r, DC_ACCEPTED) << name;
            if (r != DC_ACCEPTED || listener.WaitNoticeOf(name, from, kUnanswered) == 1)
                break;
        }
        ADD_FAILURE() << "no bars for " << name;
        return {};
    }
    void OpenCharts()
    {
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        for (const ChartPeriod& p : kPeriods)
            ASSERT_FALSE(Open(p).empty()) << NameOf(p.type, p.count);
    }
    // What the series of each period hold now, read as a chart reads them.
    void ReadCharts()
    {
        for (const ChartPeriod& p : kPeriods)
            held[NameOf(p.type, p.count)] = Open(p);
    }
    // A market replay of today started and stopped: every store is emptied
    // and the charts ask for their bars anew.
    void StopAReplay()
    {
        const std::int64_t now = centre->GetServerTime(true);
        {
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.resets.clear();
        }
        centre->SetReplay(now - 600, 0, now);
        centre->SetReplay(0, 0, 0);
        ASSERT_TRUE(listener.Wait([&] { return listener.resets.size() >= 2; }, kUnanswered))
            << "the replay's start and stop were not told";
    }
    // The quote link is lost and comes back; the series are reloaded.
    void LoseTheLink()
    {
        std::set<std::string> names;
        for (const ChartPeriod& p : kPeriods)
            names.insert(NameOf(p.type, p.count));
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(PollFor([&] { return !centre->IsConnected(); })) << "the link never dropped";
        Control("/_wqsim/fault?clear=1");
        const std::size_t before = listener.NoticeCount();
        ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";
        ASSERT_TRUE(listener.WaitAllReady(before, {NameOf(PERIOD_MINUTE, 1), NameOf(PERIOD_DAY, 1)}, kUnanswered))
            << "the series were not reloaded";
    }
    template <class Pred>
    bool PollFor(Pred pred)
    {
        return listener.PollFor(pred, kUnanswered);
    }

    // The file's minutes of the day before the time.
    static FileDay Fold(const std::vector<FileMinute>& file, int day, std::int64_t before)
    {
        FileDay out;
        for (const FileMinute& m : file) {
            if (m.tradingDay != day || m.time >= before)
                continue;
            const std::int64_t t = m.time / 60 * 60;
            out.minutes[t] += m.volume;
            out.fives[t / 300 * 300] += m.volume;
            out.high = out.volume == 0 ? m.high : std::max(out.high, m.high);
            out.low = out.volume == 0 ? m.low : std::min(out.low, m.low);
            out.volume += m.volume;
        }
        return out;
    }
    // Empty when the bars of the day are the file's buckets, one for one.
    static std::string Differences(const std::string& what, const std::map<std::int64_t, int>& file,
                                   const std::vector<DC_KData>& bars, int day)
    {
        std::map<std::int64_t, int> shown;
        for (const DC_KData& b : bars)
            if (b.TradingDay == day)
                shown[b.Time] += b.Volume;
        std::ostringstream out;
        int off = 0;
        auto tell = [&](std::int64_t t, int shownVolume, const std::string& against) {
            if (++off <= 5)
                out << what << " " << ClockText(t) << ": " << shownVolume << " " << against << "\n";
        };
        for (const auto& [t, v] : file) {
            auto it = shown.find(t);
            if (it == shown.end() || it->second != v)
                tell(t, it == shown.end() ? 0 : it->second, "against the file's " + std::to_string(v));
        }
        for (const auto& [t, v] : shown)
            if (!file.count(t))
                tell(t, v, "not in the file");
        if (off)
            out << what << ": " << off << " of " << file.size() << " off, " << shown.size() << " shown\n";
        return out.str();
    }
    // The day's candle: the file's day whole.
    static std::string DayDifferences(const std::string& what, const FileDay& file, const std::vector<DC_KData>& bars,
                                      int day, int volume)
    {
        std::ostringstream out;
        int n = 0;
        for (const DC_KData& b : bars) {
            if (b.TradingDay != day)
                continue;
            ++n;
            if (b.Volume != volume || b.High != file.high || b.Low != file.low)
                out << what << " " << day << ": " << b.Volume << " lots, " << b.High << "-" << b.Low
                    << ", the file's " << volume << ", " << file.high << "-" << file.low << "\n";
        }
        if (n != 1)
            out << what << " " << day << ": " << n << " bars\n";
        return out.str();
    }

    SeriesNoticeListener listener;
    DC_Contract contract{};
    std::map<std::string, std::vector<DC_KData>> held;
};

TEST_P(ClosedDayCharts, EveryPeriodHoldsTheDayAsWqsimsFileHoldsIt)
{
    const Edge& edge = GetParam();
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, kBeforeTheClose, true));
    contract = ChartedMainContract(*centre, edge.exchange, edge.breed);
    ASSERT_TRUE(contract.Breed);
    ASSERT_NO_FATAL_FAILURE(OpenCharts());

    SetClock(edge.clock, true);
    if (edge.road == Road::ReplayStopped)
        ASSERT_NO_FATAL_FAILURE(StopAReplay());
    else
        ASSERT_NO_FATAL_FAILURE(LoseTheLink());
    ASSERT_NO_FATAL_FAILURE(ReadCharts());
    const std::int64_t now = centre->GetServerTime(true);
    const std::string month(contract.Month);
    const std::string object = MinuteFileObject(edge.exchange, contract.SeriesCode, month, kMonday / 100);
    const std::string minuteKey = NameOf(PERIOD_MINUTE, 1), fiveKey = NameOf(PERIOD_MINUTE, 5),
                      dayKey = NameOf(PERIOD_DAY, 1), weekKey = NameOf(PERIOD_WEEK, 1);
    StopCentre();

    // The night's minutes are in wqsim's file once its day has closed.
    std::string error;
    if (edge.night)
        SetClock("2026-12-15 15:30:00", true);
    const std::vector<FileMinute> file = ReadWqsimMinuteFile(*sim, object, &error);
    ASSERT_FALSE(file.empty()) << error;
    std::string off;
    int week = 0;
    for (int day : {kMonday, edge.night}) {
        if (!day)
            continue;
        const FileDay fileDay = Fold(file, day, now);
        ASSERT_FALSE(fileDay.minutes.empty()) << "wqsim's file holds nothing of " << day;
        week += fileDay.volume;
        off += Differences("minute", fileDay.minutes, held[minuteKey], day);
        off += Differences("five minutes", fileDay.fives, held[fiveKey], day);
        off += DayDifferences("day", fileDay, held[dayKey], day, fileDay.volume);
    }
    int shownWeek = 0;
    for (const DC_KData& b : held[weekKey])
        if (b.TradingDay == kMonday)
            shownWeek = b.Volume;
    if (shownWeek != week)
        off += "week: " + std::to_string(shownWeek) + " lots, the file's " + std::to_string(week) + "\n";
    EXPECT_EQ(off, "");
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ClosedDayCharts,
    ::testing::Values(
        Edge{"AfterTheCloseReplayStopped", "SHFE", "RB", "2026-12-14 15:05:00", Road::ReplayStopped, 0},
        Edge{"AfterTheCloseLinkLost", "SHFE", "RB", "2026-12-14 15:05:00", Road::LinkLost, 0},
        Edge{"BeforeTheNightReplayStopped", "SHFE", "RB", "2026-12-14 20:10:00", Road::ReplayStopped, 0},
        Edge{"BeforeTheNightLinkLost", "SHFE", "RB", "2026-12-14 20:10:00", Road::LinkLost, 0},
        Edge{"WithoutANightReplayStopped", "DCE", "JD", "2026-12-14 20:10:00", Road::ReplayStopped, 0},
        Edge{"WithoutANightLinkLost", "DCE", "JD", "2026-12-14 15:05:00", Road::LinkLost, 0},
        Edge{"AfterTheNightsEndReplayStopped", "SHFE", "CU", "2026-12-15 03:00:00", Road::ReplayStopped, kTuesday},
        Edge{"AfterTheNightsEndLinkLost", "SHFE", "CU", "2026-12-15 03:00:00", Road::LinkLost, kTuesday}),
    [](const ::testing::TestParamInfo<Edge>& info) { return std::string(info.param.name); });

}  // namespace
