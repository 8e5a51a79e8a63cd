/*
 * One output line of an indicator. Its items are either copied or read in place from shared
 * records or columns. It finds the value range of the visible bars with a cache that extends as
 * the view grows to the right, then draws and hit-tests by Kind: 0 full-height signal lines, 1
 * polyline, 2 boxes, 3 sticks, 5 free segments, 6 icons, 7 glyphs, 9 small candles. The owning
 * group sets TimeAxis, ValueAxis and the selection before each draw.
 */
#include "chart/IndicatorSeries.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/SolidBatch.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <vector>

// These three codes follow the current style's colours; any other word is used as a raw COLORREF.
COLORREF CIndicatorSeries::ColourOf(int word)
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

// Empty, non-finite and axis-marker values are left out of ranges.
bool CIndicatorSeries::Counts(double value)
{
    if (IsEmptyValue(value) || !std::isfinite(value))
        return false;
    int whole = static_cast<int>(value);
    return whole != AXIS_TOP_MARKER && whole != AXIS_BOTTOM_MARKER;
}

void CIndicatorSeries::SetLine(const SeriesLine& line, int reset)
{
    // Values handed over again may differ anywhere (a corrected value, slots
    // refilled after a lost link): the range is found afresh.
    CacheFirst = CacheLast = -1;
    // Shared values are read in place; others are copied.
    if (line.SharedValues)
        Items.Share(line.SharedValues, line.Decimals);
    else if (line.SharedColumns)
        Items.ShareColumns(line.SharedColumns, line.Decimals);
    else
        Items.SetData(line.Values.data(), static_cast<int>(line.Values.size()), line.Decimals, reset != 0);
    Name = line.Name.c_str();
    Kind = line.Kind;
    // A line without an explicit colour gets PaletteFlag, unless its colour is one of the style
    // codes, which clears the flag again below.
    PaletteFlag = line.ExplicitColour == 0 ? 1 : 0;
    Colour = line.Colour == 93001 || line.Colour == 93002 || line.Colour == 93003 ? ColourOf(line.Colour)
                                                                                  : static_cast<COLORREF>(line.Colour);
    if (line.Colour >= 93001 && line.Colour <= 93003)
        PaletteFlag = 0;
    // Width is at least 1, so a zero or negative width still draws.
    Width = std::max(1, line.Width);
    OwnScale = line.OwnScale;
}

int CIndicatorSeries::SlotLeft(int index) const
{
    return TimeAxis->ValueToPixel(index);
}

bool CIndicatorSeries::GetValueRange(double* min, double* max)
{
    if (!TimeAxis)
        return false;
    int first = std::max(FirstVisible(), 0), last = std::min(LastVisible(), Items.Count() - 1);
    double lo = 1e8, hi = -1e8;
    int start = first;
    bool found = false;
    // The cache is reused when the first visible bar is unchanged and the last cached bar is still
    // in view. The scan then resumes at CacheLast: with 10..50 cached and 10..55 in view, only
    // bars 50..55 are read. Any other change scans again from the first bar.
    if (CacheFirst == first && CacheLast >= 0 && CacheLast <= last) {
        lo = CacheMin;
        hi = CacheMax;
        start = CacheLast;
        found = true;
    }
    for (int i = start; i <= last; ++i) {
        const SeriesItem& item = Items.GetItem(i);
        if (!Counts(item.Value))
            continue;
        found = true;
        lo = std::min(lo, item.Value);
        hi = std::max(hi, item.Value);
        // Columns, sticks and segments also count their second value. Candles count their fields 2
        // and 1 as the low and high ends.
        if ((Kind == 2 || Kind == 3 || Kind == 5) && Counts(item.Value2)) {
            lo = std::min(lo, item.Value2);
            hi = std::max(hi, item.Value2);
        }
        if (Kind == 9) {
            lo = std::min(lo, item.AsDouble(2));
            hi = std::max(hi, item.AsDouble(1));
        }
    }
    // Without data the cache is dropped, so the next call scans in full.
    if (!found) {
        CacheFirst = CacheLast = -1;
        return false;
    }
    CacheFirst = first;
    CacheLast = last;
    CacheMin = lo;
    CacheMax = hi;
    *min = lo;
    *max = hi;
    return true;
}

double CIndicatorSeries::GetBaseValue()
{
    if (!TimeAxis)
        return 0;
    int last = std::min(LastVisible(), Items.Count() - 1);
    // The base is the first non-empty visible value, or 0 when there is none.
    for (int i = std::max(0, FirstVisible()); i <= last; ++i)
        if (!IsEmpty(i))
            return Items.GetItem(i).Value;
    return 0;
}

void CIndicatorSeries::Draw(CDC* dc)
{
    if (!TimeAxis || Items.Count() == 0)
        return;
    int first = std::max(0, FirstVisible()), last = std::min(LastVisible(), Items.Count() - 1);
    // Kinds outside this list, such as 4, have no drawing.
    switch (Kind) {
    case 0: DrawSignals(dc, first, last); break;
    case 1: DrawPolyline(dc, first, last); break;
    case 2: DrawColumns(dc, first, last, false); break;
    case 3: DrawColumns(dc, first, last, true); break;
    case 5: DrawSegments(dc, first, last); break;
    case 6: DrawIcons(dc, first, last); break;
    case 7: DrawSymbols(dc, first, last); break;
    case 9: DrawSmallCandles(dc, first, last); break;
    default: break;
    }
}

void CIndicatorSeries::DrawSignals(CDC* dc, int first, int last)
{
    HandleSpacer handles(Spacing() > 20);
    for (int i = first; i <= last; ++i) {
        if (IsEmpty(i))
            continue;
        int x = BarX(i);
        CPen pen(PS_SOLID, 1, ColourOf(Items.GetItem(i).Colour));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(x, ValueAxis->top);
        dc->LineTo(x, ValueAxis->bottom);
        dc->SelectObject(old);
        if (Selected)
            handles.Mark(dc, {x, (ValueAxis->top + ValueAxis->bottom) / 2});
    }
}

void CIndicatorSeries::DrawPolyline(CDC* dc, int first, int last)
{
    std::vector<POINT> points;
    // When the first visible bar is empty, the nearest earlier non-empty point is added so the
    // curve enters from the left. The same is done for the right end below.
    if (IsEmpty(first))
        for (int k = first - 1; k >= 0; --k)
            if (!IsEmpty(k)) {
                points.push_back({BarX(k), ValueY(Items.GetItem(k).Value)});
                break;
            }
    // BarX and ValueY without working the spacing, the bar width and the
    // value range out again per bar.
    const int half = Spacing() / 2;
    const CTimeAxis::BarPixels barX = TimeAxis->Pixels();
    const CAxis::ValuePixels valueY = ValueAxis->ValueMap();
    points.reserve(points.size() + static_cast<std::size_t>(std::max(0, last - first + 2)));
    for (int i = first; i <= last; ++i)
        if (const double value = Items.ValueAt(i); !IsEmptyItemValue(value))
            points.push_back({barX(i) + half, valueY(value)});
    if (IsEmpty(last) && !points.empty())
        for (int k = last + 1; k < Items.Count(); ++k)
            if (!IsEmpty(k)) {
                points.push_back({BarX(k), ValueY(Items.GetItem(k).Value)});
                break;
            }
    // A selected line is drawn at double width.
    DrawChartCurve(dc, LineColour(), Selected ? Width * 2 : Width, points.data(), static_cast<int>(points.size()),
                   0);
    if (Selected) {
        HandleSpacer handles(Spacing() > 20);
        for (const POINT& p : points)
            handles.Mark(dc, p);
    }
}

void CIndicatorSeries::DrawColumns(CDC* dc, int first, int last, bool sticks)
{
    int s = Spacing();
    HandleSpacer handles(s > 20);
    // The columns go to the context in one call; a selection handle lies on
    // the columns left of it, so they are flushed before it is drawn.
    CSolidBatch batch;
    auto mark = [&](POINT p) {
        if (Selected)
            handles.MarkOver(dc, batch, p);
    };
    // BarX without working the spacing and the bar width out again per bar.
    const int half = s / 2;
    const CTimeAxis::BarPixels barX = TimeAxis->Pixels();
    const CAxis::ValuePixels valueY = ValueAxis->ValueMap();
    for (int i = first; i <= last; ++i) {
        if (IsEmpty(i))
            continue;
        const SeriesItem& item = Items.GetItem(i);
        const int slot = barX(i);
        int x = slot + half, y0 = valueY(item.Value), y1 = valueY(item.Value2);
        COLORREF colour = ColourOf(item.Colour);
        if (sticks) {
            // Selected sticks of width 1 are widened to 3 px so they stand out.
            int w = Selected && Width == 1 ? 3 : Width;
            batch.Fill(x - w / 2, std::min(y0, y1), w, std::abs(y1 - y0) + 1, colour);
            mark({x, y0});
            continue;
        }
        // Equal ends get one extra pixel so the box keeps some height.
        if (y0 == y1)
            y0 -= 1;
        // With a spacing of 3 px or more the box spans 80% of the spacing, centred on the bar.
        // Example: s 10 gives x - 4 and a width of 8. Narrower spacing uses the whole slot.
        int l = s >= 3 ? x - static_cast<int>(0.4 * s) : slot;
        int w = s >= 3 ? static_cast<int>(0.8 * s) : s;
        CRect r(l, std::min(y0, y1), l + w, std::max(y0, y1));
        // A frame at most two pixels wide or high covers its whole box.
        if (item.Flag || r.Width() <= 2 || r.Height() <= 2) {
            batch.Fill(r, colour);
        } else {
            batch.Fill(r.left, r.top, r.Width(), 1, colour);
            batch.Fill(r.left, r.bottom - 1, r.Width(), 1, colour);
            batch.Fill(r.left, r.top, 1, r.Height(), colour);
            batch.Fill(r.right - 1, r.top, 1, r.Height(), colour);
        }
        mark({x, r.top});
    }
    batch.Flush(dc);
}

void CIndicatorSeries::DrawSegments(CDC* dc, int first, int last)
{
    HandleSpacer handles(Spacing() > 20);
    for (int i = first; i <= last; ++i) {
        const SeriesItem& item = Items.GetItem(i);
        // In a segment, Colour holds the end bar index, Value2 the end value, Flag the colour and
        // Width the pen width. A negative end index means no segment.
        if (IsEmpty(i) || IsEmptyValue(item.Value2) || item.Colour < 0)
            continue;
        POINT a{BarX(i), ValueY(item.Value)}, b{BarX(item.Colour), ValueY(item.Value2)};
        DrawLineAlpha(dc, a, b, ColourOf(item.Flag), std::max(1, item.Width), 255);
        if (Selected) {
            handles.Mark(dc, a);
            handles.Mark(dc, b);
        }
    }
}

void CIndicatorSeries::DrawIcons(CDC* dc, int first, int last)
{
    if (!Pane || !Pane->Browser)
        return;
    CImageList& icons = Pane->Browser->IconList8000;
    int count = icons.GetImageCount();
    if (count <= 0)
        return;
    for (int i = first; i <= last; ++i) {
        if (IsEmpty(i))
            continue;
        const SeriesItem& item = Items.GetItem(i);
        int x = BarX(i), y = ValueY(item.Value);
        // Colour picks the icon modulo the list size, with negatives treated as 0. The icon is 16
        // px, centred on the point.
        icons.Draw(dc, std::max(0, item.Colour) % count, CPoint(x - 8, y - 8), ILD_TRANSPARENT);
        if (Selected) {
            CBrush frame(GetChartStyle().AxisColour);
            CRect r(x - 8, y - 8, x + 8, y + 8);
            dc->FrameRect(&r, &frame);
        }
    }
}

void CIndicatorSeries::DrawSymbols(CDC* dc, int first, int last)
{
    HandleSpacer handles(Spacing() > 20);
    COLORREF colour = LineColour();
    for (int i = first; i <= last; ++i) {
        if (IsEmpty(i))
            continue;
        const SeriesItem& item = Items.GetItem(i);
        // Colour modulo 16 picks the glyph. A negative Colour leaves a negative remainder and is
        // skipped.
        int kind = item.Colour % 16;
        if (kind < 0)
            continue;
        int x = BarX(i), y = ValueY(item.Value);
        DrawChartGlyph(dc, x, y, colour, colour, kind, 4, 4, true);
        if (Selected)
            handles.Mark(dc, {x, y});
    }
}

void CIndicatorSeries::DrawSmallCandles(CDC* dc, int first, int last)
{
    const ChartStyle& style = GetChartStyle();
    int s = Spacing();
    HandleSpacer handles(s > 20);
    for (int i = first; i <= last; ++i) {
        if (IsEmpty(i))
            continue;
        const SeriesItem& item = Items.GetItem(i);
        double p0 = item.AsDouble(0), high = item.AsDouble(1), low = item.AsDouble(2), p3 = item.AsDouble(3);
        int x = BarX(i), yh = ValueY(high), yl = ValueY(low);
        // A flat wick gets one more pixel so it stays visible.
        if (yh == yl)
            yh -= 1;
        // When field 3 is at least field 0 the body is filled in DownColour; otherwise it is
        // hollow, with an UpColour frame over the background.
        bool falling = p3 >= p0;
        COLORREF colour = falling ? style.DownColour : style.UpColour;
        dc->FillSolidRect(x, std::min(yh, yl), 1, std::abs(yl - yh) + 1, colour);
        int l = s >= 3 ? x - static_cast<int>(0.4 * s) : SlotLeft(i);
        int w = s >= 3 ? static_cast<int>(0.8 * s) : s;
        int y0 = ValueY(p0), y3 = ValueY(p3);
        CRect body(l, std::min(y0, y3), l + w, std::max(y0, y3) + 1);
        if (falling) {
            dc->FillSolidRect(&body, colour);
        } else {
            dc->FillSolidRect(&body, style.BackColour);
            CBrush frame(colour);
            dc->FrameRect(&body, &frame);
        }
        if (Selected)
            handles.Mark(dc, {x, yh});
    }
}

int CIndicatorSeries::HitTest(CPoint point)
{
    if (!TimeAxis)
        return -1;
    int index = TimeAxis->IndexAt(point.x);
    if (index < 0 || index >= Items.Count() || IsEmpty(index))
        return -1;
    const SeriesItem& item = Items.GetItem(index);
    int x = BarX(index), s = Spacing();
    auto within = [&](int l, int t, int r, int b) {
        return point.x >= l && point.x <= r && point.y >= t && point.y <= b;
    };
    switch (Kind) {
    case 1: {
        // The point is tested against the segment between the nearest non-empty bars on either
        // side. d moves one bar right when the point is right of the bar's x, and d is what is
        // returned.
        int d = point.x > x ? index + 1 : index;
        int before = -1, after = -1;
        for (int k = d - 1; k >= 0; --k)
            if (!IsEmpty(k)) {
                before = k;
                break;
            }
        for (int k = d; k < Items.Count(); ++k)
            if (!IsEmpty(k)) {
                after = k;
                break;
            }
        if (before < 0 || after < 0)
            return -1;
        POINT a{BarX(before), ValueY(Items.GetItem(before).Value)};
        POINT b{BarX(after), ValueY(Items.GetItem(after).Value)};
        return HitSegment(point, a, b) ? d : -1;
    }
    case 2: {
        // The column is tested with its edges ordered, so columns drawn upward hit too.
        int l = SlotLeft(index) + static_cast<int>(0.2 * s), r = SlotLeft(index) + s - 2 * static_cast<int>(0.2 * s);
        int y0 = ValueY(item.Value), y1 = ValueY(item.Value2);
        return within(l, std::min(y0, y1), r, std::max(y0, y1)) ? index : -1;
    }
    case 3: {
        // Sticks take a 2 px margin on each side and 2 px more at the first value's end.
        int y0 = ValueY(item.Value) - 2, y1 = ValueY(item.Value2);
        return within(x - 2, std::min(y0, y1), x + 2, std::max(y0, y1)) ? index : -1;
    }
    case 5:
        // Segments that start at or after the bar under the point and before the last visible bar
        // are tested. Any hit returns that bar's index, not the index of the segment's start.
        for (int k = index; k <= std::min(LastVisible(), Items.Count() - 1); ++k) {
            const SeriesItem& seg = Items.GetItem(k);
            if (IsEmpty(k) || IsEmptyValue(seg.Value2) || seg.Colour < 0)
                continue;
            if (HitSegment(point, {BarX(k), ValueY(seg.Value)}, {BarX(seg.Colour), ValueY(seg.Value2)}))
                return index;
        }
        return -1;
    case 6:
    case 7: {
        // Icons are hit within 8 px of their point, symbols within 4 px.
        int h = Kind == 6 ? 8 : 4, y = ValueY(item.Value);
        return within(x - h, y - h, x + h, y + h) ? index : -1;
    }
    default: return -1;
    }
}
