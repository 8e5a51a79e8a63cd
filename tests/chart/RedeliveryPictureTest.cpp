// A chart whose data was handed over again (corrected values, corrected or
// completed bars, older history under a drawing) draws what a chart opened
// afresh on the same data draws, pane for pane, in the same size and view.
#include "chart/CandleSeries.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/QutoChartBrowser.h"
#include "chart/TimeAxis.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/PictureDifference.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string ScreenPath(const std::string& name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name + ".png";
}

// One chart in its own host window.
struct Chart {
    charttest::HostWnd host;
    CQutoChartBrowser browser;
    // Side by side: the mouse reaches the one it is moved over.
    explicit Chart(int left)
    {
        host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(left, 0, left + 820, 520), nullptr, 0);
    }
    void Open(const DC_Contract& contract, int kind, const std::vector<DC_KData>& bars, int filled = 0,
              double reference = 0)
    {
        RECT area{0, 0, 800, 500};
        ASSERT_TRUE(browser.Create(&contract, kind, 1, &area, host.m_hWnd));
        browser.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), filled, 0, reference, true);
    }
    // Shows the bars first..last once painted (the first paint sets the
    // chart's default view).
    void ShowView(int first, int last)
    {
        GrabWindow(browser.GetHwnd());
        browser.SetVisibleRange(first, last);
        browser.Redraw();
        GrabWindow(browser.GetHwnd());
    }
    std::vector<charttest::PaneBand> Bands() const
    {
        std::vector<charttest::PaneBand> bands;
        for (std::size_t i = 0; i < browser.Panes.size(); ++i)
            bands.push_back({"pane " + std::to_string(i), browser.Panes[i]->Rect});
        bands.push_back({"time axis", CRect(0, browser.Panes.back()->Rect.bottom, 800, 500)});
        return bands;
    }
};

// A volume line (columns from 0) over the given values.
std::unique_ptr<SeriesGroup> VolumeColumns(std::shared_ptr<std::vector<SeriesItem>> values)
{
    auto group = std::make_unique<SeriesGroup>();
    auto* line = new SeriesLine;
    line->Name = "VOL";
    line->Kind = 2;
    line->Colour = 93001;
    line->ExplicitColour = 1;
    line->Decimals = 0;
    line->SharedValues = std::move(values);
    group->Lines.push_back(line);
    return group;
}

std::shared_ptr<std::vector<SeriesItem>> Volumes(const std::vector<double>& volumes)
{
    auto items = std::make_shared<std::vector<SeriesItem>>(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        (*items)[i].Value = volumes[i];
        (*items)[i].Colour = i % 2 ? 93001 : 93002;
        (*items)[i].Flag = 1;
    }
    return items;
}

// The fixture's own chart stays unopened; its event pump is used.
struct LivedAndFresh : ChartFixture {
    Chart lived{0}, fresh{840};

    // The pictures of both charts, pane by pane; saved for review when they differ.
    std::string Difference(const std::string& name)
    {
        const UiImage a = GrabWindow(lived.browser.GetHwnd());
        const UiImage b = GrabWindow(fresh.browser.GetHwnd());
        const std::string text = charttest::PictureDifference(a, b, lived.Bands());
        if (!text.empty()) {
            SaveImagePng(a, ScreenPath("redelivery_" + name + "_lived").c_str());
            SaveImagePng(b, ScreenPath("redelivery_" + name + "_fresh").c_str());
        }
        return text;
    }
};

struct CorrectedValue {
    const char* name;
    double before;
    double after;
};

class IndicatorCorrection : public LivedAndFresh, public ::testing::WithParamInterface<CorrectedValue> {};

// A visible value of a K-line pane's indicator corrected down (the axis
// must come down with it) or up (the value must not be clipped at the top).
TEST_P(IndicatorCorrection, KLinePaneEqualsAFreshChart)
{
    const CorrectedValue c = GetParam();
    const std::vector<DC_KData> bars = charttest::DailyBars(200);
    std::vector<double> volumes;
    for (int i = 0; i < 200; ++i)
        volumes.push_back(1000 + 50 * std::sin(i * 0.7));
    auto show = [&](Chart& chart, std::shared_ptr<std::vector<SeriesItem>> values) {
        chart.Open(market.contract, 5, bars);
        chart.browser.AddPane();
        chart.ShowView(100, 199);
        const int group = chart.browser.AddIndicatorGroup("VOL", "", 1);
        auto data = VolumeColumns(values);
        chart.browser.SetIndicatorData(group, data.get(), 0, true);
        return group;
    };
    volumes[180] = c.before;
    auto values = Volumes(volumes);
    const int group = show(lived, values);
    GrabWindow(lived.browser.GetHwnd());
    (*values)[180].Value = c.after;
    auto again = VolumeColumns(values);
    lived.browser.SetIndicatorData(group, again.get(), 0, true);
    volumes[180] = c.after;
    show(fresh, Volumes(volumes));
    EXPECT_EQ(Difference(c.name), "");
}

INSTANTIATE_TEST_SUITE_P(Redelivery, IndicatorCorrection,
                         ::testing::Values(CorrectedValue{"down", 20000, 1300}, CorrectedValue{"up", 1000, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The link was lost while the market traded: the outage's volume sat in
// one slot until the slots were delivered again, spread over the minutes.
TEST_F(LivedAndFresh, IntradayVolumePaneAfterALostLink)
{
    const double reference = 50000;
    const std::vector<DC_KData> before = charttest::DayMinutes(120, reference);
    const std::vector<DC_KData> after = charttest::DayMinutes(127, reference);
    std::vector<double> volumes;
    for (int i = 0; i < 127; ++i)
        volumes.push_back(after[static_cast<std::size_t>(i)].Volume);
    auto show = [&](Chart& chart, const std::vector<DC_KData>& bars, int filled, std::vector<double> values) {
        chart.Open(market.contract, 0, bars, filled, reference);
        chart.browser.AddPane();
        const int group = chart.browser.AddIndicatorGroup("VOL", "", 1);
        values.resize(static_cast<std::size_t>(filled));
        auto data = VolumeColumns(Volumes(values));
        chart.browser.SetIndicatorData(group, data.get(), 0, true);
        return group;
    };
    std::vector<double> outage = volumes;
    outage[119] = 10080;
    const int group = show(lived, before, 120, outage);
    GrabWindow(lived.browser.GetHwnd());
    volumes[119] = 1880;
    lived.browser.SetSeriesBars(after.data(), static_cast<int>(after.size()), 127, 0, reference, true);
    auto again = VolumeColumns(Volumes(volumes));
    lived.browser.SetIndicatorData(group, again.get(), 0, true);
    show(fresh, after, 127, volumes);
    EXPECT_EQ(Difference("intraday_volume"), "");
}

struct Redelivery {
    const char* name;
    std::vector<DC_KData> before;
    std::vector<DC_KData> after;
};

Redelivery SameCountCorrected()
{
    Redelivery r{"same_count", charttest::DailyBars(300), {}};
    r.after = r.before;
    r.after[250].Close += 1000;
    r.after[250].High = std::max(r.after[250].High, r.after[250].Close);
    return r;
}

// Bar 299 was still forming when the first 301 bars came; it is complete now.
Redelivery GrownWithACompletedBar()
{
    Redelivery r{"grown", {}, charttest::DailyBars(306)};
    r.before.assign(r.after.begin(), r.after.begin() + 301);
    DC_KData& forming = r.before[299];
    forming.Close = forming.Open;
    forming.High = forming.Open + 20;
    forming.Low = forming.Open - 20;
    forming.Volume -= 5000;
    return r;
}

class BarRedelivery : public LivedAndFresh, public ::testing::WithParamInterface<Redelivery> {};

TEST_P(BarRedelivery, CandlesEqualAFreshChart)
{
    const Redelivery& r = GetParam();
    const int last = static_cast<int>(r.after.size()) - 1;
    lived.Open(market.contract, 5, r.before);
    lived.ShowView(last - 120, last);
    lived.browser.SetSeriesBars(r.after.data(), last + 1, 0, 0, 0, true);
    lived.ShowView(last - 120, last);
    fresh.Open(market.contract, 5, r.after);
    fresh.ShowView(last - 120, last);
    EXPECT_EQ(Difference(r.name), "");
    const CSeriesData<DC_KData>& held = lived.browser.MainSeries->Bars;
    ASSERT_EQ(held.Count(), last + 1);
    for (int i = 0; i <= last; ++i)
        ASSERT_EQ(std::memcmp(&held.GetItem(i), &r.after[static_cast<std::size_t>(i)], sizeof(DC_KData)), 0)
            << "bar " << i << " volume " << held.GetItem(i).Volume << ", delivered "
            << r.after[static_cast<std::size_t>(i)].Volume;
}

INSTANTIATE_TEST_SUITE_P(Redelivery, BarRedelivery, ::testing::Values(SameCountCorrected(), GrownWithACompletedBar()),
                         [](const auto& info) { return std::string(info.param.name); });

// A segment from a bar to three slots past the last bar, drawn with the
// mouse; then 100 older bars load under it.
struct DrawingUnderOlderHistory : LivedAndFresh {
    std::filesystem::path dir;
    void SetUp() override
    {
        ChartFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("chart_redelivery_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
    }
    void TearDown() override
    {
        GetChartStyle().DrawingMode = 1;
        unsetenv("WQ_PROGRAM_DIR");
        std::filesystem::remove_all(dir);
    }
    void Press(Chart& chart, CPoint p)
    {
        CMyStatic* window = chart.browser.Window;
        uitest::MouseMove(window, QPoint(p.x, p.y));
        uitest::MousePress(window, QPoint(p.x, p.y));
        uitest::MouseRelease(window, QPoint(p.x, p.y));
        Flush();
    }
    // Draws with the mouse as the user draws.
    void DrawSegment(Chart& chart, int from, int to)
    {
        chart.browser.DoCommand(9902);  // no snapping: points land where clicked
        chart.browser.DoCommand(5);
        Press(chart, CPoint(chart.browser.TimeAxis->BarCentre(from), 150));
        Press(chart, CPoint(chart.browser.TimeAxis->BarCentre(to), 260));
        ASSERT_EQ(chart.browser.Panes[0]->Shapes.size(), 1u);
    }
    // The mouse leaves the chart: no shape is hovered, no side arrow shows.
    void MouseAway(Chart& chart)
    {
        chart.browser.ClearSelection();
        uitest::MouseMove(chart.browser.Window, QPoint(-5, -5));
        Flush();
        chart.browser.Redraw();
    }
};

TEST_F(DrawingUnderOlderHistory, ALineIntoTheRoomRightOfTheLastBarKeepsItsDistance)
{
    const std::vector<DC_KData> all = charttest::DailyBars(300);
    const std::vector<DC_KData> newest(all.begin() + 100, all.end());
    lived.Open(market.contract, 5, newest);
    lived.ShowView(100, 204);
    ASSERT_NO_FATAL_FAILURE(DrawSegment(lived, 170, 202));
    lived.browser.SetSeriesBars(all.data(), 300, 0, 0, 0, true);
    lived.ShowView(200, 304);
    // The drawing file cannot hold a point past the last bar: the fresh
    // chart gets the line drawn with the mouse as well.
    std::filesystem::remove_all(dir / "user" / "shape");
    fresh.Open(market.contract, 5, all);
    fresh.ShowView(200, 304);
    ASSERT_NO_FATAL_FAILURE(DrawSegment(fresh, 270, 302));
    MouseAway(lived);
    MouseAway(fresh);
    EXPECT_EQ(Difference("older_history_drawing"), "");
}

} // namespace
