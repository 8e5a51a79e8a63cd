// A full repaint of a 1920x1080 K-line chart through the real chart engine:
// 2,000 visible daily bars with MA on the candles, VOL and MACD panes, 20
// drawings and the axes, offscreen. The baseline is a bare painter loop that
// draws the same 2,000 candles (one rectangle and one line each) on an image
// of the same size in the same run. Also a crosshair move (no data change)
// against the full repaint. The three are measured in interleaved rounds and
// their medians compared. With a path stem as its argument it also writes
// what it measured: <stem>.png (the full repaint) and <stem>-crosshair.png.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Screenshot.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartMessages.h"
#include "tests/common/TestProgramDir.h"
#include "tests/quotes/FakeMarket.h"

namespace {

using Clock = std::chrono::steady_clock;
// Chart and bare-painter image share this width, so the ratio compares equal areas.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Bars generated, loaded and made visible; RequestBars always answers with exactly this many.
constexpr int kBars = 2000;
// Frames timed per round for each repaint measure, each after one untimed warm-up frame.
constexpr int kFrames = 10;
constexpr int kMoves = 40;
// An odd number of rounds, so Median returns the true middle value (index 3 of 7).
constexpr int kRounds = 7;

// A market that answers every bar request with the same deterministic daily bars.
class BarsMarket : public FakeMarket {
public:
    std::vector<DC_KData> bars;
    BarsMarket()
    {
        double price = 68000;
        unsigned seed = 99;
        // Linear congruential step; dropping the low 8 bits and taking % 10000 / 1e4 yields a
        // value in [0, 1) in steps of 0.0001.
        auto next = [&seed] { return static_cast<double>(((seed = seed * 1103515245u + 12345u) >> 8) % 10000) / 1e4; };
        for (int i = 0; i < kBars; ++i) {
            DC_KData bar;
            // One bar every 86,400 seconds, one per day.
            bar.Time = 1000000000 + static_cast<std::int64_t>(i) * 86400;
            bar.Open = static_cast<float>(price);
            // Close moves up to ±400 from open. High and low then reach up to 300 beyond the
            // larger and smaller of open and close.
            price += (next() - 0.5) * 800;
            bar.Close = static_cast<float>(price);
            bar.High = std::max(bar.Open, bar.Close) + static_cast<float>(next() * 300);
            bar.Low = std::min(bar.Open, bar.Close) - static_cast<float>(next() * 300);
            bar.Volume = 40000 + static_cast<int>(next() * 60000);
            bar.OpenInterest = 180000;
            bars.push_back(bar);
        }
    }
    // Ignores the contract and the requested size and always hands over all bars.
    int RequestBars(IDataCenterNotify*, const DC_Contract*, int, int, DC_BarRequest* out, int) override
    {
        out->Bars = bars;
        out->Count = kBars;
        return 0;
    }
    // Reports success without touching the request, so the loaded bars never change during the
    // measurement.
    int RefreshBars(const DC_Contract*, int, int, DC_BarRequest*) override { return 0; }
};

class Host : public CWnd {};

// The condition is checked before each pump, so one that is already true returns at once.
// Otherwise messages are pumped until it holds or the timeout (60 s by default) passes, which
// returns false.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        UiPumpMessages(0);
    }
    return true;
}

// Takes the vector by value so sorting leaves the caller's order alone; the vector must not be
// empty. For an even count this picks the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Mean microseconds per item from start to now, for n items.
double UsPer(Clock::time_point start, int n)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

// The same candles on a bare painter: one rectangle and one line each.
double BarePainter(const std::vector<DC_KData>& bars)
{
    // One image, reused by every frame, so only painting is timed, not allocation.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The bars are ranked by Close. The scale runs from the Low of the lowest-closing bar to the
    // High of the highest-closing bar, and span is kept at 1 or more to avoid dividing by zero.
    auto [lo, hi] = std::minmax_element(bars.begin(), bars.end(),
                                        [](const DC_KData& a, const DC_KData& b) { return a.Close < b.Close; });
    const double low = lo->Low, high = hi->High, span = std::max(1.0, high - low);
    // Maps price to y with high at 0 and low at 60% of the height; at 1080 px, price == low gives
    // 648.
    auto y = [&](double price) { return static_cast<int>((high - price) / span * (kHeight * 0.6)); };
    // Leaves 80 px on the right: 1840 / 2000 = 0.92 px per bar, so neighbouring candles share
    // columns.
    const double step = static_cast<double>(kWidth - 80) / kBars;
    auto frame = [&] {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
        for (int i = 0; i < kBars; ++i) {
            const DC_KData& b = bars[static_cast<std::size_t>(i)];
            const int x = static_cast<int>(i * step);
            const QColor colour = b.Close >= b.Open ? QColor(255, 60, 60) : QColor(0, 200, 200);
            p.setPen(colour);
            p.drawLine(x, y(b.High), x, y(b.Low));
            // The body is 3 px wide around x and at least 1 px tall, so a bar whose open equals
            // its close still paints.
            p.fillRect(QRect(x - 1, y(std::max(b.Open, b.Close)), 3,
                             std::max(1, y(std::min(b.Open, b.Close)) - y(std::max(b.Open, b.Close)))),
                       colour);
        }
    };
    // Untimed first frame, so painter and image setup costs fall outside the measurement.
    frame();
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    return UsPer(start, kFrames);
}

void AddDrawings(IChartBrowser* chart, const std::vector<DC_KData>& bars)
{
    for (int k = 0; k < 20; ++k) {
        ShapeInfo info;
        info.Type = 1 + k % 4;  // lines, rays, segments and channels
        info.PointCount = 2;
        info.Colour = RGB(255, 255, 0);
        // Anchors sit at bar 100 + 90k and 60 bars later; the last, k = 19, uses bars 1810 and
        // 1870, within the 2,000 generated.
        const std::size_t a = static_cast<std::size_t>(100 + k * 90);
        const std::size_t b = a + 60;
        info.Points[0].Time = static_cast<int>(bars[a].Time);
        info.Points[0].Price = bars[a].Close;
        info.Points[1].Time = static_cast<int>(bars[b].Time);
        info.Points[1].Price = bars[b].Close;
        chart->AddShape(&info);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // setenv with 0 keeps a platform or zone already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    UiInitialize(argc, argv);
    TestProgramDir programDir;
    BarsMarket market;
    CCChartCtrl::SetChartFactory(nullptr, nullptr);  // the real chart engine
    // MA, VOL and MACD are paired with 0, 1 and 2, so the chart created next starts with all
    // three; the list is cleared again before exit.
    CCChartCtrl::RememberedIndicators() = {{0, "MA"}, {1, "VOL"}, {2, "MACD"}};

    Host host;
    host.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    CCChartCtrl ctrl;
    ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 101);
    ctrl.SetContract(&market.Contract("CU2501"));
    ctrl.RecreateChart();
    // Waits until every bar is held and each of the three formulas has a series with lines, so the
    // first timed repaint draws all panes.
    const bool loaded = PumpUntil([&] {
        if (!ctrl.Chart() || ctrl.Chart()->GetBarCount() != kBars || ctrl.Formulas().size() != 3)
            return false;
        for (CFormulaItem* item : ctrl.Formulas())
            if (!ctrl.ChartSeries(item) || ctrl.ChartSeries(item)->Lines.empty())
                return false;
        return true;
    });
    if (!loaded) {
        std::fprintf(stderr, "the chart did not load its bars and indicators\n");
        return 1;
    }
    IChartBrowser* chart = ctrl.Chart();
    // Lets all 2,000 bars be shown at once, then shows the whole range.
    chart->SetMaxVisibleBars(kBars);
    chart->SetVisibleRange(0, kBars - 1);
    AddDrawings(chart, market.bars);
    // Lets the chart handle what adding the shapes queued before measuring.
    UiPumpMessages(50);
    int first = 0, last = 0;
    // Reads back the range actually shown, for the printed header.
    chart->GetVisibleRange(&first, &last);
    // The Qt widget behind the chart's window handle; repaints and mouse events go to it directly.
    WndCore* core = WndCore::Find(chart->GetHwnd());
    QWidget* widget = core ? core->widget.data() : nullptr;
    if (!widget) {
        std::fprintf(stderr, "no chart window\n");
        return 1;
    }

    // Redraw followed by a synchronous repaint, so each call paints inside the timed loop instead
    // of being deferred.
    auto full = [&] {
        chart->Redraw();
        widget->repaint();
    };
    const QRect area = widget->rect();
    // x walks 200 positions 3 px apart and then wraps, with y fixed at a third of the height; i =
    // 337 gives width / 4 + 411.
    auto move = [&](int i) {
        const QPointF at(area.width() / 4 + (i % 200) * 3, area.height() / 3);
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        // Processes events so a repaint the move causes is done before the next move or the clock
        // read.
        QCoreApplication::processEvents();
    };
    // Rounds of the three measures one after another, so that a change of
    // the machine's load during the run falls on all three alike; the medians
    // of the rounds are compared.
    std::vector<double> bares, repaints, moves;
    // Keeps counting across rounds, so each move goes to a different point than the last.
    int step = 0;
    for (int round = 0; round < kRounds; ++round) {
        bares.push_back(BarePainter(market.bars));
        // Crosshair off for full repaints and on for moves, so each measure paints the same thing
        // in every round.
        chart->ShowCrosshair(false);
        full();
        auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            full();
        repaints.push_back(UsPer(start, kFrames));
        chart->ShowCrosshair(true);
        // Untimed move that first shows the crosshair before the timed moves.
        move(step++);
        start = Clock::now();
        for (int i = 0; i < kMoves; ++i)
            move(step++);
        moves.push_back(UsPer(start, kMoves));
    }
    const double bare = Median(bares), repaint = Median(repaints), crosshair = Median(moves);

    std::printf("chart repaint, %dx%d, bars %d..%d visible, MA + VOL + MACD, 20 drawings\n", kWidth, kHeight, first,
                last);
    std::printf("  medians of %d rounds\n", kRounds);
    std::printf("  bare painter, %d candles:  %8.0f us per frame\n", kBars, bare);
    std::printf("  chart full repaint:         %8.0f us per frame\n", repaint);
    std::printf("  crosshair move:             %8.0f us per move\n", crosshair);
    std::printf("  ratio full / bare:      %.2f (target <= 2.0)\n", repaint / bare);
    std::printf("  ratio crosshair / full: %.2f (target <= 0.15)\n", crosshair / repaint);
    // A stem argument saves the full repaint and a crosshair view for inspection after the timing.
    if (argc > 1) {
        const std::string stem = argv[1];
        chart->ShowCrosshair(false);
        full();
        SaveWindowPng(chart->GetHwnd(), (stem + ".png").c_str());
        chart->ShowCrosshair(true);
        move(337);
        SaveWindowPng(chart->GetHwnd(), (stem + "-crosshair.png").c_str());
    }
    // The child control is destroyed before its host, and the shared indicator list set at the
    // start is emptied.
    ctrl.DestroyWindow();
    host.DestroyWindow();
    CCChartCtrl::RememberedIndicators().clear();
    return 0;
}
