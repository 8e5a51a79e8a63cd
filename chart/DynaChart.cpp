/*
 * Intraday minute chart pane. The main pane gets two percentage axes around a reference price. It
 * draws the price line, each overlay contract on its own axis, and a volume-weighted average line.
 * Other panes use the CKChart axes and ranges. SetMinutes takes the host's minute grid for the
 * main series (seriesId ≤ 0) or for one overlay. SetReference must give a non-zero reference
 * before CalcValueRange sets a range. DrawIntradayLines fills AverageLine, which DrawInfoLine
 * reads afterwards.
 */
#include "chart/DynaChart.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartStyle.h"
#include "chart/DynaPctAxis.h"
#include "chart/DynaTimeAxis.h"
#include "chart/IndicatorGroup.h"
#include "chart/SeriesObject.h"
#include "chart/SplitChartBrowser.h"
#include "common/ContractKey.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

int NextOverlayId()
{
    // Shared by all charts and starting at 1, so an overlay id is never 0 or negative;
    // SetReference and SetMinutes take those values for the main series.
    static int counter = 1;
    return counter++;
}

} // namespace

CDynaChart::CDynaChart()
{
    Interactive = false;
    TwoAxes = true;
}

CDynaChart::~CDynaChart()
{
    // Set first so that SetMinutes returns at once from here on.
    Destroying = 1;
    ClearData();
}

void CDynaChart::CreateAxes()
{
    // Both axes are replaced on every call. The main pane's time axis is pointed back at the
    // minute series.
    delete MainAxis;
    delete SecondAxis;
    if (IsMainPane) {
        MainAxis = new CDynaPctAxis(this, 0);
        SecondAxis = new CDynaPctAxis(this, 1);
        if (TimeAxis)
            TimeAxis->SetData(&MinuteSeries);
    } else {
        MainAxis = new CAxis(this);
        MainAxis->Side = 0;
        SecondAxis = new CAxis(this);
    }
}

void CDynaChart::ClearData()
{
    Minutes.clear();
    AverageLine.clear();
    LastIndex = -1;
    ValidCount = 0;
    // Each overlay owns its axis, so both are deleted before the list is cleared.
    for (DynaOverlay* overlay : Overlays) {
        delete overlay->Axis;
        delete overlay;
    }
    Overlays.clear();
}

void CDynaChart::SetContract(const DC_Contract* contract)
{
    if (!contract)
        return;
    Contract = *contract;
    // A new contract drops the old minutes and overlays, so its data starts fresh.
    ClearData();
    PaneName = contract->Name;
    if (contract->Breed) {
        Decimals = contract->Breed->Decimals;
        PriceStep = contract->Breed->Tick;
    }
    ContractSet = 1;
    if (TimeAxis) {
        TimeAxis->Decimals = Decimals;
        // A tick of 1e-7 or less, zero included, leaves the axes' minimum step unchanged.
        if (PriceStep > 1e-7)
            TimeAxis->MinStep = PriceStep;
    }
    if (SecondAxis) {
        SecondAxis->Decimals = Decimals;
        if (PriceStep > 1e-7)
            SecondAxis->MinStep = PriceStep;
    }
    if (MainAxis)
        MainAxis->Decimals = Decimals;
}

void CDynaChart::SetReference(double price, int seriesId)
{
    if (seriesId == 0) {
        Reference = price;
        return;
    }
    for (DynaOverlay* overlay : Overlays)
        if (overlay->Id == seriesId)
            overlay->Reference = price;
}

// Returns -1 for a null contract or for one whose key is already overlaid. Otherwise it returns
// the new overlay's id, which later SetMinutes and SetReference calls must pass.
int CDynaChart::AddOverlay(const DC_Contract* contract)
{
    if (!contract)
        return -1;
    DC_Contract copy = *contract;
    std::string key = GetContractKey(copy);
    for (DynaOverlay* overlay : Overlays)
        if (GetContractKey(overlay->Contract) == key)
            return -1;
    auto* overlay = new DynaOverlay;
    overlay->Contract = copy;
    overlay->Id = NextOverlayId();
    overlay->Axis = new CAxis(this);
    Overlays.push_back(overlay);
    return overlay->Id;
}

// Removes only the first overlay with the same key. Returns 1 if one was removed, otherwise 0.
int CDynaChart::RemoveOverlay(const DC_Contract* contract)
{
    if (!contract)
        return 0;
    DC_Contract copy = *contract;
    std::string key = GetContractKey(copy);
    for (auto it = Overlays.begin(); it != Overlays.end(); ++it)
        if (GetContractKey((*it)->Contract) == key) {
            delete (*it)->Axis;
            delete *it;
            Overlays.erase(it);
            return 1;
        }
    return 0;
}

void CDynaChart::SetMinutes(const DC_KData* bars, int count, int valid, int seriesId)
{
    if (Destroying || (!bars && count > 0))
        return;
    // A valid count below the known one drops the minutes and every overlay. ValidCount -1 makes
    // start 0 and, later, before ≤ 0, so the pane is laid out again once data comes.
    if (valid < ValidCount) {
        ValidCount = -1;
        Minutes.clear();
        for (DynaOverlay* overlay : Overlays) {
            delete overlay->Axis;
            delete overlay;
        }
        Overlays.clear();
    }
    if (seriesId <= 0) {
        int before = ValidCount;
        // Starts one minute before the last known one, which may still be filling: with ValidCount
        // 10, start is 9.
        int start = ValidCount > 0 ? ValidCount - 1 : 0;
        if (!Minutes.empty() && SameSlots(bars, count)) {
            // The first hand-over of the day fixes the number of minute slots.
            int end = std::min({valid, count, static_cast<int>(Minutes.size())});
            // The newest minutes are refreshed, and any earlier one the host
            // filled anew (a series loaded again after a lost link).
            int refresh = std::max(0, ValidCount - 3);
            for (int i = 0; i < std::min(refresh, end); ++i)
                if (std::memcmp(&Minutes[static_cast<size_t>(i)], &bars[i], sizeof(DC_KData)) != 0) {
                    refresh = i;
                    break;
                }
            for (int i = refresh; i < end; ++i)
                Minutes[static_cast<size_t>(i)] = bars[i];
            // Valid is capped at the number of slots kept, so the loops below stay inside Minutes.
            valid = std::min(valid, static_cast<int>(Minutes.size()));
            if (refresh < start)
                start = 0;
        } else {
            // The first data, or a grid of other minutes: taken whole.
            Minutes.assign(bars, bars + count);
            valid = std::min(valid, count);
            start = 0;
        }
        if (start == 0) {
            // Otherwise the day range grows from the last known minute on.
            DayLow = 10000000;
            DayHigh = -10000000;
        }
        for (int i = start; i < valid; ++i) {
            const DC_KData& m = Minutes[static_cast<size_t>(i)];
            // Minutes that IsEmptyBar accepts add nothing to the day range.
            if (IsEmptyBar(m))
                continue;
            DayHigh = std::max(DayHigh, static_cast<double>(m.High));
            DayLow = std::min(DayLow, static_cast<double>(m.Low));
        }
        ValidCount = valid;
        // With no valid minute the range is the reference ±10%: a reference of 50 gives 45 to 55,
        // and a zero reference gives 0 to 100.
        if (valid == 0) {
            DayHigh = Reference == 0 ? 100 : Reference * 1.1;
            DayLow = Reference == 0 ? 0 : Reference * 0.9;
        }
        MinuteSeries.SetData(Minutes.data(), static_cast<int>(Minutes.size()), Decimals, true);
        LastIndex = ValidCount - 1;
        if (TimeAxis) {
            TimeAxis->SetData(&MinuteSeries);
            // The axis spans every slot, not just the filled ones, so the line grows across a
            // fixed width during the day.
            TimeAxis->SetRange(0, static_cast<double>(Minutes.size()) - 1);
            TimeAxis->SlotCount = static_cast<int>(Minutes.size());
            TimeAxis->LastCount = ValidCount;
        }
        // The panes are laid out once, when the first valid minutes arrive.
        if (before <= 0 && valid > 0 && Browser)
            Browser->LayoutPanes();
    } else {
        for (DynaOverlay* overlay : Overlays) {
            if (overlay->Id != seriesId)
                continue;
            // Overlay minutes are replaced whole, sized to count. Slots past valid stay zeroed.
            overlay->Minutes.assign(static_cast<size_t>(std::max(0, count)), DC_KData{});
            for (int i = 0; i < std::min(valid, count); ++i)
                overlay->Minutes[static_cast<size_t>(i)] = bars[i];
            overlay->LastIndex = valid - 1;
            overlay->High = -10000000;
            overlay->Low = 10000000;
            // Only minutes the main series has filled count toward the overlay's range.
            int n = std::min(ValidCount, static_cast<int>(overlay->Minutes.size()));
            for (int i = 0; i < n; ++i) {
                const DC_KData& m = overlay->Minutes[static_cast<size_t>(i)];
                if (IsEmptyBar(m))
                    continue;
                overlay->High = std::max(overlay->High, static_cast<double>(m.High));
                overlay->Low = std::min(overlay->Low, static_cast<double>(m.Low));
            }
            // With no main data, or a high below 1e-4, the overlay falls back to a range of 0 to
            // 100.
            if (ValidCount < 1 || overlay->High < 1e-4) {
                overlay->High = 100;
                overlay->Low = 0;
            }
        }
    }
    Invalidate(false);
}

bool CDynaChart::SameSlots(const DC_KData* bars, int count) const
{
    // Same count and same first minute time. A count of 0 matches only while Minutes is empty too.
    return count == static_cast<int>(Minutes.size()) && (count == 0 || bars[0].Time == Minutes.front().Time);
}

bool CDynaChart::SymmetricRange(double reference, double step, double low, double high, double& min, double& max)
{
    // Tries half-widths of 10, 20, … steps and takes the first that covers both low and high.
    // Reference 100, step 0.5, low 96 and high 103 give d = 5, so the range is 95 to 105. Returns
    // false if no width up to 99990 steps fits, for example with a zero step.
    for (int i = 1; i <= 9999; ++i) {
        double d = 10.0 * i * step;
        if (reference + d >= high && reference - d <= low) {
            min = reference - d;
            max = reference + d;
            return true;
        }
    }
    return false;
}

void CDynaChart::CalcValueRange()
{
    if (!IsMainPane) {
        CKChart::CalcValueRange();
        return;
    }
    // Without a reference or both axes, the current ranges are left as they are.
    if (Reference == 0 || !MainAxis || !SecondAxis)
        return;
    MainAxis->Base = SecondAxis->Base = Reference;
    // The time axis's MinStep is preferred because SetContract copies the tick there.
    double step = TimeAxis ? TimeAxis->MinStep : PriceStep, lo, hi;
    if (SymmetricRange(Reference, step, DayLow, DayHigh, lo, hi)) {
        MainAxis->SetRange(lo, hi);
        SecondAxis->SetRange(lo, hi);
    }
}

void CDynaChart::DrawSeries(CDC* dc)
{
    CKChart::DrawSeries(dc);
    // The time axis is aligned with the plot's left edge after the base drawing.
    if (TimeAxis)
        TimeAxis->left = PlotRect.left;
    if (IsMainPane)
        DrawIntradayLines(dc);
    CPen pen(PS_SOLID, 1, GetChartStyle().AxisColour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(PlotRect.left, PlotRect.bottom - 1);
    dc->LineTo(PlotRect.right, PlotRect.bottom - 1);
    dc->SelectObject(old);
}

void CDynaChart::DrawIntradayLines(CDC* dc)
{
    if (MinuteSeries.Count() == 0 || LastIndex < 0 || !TimeAxis || !MainAxis)
        return;
    const ChartStyle& style = GetChartStyle();
    int n = std::min(static_cast<int>(Minutes.size()), LastIndex + 1);
    Snap.Value = -1.0;
    // The snap is cleared on each draw. The first minute within 20 px of the mouse on both axes is
    // taken and marked with a ring.
    bool snapping = SnapActive();
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&PlotRect);
    std::vector<POINT> points;
    for (int i = 0; i < n; ++i) {
        const DC_KData& m = Minutes[static_cast<size_t>(i)];
        if (IsEmptyBar(m))
            continue;
        // The line's first point is minute 0's open at the left edge, so the curve begins from the
        // opening price.
        if (i == 0)
            points.push_back({TimeAxis->left + 1, MainAxis->ValueToPixel(m.Open)});
        POINT p{TimeAxis->ValueToPixel(i), MainAxis->ValueToPixel(m.Close)};
        points.push_back(p);
        if (snapping && Snap.Value < 0 && Browser && std::abs(p.x - Browser->MouseX) <= 20 &&
            std::abs(p.y - Browser->MouseY) <= 20) {
            Snap.Bar = i;
            Snap.Value = m.Close;
            Snap.X = p.x;
            Snap.Y = p.y;
            DrawRingMarker(dc, p.x, p.y);
        }
    }
    DrawChartCurve(dc, style.IntradayLineColour1, 1, points.data(), static_cast<int>(points.size()), 0);
    // The main series gets a name tag only when overlays exist.
    if (!Overlays.empty() && !points.empty())
        DrawNameTagAt(dc, points.back().x, points.back().y, Contract.Name, style.IntradayLineColour1);
    // Colours go by overlay position, so the fifth overlay reuses the first colour.
    static const COLORREF colours[] = {RGB(255, 0, 255), RGB(0, 255, 0), RGB(200, 160, 0), RGB(0, 255, 255)};
    double step = TimeAxis->MinStep;
    for (size_t k = 0; k < Overlays.size(); ++k) {
        DynaOverlay* overlay = Overlays[k];
        COLORREF colour = colours[k % 4];
        // Each overlay shares the main axis's pixel band but centres on its own reference. Its
        // width uses the main series' step.
        overlay->Axis->SetBand(*MainAxis);
        overlay->Axis->Base = overlay->Reference;
        double lo, hi;
        // If no symmetric range fits, the overlay axis keeps its previous range.
        if (SymmetricRange(overlay->Reference, step, overlay->Low, overlay->High, lo, hi))
            overlay->Axis->SetRange(lo, hi);
        std::vector<POINT> line;
        if (!overlay->Minutes.empty())
            line.push_back({TimeAxis->left, overlay->Axis->ValueToPixel(overlay->Minutes[0].Open)});
        for (int i = 0; i < n && i < static_cast<int>(overlay->Minutes.size()); ++i) {
            const DC_KData& m = overlay->Minutes[static_cast<size_t>(i)];
            // Minutes with a zero time are skipped as well as empty ones.
            if (!IsEmptyBar(m) && m.Time != 0)
                line.push_back({TimeAxis->ValueToPixel(i), overlay->Axis->ValueToPixel(m.Close)});
        }
        DrawChartCurve(dc, colour, 1, line.data(), static_cast<int>(line.size()), 0);
        if (overlay->LastIndex >= 0 && overlay->LastIndex < static_cast<int>(overlay->Minutes.size()))
            DrawNameTagAt(dc, TimeAxis->ValueToPixel(overlay->LastIndex),
                          overlay->Axis->ValueToPixel(overlay->Minutes[static_cast<size_t>(overlay->LastIndex)].Close),
                          overlay->Contract.Name, colour);
    }
    // AverageLine holds the running volume-weighted close. Volume 10 at close 100 followed by 30
    // at 104 gives 4120 / 40 = 103. The first empty minute stops it, leaving the later entries 0.
    AverageLine.assign(static_cast<size_t>(n), 0.0);
    long long volume = 0;
    double amount = 0, average = Minutes.empty() ? 0 : Minutes[0].Close;
    std::vector<POINT> averages;
    if (!Minutes.empty() && !IsEmptyBar(Minutes[0]))
        averages.push_back({TimeAxis->ValueToPixel(0), MainAxis->ValueToPixel(Minutes[0].Close)});
    for (int i = 0; i < n; ++i) {
        const DC_KData& m = Minutes[static_cast<size_t>(i)];
        if (IsEmptyBar(m))
            break;
        // Negative volume counts as 0. While total volume is 0 the average stays at minute 0's
        // close.
        long long v = std::max(0, m.Volume);
        volume += v;
        amount += v * static_cast<double>(m.Close);
        if (volume > 0)
            average = amount / volume;
        AverageLine[static_cast<size_t>(i)] = average;
        averages.push_back({TimeAxis->ValueToPixel(i), MainAxis->ValueToPixel(average)});
    }
    DrawChartCurve(dc, style.IntradayLineColour2, 1, averages.data(), static_cast<int>(averages.size()), 0);
    dc->RestoreDC(saved);
}

void CDynaChart::DrawNameTagAt(CDC* dc, int x, int y, const CString& text, COLORREF colour)
{
    CFont* old = dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
    CSize size = dc->GetTextExtent(text);
    // The tag is at least 16 px high and 40 px wide. Its point sits at (x, y) and its box extends
    // to the right.
    int h = std::max(16, static_cast<int>(size.cy) + 4), w = std::max(40, static_cast<int>(size.cx) + 4);
    POINT pts[] = {{x, y}, {x + h / 2, y - h / 2}, {x + h / 2 + w, y - h / 2}, {x + h / 2 + w, y + h / 2},
                   {x + h / 2, y + h / 2}};
    COLORREF dark = colour;
    // The outline is a darkened copy of the fill colour.
    DarkenColour(dark);
    CPen pen(PS_SOLID, 1, dark);
    CBrush brush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(pts, 5);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    CRect r(x + h / 2, y - h / 2, x + h / 2 + w, y + h / 2);
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

int CDynaChart::ShownMinute() const
{
    // With the crosshair inside this pane, the minute under the mouse is used, capped at
    // LastIndex. An out-of-range or empty minute gives -1. Otherwise the last valid minute is
    // used.
    if (Browser && Browser->CrosshairShown && Rect.PtInRect(CPoint(Browser->MouseX, Browser->MouseY)) && TimeAxis) {
        int index = std::min(TimeAxis->IndexAt(Browser->MouseX), LastIndex);
        if (index < 0 || index >= static_cast<int>(Minutes.size()) || IsEmptyBar(Minutes[static_cast<size_t>(index)]))
            return -1;
        return index;
    }
    return LastIndex;
}

int CDynaChart::DrawInfoLine(CDC* dc, const CRect& rect)
{
    const ChartStyle& style = GetChartStyle();
    const ChartStyleObjects& objects = GetChartStyleObjects();
    dc->SetBkMode(TRANSPARENT);
    int x = rect.left + 24;
    // Draws one text at x and then advances x past it by the gap, so the return value is where the
    // line ended.
    auto put = [&](const CString& text, COLORREF colour, CFont* font, int gap) {
        CFont* old = dc->SelectObject(font);
        dc->SetTextColor(colour);
        CRect r(x, rect.top, rect.right, rect.bottom);
        dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        x += dc->GetTextExtent(text).cx + gap;
        dc->SelectObject(old);
    };
    CFont* caption = const_cast<CFont*>(&objects.CaptionFontObj);
    put(PaneName, style.HighlightTextColour, const_cast<CFont*>(&objects.TitleFontObj), 20);
    if (!TimeAxis || TimeAxis->BarCount() == 0 || LastIndex < 0 || Minutes.empty()) {
        put("分时走势: 无数据", style.CaptionTextColour, caption, 10);
        return x;
    }
    int i = ShownMinute();
    // If the minute under the crosshair is empty, only the labels are shown without values.
    if (i < 0) {
        put("分时走势: ", style.CaptionTextColour, caption, 10);
        put("最新价: ", style.IntradayLineColour1, caption, 10);
        put("均价: ", style.IntradayLineColour2, caption, 10);
        put("成交量: ", style.UpColour, caption, 10);
        put("持仓量:", style.Colour20, caption, 10);
        return x;
    }
    const DC_KData& m = Minutes[static_cast<size_t>(i)];
    const DC_KData* prev = i > 0 ? &Minutes[static_cast<size_t>(i - 1)] : nullptr;
    // An arrow is shown only when a previous minute exists: up when the value rose, down
    // otherwise, ties included.
    auto arrow = [&](bool up) { return prev ? CString(up ? "↑" : "↓") : CString(); };
    std::time_t t = static_cast<std::time_t>(m.Time);
    std::tm tm{};
    localtime_r(&t, &tm);
    CString text;
    text.Format("分时走势: %02d:%02d", tm.tm_hour, tm.tm_min);
    put(text, style.CaptionTextColour, caption, 10);
    text.Format("最新价:%.*f", Decimals, m.Close);
    put(text + arrow(prev && m.Close > prev->Close), style.IntradayLineColour1, caption, 10);
    // AverageLine comes from the last draw and may be shorter than the minute list, so the index
    // is checked first.
    if (i < static_cast<int>(AverageLine.size())) {
        text.Format("均价:%.*f", Decimals, AverageLine[static_cast<size_t>(i)]);
        put(text + arrow(prev && AverageLine[static_cast<size_t>(i)] > AverageLine[static_cast<size_t>(i - 1)]),
            style.IntradayLineColour2, caption, 10);
    } else {
        put("均价: ", style.IntradayLineColour2, caption, 10);
    }
    text.Format("成交量:%d", m.Volume);
    // Volume below the previous minute's volume is drawn in the down colour; otherwise it uses the
    // up colour.
    put(text + arrow(prev && m.Volume > prev->Volume),
        prev && m.Volume < prev->Volume ? style.DownColour : style.UpColour, caption, 10);
    text.Format("持仓量:%d", m.OpenInterest);
    put(text + arrow(prev && m.OpenInterest > prev->OpenInterest), style.Colour20, caption, 10);
    return x;
}

int CDynaChart::DrawTitles(CDC* dc, RECT* rect)
{
    if (!IsMainPane)
        return CKChart::DrawTitles(dc, rect);
    CRect line(rect);
    // The info line comes first. Indicator group titles go on the next caption line, clipped to
    // it.
    const int info = DrawInfoLine(dc, line);
    line.OffsetRect(0, GetChartStyleObjects().CaptionHeight);
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&line);
    int x = line.left + 4;
    for (const auto& [id, group] : Groups) {
        // Stops once less than one pixel is left for another title.
        if (line.right - x < 1)
            break;
        CRect area(x, line.top, line.right, line.bottom);
        x += group->DrawTitle(dc, area) + 6;
    }
    dc->RestoreDC(saved);
    // Returns the rightmost x reached on either line, capped at the rectangle's right edge.
    return std::min<int>(std::max(info, x), line.right);
}
