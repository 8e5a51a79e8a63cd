// The slots to come of a chart whose night session runs past midnight (to
// 01:00 or to 02:30) and across the weekend: Friday evening's night belongs
// to Monday's trading day and trades on into Saturday's first hours; Monday
// has no hours after midnight. The bars expected are counted here from the
// session table, minute by minute, as the bar series builds them.
#include "chart/BarsToCome.h"
#include "chart/Shape.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/OpenChart.h"
#include "tests/common/TestProgramDir.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

int WeekdayOfDate(int y, int m, int d)
{
    const std::int64_t noon = charttest::LocalTime(y, m, d, 12, 0);
    std::time_t tt = static_cast<std::time_t>(noon);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return parts.tm_wday;
}

// The bars of kind 3 (minutes) or 4 (hours) and the count, trading days
// Monday to Friday from 2026-12-10 (a Thursday) on. A trading day's night
// starts at 21:00 of the weekday before it and ends at nightEnd (hhmm, after
// midnight); its day sessions are 09:00-10:15, 10:30-11:30, 13:30-15:00.
// Bars of up to 15 minutes start on the clock's multiples of their length,
// longer ones every so many trading minutes from the trading day's first.
std::vector<DC_KData> NightBars(int nightEnd, int kind, int count, int tradingDays)
{
    const int length = kind == 4 ? 60 * count : count;
    const int nightMinutes = 24 * 60 + nightEnd / 100 * 60 + nightEnd % 100 - 21 * 60;
    std::vector<DC_KData> bars;
    for (int d = 0, days = 0; days < tradingDays; ++d) {
        const int weekday = WeekdayOfDate(2026, 12, 10 + d);
        if (weekday == 0 || weekday == 6)
            continue;
        ++days;
        std::vector<std::int64_t> minutes;
        auto session = [&](std::int64_t from, int n) {
            for (int m = 0; m < n; ++m)
                minutes.push_back(from + 60 * m);
        };
        session(charttest::LocalTime(2026, 12, 10 + d - (weekday == 1 ? 3 : 1), 21, 0), nightMinutes);
        session(charttest::LocalTime(2026, 12, 10 + d, 9, 0), 75);
        session(charttest::LocalTime(2026, 12, 10 + d, 10, 30), 60);
        session(charttest::LocalTime(2026, 12, 10 + d, 13, 30), 90);
        for (std::size_t i = 0; i < minutes.size(); ++i) {
            const bool starts = length <= 15 ? minutes[i] / 60 % length == 0 : static_cast<int>(i) % length == 0;
            if (!starts)
                continue;
            DC_KData b{};
            b.Time = minutes[i];
            b.TradingDay = 20261210 + d;
            b.Open = b.Close = static_cast<float>(5000 + 20 * std::sin(bars.size() * 0.21));
            b.High = b.Open + 6;
            b.Low = b.Open - 6;
            b.Volume = 100;
            bars.push_back(b);
        }
    }
    return bars;
}

// The index of the first bar at or after the time.
int BarAtOrAfter(const std::vector<DC_KData>& bars, std::int64_t t)
{
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].Time >= t)
            return static_cast<int>(i);
    return -1;
}

struct Period {
    int kind, count;
};
const Period kPeriods[] = {{3, 1}, {3, 5}, {3, 15}, {3, 30}, {4, 1}};

struct DrawingsPastMidnight : ::testing::Test {
    charttest::Market market;
    TestProgramDir programDir;
    const std::filesystem::path dir{programDir.path()};
    void SetUp() override { uitest::PointerAway(); }
    void Night(int nightEnd)
    {
        market.breed.Sessions = {{210000, nightEnd * 100, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                                 {133000, 150000, 0, 0}};
    }
    std::string File(int kind, int count) const
    {
        return (dir / "user" / "shape" /
                ("SHFE_cu_1809_" + std::to_string(kind) + "_" + std::to_string(count) + ".shape"))
            .string();
    }
};

// From a last bar on Friday afternoon, in Friday's night before midnight and
// after it, every slot to come up to Tuesday's close carries the time of the
// bar the session table gives it, and that time finds the slot again.
TEST_F(DrawingsPastMidnight, EverySlotToComeIsTheBarTheSessionTableGives)
{
    for (int nightEnd : {100, 230}) {
        Night(nightEnd);
        for (const Period& period : kPeriods) {
            SCOPED_TRACE("night to " + std::to_string(nightEnd) + ", period " + std::to_string(period.kind) + " x " +
                         std::to_string(period.count));
            const std::vector<DC_KData> all = NightBars(nightEnd, period.kind, period.count, 4);
            const std::int64_t lasts[] = {charttest::LocalTime(2026, 12, 11, 14, 0),
                                          charttest::LocalTime(2026, 12, 11, 23, 0),
                                          charttest::LocalTime(2026, 12, 12, 0, 30)};
            for (std::int64_t lastTime : lasts) {
                const int last = BarAtOrAfter(all, lastTime);
                ASSERT_GT(last, 0);
                OpenChart open;
                ASSERT_TRUE(open.Open(&market.contract, period.kind, period.count));
                open.chart.SetSeriesBars(all.data(), last + 1, 0, 0, 0, true);
                const CTimeAxis& axis = *open.chart.TimeAxis;
                int wrong = 0;
                std::ostringstream first;
                for (int k = last + 1; k < static_cast<int>(all.size()); ++k) {
                    const int expected = static_cast<int>(all[static_cast<std::size_t>(k)].Time);
                    const int time = TimeOfSlotToCome(axis, k);
                    const int slot = SlotOfTime(axis, expected);
                    if (time == expected && slot == k)
                        continue;
                    if (wrong++ == 0)
                        first << "slot " << k << ": time " << time << " for " << expected << ", slot " << slot;
                }
                EXPECT_EQ(wrong, 0) << "after the bar at " << all[static_cast<std::size_t>(last)].Time << "; "
                                    << first.str();
            }
        }
    }
}

// A segment drawn with the mouse from Friday's night before midnight to a
// slot after it (Saturday's first hours), and one drawn from Saturday's
// night to a slot of Monday: when the bars come, a fresh chart reading
// the drawing file has the point on the bar the session table gives.
TEST_F(DrawingsPastMidnight, APointDrawnPastMidnightLandsOnTheSessionTablesBar)
{
    for (int nightEnd : {100, 230}) {
        Night(nightEnd);
        for (const Period& period : {Period{3, 1}, Period{3, 5}, Period{3, 30}}) {
            SCOPED_TRACE("night to " + std::to_string(nightEnd) + ", period " + std::to_string(period.kind) + " x " +
                         std::to_string(period.count));
            const std::vector<DC_KData> all = NightBars(nightEnd, period.kind, period.count, 4);
            // The pane has room for a few slots right of the last bar: the
            // point goes three slots right of the bar two before midnight's
            // first bar, and of the bar two before Monday's first.
            for (const std::int64_t after : {charttest::LocalTime(2026, 12, 12, 0, 0),
                                             charttest::LocalTime(2026, 12, 14, 9, 0)}) {
                const int last = BarAtOrAfter(all, after) - 2, slot = last + 3;
                ASSERT_GT(last, 0);
                SCOPED_TRACE("last bar " + std::to_string(last) + ", point at " + std::to_string(slot));
                OpenChart drawn;
                ASSERT_TRUE(drawn.Open(&market.contract, period.kind, period.count));
                drawn.chart.SetSeriesBars(all.data(), last + 1, 0, 0, 0, true);
                drawn.chart.SetVisibleRange(last - 40, slot + 2);
                drawn.chart.DoCommand(9902);  // no snapping: points land where clicked
                drawn.chart.DoCommand(5);
                for (const auto& [index, y] : {std::pair{last - 20, 300}, std::pair{slot, 120}}) {
                    const QPoint p(drawn.chart.TimeAxis->BarCentre(index), y);
                    uitest::MouseMove(drawn.chart.Window, p);
                    uitest::MousePress(drawn.chart.Window, p);
                    uitest::MouseRelease(drawn.chart.Window, p);
                    uitest::Pump();
                }
                ASSERT_EQ(drawn.Main()->Shapes.size(), 1u);
                ASSERT_EQ(drawn.Main()->Shapes[0]->Points[1].BarIndex, slot);

                OpenChart later;
                ASSERT_TRUE(later.Open(&market.contract, period.kind, period.count));
                later.chart.SetSeriesBars(all.data(), static_cast<int>(all.size()), 0, 0, 0, true);
                later.chart.LoadShapes(File(period.kind, period.count).c_str());
                later.Picture(last - 40, slot + 2);
                ASSERT_EQ(later.Main()->Shapes.size(), 1u);
                EXPECT_EQ(later.Main()->Shapes[0]->Points[1].BarIndex, slot);
                EXPECT_EQ(later.Main()->Shapes[0]->Points[1].Time,
                          static_cast<int>(all[static_cast<std::size_t>(slot)].Time));
                std::filesystem::remove(File(period.kind, period.count));
            }
        }
    }
}

}  // namespace
