/*
 * Exercises the chart browser both through its exported create and delete functions and through a
 * fixture-held chart. The areas covered are candle series registration, removal of objects and
 * panes together with what they own, trade-point blocks, locating and clamping the visible bar
 * range, pane height ratios, the hand-over of intraday minutes, and teardown followed by a new
 * Create. Most tests first build a chart with the fixture's CreateKLine or CreateIntraday, because
 * several calls are ignored while no window or bars exist. Visible ranges are compared as (first,
 * last) bar index pairs through the fixture's View().
 */
#include "chart/CandleSeries.h"
#include "chart/DynaChart.h"
#include "chart/IndicatorGroup.h"
#include "tests/chart/ChartFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// This test uses the exported functions instead of the fixture, so it creates a host window by
// hand to parent both charts.
TEST(ChartLibrary, ExportsCreateAndDelete)
{
    charttest::Market market;
    charttest::HostWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    // Deleting a null chart must do nothing, and here it runs before any chart exists.
    DLL_DeleteChart(nullptr);
    IChartBrowser* a = DLL_CreateChart();
    IChartBrowser* b = DLL_CreateChart();
    ASSERT_NE(a, nullptr);
    // The object returned by DLL_CreateChart has no window until Create is called, so GetHwnd
    // gives null right after construction.
    EXPECT_EQ(a->GetHwnd(), nullptr) << "no window before Create";
    RECT r{0, 0, 400, 300};
    // Create takes the contract, two period numbers (the same 5, 1 used in the period arrays
    // below), the area and the parent window; a nonzero result means the window was made.
    ASSERT_NE(a->Create(&market.contract, 5, 1, &r, host.m_hWnd), 0);
    ASSERT_NE(b->Create(&market.contract, 5, 1, &r, host.m_hWnd), 0);
    // Calling Create on a chart that already has a window returns 0 and keeps the window from the
    // first call.
    EXPECT_EQ(a->Create(&market.contract, 5, 1, &r, host.m_hWnd), 0) << "a second Create does nothing";
    CWnd* window = CWnd::FromHandle(a->GetHwnd());
    ASSERT_NE(window, nullptr);
    CString text;
    window->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Barloom");
    // Both the title and the control id are fixed values that Create gives the window.
    EXPECT_EQ(window->GetDlgCtrlID(), 39299);
    // Group ids come from one counter shared by every chart in the process, so the group on b
    // cannot repeat an id already used on a.
    int g1 = a->AddIndicatorGroup("MACD", "", 0), g2 = b->AddIndicatorGroup("MACD", "", 0);
    int g3 = a->AddIndicatorGroup("KDJ", "", 0);
    EXPECT_NE(g1, g2) << "group ids are unique in the process";
    EXPECT_NE(g2, g3);
    DLL_DeleteChart(a);
    DLL_DeleteChart(b);
}

TEST_F(ChartFixture, CandleSeriesRegistry)
{
    // CreateKLine shows the fixture's contract as the main series, which gets id 0.
    CreateKLine();
    ASSERT_NE(chart.MainSeries, nullptr);
    EXPECT_EQ(chart.MainSeries->Id, 0);
    EXPECT_EQ(chart.TimeAxis->Data, &chart.MainSeries->Bars) << "the main series drives the time axis";
    int period[2] = {5, 1};
    // Adding the contract that is already shown is refused with -1, and the series count stays at
    // 1.
    EXPECT_EQ(chart.AddCandleSeries(&market.contract, period, 0, 1.0), -1) << "a contract already shown";
    EXPECT_EQ(chart.CandleSeries.size(), 1u);
    // A different contract becomes an overlay with the next id, 1, and gets an extra axis on pane
    // 0; removing the overlay takes that axis away again.
    int overlay = chart.AddCandleSeries(&market.other, period, 0, 2.0);
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(Pane(0)->ExtraAxes.size(), 1u) << "an overlay gets its own axis";
    // The main series cannot be removed: RemoveCandleSeries returns false and both series stay.
    EXPECT_FALSE(chart.RemoveCandleSeries(&market.contract)) << "the main series stays";
    EXPECT_EQ(chart.CandleSeries.size(), 2u);
    EXPECT_TRUE(chart.RemoveCandleSeries(&market.other));
    EXPECT_TRUE(Pane(0)->ExtraAxes.empty());
    // A null contract returns 0, which is the main series' id, rather than -1.
    EXPECT_EQ(chart.AddCandleSeries(nullptr, period, 0, 1.0), 0);
}

TEST_F(ChartFixture, RemoveObjectTakesTheGroupAndItsTradeMarks)
{
    CreateKLine();
    int group = chart.AddIndicatorGroup("MA", "ma", 0);
    TradePoint trades[2];
    trades[0].Type = 0;
    trades[1].Type = 1;
    TradePointGroup block;
    block.Records = trades;
    block.Count = 2;
    // The same block is set once as per-group trade points and once as compact group trade points,
    // which gives pane 0 one series of each kind.
    chart.SetTradePoints(group, &block);
    chart.SetGroupTradePoints(group, &block);
    EXPECT_EQ(Pane(0)->TradeSeries.size(), 1u);
    EXPECT_EQ(Pane(0)->GroupTradeSeries.size(), 1u);
    // Id 0 belongs to the main series, and passing it to RemoveObject must leave that series in
    // place.
    chart.RemoveObject(0);
    EXPECT_EQ(chart.CandleSeries.size(), 1u) << "id 0 as an object never removes the main series";
    // Removing the group clears it from the chart and from its pane, and also clears both kinds of
    // trade-point series tied to it, in the pane's lists and in the chart's maps.
    chart.RemoveObject(group);
    EXPECT_TRUE(chart.IndicatorGroups.empty());
    EXPECT_TRUE(Pane(0)->Groups.empty());
    EXPECT_TRUE(Pane(0)->TradeSeries.empty());
    EXPECT_TRUE(Pane(0)->GroupTradeSeries.empty());
    EXPECT_TRUE(chart.TradePointSeries.empty());
    EXPECT_TRUE(chart.GroupTradePointSeries.empty());
}

// The title row's cursor tip says what the row does not show: the group's
// identifier and title text; with neither there is no tip at all (a bare
// "ID:" would only cover the line values beside the title).
TEST_F(ChartFixture, IndicatorTitleTipsOnlyWithSomethingToSay)
{
    CreateKLine();
    chart.AddPane();
    // The KDJ group on pane 1 has neither identifier nor title, so it must get no tip. The MA
    // group on pane 0 has both.
    const int bare = chart.AddIndicatorGroup("KDJ", "", 1);
    const int named = chart.AddIndicatorGroup("MA", "ma", 0);
    chart.SetGroupTitle(named, "均线");
    // Tips are collected while the chart paints, so the window is redrawn and grabbed before
    // chart.Tips is read.
    chart.Redraw();
    GrabWindow(chart.GetHwnd());
    std::vector<std::string> tips;
    for (const CursorTip& tip : chart.Tips)
        tips.emplace_back(tip.Text.GetString());
    EXPECT_EQ(std::count(tips.begin(), tips.end(), "ID: ma 均线"), 1);
    // A tip that starts with "ID:" and is at most four characters long would carry nothing after
    // its label.
    for (const std::string& tip : tips)
        EXPECT_NE(tip.rfind("ID:", 0) == 0 && tip.size() <= 4, true) << "an empty tip \"" << tip << "\"";
    (void)bare;
}

TEST_F(ChartFixture, TradePointBlocks)
{
    CreateKLine();
    int group = chart.AddIndicatorGroup("B", "", 0);
    TradePointGroup empty;
    // A default-constructed TradePointGroup counts as empty, and as a compact block it creates no
    // series.
    chart.SetGroupTradePoints(group, &empty);
    EXPECT_TRUE(chart.GroupTradePointSeries.empty()) << "an empty compact block creates nothing";
    // 12345 is not a group on this chart, so no series is made for it.
    chart.SetTradePoints(12345, &empty);
    EXPECT_TRUE(chart.TradePointSeries.empty()) << "no group, no series";
    TradePoint trades[3];
    TradePointGroup block;
    block.Records = trades;
    block.Count = 3;
    block.TotalA = 5;
    // Count and TotalA are carried into the group's series. at() throws if no series exists, which
    // the ASSERT would report.
    chart.SetTradePoints(group, &block);
    ASSERT_EQ(chart.TradePointSeries.at(group)->Count, 3);
    EXPECT_EQ(chart.TradePointSeries.at(group)->TotalA, 5);
    // For a series that already exists, an empty block clears it to zero records instead of
    // removing it.
    chart.SetTradePoints(group, &empty);
    EXPECT_EQ(chart.TradePointSeries.at(group)->Count, 0) << "an empty block empties the series";
}

TEST_F(ChartFixture, LocateBarScrollsAndMarks)
{
    // Each process gets its own temporary program directory with a user folder. WQ_PROGRAM_DIR
    // points the chart at it, which is where LocateBar reads environment.ini.
    auto dir = std::filesystem::temp_directory_path() / ("chart_locate_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "user");
    setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
    CreateKLine(300);
    chart.SetVisibleRange(200, 299);
    // With no ini file, locating bar 100 marks it and keeps the width of 99. The view ends 5 bars
    // past the marked bar: last = 100 + 5 = 105, first = 105 - 99 = 6.
    EXPECT_NE(chart.LocateBar(100, false), 0);
    EXPECT_EQ(chart.TimeAxis->MarkedBar, 100);
    EXPECT_EQ(View(), std::make_pair(6, 105)) << "width 99, offset 5";
    // With Offset=150 in the file, locating 200 still gives last = 205 and first = 106, the same
    // as an offset of 5.
    std::ofstream(dir / "user" / "environment.ini") << "[TimeSet]\nOffset=150\n";
    chart.LocateBar(200, false);
    EXPECT_EQ(View(), std::make_pair(106, 205)) << "an offset of 150 behaves as 5";
    // Index 300 equals the bar count, so it is past the data and the mark is cleared to -1.
    chart.LocateBar(300, false);
    EXPECT_EQ(chart.TimeAxis->MarkedBar, -1) << "an index beyond the data clears the mark";
    // For bar 10 the plain result would be the range -84..15. Instead the view stops at the start,
    // 0..99, and keeps the width of 99.
    chart.LocateBar(10, false);
    EXPECT_EQ(View(), std::make_pair(0, 99));
    // When the second argument is true, the first argument is read as a bar time, so bars[50]'s
    // own time marks bar 50.
    chart.LocateBar(static_cast<int>(bars[50].Time), true);
    EXPECT_EQ(chart.TimeAxis->MarkedBar, 50) << "daily bars: the bar before the first later trading day";
    // The variable and the directory are removed so that no later test reads this ini file.
    unsetenv("WQ_PROGRAM_DIR");
    std::filesystem::remove_all(dir);
}

TEST_F(ChartFixture, BarsAreIgnoredBeforeCreateAndViewsClamp)
{
    // Before Create, bars are ignored and the bar count stays 0.
    chart.SetSeriesBars(nullptr, 0, 0, 0, 0, true);
    EXPECT_EQ(chart.GetBarCount(), 0);
    int first = 7, last = 8;
    // With no bars, GetVisibleRange leaves its outputs as they were, so 7 and 8 come back
    // unchanged.
    chart.GetVisibleRange(&first, &last);
    EXPECT_EQ(first, 7) << "untouched without bars";
    CreateKLine(200);
    EXPECT_EQ(chart.GetBarCount(), 200);
    chart.SetMaxVisibleBars(50);
    // With 200 bars and a maximum of 50, the request -20..400 gives a last bar of 204, four past
    // the last index 199. The width is cut to 50 bars, so 204 - 49 = 155.
    chart.SetVisibleRange(-20, 400);
    EXPECT_EQ(View(), std::make_pair(155, 204)) << "last limited to the margin, width to the maximum";
    // A maximum below 10 is raised to 10.
    chart.SetMaxVisibleBars(5);
    EXPECT_EQ(chart.MaxVisibleBars, 10);
    int t1 = 0, t2 = 0;
    // The view ends at 204, past the data, so the end time reported is bars[199]'s time.
    chart.GetVisibleTimes(&t1, &t2);
    EXPECT_EQ(t2, static_cast<int>(bars[199].Time)) << "past the data the last bar's time";
    EXPECT_EQ(chart.GetFirstBarTime(), bars[0].Time);
    DC_BarRequest request;
    request.Bars.resize(3);
    // CopyBars copies no more bars than request.Bars has room for: asking for 10..20 with room for
    // 3 gives bars 10, 11 and 12.
    chart.CopyBars(10, 20, &request);
    EXPECT_EQ(request.Count, 3);
    EXPECT_EQ(request.Bars[2].Time, bars[12].Time);
    // A reversed range copies nothing and sets Count to 0.
    chart.CopyBars(5, 4, &request);
    EXPECT_EQ(request.Count, 0);
    // The default bar count has the same floor of 10.
    chart.SetDefaultBarCount(3);
    EXPECT_EQ(chart.GetDefaultBarCount(), 10);
}

TEST_F(ChartFixture, PaneCountAndRatios)
{
    CreateKLine();
    // Seven AddPane calls on the single pane leave 6 panes, so AddPane stops at six.
    for (int i = 0; i < 7; ++i)
        chart.AddPane();
    EXPECT_EQ(chart.GetPaneCount(), 6);
    while (chart.GetPaneCount() > 3)
        chart.RemovePane(chart.GetPaneCount() - 1);
    chart.AddPane();
    chart.RemovePane(3);
    double ratios[3] = {};
    // Removing the fourth of four panes leaves the ratios 0.64, 0.18 and 0.18.
    chart.GetPaneRatios(ratios, 3);
    EXPECT_NEAR(ratios[0], 0.64, 1e-9) << "removing one of four";
    EXPECT_NEAR(ratios[1], 0.18, 1e-9);
    EXPECT_NEAR(ratios[2], 0.18, 1e-9);
    // Going down to two panes and adding a third gives 0.6, 0.12 and 0.28 instead. The ratios
    // depend on how the count was reached, not only on the count.
    chart.RemovePane(2);
    chart.AddPane();
    chart.GetPaneRatios(ratios, 3);
    EXPECT_NEAR(ratios[0], 0.6, 1e-9) << "three panes by adding";
    EXPECT_NEAR(ratios[1], 0.12, 1e-9);
    EXPECT_NEAR(ratios[2], 0.28, 1e-9);
    chart.RemovePane(0);
    EXPECT_EQ(chart.GetPaneCount(), 3) << "pane 0 is never removed";
    // The last pane ends exactly at 500 less the time axis height, whatever rounding the ratios
    // produce.
    EXPECT_EQ(Pane(2)->Rect.bottom, 500 - GetChartStyleObjects().TimeAxisHeight) << "the last pane absorbs rounding";
    // Close crosses are laid out while painting, so the chart is redrawn and grabbed before
    // CloseRect is read.
    chart.Redraw();
    GrabWindow(chart.GetHwnd());
    EXPECT_TRUE(Pane(0)->CloseRect.IsRectEmpty()) << "pane 0 has no close cross";
    EXPECT_FALSE(Pane(1)->CloseRect.IsRectEmpty());
}

TEST_F(ChartFixture, RemovingAPaneDeletesWhatItShows)
{
    CreateKLine();
    chart.AddPane();
    int group = chart.AddIndicatorGroup("VOL", "", 1);
    int period[2] = {5, 1};
    int overlay = chart.AddCandleSeries(&market.other, period, 1, 1.0);
    ASSERT_EQ(chart.IndicatorGroups.count(group), 1u);
    // Removing pane 1 also deletes the indicator group and the overlay series placed on it.
    chart.RemovePane(1);
    EXPECT_EQ(chart.IndicatorGroups.count(group), 0u);
    EXPECT_EQ(chart.CandleSeries.count(overlay), 0u);
}

TEST_F(ChartFixture, IntradayDataHandOver)
{
    // Before any minutes arrive, the day range is 0 to 100.
    CreateIntraday(0, 0);
    auto* dyna = dynamic_cast<CDynaChart*>(Pane(0));
    ASSERT_NE(dyna, nullptr);
    EXPECT_EQ(dyna->DayLow, 0);
    EXPECT_EQ(dyna->DayHigh, 100);
    // Bars given with 200 as the fifth argument move the day range to 180 and 220.
    chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 200, true);
    EXPECT_NEAR(dyna->DayLow, 180, 1e-9);
    EXPECT_NEAR(dyna->DayHigh, 220, 1e-9);
    auto day = charttest::DayMinutes(60, 50000);
    // The third argument, 60, is the number of valid minutes, and the bar count follows it.
    chart.SetSeriesBars(day.data(), static_cast<int>(day.size()), 60, 0, 50000, true);
    EXPECT_EQ(chart.GetBarCount(), 60);
    // A null period still adds an overlay, and the same contract a second time gives -1.
    int overlay = chart.AddCandleSeries(&market.other, nullptr, 0, 1.0);
    EXPECT_GT(overlay, 0);
    EXPECT_EQ(chart.AddCandleSeries(&market.other, nullptr, 0, 1.0), -1);
    // Giving 30 valid minutes after 60 starts the day again: overlays are dropped and the count
    // becomes 30.
    chart.SetSeriesBars(day.data(), static_cast<int>(day.size()), 30, 0, 50000, true);
    EXPECT_TRUE(dyna->Overlays.empty()) << "fewer valid minutes start the day again";
    EXPECT_EQ(chart.GetBarCount(), 30);
}

// A day filled again after a lost link (minutes 10 to 15 were flat without
// volume and 1 came in late) is shown as a chart given the day at once shows it.
TEST_F(ChartFixture, IntradayMinutesFilledAgainShowAsAFreshChartShowsThem)
{
    CreateIntraday(0, 50000);
    const auto day = charttest::DayMinutes(20, 50000);
    auto holed = day;
    // Minutes 10 to 15 are flattened to minute 9's close with no volume, and minute 1's low is
    // lowered by 500. The first pass then hands over 18 valid minutes, the second the full day of
    // 20.
    for (int i = 10; i <= 15; ++i) {
        DC_KData& m = holed[static_cast<size_t>(i)];
        m.Open = m.High = m.Low = m.Close = holed[9].Close;
        m.Volume = 0;
    }
    holed[1].Low -= 500;
    chart.SetSeriesBars(holed.data(), static_cast<int>(holed.size()), 18, 0, 50000, true);
    chart.SetSeriesBars(day.data(), static_cast<int>(day.size()), 20, 0, 50000, true);
    // A second chart given only the full day serves as the reference. Every minute must match byte
    // for byte, and so must the day low and high, so nothing from the holed pass, such as minute
    // 1's lower low, may remain.
    CQutoChartBrowser fresh;
    ASSERT_TRUE(fresh.Create(&market.contract, 0, 1, &area, host.m_hWnd));
    fresh.SetSeriesBars(day.data(), static_cast<int>(day.size()), 20, 0, 50000, true);
    auto* shown = dynamic_cast<CDynaChart*>(Pane(0));
    auto* expected = dynamic_cast<CDynaChart*>(fresh.Panes[0]);
    ASSERT_TRUE(shown && expected);
    ASSERT_EQ(shown->Minutes.size(), expected->Minutes.size());
    for (size_t i = 0; i < expected->Minutes.size(); ++i)
        EXPECT_EQ(std::memcmp(&shown->Minutes[i], &expected->Minutes[i], sizeof(DC_KData)), 0) << "minute " << i;
    EXPECT_EQ(shown->DayLow, expected->DayLow);
    EXPECT_EQ(shown->DayHigh, expected->DayHigh);
}

TEST_F(ChartFixture, IntradayAverageHoldsThroughQuietMinutes)
{
    CreateIntraday(0, 50000);
    auto day = charttest::DayMinutes(5, 50000);
    // Minute 2 has no volume, and its average must stay at minute 1's nonzero value.
    day[2].Volume = 0;
    chart.SetSeriesBars(day.data(), static_cast<int>(day.size()), 5, 0, 50000, true);
    // The average line is filled while painting, so the window is grabbed first.
    GrabWindow(chart.GetHwnd());
    auto* dyna = dynamic_cast<CDynaChart*>(Pane(0));
    ASSERT_GE(dyna->AverageLine.size(), 3u);
    EXPECT_DOUBLE_EQ(dyna->AverageLine[2], dyna->AverageLine[1]);
    EXPECT_NE(dyna->AverageLine[1], 0);
}

} // namespace

namespace {

TEST_F(ChartFixture, DestroyKeepsTheWindowForANewCreate)
{
    CreateKLine(100);
    HWND window = chart.GetHwnd();
    // Loading is switched on before Destroy, and it must be off once the window paints afterwards.
    chart.SetLoading(true);
    chart.Destroy();
    EXPECT_EQ(chart.GetHwnd(), window);
    EXPECT_EQ(chart.GetPaneCount(), 0);
    // Bars, zoom, key and click calls between Destroy and Create must be ignored, and the count
    // stays 0.
    chart.SetSeriesBars(bars.data(), 100, 0, 0, 0, true);
    chart.ZoomIn();
    chart.KeyDown(VK_LEFT, 1, 0);
    chart.Click(CPoint(10, 10), true);
    GrabWindow(window);
    EXPECT_EQ(chart.GetBarCount(), 0) << "bars during the teardown are ignored";
    EXPECT_FALSE(Window()->LoadingOn);
    // Create reuses the same window. With period 0 it makes one pane and a chart that is not a
    // K-line chart.
    ASSERT_NE(chart.Create(&market.contract, 0, 1, &area, host.m_hWnd), 0);
    EXPECT_EQ(chart.GetHwnd(), window);
    EXPECT_EQ(chart.GetPaneCount(), 1);
    EXPECT_FALSE(chart.IsKLine());
}

} // namespace
