// Pixel checks of the candle and indicator painters, and the review pictures
// of a K-line and an intraday chart (build/screens/).
#include "chart/CandleSeries.h"
#include "chart/DynaChart.h"
#include "chart/ChartStyle.h"
#include "chart/IndicatorGroup.h"
#include "platform/ui/Screenshot.h"
#include "tests/chart/ChartFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QDir>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Makes sure the screens folder exists before the picture is written there.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

DC_KData Candle(float open, float close, float high, float low, std::int64_t time)
{
    DC_KData b;
    b.Open = open;
    b.Close = close;
    b.High = high;
    b.Low = low;
    b.Time = time;
    // Each test candle gets the same trading day and differs only in prices and time.
    b.TradingDay = 20180102;
    return b;
}

SeriesLine* Line(const char* name, int kind, int colour, std::vector<SeriesItem> values, int explicitColour = 1)
{
    auto* line = new SeriesLine;
    line->Name = name;
    line->Kind = kind;
    line->Colour = colour;
    line->ExplicitColour = explicitColour;
    line->Values = std::move(values);
    return line;
}

// Moving average of the closes, empty until enough bars exist.
std::vector<SeriesItem> Average(const std::vector<DC_KData>& bars, int n)
{
    // Keeps a running sum over the last `n` closes. With n = 5, items 0..3 are empty, and item 4
    // is the mean of closes 0..4.
    std::vector<SeriesItem> out(bars.size());
    double sum = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].Close;
        if (i >= static_cast<size_t>(n))
            sum -= bars[i - n].Close;
        out[i].Value = i + 1 >= static_cast<size_t>(n) ? sum / n : CHART_EMPTY_ITEM;
    }
    return out;
}

std::unique_ptr<SeriesGroup> VolumeGroup(const std::vector<DC_KData>& bars)
{
    auto group = std::make_unique<SeriesGroup>();
    std::vector<SeriesItem> volume(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        // Empty bars get an empty volume. A bar whose close equals its open takes the falling
        // colour and flag 1.
        volume[i].Value = IsEmptyBar(bars[i]) ? CHART_EMPTY_ITEM : bars[i].Volume;
        volume[i].Value2 = 0;
        volume[i].Colour = bars[i].Close > bars[i].Open ? 93001 : 93002;
        volume[i].Flag = bars[i].Close > bars[i].Open ? 0 : 1;
    }
    group->Lines.push_back(Line("VOL", 2, 0, volume));
    group->Lines.push_back(Line("MA5", 1, 1, [&] {
        std::vector<SeriesItem> v = volume;
        for (size_t i = 0; i < v.size(); ++i) {
            double s = 0;
            int n = 0;
            // This averages up to five volumes, so early items use fewer: item 2 averages items
            // 0..2.
            for (size_t k = i >= 4 ? i - 4 : 0; k <= i; ++k, ++n)
                s += volume[k].Value;
            v[i].Value = IsEmptyValue(volume[i].Value) ? CHART_EMPTY_ITEM : s / n;
        }
        return v;
    }(), 0));
    return group;
}

std::unique_ptr<SeriesGroup> MacdGroup(const std::vector<DC_KData>& bars)
{
    // DIF is the difference of simple 12- and 26-bar averages. The signal line smooths it as 0.8
    // old plus 0.2 new and restarts at 0 while the slow average is empty, so the first DEA is 0.2
    // × DIF.
    auto fast = Average(bars, 12), slow = Average(bars, 26);
    std::vector<SeriesItem> dif(bars.size()), dea(bars.size()), macd(bars.size());
    double signal = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        bool empty = IsEmptyValue(slow[i].Value);
        dif[i].Value = empty ? CHART_EMPTY_ITEM : fast[i].Value - slow[i].Value;
        signal = empty ? 0 : signal * 0.8 + dif[i].Value * 0.2;
        dea[i].Value = empty ? CHART_EMPTY_ITEM : signal;
        macd[i].Value = empty ? CHART_EMPTY_ITEM : 2 * (dif[i].Value - signal);
        macd[i].Value2 = 0;
        macd[i].Colour = !empty && macd[i].Value > 0 ? 93001 : 93002;
    }
    auto group = std::make_unique<SeriesGroup>();
    group->Name = "(12,26,9)";
    group->Lines.push_back(Line("MACD", 3, 0, macd));
    group->Lines.push_back(Line("DIF", 1, 0, dif, 0));
    group->Lines.push_back(Line("DEA", 1, 1, dea, 0));
    return group;
}

TEST_F(ChartFixture, CandlesHollowWhenRisingFilledWhenFalling)
{
    ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
    // One rising, one falling and one flat candle, at times far enough apart to be three bars.
    DC_KData three[] = {Candle(100, 110, 112, 98, 1000), Candle(110, 100, 111, 97, 87400),
                        Candle(104, 104, 106, 102, 173800)};
    chart.SetSeriesBars(three, 3, 0, 0, 0, true);
    UiImage image = GrabWindow(chart.GetHwnd());
    CCandleSeries* s = chart.MainSeries;
    const ChartStyle& style = GetChartStyle();
    int x0 = s->BarX(0), mid0 = (s->ValueY(100) + s->ValueY(110)) / 2;
    int x1 = s->BarX(1), mid1 = (s->ValueY(100) + s->ValueY(110)) / 2;
    // The body's half width is 90% of half the bar spacing, at least 1 pixel, so x0 - half lands
    // on the left outline.
    int half = std::max(1, static_cast<int>(s->Spacing() / 2 * 0.9));
    EXPECT_EQ(image.ColorAt(x0 + 5, mid0), style.BackColour) << "rising body is hollow";
    EXPECT_EQ(image.ColorAt(x0 - half, mid0), style.UpColour) << "rising outline";
    EXPECT_EQ(image.ColorAt(x0, s->ValueY(111)), style.UpColour) << "the wick above the body";
    EXPECT_EQ(image.ColorAt(x1 + 5, mid1), style.DownColour) << "falling body is filled";
    int y = s->ValueY(104);
    EXPECT_EQ(image.ColorAt(s->BarX(2) + 5, y), style.DownColour) << "open equal to close: a falling one-pixel body";
    // Two pixels above the flat body is background again, so the body is a single pixel tall.
    EXPECT_EQ(image.ColorAt(s->BarX(2) + 5, y - 2), style.BackColour);
}

TEST_F(ChartFixture, IndicatorColumnsAndLinesLandOnTheirValues)
{
    CreateKLine(60);
    chart.SetVisibleRange(0, 59);
    int group = chart.AddIndicatorGroup("TEST", "", 0);
    std::vector<SeriesItem> column(60), flat(60);
    for (int i = 0; i < 60; ++i) {
        column[i].Value = bars[i].High;
        column[i].Value2 = bars[i].Low;
        column[i].Colour = 93001;
        column[i].Flag = 1;
        flat[i].Value = 50000;
    }
    SeriesGroup data;
    data.Lines.push_back(Line("C", 2, 0, column));
    data.Lines.push_back(Line("L", 1, RGB(255, 255, 0), flat));
    chart.SetIndicatorData(group, &data, 0, true);
    UiImage image = GrabWindow(chart.GetHwnd());
    CCandleSeries* s = chart.MainSeries;
    int y = s->ValueY(50000);
    bool yellow = false;
    for (int dy = -1; dy <= 1; ++dy)
        yellow |= image.ColorAt(s->BarX(30) + 2, y + dy) == RGB(255, 255, 0);
    EXPECT_TRUE(yellow) << "the line crosses at its value";
    int colY = (s->ValueY(bars[40].High) + s->ValueY(bars[40].Low)) / 2;
    // The column is checked only when its middle is more than 3 pixels from the yellow line, which
    // would otherwise cover it.
    if (std::abs(colY - y) > 3) {
        EXPECT_EQ(image.ColorAt(s->BarX(40) + s->Spacing() / 3, colY), GetChartStyle().UpColour)
            << "93001 stands for the rising colour";
    }
}

TEST_F(ChartFixture, ReviewPictureKLine)
{
    // The title's and the button's pictures come from the program folder, and
    // once loaded they stay for the process: show the real ones, the same
    // whether or not a test before this one loaded them.
    const char* before = std::getenv("WQ_PROGRAM_DIR");
    // `saved` is declared before `restore`, so the reference that Restore holds outlives it. The
    // destructor puts the variable back even when an assertion returns early.
    const std::string saved = before ? before : "";
    ::setenv("WQ_PROGRAM_DIR", WQ_ASSETS_DIR, 1);
    struct Restore {
        bool had;
        const std::string& value;
        ~Restore() { had ? ::setenv("WQ_PROGRAM_DIR", value.c_str(), 1) : ::unsetenv("WQ_PROGRAM_DIR"); }
    } restore{before != nullptr, saved};
    CreateKLine(160);
    chart.SetMaxButton(true, true);
    chart.AddPane();
    chart.AddPane();
    int ma = chart.AddIndicatorGroup("MA", "均线", 0);
    int vol = chart.AddIndicatorGroup("VOL", "成交量", 1);
    int macd = chart.AddIndicatorGroup("MACD", "指数平滑异同平均线", 2);
    SeriesGroup maData;
    maData.Lines.push_back(Line("MA5", 1, 0, Average(bars, 5), 0));
    maData.Lines.push_back(Line("MA10", 1, 1, Average(bars, 10), 0));
    maData.Lines.push_back(Line("MA20", 1, 2, Average(bars, 20), 0));
    chart.SetIndicatorData(ma, &maData, 0, false);
    auto volume = VolumeGroup(bars);
    chart.SetIndicatorData(vol, volume.get(), 0, false);
    auto macdData = MacdGroup(bars);
    chart.SetIndicatorData(macd, macdData.get(), 0, true);
    chart.AddButton(0, 0, 150, 0, "公告", "交割月临近", 1);
    chart.MouseMove(CPoint(430, 160));
    chart.ShowCrosshair(true);
    UiImage image = GrabWindow(chart.GetHwnd());
    EXPECT_TRUE(SaveImagePng(image, ScreenPath("chart_kline.png").c_str()));
    // The picture is saved first, then compared with its reference.
    uitest::ExpectReferencePicture(ScreenPath("chart_kline.png").c_str());
    EXPECT_GT(image.width, 0);
}

TEST_F(ChartFixture, ReviewPictureIntraday)
{
    CreateIntraday(150, 50000);
    chart.AddPane();
    int vol = chart.AddIndicatorGroup("VOL", "成交量", 1);
    auto volume = VolumeGroup(bars);
    chart.SetIndicatorData(vol, volume.get(), 0, true);
    chart.MouseMove(CPoint(300, 150));
    chart.ShowCrosshair(true);
    UiImage image = GrabWindow(chart.GetHwnd());
    EXPECT_TRUE(SaveImagePng(image, ScreenPath("chart_intraday.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("chart_intraday.png").c_str());
    // Pane 0 of an intraday chart is a CDynaChart.
    auto* dyna = dynamic_cast<CDynaChart*>(Pane(0));
    ASSERT_NE(dyna, nullptr);
    double span = dyna->MainAxis->Max - dyna->MainAxis->Min;
    // The price axis is centred on the reference price, so Max lies half the span above 50000.
    EXPECT_NEAR(dyna->MainAxis->Max - 50000, span / 2, 1e-6) << "symmetric around the reference";
}

} // namespace
