// The chart's small labels are drawn whole inside the chart window: a
// swing-high label near the plot's left edge, the value-axis labels and the
// last-price tag of six-digit prices, on either side of the chart.
#include "platform/ui/TextDrawCheck.h"
#include "tests/chart/ChartFixture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where the drawn line of a record lies horizontally: its rectangle's side
// it is aligned to, and its measured width.
std::pair<int, int> Extent(const TextDrawRecord& r)
{
    if (r.Format & DT_RIGHT)
        return {r.Rect.right - r.Width, r.Rect.right};
    if (r.Format & DT_CENTER) {
        const int left = r.Rect.left + (r.RectWidth() - r.Width) / 2;
        return {left, left + r.Width};
    }
    return {r.Rect.left, r.Rect.left + r.Width};
}

std::string Describe(const TextDrawRecord& r)
{
    std::ostringstream out;
    const auto [left, right] = Extent(r);
    out << "\"" << static_cast<const char*>(r.Text) << "\" at " << left << ".." << right << " in " << r.Rect.left
        << ".." << r.Rect.right << "\n";
    return out.str();
}

struct LabelsInWindow : ChartFixture {
    // Daily bars of a contract that trades at six digits.
    void CreateSixDigitKLine(int decimals)
    {
        market.breed.Decimals = decimals;
        ASSERT_TRUE(chart.Create(&market.contract, 5, 1, &area, host.m_hWnd));
        bars = charttest::DailyBars(120, 265000);
        chart.SetSeriesBars(bars.data(), static_cast<int>(bars.size()), 0, 0, 0, true);
    }
    std::vector<TextDrawRecord> PaintAndRead()
    {
        std::vector<TextDrawRecord> drawn;
        SetTextDrawObserver([&](const TextDrawRecord& r) { drawn.push_back(r); });
        chart.Redraw();
        chart.Paint();
        GrabWindow(Window()->m_hWnd);
        SetTextDrawObserver(nullptr);
        return drawn;
    }
    int WindowWidth() const
    {
        CRect client;
        Window()->GetClientRect(&client);
        return client.Width();
    }
};

// The swing labels of a view whose first swing sits near the plot's left
// edge: each label would end 20 pixels left of its bar; every one shows its
// whole price inside the plot.
TEST_F(LabelsInWindow, SwingLabelsShowTheirWholePriceInsideThePlot)
{
    CreateKLine(200);
    const std::vector<TextDrawRecord> drawn = PaintAndRead();
    const CRect plot = Pane(0)->PlotRect;
    const CAxis* axis = Pane(0)->MainAxis;
    int labels = 0;
    std::string outside;
    for (const TextDrawRecord& r : drawn) {
        // A price drawn over the plot (not on the axis, not a title).
        const CString digits = r.Text.SpanIncluding("0123456789.");
        if (r.Text.IsEmpty() || digits != r.Text || r.Rect.top < plot.top || r.Rect.bottom > plot.bottom ||
            r.Rect.left >= axis->left)
            continue;
        ++labels;
        const auto [left, right] = Extent(r);
        if (left < plot.left + 2 || right > plot.right - 2 || r.Overflows())
            outside += Describe(r);
    }
    EXPECT_GE(labels, 6);
    EXPECT_EQ(outside, "") << "plot " << plot.left << ".." << plot.right;
}

// The value-axis labels of a six-digit price with two decimals fit the axis
// and the window, with the axis on the right and on the left.
TEST_F(LabelsInWindow, ValueAxisLabelsOfSixDigitPricesFitTheirAxis)
{
    CreateSixDigitKLine(2);
    for (const int align : {2, 1}) {
        chart.SetLayout(align, 1, 1);
        const std::vector<TextDrawRecord> drawn = PaintAndRead();
        const CAxis* axis = Pane(0)->MainAxis;
        int labels = 0;
        std::string faults;
        for (const TextDrawRecord& r : drawn) {
            if (r.Rect.left < axis->left || r.Rect.right > axis->right + 1 || r.Rect.top < axis->top ||
                r.Rect.bottom > axis->bottom + 10 || r.Text.Find('.') < 0)
                continue;
            ++labels;
            const auto [left, right] = Extent(r);
            if (r.Overflows() || left < 0 || right > WindowWidth())
                faults += Describe(r);
        }
        EXPECT_GE(labels, 3) << "align " << align;
        EXPECT_EQ(faults, "") << "align " << align << ", axis " << axis->left << ".." << axis->right;
    }
}

// The last-price tag of a six-digit price is wider than the axis on the
// right: it moves left so that its outline, the right edge included, lies in
// the window's last column at the most.
TEST_F(LabelsInWindow, TheLastPriceTagsOutlineStaysInsideTheWindow)
{
    CreateSixDigitKLine(2);
    chart.SetLayout(2, 1, 1);
    chart.Redraw();
    chart.Paint();
    const UiImage image = GrabWindow(Window()->m_hWnd);
    const CAxis* axis = Pane(0)->MainAxis;
    ASSERT_EQ(axis->right, WindowWidth()) << "the axis ends at the window's right edge";
    const int y = axis->ValueToPixel(bars.back().Close);
    const COLORREF border = GetChartStyle().BoxBorderColour;
    EXPECT_EQ(image.ColorAt(WindowWidth() - 1, y), border) << "the tag's right outline";
}

} // namespace
