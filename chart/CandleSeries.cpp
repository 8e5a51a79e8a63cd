/*
 * Holds one contract's price bars and draws them as candles, high-low bars with open and close
 * ticks, a close line, a tower chart or dots, with swing price labels, a title and a name tag.
 * SetBars merges delivered bars and clears the caches that depend on them: the visible value
 * range, the swing marks and the running close sum that GetValueRange, FindSwingPoints and
 * DrawDots read. Draw queues wicks and bodies in a CSolidBatch and flushes it before anything
 * drawn on top of them. DrawExtras runs FindSwingPoints before labelling the marks it leaves.
 * HitTest uses the same bar geometry as drawing, and TitleRect is set by DrawTitle or DrawNameTag.
 */
#include "chart/CandleSeries.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/IndicatorSeries.h"
#include "chart/KChart.h"
#include "chart/SolidBatch.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/PeriodName.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Averages the three channels, so RGB(255, 0, 0) becomes RGB(85, 85, 85); overlay series use this
// for their up, down and line colours.
COLORREF Grey(COLORREF c)
{
    int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGB(v, v, v);
}

// An indicator item's colour word: three reserved values pick the style's up, down and back
// colours, and any other value is taken as the COLORREF itself.
COLORREF ColourWord(int word)
{
    const ChartStyle& s = GetChartStyle();
    if (word == 93001)
        return s.UpColour;
    if (word == 93002)
        return s.DownColour;
    if (word == 93003)
        return s.BackColour;
    return static_cast<COLORREF>(word);
}

// A box with equal rows is drawn as one horizontal line in the pen colour. Otherwise the rectangle
// gets one extra row because GDI's Rectangle leaves out its bottom edge, so both rows are painted.
// The caller's pen and brush are selected back before the temporary objects are destroyed.
void DrawBox(CDC* dc, int l, int r, int y1, int y2, COLORREF pen, COLORREF fill)
{
    CPen p(PS_SOLID, 1, pen);
    CPen* oldPen = dc->SelectObject(&p);
    if (y1 == y2) {
        dc->MoveTo(l, y1);
        dc->LineTo(r, y1);
    } else {
        CBrush b(fill);
        CBrush* oldBrush = dc->SelectObject(&b);
        dc->Rectangle(l, std::min(y1, y2), r, std::max(y1, y2) + 1);
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldPen);
}

} // namespace

// Clears the close sum and swing caches for a new contract or period; the bars themselves are left
// to the next SetBars.
void CCandleSeries::Init(const DC_Contract& contract, int periodKind, int periodCount)
{
    Contract = contract;
    PeriodKind = periodKind;
    PeriodCount = periodCount;
    SumCount = 0;
    LastClose = 0;
    CloseSum = 0;
    SwingMarkList.clear();
    SwingCacheCount = SwingCacheFirst = -1;
}

void CCandleSeries::SetBars(const DC_KData* bars, int count)
{
    const int held = Bars.Count();
    // The series is taken whole when it shrank, nothing was held, or its first bar's time changed;
    // for example 100 held bars and 101 delivered with the same first time are merged.
    bool reset = held > count || held == 0 || (count > 0 && bars && bars[0].Time != Bars.GetItem(0).Time);
    // The merge refreshes the previously last bar and appends: a series
    // delivered again with a bar before that corrected (or completed late)
    // is taken whole.
    if (!reset && bars && held > 1 &&
        std::memcmp(Bars.Items(), bars, sizeof(DC_KData) * static_cast<size_t>(held - 1)) != 0)
        reset = true;
    // Compares the old last bar with the bar at the same index in the new data: a wider bar only
    // moves the extremes, but a narrower or emptied one makes the cached range too wide.
    bool lastNarrowed = false, lastExtremesMoved = false;
    if (!reset && bars && count >= held) {
        const DC_KData& was = Bars.GetItem(held - 1);
        const DC_KData& now = bars[held - 1];
        lastExtremesMoved = was.High != now.High || was.Low != now.Low || IsEmptyBar(was) != IsEmptyBar(now);
        lastNarrowed = !IsEmptyBar(was) && (IsEmptyBar(now) || now.High < was.High || now.Low > was.Low);
    }
    // SetData either replaces everything or refreshes the old last bar and appends, as the reset
    // flag says.
    Bars.SetData(bars, count, ValueAxis->Decimals, reset);
    // The cached range holds the old last bar's extremes; it can only grow.
    if (lastNarrowed)
        CacheFirst = CacheLast = -1;
    // Swing points follow any change of the bars' extremes.
    if (reset || lastExtremesMoved) {
        SwingFirst = SwingLast = -1;
        SwingCacheCount = SwingCacheFirst = -1;
    }
    // A whole new series sums its closes again, even at the same count.
    if (reset)
        SumCount = -1;
    // Runs after SumCount may have been set to -1, so a reset always takes the full re-summing
    // path.
    UpdateCloseSum();
}

// When the count is unchanged, only the last close is swapped: a sum of 500 with last close 10 and
// a new close of 12 becomes 502. Any other count, including growth by one bar, sums every
// non-empty close again.
void CCandleSeries::UpdateCloseSum()
{
    int n = Bars.Count();
    if (n > 0 && n == SumCount) {
        const DC_KData& last = Bars.GetItem(n - 1);
        if (!IsEmptyBar(last))
            CloseSum = CloseSum - LastClose + last.Close;
    } else {
        CloseSum = 0;
        for (int i = 0; i < n; ++i)
            if (!IsEmptyBar(Bars.GetItem(i)))
                CloseSum += Bars.GetItem(i).Close;
    }
    LastClose = n > 0 && !IsEmptyBar(Bars.GetItem(n - 1)) ? Bars.GetItem(n - 1).Close : 0;
    SumCount = n;
}

// Half the bar spacing, cut to 90% above 2 pixels to leave a gap between bars: spacing 20 gives 9,
// spacing 4 gives 2, and the result is never below 1.
int CCandleSeries::HalfWidth() const
{
    int half = Spacing() / 2;
    if (half > 2)
        half = static_cast<int>(half * 0.9);
    return std::max(1, half);
}

// Axis width over its index span; an empty or negative span returns the width itself, as if one
// bar filled it.
double CCandleSeries::PixelsPerBar() const
{
    double span = TimeAxis->GetMax() - TimeAxis->GetMin();
    return span > 0 ? TimeAxis->Width() / span : TimeAxis->Width();
}

// Returns false and leaves the outputs unset when there are no bars or no axis.
bool CCandleSeries::GetValueRange(double* min, double* max)
{
    if (Bars.Count() == 0 || !TimeAxis)
        return false;
    int first = FirstVisible(), last = std::min(LastVisible(), Bars.Count() - 1);
    // No visible bar gives the default range 0 to 99 and false.
    if (last < first) {
        *min = 0;
        *max = 99;
        return false;
    }
    // These starting values mean no bar was found; they also stand as the result when every
    // visible bar is empty.
    double lo = 1e8, hi = -1e8;
    int start = first;
    bool found = false;
    // The cache is reused only when the first visible bar is the same, the cached last is still
    // inside the view and no bar was replaced. The scan restarts at CacheLast itself, so a cached
    // 0 to 99 with a new last of 100 rescans bars 99 and 100.
    if (CacheFirst == first && CacheLast >= 0 && CacheLast <= last && Bars.Replaced() == 0) {
        lo = CacheMin;
        hi = CacheMax;
        start = CacheLast;
        found = true;
    }
    for (int i = std::max(start, 0); i <= last; ++i) {
        const DC_KData& bar = Bars.GetItem(i);
        if (IsEmptyBar(bar))
            continue;
        lo = std::min(lo, static_cast<double>(bar.Low));
        hi = std::max(hi, static_cast<double>(bar.High));
        found = true;
    }
    *min = lo;
    *max = hi;
    CacheFirst = first;
    CacheLast = last;
    CacheMin = lo;
    CacheMax = hi;
    // A flat range is widened only in the cache, not in the values returned; the widened bounds
    // become the starting low and high of the next cached scan.
    if (hi - lo < 1e-6) {
        if (std::fabs(hi) < 1e-6) {
            CacheMin = lo - 10;
            CacheMax = hi + 10;
        } else {
            double mid = (hi + lo) / 2, d = 1.2 * (hi - lo);
            CacheMin = mid - d;
            CacheMax = mid + d;
        }
    }
    return found;
}

// The open of the first visible bar, or 0 when there is no axis or no visible bar.
double CCandleSeries::GetBaseValue()
{
    if (!TimeAxis || FirstVisible() < 0)
        return 0;
    return Bars.GetItem(FirstVisible()).Open;
}

// Snaps once per draw, to the first bar within 20 pixels of the mouse horizontally whose high, or
// failing that low, is within 20 pixels vertically. The batch is flushed first so the ring lies
// over the wicks.
void CCandleSeries::TrySnap(CDC* dc, CSolidBatch& pending, int index, int x, const DC_KData& bar, bool& snapped)
{
    if (snapped || !Pane || !Pane->SnapActive())
        return;
    CSplitChartBrowser* b = Pane->Browser;
    if (!b || std::abs(x - b->MouseX) > 20)
        return;
    double price = bar.High;
    int y = ValueY(bar.High);
    if (std::abs(y - b->MouseY) > 20) {
        price = bar.Low;
        y = ValueY(bar.Low);
        if (std::abs(y - b->MouseY) > 20)
            return;
    }
    Pane->Snap.Bar = index;
    Pane->Snap.Value = price;
    Pane->Snap.X = x;
    Pane->Snap.Y = y;
    pending.Flush(dc);
    DrawRingMarker(dc, x, y);
    snapped = true;
}

void CCandleSeries::Draw(CDC* dc)
{
    // Cleared on every draw, so a snap from the previous frame does not outlive the mouse moving
    // away.
    if (Pane)
        Pane->Snap.Value = -1.0;
    if (Bars.Count() == 0 || !TimeAxis)
        return;
    int first = std::max(0, FirstVisible()), last = std::min(LastVisible(), Bars.Count() - 1);
    double ppb = PixelsPerBar();
    // Dots and towers are drawn only at one pixel per bar or more; below that these kinds fall
    // through to the candle path.
    if (ppb >= 1 && ChartKind == 5) {
        DrawDots(dc, first, last);
        return;
    }
    if (ppb >= 1 && (ChartKind == 3 || ChartKind == 4)) {
        DrawTower(dc, first, last);
        return;
    }
    const ChartStyle& style = GetChartStyle();
    COLORREF up = style.UpColour, down = style.DownColour, line = style.HighlightTextColour;
    if (Overlay) {
        up = Grey(up);
        down = Grey(down);
        line = Grey(line);
    }
    COLORREF upFill = style.FillUpCandles ? up : style.BackColour;
    bool inverted = ValueAxis->Inverted != 0;
    int hw = HalfWidth();
    CIndicatorSeries* colouring = Pane ? Pane->ColourSeries : nullptr;
    // Only closes are plotted for chart kind 2 or an axis of period kind 1; the collected points
    // are drawn as one curve after the loop.
    bool closeLine = ChartKind == 2 || TimeAxis->PeriodKind == 1;
    std::vector<POINT> points;
    HandleSpacer handles(hw > 10);
    bool snapped = false;
    // Wicks and bodies go to the context in one call at the end; whatever
    // else is drawn between them (the snap ring, selection handles) flushes
    // them first so that it lies on top as before.
    CSolidBatch batch;
    auto mark = [&](POINT p) {
        if (Selected)
            handles.MarkOver(dc, batch, p);
    };
    // BarX and ValueY without working the spacing, the bar width and the
    // value range out again per bar.
    const int half = Spacing() / 2;
    // Mappers taken once for the whole loop, so x and y are computed without working out the
    // spacing and value range again per bar.
    const CTimeAxis::BarPixels barX = TimeAxis->Pixels();
    const CAxis::ValuePixels valueY = ValueAxis->ValueMap();
    for (int i = first; i <= last; ++i) {
        const DC_KData& bar = Bars.GetItem(i);
        if (IsEmptyBar(bar))
            continue;
        // x is the bar's centre, its left pixel plus half the spacing.
        int x = barX(i) + half, yo = valueY(bar.Open), yh = valueY(bar.High), yl = valueY(bar.Low), yc = valueY(bar.Close);
        TrySnap(dc, batch, i, x, bar, snapped);
        if (closeLine) {
            points.push_back({x, yc});
            mark({x, yc});
            continue;
        }
        // Rising is flipped on an inverted axis, so a bar whose close is above its open is drawn
        // in the down colour there.
        bool rising = (bar.Close > bar.Open) != inverted;
        COLORREF pen = rising ? up : down, fill = rising ? upFill : down;
        // A colouring series overrides both pen and fill; a missing or empty item draws the bar in
        // mid grey.
        if (colouring) {
            const SeriesItem& item = colouring->Items.GetItem(i);
            bool has = i < colouring->Items.Count() && !IsEmptyValue(item.Value);
            pen = fill = has ? ColourWord(item.Colour) : RGB(128, 128, 128);
        }
        // Kind 1 draws a high-low line with the open ticked left and the close ticked right; a
        // zero-height line gets one extra pixel so it shows.
        if (ChartKind == 1) {
            batch.Line({x, yh}, {x, yl == yh ? yl + 1 : yl}, pen);
            batch.Line({x - hw, yo}, {x, yo}, pen);
            batch.Line({x, yc}, {x + hw, yc}, pen);
            mark({x, yo});
            continue;
        }
        // An equal open and close is moved one pixel so the body is never zero high.
        if (yc == yo)
            yc += 1;
        batch.Line({x, yh}, {x, yl}, pen);
        int bodyTop = std::min(yo, yc), bodyBottom = std::max(yo, yc);
        // Bodies appear only above one pixel per bar: a body under 2 pixels is a one-pixel strip
        // 2*hw+1 wide, and at denser zoom only the wicks are drawn.
        if (ppb > 1.0 && bodyBottom - bodyTop < 2)
            batch.Fill(x - hw, bodyTop, 2 * hw + 1, 1, pen);
        else if (ppb > 1.0)
            batch.Box(x - hw, bodyTop, x + hw + 1, bodyBottom, pen, fill);
        mark({x, bodyBottom});
    }
    batch.Flush(dc);
    // A single close is given a second point half a spacing right so the curve has a segment to
    // draw.
    if (closeLine && !points.empty()) {
        if (points.size() == 1)
            points.push_back({points[0].x + Spacing() / 2, points[0].y});
        DrawChartCurve(dc, line, Width, points.data(), static_cast<int>(points.size()), 0);
    }
}

// Tracks a block between topV and bottomV and its direction; each close extends the block,
// retraces inside it, or reverses past its far edge. Rising from 12 to 13, then a close of 11
// draws an up box from 13 to 12 and a down box from 12 to 11, leaving a falling block from 11 to
// 12.
void CCandleSeries::DrawTower(CDC* dc, int first, int last)
{
    const ChartStyle& style = GetChartStyle();
    COLORREF upFill = style.FillUpCandles ? style.UpColour : style.BackColour;
    const DC_KData& start = Bars.GetItem(first);
    bool rising = start.Close > start.Open;
    double topV = std::max(start.Open, start.Close), bottomV = std::min(start.Open, start.Close);
    int s = Spacing();
    auto box = [&](int x, double a, double b, bool up) {
        // Each box is 0.8 of the spacing wide, centred on the bar's pixel.
        int l = static_cast<int>(x - 0.4 * s), r = static_cast<int>(x + 0.4 * s + 1);
        DrawBox(dc, l, r, ValueY(a), ValueY(b), up ? style.UpColour : style.DownColour,
                up ? upFill : style.DownColour);
    };
    box(BarX(first), bottomV, topV, rising);
    for (int i = first; i <= last; ++i) {
        const DC_KData& bar = Bars.GetItem(i);
        if (IsEmptyBar(bar))
            continue;
        double c = bar.Close;
        int x = BarX(i);
        if (rising) {
            if (c > topV) {
                box(x, topV, c, true);
                bottomV = topV;
                topV = c;
            } else if (c >= bottomV) {
                box(x, topV, c, true);
                bottomV = c;
            } else {
                box(x, topV, bottomV, true);
                rising = false;
                topV = bottomV;
                bottomV = c;
                box(x, topV, c, false);
            }
        } else {
            if (c < bottomV) {
                box(x, bottomV, c, false);
                topV = bottomV;
                bottomV = c;
            } else if (c <= topV) {
                box(x, c, bottomV, false);
                topV = c;
            } else {
                box(x, topV, bottomV, false);
                rising = true;
                bottomV = topV;
                topV = c;
                box(x, c, bottomV, true);
            }
        }
    }
}

void CCandleSeries::DrawDots(CDC* dc, int first, int last)
{
    const ChartStyle& style = GetChartStyle();
    double sum = 0;
    int valid = 0;
    {
        // The GDI+ Graphics is scoped so it is destroyed before the plain GDI text and lines below
        // use the same context.
        Gdiplus::Graphics g(dc->GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        for (int i = first; i <= last; ++i) {
            const DC_KData& bar = Bars.GetItem(i);
            if (IsEmptyBar(bar))
                continue;
            COLORREF c = bar.Close >= bar.Open ? style.UpColour : style.DownColour;
            Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(c), GetGValue(c), GetBValue(c)));
            g.FillEllipse(&brush, BarX(i) - 4, ValueY(bar.Close) - 4, 8, 8);
            sum += bar.Close;
            ++valid;
        }
    }
    if (valid == 0)
        return;
    RegisterChartResources();
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    dc->SetTextColor(style.HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    // Each average is a labelled line across the plot, starting 10 pixels past its label at the
    // left edge.
    auto average = [&](double value, UINT textId) {
        CString label = LoadStringResource(textId);
        int y = ValueY(value);
        int x1 = TimeAxis->left + dc->GetTextExtent(label).cx + 10;
        DrawLineAlpha(dc, {x1, y}, {static_cast<int>(TimeAxis->right), y}, style.HighlightTextColour, 1, 255);
        CRect r(TimeAxis->left, y - 30, x1, y + 30);
        dc->DrawText(label, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    };
    average(sum / valid, IDS_CHART_SCREEN_AVERAGE);
    // The second line divides the running close sum by the count of all loaded bars, not only the
    // visible ones.
    if (Bars.Count() > 0)
        average(CloseSum / Bars.Count(), IDS_CHART_ALL_AVERAGE);
    dc->SelectObject(old);
}

// Returns -2 on the title, the bar index on a hit, and -1 otherwise.
int CCandleSeries::HitTest(CPoint point)
{
    if (TitleRect.PtInRect(point))
        return -2;
    if (!TimeAxis || Bars.Count() == 0)
        return -1;
    int index = TimeAxis->IndexAt(point.x);
    if (index < 0 || index >= Bars.Count())
        return -1;
    const DC_KData& bar = Bars.GetItem(index);
    if (IsEmptyBar(bar))
        return -1;
    int x = BarX(index), s = Spacing();
    // On a close line the hit is tested against the segment to the neighbouring bar on the
    // cursor's side; a bar with no such neighbour never hits.
    if (ChartKind == 2) {
        int other = point.x > x ? index + 1 : index - 1;
        if (other < 0 || other >= Bars.Count())
            return -1;
        POINT a{x, ValueY(bar.Close)}, b{BarX(other), ValueY(Bars.GetItem(other).Close)};
        return HitSegment(point, a, b) ? index : -1;
    }
    CRect box(static_cast<int>(x - 0.4 * s - 2), std::min(ValueY(bar.Open), ValueY(bar.Close)),
              static_cast<int>(x + 0.4 * s + 2), std::max(ValueY(bar.Open), ValueY(bar.Close)));
    // Dots use a 6 by 6 square around the close; bars under 2 pixels apart use their whole
    // high-low span, since their bodies are too thin to hit.
    if (ChartKind == 5)
        box = CRect(x - 3, ValueY(bar.Close) - 3, x + 3, ValueY(bar.Close) + 3);
    else if (s < 2)
        box = CRect(box.left, ValueY(bar.High), box.right, ValueY(bar.Low));
    // Top and bottom are ordered here because ValueY may map a higher price lower on an inverted
    // axis.
    auto inside = [&](const CRect& r) {
        return point.x >= r.left && point.x <= r.right && point.y >= std::min(r.top, r.bottom) &&
               point.y <= std::max(r.top, r.bottom);
    };
    CRect wick(x - 2, ValueY(bar.High), x + 2, ValueY(bar.Low));
    return inside(box) || inside(wick) ? index : -1;
}

// Leaves one mark per visible bar: 1 on a swing high, -1 on a swing low, 0 elsewhere. It returns
// early when the view and the last bar's extremes are unchanged, or the count and first bar match
// the cache that SetBars clears.
void CCandleSeries::FindSwingPoints(int first, int last)
{
    int n = last - first + 1;
    const DC_KData& lastBar = Bars.GetItem(last);
    bool sameView = first == SwingFirst && last == SwingLast && lastBar.High == SwingHigh && lastBar.Low == SwingLow;
    if (sameView || (n == SwingCacheCount && first == SwingCacheFirst))
        return;
    SwingFirst = first;
    SwingLast = last;
    SwingHigh = lastBar.High;
    SwingLow = lastBar.Low;
    SwingMarkList.assign(static_cast<size_t>(n), 0);
    double lo = 10000000.0, hi = 0.0;
    GetValueRange(&lo, &hi);
    // A swing against the current direction must move 60% of the visible range from the reference;
    // with a range of 100 to 200, a low after a high at 190 counts only at 130 or below.
    double threshold = 0.6 * (hi - lo);
    int direction = 0, swings = 0;
    double reference = Bars.GetItem(first).High;
    auto mark = [&](int i) -> int& { return SwingMarkList[static_cast<size_t>(i - first)]; };
    auto clearPrevious = [&](int i, int value) {
        for (int k = i - 1; k >= first; --k)
            if (mark(k) == value) {
                mark(k) = 0;
                return;
            }
    };
    for (int i = first + 1; i <= last; ++i) {
        const DC_KData& bar = Bars.GetItem(i);
        if (bar.High == DC_EMPTY_VALUE)
            continue;
        // The last bar is compared with itself, so its high can never be strictly above "after"
        // and the loop never marks it as a high.
        int next = i < last ? i + 1 : i;
        const DC_KData& prev = Bars.GetItem(i - 1);
        const DC_KData& after = Bars.GetItem(next);
        bool localHigh = bar.High >= prev.High && bar.High > after.High;
        bool localLow = !localHigh && bar.Low <= prev.Low && bar.Low < after.Low;
        if (localHigh) {
            double h = bar.High;
            // A further extreme in the current direction moves the mark: the nearest earlier mark
            // of that kind is cleared and this bar takes it.
            if (direction == 0 || (direction == -1 && h >= reference + threshold)) {
                mark(i) = 1;
                direction = 1;
                ++swings;
                reference = h;
            } else if (direction == 1 && h >= reference) {
                clearPrevious(i, 1);
                mark(i) = 1;
                reference = h;
            }
        } else if (localLow) {
            double l = bar.Low;
            if (direction == 0 || (direction == 1 && l <= reference - threshold)) {
                mark(i) = -1;
                direction = -1;
                ++swings;
                reference = l;
            } else if (direction == -1 && l <= reference) {
                clearPrevious(i, -1);
                mark(i) = -1;
                reference = l;
            }
        }
    }
    // No swing leaves SwingMarks at 0, which DrawExtras reads as nothing to draw.
    if (swings == 0) {
        SwingMarks = 0;
        return;
    }
    // A lone swing is paired with the opposite extreme of the view: the lowest low after a high,
    // the highest high after a low, with a margin of 0.0001.
    if (swings == 1) {
        bool high = false;
        for (int i = first; i <= last; ++i)
            if (mark(i) == 1)
                high = true;
        int best = first;
        for (int i = first + 1; i <= last; ++i) {
            const DC_KData& bar = Bars.GetItem(i);
            if (high ? bar.Low < Bars.GetItem(best).Low - 0.0001 : bar.High > Bars.GetItem(best).High + 0.0001)
                best = i;
        }
        mark(best) = high ? -1 : 1;
    }
    // The final mark slides to any bar from two bars after it onward that goes further in its
    // direction.
    int k = last;
    while (k >= first && mark(k) == 0)
        --k;
    if (k >= first) {
        int value = mark(k);
        for (int i = k + 2; i <= last; ++i) {
            const DC_KData& bar = Bars.GetItem(i);
            const DC_KData& current = Bars.GetItem(k);
            bool moves = value == 1 ? bar.High > current.High + 0.0001
                                    : bar.Low < current.Low - 0.00001 && bar.Low > 1.0;
            if (moves) {
                mark(k) = 0;
                k = i;
                mark(k) = value;
            }
        }
    }
    SwingMarks = 1;
    SwingCacheCount = n;
    SwingCacheFirst = first;
}

void CCandleSeries::DrawSwingLabel(CDC* dc, int index, int mark)
{
    const DC_KData& bar = Bars.GetItem(index);
    CString text;
    int y;
    if (mark == 1) {
        // Highs print with the axis's decimals and lows through FormatPrice; the low sits one
        // pixel lower.
        text.Format("%.*f", ValueAxis->Decimals, bar.High);
        y = ValueY(bar.High);
    } else {
        text = FormatPrice(bar.Low, ValueAxis->Decimals, 1, false);
        y = ValueY(bar.Low) + 1;
    }
    int x = BarX(index);
    CSize size = dc->GetTextExtent(text);
    // A label that would start left of the plot (a swing near its left
    // edge) points at its bar from the right instead, so that its price is
    // read whole.
    if (Pane && x - 20 - size.cx < Pane->PlotRect.left + 2) {
        CRect r(x + 20, y - size.cy / 2, x + 20 + size.cx, y + size.cy / 2 + 1);
        dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawArrowLine(dc, {x + 20, y}, {x, y}, GetChartStyle().HighlightTextColour, 1, 3);
        return;
    }
    CRect r(x - 20 - size.cx, y - size.cy / 2, x - 20, y + size.cy / 2 + 1);
    dc->DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    DrawArrowLine(dc, {x - 20, y}, {x, y}, GetChartStyle().HighlightTextColour, 1, 3);
}

void CCandleSeries::DrawExtras(CDC* dc)
{
    // Only the main series (Id 0), not an overlay, in a plot at least 300 pixels wide with two or
    // more visible bars gets swing labels.
    if (Id != 0 || Overlay || !Pane || !TimeAxis || Bars.Count() == 0 || Pane->PlotRect.Width() < 300)
        return;
    int first = std::max(0, FirstVisible()), last = std::min(LastVisible(), Bars.Count() - 1);
    if (last <= first)
        return;
    FindSwingPoints(first, last);
    // The size check keeps a mark list computed for another view from being indexed past its end.
    if (!SwingMarks || static_cast<int>(SwingMarkList.size()) != last - first + 1)
        return;
    // SaveDC and RestoreDC undo the clip, font, colour and background mode set below in one step.
    int saved = dc->SaveDC();
    CRect clip = Pane->PlotRect;
    clip.DeflateRect(2, 0);
    dc->IntersectClipRect(&clip);
    dc->SelectObject(&GetChartStyleObjects().SmallFontObj);
    dc->SetTextColor(GetChartStyle().HighlightTextColour);
    dc->SetBkMode(TRANSPARENT);
    for (int i = first; i <= last; ++i) {
        int mark = SwingMarkList[static_cast<size_t>(i - first)];
        if (mark != 0 && !IsEmptyBar(Bars.GetItem(i)))
            DrawSwingLabel(dc, i, mark);
    }
    dc->RestoreDC(saved);
}

// An explicit Name wins. An overlay whose scale is not 1 shows it with trailing zeros trimmed:
// 2.500000 becomes 2.5, and 2.000000 becomes 2 and then 2.0.
CString CCandleSeries::TitleText() const
{
    if (!Name.IsEmpty())
        return Name;
    CString text = Contract.Name;
    if (Overlay && std::fabs(Scale - 1) > 1e-5) {
        CString scale;
        scale.Format("%.6f", Scale);
        TrimTrailing(scale, '0');
        TrimTrailing(scale, '.');
        if (scale.GetLength() == 1)
            scale += ".0";
        text += " (X" + scale + ")";
    }
    return text;
}

int CCandleSeries::DrawTitle(CDC* dc, const RECT& area)
{
    const ChartStyle& style = GetChartStyle();
    dc->SetBkMode(TRANSPARENT);
    CString text1 = TitleText();
    // The second text is the period name only when the contract has a breed; otherwise it is a
    // fixed caption.
    CString text2 = Contract.Breed ? GetPeriodName(PeriodKind, PeriodCount) : CString("无数据");
    if (Contract.Breed && ValueAxis->Inverted)
        text2 += " (反转)";
    CFont* old = dc->SelectObject(&GetChartStyleObjects().TitleFontObj);
    int w1 = dc->GetTextExtent(text1).cx, w2 = dc->GetTextExtent(text2).cx;
    CRect r1(area);
    dc->SetTextColor(style.AxisTextColour);
    dc->DrawText(text1, &r1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    CRect r2(area);
    r2.left = area.left + 10 + w1;
    dc->SetTextColor(style.CaptionTextColour);
    dc->DrawText(text2, &r2, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
    // TitleRect covers both texts plus 20 pixels, clipped to the area; HitTest answers -2 inside
    // it.
    TitleRect = CRect(area);
    TitleRect.right = std::min(static_cast<int>(area.right), static_cast<int>(area.left) + w1 + w2 + 20);
    if (Selected) {
        CPen pen(PS_SOLID, 1, style.AxisColour);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&TitleRect);
        dc->SelectObject(oldPen);
    }
    return std::min(TitleRect.Width(), static_cast<LONG>(area.right - area.left));
}

void CCandleSeries::DrawNameTag(CDC* dc)
{
    if (!TimeAxis || !Pane || Bars.Count() == 0)
        return;
    int lastIndex = Bars.Count() - 1;
    // The tag hangs from the last bar's close, one spacing right of its pixel, below and right of
    // it, or above when it would pass the pane's bottom.
    int X = TimeAxis->ValueToPixel(lastIndex) + Spacing(), Y = ValueY(Bars.GetItem(lastIndex).Close);
    CString name = Contract.Name;
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    CSize size = dc->GetTextExtent(name);
    CRect box(X + 10, Y + 10, X + size.cx + 14, Y + size.cy + 14);
    POINT joint{X + 10, Y + 10};
    if (box.bottom > Pane->Rect.bottom) {
        box = CRect(X + 10, Y - size.cy - 14, X + size.cx + 14, Y - 10);
        joint = {X + 10, Y - 10};
    }
    DrawLineAlpha(dc, {X, Y}, joint, RGB(255, 255, 0), 1, 255);
    FillRectAlpha(dc, box, RGB(0, 0, 0), RGB(255, 255, 255), 1, 160);
    dc->SetTextColor(RGB(255, 255, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(name, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
    // Rings the first non-empty bar 20 pixels above its high and makes TitleRect that ring's
    // square, so HitTest's -2 then answers for the ring instead of the title.
    for (int i = 0; i < Bars.Count(); ++i) {
        const DC_KData& bar = Bars.GetItem(i);
        if (IsEmptyBar(bar))
            continue;
        int x = BarX(i), y = ValueY(bar.High) - 20;
        CPen yellowPen(PS_SOLID, 1, RGB(255, 255, 0)), redPen(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush yellow(RGB(255, 255, 0)), red(RGB(255, 0, 0));
        CPen* oldPen = dc->SelectObject(&yellowPen);
        CBrush* oldBrush = dc->SelectObject(&yellow);
        dc->Ellipse(x - 8, y - 8, x + 8, y + 8);
        dc->SelectObject(&redPen);
        dc->SelectObject(&red);
        dc->Ellipse(x - 6, y - 6, x + 6, y + 6);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        TitleRect = CRect(x - 8, y - 8, x + 8, y + 8);
        break;
    }
}
