// Periods made from a held base series (five minutes from the 1-minute
// series, weeks from the daily series) and opened while that base waits for
// a reload whose day's quotes come late: at a first load whose ask for the
// day's quotes went unanswered, and after a lost link. Each of three
// contracts has its periods opened at another moment of the wait. Once the
// market stands still, every bar of the day of every period is the fold of
// wqsim's own tick file of the day (read once the day has ended), and a
// chart opened while its bars lacked the day heard that the day is missing.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/TickFileFold.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kUnansweredMs = 300000;
constexpr int kMonday = 20261214;  // the first trading day of its week
const std::pair<const char*, const char*> kContracts[] = {{"SHFE", "CU"}, {"SHFE", "RB"}, {"DCE", "M"}};

class Listener : public SeriesNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override {}
    bool Has(const std::string& name, int flag, std::size_t from)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (std::size_t i = from; i < notices.size(); ++i)
            if (notices[i].second == name && notices[i].first == flag)
                return true;
        return false;
    }
};

struct Charted {
    DC_Contract contract{};
    std::string key;   // the contract key, as notices name it
    std::string line;  // wqsim's subscription line
    std::string tickObject;
    int volume = 0;  // wqsim's cumulative volume of the day once the market stands still
    std::vector<DC_KData> minutes, fives, weeks;
    std::string openedWhen;
};

class MergedDuringReload : public WqsimCentreSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(29, "2026-12-14 09:40:00"); }
    void StartCentre(const char* clock)
    {
        ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, clock));
        for (const auto& [exchange, breed] : kContracts) {
            Charted c;
            c.contract = ChartedMainContract(*centre, exchange, breed);
            ASSERT_TRUE(c.contract.Breed) << breed;
            DC_Contract copy = c.contract;
            c.key = GetContractKey(copy);
            const std::string month(copy.Month);
            const std::string mm = month.substr(month.size() - 2);
            c.line = std::string(exchange) + "|" + copy.SeriesCode + "|" + mm;
            c.tickObject = std::string("dig/") + exchange + "/" + copy.SeriesCode + "/" + mm + "/" +
                           std::to_string(kMonday) + ".tick";
            charted.push_back(c);
        }
        // The reloads ask in the order of the contract keys.
        std::sort(charted.begin(), charted.end(), [](const Charted& a, const Charted& b) { return a.key < b.key; });
    }
    static std::string Name(const Charted& c, int type, int count) { return c.key + " " + CBarSeries::MakeKey(type, count, 1); }
    // Asks as a chart does until the bars are there: the bars, and whether
    // the answer told that the day is missing.
    std::vector<DC_KData> Open(const Charted& c, int type, int count, bool* toldMissing = nullptr)
    {
        const std::string name = Name(c, type, count);
        DC_BarRequest io;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t from = listener.NoticeCount();
            const int r = centre->RequestBars(&listener, &c.contract, type, count, &io, 120);
            if (r == DC_OK) {
                if (toldMissing)
                    *toldMissing = listener.Has(name, DC_BARS_DAY_MISSING, from);
                return io.Bars;
            }
            EXPECT_EQ(r, DC_ACCEPTED) << name;
            if (r != DC_ACCEPTED)
                break;
            EXPECT_NE(listener.WaitNoticeOf(name, from, kUnanswered), 1) << name << " was never answered";
        }
        ADD_FAILURE() << "no bars for " << name;
        return {};
    }
    // The five minutes and the week, opened as a user switches to them; a
    // five-minute chart whose bars lack the day's night session (which
    // only the day's quotes bring) hears that the day is missing.
    void OpenMerged(Charted& c, const std::string& when)
    {
        c.openedWhen = when;
        bool told = false;
        const std::vector<DC_KData> fives = Open(c, PERIOD_MINUTE, 5, &told);
        const bool lacksTheDay = !HoldsTheNight(fives);
        EXPECT_EQ(told, lacksTheDay) << c.line << " five minutes opened " << when
                                     << (lacksTheDay ? ": the day was missing, the chart was not told"
                                                     : ": the day was there, the chart was told it was missing");
        Open(c, PERIOD_WEEK, 1);
    }
    static bool HoldsTheNight(const std::vector<DC_KData>& bars)
    {
        const std::int64_t morning = At(2026, 12, 14, 9, 0);
        return std::any_of(bars.begin(), bars.end(),
                           [&](const DC_KData& b) { return b.TradingDay == kMonday && b.Time < morning; });
    }
    std::vector<DC_KData> Held(const Charted& c, int type, int count)
    {
        CContractStore* store = centre->FindStore(c.contract);
        auto* series = store ? static_cast<CBarSeries*>(store->FindSeries(CBarSeries::MakeKey(type, count, 1))) : nullptr;
        return series ? series->Bars() : std::vector<DC_KData>();
    }
    static int DayVolume(const std::vector<DC_KData>& bars)
    {
        int sum = 0;
        for (const DC_KData& b : bars)
            if (b.TradingDay == kMonday)
                sum += b.Volume;
        return sum;
    }
    // Once every 1-minute series holds the night again, the market stands
    // still; the centre takes wqsim's last quotes, and what it holds is read.
    void HoldTheMarket()
    {
        for (const Charted& c : charted)
            ASSERT_TRUE(WaitUntil([&] { return HoldsTheNight(Held(c, PERIOD_MINUTE, 1)); }, kUnansweredMs))
                << c.line << ": the day's quotes never came";
        std::vector<std::string> lines;
        for (const Charted& c : charted)
            lines.push_back(c.line);
        // Once the pushes caught up with wqsim's market as it was when they
        // resumed, the market stands still (a clock held within the push
        // round that ends a stall would keep that round's trades back).
        Control("/_wqsim/fault?clear=1");
        const WqsimQuotes resumed = ReadWqsimQuotes(sim->Ports().quote, lines);
        for (const Charted& c : charted) {
            ASSERT_EQ(resumed.count(c.line), 1u) << c.line;
            const int volume = std::stoi(resumed.at(c.line)[15]);
            DC_ContractQuote quote{};
            ASSERT_TRUE(WaitUntil([&] {
                centre->SubscribeQuote(nullptr, &c.contract, &quote, 1);
                return quote.Quote.Volume >= volume;
            }, kUnansweredMs)) << c.line << ": the pushes never resumed";
        }
        Control("/_wqsim/clock?hold=1");
        const WqsimQuotes quotes = ReadWqsimQuotes(sim->Ports().quote, lines);
        for (Charted& c : charted) {
            ASSERT_EQ(quotes.count(c.line), 1u) << c.line;
            c.volume = std::stoi(quotes.at(c.line)[15]);
            // The last pushes reach the series after the quote: read until
            // they add up (or a hang; the fold then tells what is off).
            WaitUntil([&] { return DayVolume(Held(c, PERIOD_MINUTE, 1)) == c.volume; }, 60000);
            c.minutes = Held(c, PERIOD_MINUTE, 1);
            c.fives = Held(c, PERIOD_MINUTE, 5);
            c.weeks = Held(c, PERIOD_WEEK, 1);
        }
        StopCentre();
    }
    // Every bar of the day against the fold of wqsim's tick file; empty when all agree.
    std::string AgainstWqsimsTicks()
    {
        SetClock("2026-12-15 12:00:00", true);
        std::ostringstream out;
        for (const Charted& c : charted) {
            std::string error;
            const std::string packed = FetchWqsimHistoryObject(*sim, c.tickObject, &error);
            if (packed.empty()) {
                out << c.line << ": no tick file: " << error << "\n";
                continue;
            }
            const std::filesystem::path file = std::filesystem::path(dir.path()) / (c.key + ".tick");
            std::ofstream(file, std::ios::binary) << packed;
            const std::vector<tickfold::Tick> ticks = tickfold::ReadTickFile(file);
            const std::string head = c.line + " (opened " + c.openedWhen + ") ";
            const std::string minutes =
                tickfold::DifferencesFromFold(tickfold::Fold(ticks, c.volume, 60), c.minutes, kMonday);
            const std::string fives =
                tickfold::DifferencesFromFold(tickfold::Fold(ticks, c.volume, 300), c.fives, kMonday);
            if (!minutes.empty())
                out << head << "1 minute:\n" << minutes;
            if (!fives.empty())
                out << head << "5 minutes:\n" << fives;
            // The week holds Monday alone: the day's trades folded into one bar.
            const auto day = tickfold::Fold(ticks, c.volume, 0);
            const DC_KData week = c.weeks.empty() ? DC_KData{} : c.weeks.back();
            if (day.size() != 1 || week.TradingDay != kMonday || week.Volume != day.begin()->second.volume ||
                week.High != day.begin()->second.high || week.Low != day.begin()->second.low ||
                week.Close != day.begin()->second.close)
                out << head << "week: held day " << week.TradingDay << " h " << week.High << " l " << week.Low
                    << " c " << week.Close << " v " << week.Volume << ", the ticks give "
                    << (day.empty() ? "nothing" : tickfold::Describe(day.begin()->second)) << "\n";
        }
        return out.str();
    }
    // Whether the contract's reload since the `from`th notice was answered:
    // its daily series (whose history is complete, so nothing else tells
    // it) told its charts to read it whole.
    bool Reloaded(const Charted& c, std::size_t from) { return listener.Has(Name(c, PERIOD_DAY, 1), DC_BARS_READY, from); }
    // The first of the contracts not yet opened whose reload is still on its
    // way (the reloads are answered in the order of the contract keys); the
    // first not yet opened when none is.
    Charted& NextWaiting(std::vector<Charted*>& waiting, const std::function<bool(const Charted&)>& reloaded)
    {
        auto next = std::find_if(waiting.begin(), waiting.end(), [&](Charted* c) { return !reloaded(*c); });
        if (next == waiting.end())
            next = waiting.begin();
        Charted& c = **next;
        waiting.erase(next);
        return c;
    }

    Listener listener;
    std::vector<Charted> charted;
};

// The first ask for the day's quotes goes unanswered: each 1-minute chart
// shows its history without the day and says so, and its reload asks again
// ten seconds later. The periods are opened right after the notes (the ask
// still dropped), once wqsim answers again (a second late), and right after
// another contract's reload was answered.
TEST_F(MergedDuringReload, PeriodsOpenedWhileAFirstLoadWaitsForTheDayHoldTheTickFile)
{
    ASSERT_NO_FATAL_FAILURE(StartCentre("2026-12-14 09:40:00"));
    Control("/_wqsim/fault?quote.drop=DRMX");
    const std::size_t start = listener.NoticeCount();
    for (const Charted& c : charted) {
        DC_BarRequest io;
        ASSERT_EQ(centre->RequestBars(&listener, &c.contract, PERIOD_MINUTE, 1, &io, 300), DC_ACCEPTED);
    }
    for (const Charted& c : charted) {
        ASSERT_FALSE(HoldsTheNight(Open(c, PERIOD_MINUTE, 1))) << c.line << ": the day's quotes came with the history";
        ASSERT_TRUE(WaitUntil([&] { return listener.Has(Name(c, PERIOD_MINUTE, 1), DC_BARS_DAY_MISSING, start); },
                              kUnansweredMs))
            << c.line << ": the missing day was never told";
    }

    // The reloads ask again ten seconds after the notes, one answer after
    // the other.
    const auto reloaded = [&](const Charted& c) { return HoldsTheNight(Held(c, PERIOD_MINUTE, 1)); };
    std::vector<Charted*> waiting = {&charted[0], &charted[1], &charted[2]};
    OpenMerged(NextWaiting(waiting, reloaded), "right after the day-missing note");
    // wqsim answers again, a second late each, while its pushes stall: the
    // day's quotes cover trades no push brought yet.
    Control("/_wqsim/fault?clear=1");
    Control("/_wqsim/fault?quote.hold=1&quote.delay=1000");
    OpenMerged(NextWaiting(waiting, reloaded), "once wqsim answers again");
    ASSERT_TRUE(WaitUntil([&] { return std::any_of(charted.begin(), charted.end(), reloaded); }, kUnansweredMs))
        << "no reload was answered";
    OpenMerged(NextWaiting(waiting, reloaded), "after another contract's reload came");

    ASSERT_NO_FATAL_FAILURE(HoldTheMarket());
    EXPECT_EQ(AgainstWqsimsTicks(), "");
}

// The link drops while the market trades; when it comes back wqsim answers
// each ask for the day's quotes 1.5 seconds late, one after the other, and
// pushes nothing until all are answered: the day's quotes cover trades no
// push brought yet. The periods of one contract are opened right after the link
// came back, those of the others each right after a reload of another
// contract was answered.
TEST_F(MergedDuringReload, PeriodsOpenedWhileAReconnectionsReloadWaitsHoldTheTickFile)
{
    ASSERT_NO_FATAL_FAILURE(StartCentre("2026-12-14 10:30:10"));
    for (const Charted& c : charted) {
        ASSERT_TRUE(HoldsTheNight(Open(c, PERIOD_MINUTE, 1))) << c.line;
        Open(c, PERIOD_DAY, 1);
    }
    Control("/_wqsim/fault?quote.unreachable=1");
    ASSERT_TRUE(WaitUntil([&] { return !centre->IsConnected(); }, kUnansweredMs)) << "the link never dropped";
    Control("/_wqsim/fault?clear=1");
    Control("/_wqsim/fault?quote.hold=1&quote.delay=1500");
    const std::size_t start = listener.NoticeCount();
    ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";

    const auto reloaded = [&](const Charted& c) { return Reloaded(c, start); };
    std::vector<Charted*> waiting = {&charted[0], &charted[1], &charted[2]};
    const char* moments[] = {"right after the link came back", "after a first reload came",
                             "after a second reload came"};
    for (int moment = 0; moment < 3; ++moment) {
        ASSERT_TRUE(WaitUntil([&] { return std::count_if(charted.begin(), charted.end(), reloaded) >= moment; },
                              kUnansweredMs))
            << "the reloads were not answered";
        OpenMerged(NextWaiting(waiting, reloaded), moments[moment]);
    }
    ASSERT_TRUE(WaitUntil([&] { return std::all_of(charted.begin(), charted.end(), reloaded); }, kUnansweredMs))
        << "the reloads were not answered";

    ASSERT_NO_FATAL_FAILURE(HoldTheMarket());
    EXPECT_EQ(AgainstWqsimsTicks(), "");
}

}  // namespace
