/*
 * Holds one chart pane's candle series (in the order added), indicator groups keyed by id,
 * trade-point series and event icons, and turns them into axis ranges, painting and answers to
 * mouse calls. Paint calls RecalcSeriesAxes first: with AutoScale set, CalcValueRange fits
 * MainAxis, and then each series axis takes MainAxis's band and inversion, plus its range unless
 * the series has its own scale. Drawing, titles, selection and hit tests walk candles through
 * CandlesInMapOrder, so they share one order. Selection and drag state persist between mouse
 * calls, and the remove methods clear any of these pointers that refer to the removed object.
 */
#include "chart/KChart.h"

#include "chart/CandleSeries.h"
#include "chart/ChartFormat.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/IndicatorGroup.h"
#include "chart/MyStatic.h"
#include "chart/SplitChartBrowser.h"
#include "chart/TimeAxis.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"

#include <algorithm>
#include <cmath>

CKChart::CKChart() = default;

// Tip is made only when the cursor first rests on an event icon, so it may be null or have no
// window yet.
CKChart::~CKChart()
{
    if (Tip && Tip->GetSafeHwnd())
        Tip->DestroyWindow();
}

std::vector<std::pair<int, CCandleSeries*>> CKChart::CandlesInMapOrder() const
{
    // For id 1: 16807 % 17 = 11, and for id 2: 33614 % 17 = 5, so id 2 sorts before id 1. The
    // unsigned cast and the 64-bit product keep the product of any id from overflowing.
    auto bucket = [](int id) {
        long long h = (16807LL * static_cast<unsigned>(id)) % 2147483647LL;
        return static_cast<int>(h % 17);
    };
    // Copying in reverse and then sorting stably puts later-added series first among those in the
    // same bucket.
    std::vector<std::pair<int, CCandleSeries*>> out(Candles.rbegin(), Candles.rend());
    std::stable_sort(out.begin(), out.end(),
                     [&](const auto& a, const auto& b) { return bucket(a.first) < bucket(b.first); });
    return out;
}

// A linear search in the order added, so with duplicate ids the first series added wins.
CCandleSeries* CKChart::FindCandle(int id) const
{
    for (const auto& [key, series] : Candles)
        if (key == id)
            return series;
    return nullptr;
}

void CKChart::AddCandleSeries(int id, CCandleSeries* series)
{
    if (!series)
        return;
    Candles.emplace_back(id, series);
    series->TimeAxis = TimeAxis;
    // The first series added becomes the main series. Each later one gets a new CAxis, kept in
    // ExtraAxes, and OwnScale, so CalcValueRange sets its range from its own data.
    if (!MainSeries) {
        MainSeries = series;
    } else {
        auto* axis = new CAxis(this);
        series->ReplaceValueAxis(axis);
        ExtraAxes.push_back(axis);
        series->OwnScale = 1;
    }
    series->SetPane(this);
    // Clearing MainGroup lets the next AddIndicatorGroup make its group the main group.
    MainGroup = nullptr;
    if (Browser)
        Browser->LayoutPanes();
}

void CKChart::AddIndicatorGroup(int id, CIndicatorGroup* group)
{
    // A group already under this id is overwritten in the map.
    Groups[id] = group;
    group->SetPane(this);
    if (!MainGroup)
        MainGroup = group;
}

bool CKChart::RemoveCandleSeries(int id)
{
    CCandleSeries* series = FindCandle(id);
    // The main series can never be removed; false also covers an unknown id.
    if (!series || series == MainSeries)
        return false;
    Candles.erase(std::find(Candles.begin(), Candles.end(), std::make_pair(id, series)));
    if (SelectedSeries == series)
        SelectedSeries = nullptr;
    if (DragSeries == series)
        DragSeries = nullptr;
    // The series' own axis leaves ExtraAxes. The series is detached from the pane but not deleted
    // here.
    ExtraAxes.erase(std::remove(ExtraAxes.begin(), ExtraAxes.end(), series->ValueAxis), ExtraAxes.end());
    series->SetPane(nullptr);
    return true;
}

void CKChart::RemoveGroup(int id)
{
    auto it = Groups.find(id);
    if (it == Groups.end())
        return;
    CIndicatorGroup* group = it->second;
    Groups.erase(it);
    if (SelectedSeries == group)
        SelectedSeries = nullptr;
    // ColourSeries is cleared when it is one of the removed group's lines.
    for (CIndicatorSeries* line : group->Lines)
        if (ColourSeries == line)
            ColourSeries = nullptr;
    // The replacement main group is the one with the lowest id, because Groups is an ordered map.
    if (MainGroup == group)
        MainGroup = Groups.empty() ? nullptr : Groups.begin()->second;
    if (TimeAxis)
        TimeAxis->MarkedBar = -1;
}

int CKChart::AddEventIcon(int image, int row, int barIndex, int kind, const char* text, const char* tip, int id)
{
    ButtonInfo info;
    info.Image = image;
    info.Row = row;
    info.BarIndex = barIndex;
    info.Kind = kind;
    info.Text = text ? text : "";
    info.Tip = tip ? tip : "";
    info.Id = id;
    EventIcons.push_back(info);
    // Returns the new icon's index in EventIcons; a null text or tip is stored as an empty string.
    return static_cast<int>(EventIcons.size()) - 1;
}

void CKChart::AddTradePoint(const TradePoint& point)
{
    // push_back may move the vector's buffer, so OwnTrades borrows the data pointer again after
    // every append.
    TradeRecords.push_back(point);
    OwnTrades.Borrow(TradeRecords.data(), static_cast<int>(TradeRecords.size()));
}

void CKChart::CalcValueRange()
{
    if (!MainAxis || !SecondAxis)
        return;
    if (MainSeries) {
        // The range starts inverted so the first series' min and max replace it; gotMain records
        // whether the main series supplied one.
        double lo = 10000000, hi = -10000000;
        bool gotMain = false;
        if (TimeAxis && TimeAxis->BarCount() > 0) {
            // Only the main series widens lo/hi. Each other candle series with a range gets that
            // range set directly on its own axis.
            for (const auto& [id, series] : CandlesInMapOrder()) {
                double a, b;
                if (!series->GetValueRange(&a, &b))
                    continue;
                if (series == MainSeries) {
                    lo = std::min(lo, a);
                    hi = std::max(hi, b);
                    gotMain = true;
                } else {
                    series->ValueAxis->SetRange(a, b);
                }
            }
            // Groups join only after the main series gave a range, so they never stretch the
            // fallback 0..99 scale.
            if (gotMain)
                for (const auto& [id, group] : Groups) {
                    double a, b;
                    if (group->GetValueRange(&a, &b)) {
                        lo = std::min(lo, a);
                        hi = std::max(hi, b);
                    }
                }
        }
        // Without any bar in view the range would be inverted; show the empty scale instead.
        if (!gotMain) {
            lo = 0;
            hi = 99;
        }
        // A flat range is opened out: lo = hi = 5 becomes 4.5..5.5, and lo = hi = 0 becomes
        // -10..10.
        if (std::fabs(hi - lo) < 1e-7) {
            if (std::fabs(hi) < 1e-7) {
                lo = -10;
                hi = 10;
            } else {
                hi *= 1.1;
                lo *= 0.9;
            }
        }
        // FillMargin's amount is added beyond both ends of the range.
        double m = FillMargin(lo, hi);
        MainAxis->SetRange(lo - m, hi + m);
        MainAxis->Base = MainSeries->GetBaseValue();
        if (TimeAxis) {
            // Decimals come from the time axis; its minimum step is used only when it is above
            // 1e-7.
            MainAxis->Decimals = TimeAxis->Decimals;
            if (TimeAxis->MinStep > 1e-7)
                MainAxis->MinStep = TimeAxis->MinStep;
        }
    } else if (double lo, hi; MainGroup && MainGroup->GetValueRange(&lo, &hi)) {
        if (std::fabs(hi - lo) < 1e-4) {
            hi *= 1.1;
            lo *= 0.9;
        }
        double m = FillMargin(lo, hi);
        // A lower end of exactly 0 stays at 0, so a range that starts at zero gets no margin below
        // it.
        MainAxis->SetRange(lo == 0 ? 0 : lo - m, hi + m);
        MainAxis->Base = MainGroup->GetBaseValue();
        // Decimals come from the group's first line, or 2 when the group has no lines.
        MainAxis->Decimals = MainGroup->Lines.empty() ? 2 : MainGroup->Lines[0]->Items.Decimals();
        MainAxis->MinStep = MainGroup->ValueAxis->MinStep;
    } else {
        // With neither a main series nor a group that has a range, the scale is a fixed 0..99.
        MainAxis->SetRange(0, 99);
    }
    if (!IsMainPane && IsIntraday() && MainGroup && MainGroup->Name == "VOL") {
        // A group without an own-scale line has no such range; the second
        // axis then follows the main one instead of an inverted 1e8 range.
        double lo = 0, hi = 0;
        if (MainGroup->GetOwnScaleRange(&lo, &hi)) {
            SecondAxis->SetRange(lo, hi);
            return;
        }
    }
    // Otherwise the second axis copies the main axis's final range and base.
    SecondAxis->SetRange(MainAxis->Min, MainAxis->Max);
    SecondAxis->Base = MainAxis->Base;
}

void CKChart::FitOwnScale(CSeriesObject* series, CAxis* axis)
{
    double lo, hi;
    // A series without a range leaves the axis untouched. Otherwise the same flat-range widening
    // and zero-floor rule as CalcValueRange's group branch apply.
    if (!series->GetValueRange(&lo, &hi))
        return;
    if (std::fabs(hi - lo) < 1e-4) {
        hi *= 1.1;
        lo *= 0.9;
    }
    double m = FillMargin(lo, hi);
    axis->SetRange(lo == 0 ? 0 : lo - m, hi + m);
}

void CKChart::RecalcSeriesAxes()
{
    if (!MainAxis)
        return;
    // Without AutoScale, MainAxis keeps the range it already holds, and the series axes copy that
    // range.
    if (AutoScale)
        CalcValueRange();
    // Inversion applies only in the main pane, where the browser's flag flips the main axis and
    // every series axis together.
    bool inverted = Browser && Browser->Inverted && IsMainPane;
    MainAxis->Inverted = inverted;
    // follow must run after CalcValueRange, because it copies MainAxis's finished range to each
    // series without an own scale.
    auto follow = [&](CSeriesObject* series) {
        series->ValueAxis->SetBand(*MainAxis);
        series->ValueAxis->Inverted = inverted;
        if (!series->OwnScale) {
            series->ValueAxis->SetRange(MainAxis->Min, MainAxis->Max);
            series->ValueAxis->Base = MainAxis->Base;
        }
    };
    for (const auto& entry : Candles)
        follow(entry.second);
    for (const auto& [id, group] : Groups) {
        follow(group);
        // follow skips own-scale groups, so their axes are fitted to their own data here;
        // own-scale candle series already got theirs in CalcValueRange.
        if (group->OwnScale)
            FitOwnScale(group, group->ValueAxis);
    }
    for (auto* map : {&TradeSeries, &GroupTradeSeries})
        for (const auto& [id, series] : *map)
            follow(series);
    follow(&OwnTrades);
}

void CKChart::DrawSeries(CDC* dc)
{
    // The saved state is restored at the end, so the PlotRect clip does not cut later drawing such
    // as titles and overlays.
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&PlotRect);
    // Draw order: candles, groups over them, candle extras over the groups, trade series, own
    // trades, and last the drag marker or the name tags.
    auto ordered = CandlesInMapOrder();
    for (const auto& entry : ordered)
        entry.second->Draw(dc);
    for (const auto& [id, group] : Groups)
        group->Draw(dc);
    for (const auto& entry : ordered)
        entry.second->DrawExtras(dc);
    for (auto* map : {&TradeSeries, &GroupTradeSeries})
        for (const auto& [id, series] : *map)
            series->Draw(dc);
    // OwnTrades is not added through the add methods, so its time axis and pane are set again
    // before each draw.
    OwnTrades.TimeAxis = TimeAxis;
    OwnTrades.SetPane(this);
    OwnTrades.Draw(dc);
    // While a series is dragged, a red dot with a yellow ring at the browser's mouse position
    // replaces the name tags.
    if (DragSeries && Browser) {
        int x = Browser->MouseX, y = Browser->MouseY;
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
    } else {
        // Name tags start at the second series in map order; the first series never gets one.
        for (size_t i = 1; i < ordered.size(); ++i)
            ordered[i].second->DrawNameTag(dc);
    }
    dc->RestoreDC(saved);
}

int CKChart::DrawCandleTitles(CDC* dc, CRect& rect)
{
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    // A nonzero period kind leaves 20 px free at the left.
    int x = rect.left + (TimeAxis && TimeAxis->PeriodKind != 0 ? 20 : 0);
    // A main pane with no candles shows a single fixed caption and reports the whole width as
    // used.
    if (IsMainPane && Candles.empty()) {
        const ChartStyle& style = GetChartStyle();
        CString text = "无数据";
        dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
        dc->SetTextColor(style.HighlightTextColour);
        dc->SetBkMode(TRANSPARENT);
        CRect r(x, rect.top, rect.right, rect.bottom);
        dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        x = rect.right;
    } else {
        for (const auto& entry : CandlesInMapOrder()) {
            // Titles stop once less than one pixel is left; each title moves x by its drawn width
            // plus 6.
            if (rect.right - x < 1)
                break;
            CRect area(x, rect.top, rect.right, rect.bottom);
            x += entry.second->DrawTitle(dc, area) + 6;
        }
    }
    dc->RestoreDC(saved);
    // The last title can push x past the right edge, hence the clamp.
    return std::min<int>(x, rect.right);
}

int CKChart::DrawTitles(CDC* dc, RECT* rect)
{
    int saved = dc->SaveDC();
    dc->IntersectClipRect(rect);
    // Group titles start 24 px in on the main pane and 34 px on others, with 10 px after each
    // title.
    int x = rect->left + (IsMainPane ? 24 : 34);
    for (const auto& [id, group] : Groups) {
        if (rect->right - x < 1)
            break;
        CRect area(x, rect->top, rect->right, rect->bottom);
        x += group->DrawTitle(dc, area) + 10;
    }
    if (!TradeSeries.empty() && rect->right - x >= 1) {
        // The cumulative line sums TotalA minus TotalB over all trade series. For example, 300 and
        // 120 give 180 in the rise colour; equal sums use the fall colour.
        double profit = 0, loss = 0;
        for (const auto& [id, series] : TradeSeries) {
            profit += series->TotalA;
            loss += series->TotalB;
        }
        const ChartStyle& style = GetChartStyle();
        RegisterChartResources();
        CString text;
        text.Format(LoadStringResource(IDS_CHART_CUMULATIVE),
                    static_cast<const char*>(FormatThousands(profit - loss)));
        dc->SelectObject(&GetChartStyleObjects().CaptionFontObj);
        dc->SetTextColor(profit > loss ? style.RiseTextColour : style.FallTextColour);
        CRect r(x, rect->top, rect->right, rect->bottom);
        dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        x = rect->right;
    }
    dc->RestoreDC(saved);
    return std::min<int>(x, rect->right);
}

void CKChart::DrawEventIcons(CDC* dc)
{
    if (!Browser || !TimeAxis)
        return;
    for (ButtonInfo& icon : EventIcons) {
        int x = TimeAxis->ValueToPixel(icon.BarIndex);
        // Icons more than 20 px outside the pane are skipped.
        if (x < Rect.left - 20 || x > Rect.right + 20)
            continue;
        int y = 0;
        // Rows 0–2 stack down from the plot top 20 px apart, and rows 3–5 stack up from the bottom
        // (row 3 at bottom-20, row 5 at bottom-60). Any other row is drawn at y 0.
        if (icon.Row >= 0 && icon.Row <= 2)
            y = PlotRect.top + 20 * icon.Row + 4;
        else if (icon.Row >= 3 && icon.Row <= 5)
            y = Rect.bottom - 20 * (icon.Row - 2);
        // The hit area is a 10 by 10 square starting 4 px inside the icon's top-left corner;
        // OnClick and OnMouseMove test against it.
        icon.HitRect = CRect(x + 4, y + 4, x + 14, y + 14);
        if (Browser->IconList8025.GetImageCount() > 0)
            Browser->IconList8025.Draw(dc, icon.Image, CPoint(x, y), ILD_TRANSPARENT);
    }
}

void CKChart::Paint(CDC* dc, bool)
{
    // Axes and series are painted only if the pane is taller than the time axis plus the caption.
    // The rubber band, shapes and overlays are painted either way.
    if (Rect.Height() > GetChartStyleObjects().TimeAxisHeight + CaptionRect.Height()) {
        RecalcSeriesAxes();
        DrawAxes(dc);
        if (IsMainPane && TimeAxis)
            TimeAxis->Draw(dc);
        DrawSeries(dc);
    }
    if (!RubberBand.IsRectEmpty())
        FillRectAlpha(dc, RubberBand, RGB(64, 100, 255), RGB(255, 255, 255), 1, 80);
    DrawRegion(dc);
    CShapeChart::Paint(dc, false);
    dc->SetBkMode(TRANSPARENT);
    if (IsMainPane)
        DrawLastPriceTag(dc);
    DrawEventIcons(dc);
    if (IsMainPane) {
        DrawPositionLine(dc);
        if (TimeAxis && TimeAxis->PeriodKind == 3)
            DrawCountdown(dc);
    }
}

bool CKChart::HasCandleTitleRow() const
{
    return IsMainPane && TimeAxis && TimeAxis->PeriodKind != 0;
}

void CKChart::PaintCandleTitleRow(CDC* dc)
{
    if (!HasCandleTitleRow())
        return;
    CRect title = CaptionRect;
    title.bottom = title.top + GetChartStyleObjects().CaptionHeight;
    DrawCandleTitles(dc, title);
}

// The handles of the hovered shape and the title rows that show the values
// of the bar under the cursor belong to the cursor layer.
void CKChart::PaintCursorParts(CDC* dc)
{
    DrawHoverHandles(dc);
    CRect title = CaptionRect;
    title.bottom = title.top + GetChartStyleObjects().CaptionHeight;
    // The main pane has two title rows: the candles' (or the intraday
    // values') and the indicators'. The candles' row of a K-line chart
    // shows nothing of the cursor and is painted with the layer.
    CRect rows = title;
    // Non-main panes have one title row, so rows covers only that row.
    rows.bottom += IsMainPane ? GetChartStyleObjects().CaptionHeight : 0;
    if (HasCandleTitleRow()) {
        // With a candle title row, the indicator titles move down one row, and only that second
        // row is noted as overlay.
        title.OffsetRect(0, GetChartStyleObjects().CaptionHeight);
        rows.top = title.top;
    }
    dc->SetBkMode(TRANSPARENT);
    const int end = DrawTitles(dc, &title);
    if (Browser) {
        // Up to where the titles reach, with room for the last glyph's overhang.
        rows.right = std::min<int>(rows.right, end + 16);
        Browser->NoteOverlay(rows);
    }
}

bool CKChart::OnClick(CPoint point, bool left)
{
    // The side arrow is tested before anything else and is reported to the parent.
    if (IsMainPane && Browser && Browser->SideArrowRect.PtInRect(point)) {
        Browser->SendToParent(UM_CHART_CLICK, CHART_CLICK_STRIP, 0);
        return true;
    }
    // Every click that gets past the side arrow clears the marked bar.
    if (TimeAxis)
        TimeAxis->MarkedBar = -1;
    // With a drawing tool active and a pen set, the click belongs to the tool.
    if (ToolType != 0 && Pen)
        return true;
    for (const ButtonInfo& icon : EventIcons)
        if (icon.HitRect.PtInRect(point)) {
            if (Browser)
                Browser->SendToParent(UM_CHART_CLICK, CHART_CLICK_ICON, icon.Id);
            return true;
        }
    CSeriesObject* selected = nullptr;
    // Every candle and group is deselected. Only the first hit is selected: candles in map order
    // first, then groups in id order.
    for (const auto& entry : CandlesInMapOrder()) {
        entry.second->SetSelected(false, -1);
        if (!selected && entry.second->HitTest(point) != -1) {
            entry.second->SetSelected(true, -1);
            selected = entry.second;
        }
    }
    for (const auto& [id, group] : Groups) {
        group->SetSelected(false, -1);
        if (selected)
            continue;
        int hit = group->HitTest(point);
        if (hit != -1) {
            // Negative hit codes other than -1 select the group without a line index.
            group->SetSelected(true, hit < 0 ? -1 : hit);
            selected = group;
        }
    }
    SelectedSeries = selected;
    Invalidate(true);
    if (selected) {
        RubberBand.SetRectEmpty();
        SelectionMade = true;
        return true;
    }
    // A click that hits nothing right after a selection only clears it and is consumed; the next
    // such click goes on to the axis chart.
    if (SelectionMade) {
        SelectionMade = false;
        return true;
    }
    // Clicks in the caption above the plot are consumed without further handling.
    if (point.y > PlotRect.top)
        return CAxisChart::OnClick(point, left);
    return true;
}

bool CKChart::OnDragMove(CPoint press, CPoint point, bool left)
{
    // Once a drag has started, further moves are consumed. The marker is drawn at the browser's
    // mouse position on the next paint.
    if (DragSeries)
        return true;
    Invalidate(true);
    auto ordered = CandlesInMapOrder();
    // A drag starts only from the title of a series after the first in map order; the press point
    // is tested, not the current point.
    for (size_t i = 1; i < ordered.size(); ++i)
        if (ordered[i].second->TitleRect.PtInRect(press)) {
            DragSeries = ordered[i].second;
            DragSeriesId = ordered[i].first;
            Invalidate(true);
            return true;
        }
    return CAxisChart::OnDragMove(press, point, left);
}

bool CKChart::OnDragEnd(CPoint press, CPoint point, bool left)
{
    if (DragSeries) {
        // The bar index under the drop point goes to the parent together with the dragged series'
        // id; without a time axis the index is 0.
        int index = TimeAxis ? TimeAxis->IndexAt(point.x) : 0;
        int id = DragSeriesId;
        DragSeries = nullptr;
        DragSeriesId = -1;
        if (Browser)
            Browser->SendToParent(UM_CHART_LINE_ORDER, static_cast<WPARAM>(id), static_cast<LPARAM>(index));
        return true;
    }
    return CAxisChart::OnDragEnd(press, point, left);
}

bool CKChart::OnMouseMove(CPoint point)
{
    // Only kind-0 icons show a tip, and only when the browser's window exists, because the anchor
    // is converted to screen coordinates.
    for (const ButtonInfo& icon : EventIcons) {
        if (icon.Kind != 0 || !icon.HitRect.PtInRect(point) || !Browser || !Browser->Window ||
            !Browser->Window->GetSafeHwnd())
            continue;
        if (!Tip)
            Tip = std::make_unique<CTipButton>();
        Tip->Title = icon.Text;
        Tip->Text = icon.Tip;
        CRect anchor = icon.HitRect;
        Browser->Window->ClientToScreen(&anchor);
        Tip->Show(anchor);
    }
    bool buttonHeld = Browser && Browser->Window && Browser->Window->ButtonDown;
    // Hovering a group title repaints the pane unless a mouse button is held.
    for (const auto& [id, group] : Groups)
        if (group->TitleRect.PtInRect(point) && !buttonHeld)
            Invalidate(true);
    return CShapeChart::OnMouseMove(point);
}

void CKChart::ClearSelection()
{
    for (const auto& entry : Candles)
        entry.second->SetSelected(false, -1);
    for (const auto& [id, group] : Groups)
        group->SetSelected(false, -1);
    SelectedSeries = nullptr;
    Invalidate(true);
}

int CKChart::HitTest(ChartHitInfo* info, CPoint point)
{
    *info = ChartHitInfo{};
    // Id -1 means no hit. With no bars, the method returns 0 after only this reset.
    info->Id = -1;
    if (!TimeAxis || TimeAxis->BarCount() == 0)
        return 0;
    bool set = false;
    // Priority is candles first (map order), then groups (id order), then the main axis.
    for (const auto& entry : CandlesInMapOrder())
        if (entry.second->HitTest(point) != -1) {
            info->Kind = 1;
            info->Id = entry.first;
            set = true;
            break;
        }
    if (!set)
        for (const auto& [id, group] : Groups) {
            int hit = group->HitTest(point);
            if (hit == -1)
                continue;
            info->Id = id;
            set = true;
            // Group hit -2 maps to Kind 6, and -3 to Kind 7 with NameRect in screen coordinates;
            // any other hit maps to Kind 2.
            if (hit == -2) {
                info->Kind = 6;
            } else if (hit == -3) {
                info->Kind = 7;
                CRect screen = group->NameRect;
                if (Browser && Browser->Window && Browser->Window->GetSafeHwnd())
                    Browser->Window->ClientToScreen(&screen);
                info->NameRect = screen;
            } else {
                info->Kind = 2;
            }
            break;
        }
    if (!set && MainAxis && MainAxis->PtInRect(point)) {
        info->Kind = 5;
        // A hit on the main axis reports Id 1.
        info->Id = 1;
        set = true;
    }
    int index = TimeAxis->IndexAt(point.x);
    info->BarIndex = index;
    // IndexAt can go past the last bar, so BarTime reads the clamped bar while BarIndex keeps the
    // raw index.
    info->BarTime = static_cast<int>(TimeAxis->Bar(std::min(index, TimeAxis->BarCount() - 1)).Time);
    CAxis* axis = MainAxis;
    // The value is read on the selected series' axis. A selected series without an axis hands the
    // whole test to the shape chart.
    if (SelectedSeries) {
        axis = SelectedSeries->GetValueAxis();
        if (!axis)
            return CShapeChart::HitTest(info, point);
    }
    if (axis)
        info->Value = axis->PixelToValue(point.y, false);
    // Even without a hit, the bar index, time and value are filled in before CShapeChart::HitTest
    // receives info.
    if (!set)
        return CShapeChart::HitTest(info, point);
    return 1;
}
