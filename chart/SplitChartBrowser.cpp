/*
 * Hosts a stack of chart panes that share one time axis inside a single child window, and routes
 * that window's layout, repaint requests, mouse and keyboard input to them. Create builds the
 * window, the main pane and the time axis, and must run before anything else; Destroy frees the
 * panes and the axis so that Create can run again. LayoutPanes gives each pane a height from its
 * Ratio and places the time axis band at the bottom. Dirty, Redraw and LayerChanged tell the
 * window what to repaint, and LayerStamp hashes the inputs of the painted layer. Drags record
 * their starting state in fields such as SplitterDrag, SavedFirst and DragF0, and DragEnd finishes
 * them.
 */
#include "chart/SplitChartBrowser.h"

#include "chart/ChartDrawHelpers.h"
#include "chart/ChartResources.h"
#include "chart/ChartStyle.h"
#include "chart/DynaChart.h"
#include "chart/DynaTimeAxis.h"
#include "chart/KChart.h"
#include "chart/MyStatic.h"
#include "chart/TimeAxis.h"
#include "common/ContractKey.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

CSplitChartBrowser::CSplitChartBrowser() = default;

// Panes are freed before the time axis they point to. The window is destroyed only while it still
// has a handle, and is then deleted.
CSplitChartBrowser::~CSplitChartBrowser()
{
    for (CKChart* pane : Panes)
        delete pane;
    Panes.clear();
    delete TimeAxis;
    TimeAxis = nullptr;
    if (Window) {
        if (Window->GetSafeHwnd())
            Window->DestroyWindow();
        delete Window;
    }
    delete UnlinkedIcon;
    delete LinkedIcon;
}

// Both return 0 or FALSE when there is no window handle or no parent. Send waits for the parent's
// result; Post only queues the message.
LRESULT CSplitChartBrowser::SendToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Window || !Window->GetSafeHwnd())
        return 0;
    HWND parent = ::GetParent(Window->GetSafeHwnd());
    return parent ? ::SendMessage(parent, message, wParam, lParam) : 0;
}

BOOL CSplitChartBrowser::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Window || !Window->GetSafeHwnd())
        return FALSE;
    HWND parent = ::GetParent(Window->GetSafeHwnd());
    return parent ? ::PostMessage(parent, message, wParam, lParam) : FALSE;
}

std::int64_t CSplitChartBrowser::Now() const
{
    // Without a time server, wall-clock seconds from time() are used.
    return TimeServer ? TimeServer->Now() : static_cast<std::int64_t>(std::time(nullptr));
}

int CSplitChartBrowser::BarCount() const
{
    return TimeAxis ? TimeAxis->BarCount() : 0;
}

void CSplitChartBrowser::LoadImageLists()
{
    RegisterChartPictures();
    struct ListSpec {
        CImageList* list;
        UINT id;
        COLORREF mask;
    };
    // Each list is rebuilt as 16 by 16 masked 32-bit images, with the mask colour marking
    // transparent pixels. A bitmap that fails to load leaves its list empty, which the icon pen
    // checks before drawing.
    for (ListSpec spec : {ListSpec{&IconList8025, IDB_CHART_BUTTON_ICONS, 0xA449A3},
                          ListSpec{&IconList8000, IDB_CHART_SHAPE_ICONS, 0xFF00FF}}) {
        spec.list->DeleteImageList();
        spec.list->Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4);
        CBitmap bitmap;
        if (bitmap.LoadBitmap(spec.id))
            spec.list->Add(&bitmap, spec.mask);
    }
}

int CSplitChartBrowser::Create(const DC_Contract* contract, int periodKind, int periodCount, const RECT* rect,
                               HWND parent)
{
    // These run even when Create returns early, so a repeated call still resets the title values,
    // remeasures the label width and forces a full repaint.
    TitleValues[0] = TitleValues[1] = 0;
    const ChartStyle& style = GetChartStyle();
    // The axis label column is as wide as a sample digit string in the small font.
    AxisLabelWidth = MeasureText("888888000", style.SmallFont).cx;
    Dirty = true;
    // If the browser is already created or no rectangle is given, nothing more is built and 0 is
    // returned.
    if (Created || !rect)
        return 0;
    PeriodKind = periodKind;
    PeriodCount = periodCount;
    std::string key;
    if (contract) {
        DC_Contract copy = *contract;
        key = GetContractKey(copy);
    }
    // The shape key joins the contract key with periodKind × 1000 + periodCount, so kind 3 with
    // count 5 gives the suffix _3005.
    ShapeKey.Format("%s_%d", key.c_str(), periodKind * 1000 + periodCount);
    // An existing window is reset and reused; otherwise a new one is created, and a failed
    // creation returns 0 with Created still false.
    if (Window && Window->GetSafeHwnd()) {
        Window->ResetState();
    } else {
        delete Window;
        Window = new CMyStatic(this);
        if (!Window->Create(nullptr, "Barloom", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, *rect,
                            CWnd::FromHandle(parent), CHART_WINDOW_ID)) {
            delete Window;
            Window = nullptr;
            return 0;
        }
        // Every paint covers its whole update region (the cached layer and
        // the cursor layer are copied over it).
        Window->PaintStraightToScreen(TRUE);
    }
    Created = true;
    // Rect is client-relative, with its origin at 0,0.
    Rect = CRect(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    // Period kind 0 builds the dynamic chart and dynamic time axis; any other kind builds a K-line
    // chart and time axis. A time axis kept from before is reused.
    CKChart* pane = periodKind != 0 ? new CKChart : new CDynaChart;
    pane->Browser = this;
    pane->Index = 0;
    pane->Rect = Rect;
    pane->Ratio = 1.0;
    pane->IsMainPane = true;
    if (!TimeAxis) {
        TimeAxis = periodKind != 0 ? new CTimeAxis(pane, periodKind, periodCount) : new CDynaTimeAxis(pane);
        TimeAxis->SetBand(*rect);
    }
    pane->TimeAxis = TimeAxis;
    // The axes are created only after the shared time axis has been assigned to the pane.
    pane->CreateAxes();
    Panes.push_back(pane);
    ActivePane = 0;
    LayoutPanes();
    LoadImageLists();
    return 1;
}

void CSplitChartBrowser::Destroy()
{
    // The window itself survives Destroy. All view state returns to its initial values, so Create
    // can build again.
    SetLoading(false);
    for (CKChart* pane : Panes)
        delete pane;
    Panes.clear();
    delete TimeAxis;
    TimeAxis = nullptr;
    Dirty = true;
    SplitterDrag = -1;
    CursorKind = 0;
    MaximisedPane = -1;
    ActivePane = -1;
    CrosshairBar = -1;
    Created = false;
    IconList8025.DeleteImageList();
    IconList8000.DeleteImageList();
}

void CSplitChartBrowser::SetMaxButton(bool show, bool maximized)
{
    // Only marks the layer stale; the button appears on the next paint.
    LayerChanged();
    MaxButtonShown = show;
    MaxButtonMaximized = maximized;
}

void CSplitChartBrowser::ClearSelection()
{
    for (CKChart* pane : Panes)
        pane->ClearSelection();
}

void CSplitChartBrowser::MoveTo(const RECT* rect)
{
    if (!rect)
        return;
    // Rect is stored even without a window. With a window, it is moved and sized, the panes are
    // laid out again and the window is painted at once.
    Rect = CRect(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    if (!Window || !Window->GetSafeHwnd())
        return;
    Dirty = true;
    Window->SetWindowPos(nullptr, rect->left, rect->top, Rect.Width(), Rect.Height(), SWP_NOZORDER);
    Rect = CRect(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    LayoutPanes();
    Window->PaintNow();
}

void CSplitChartBrowser::SetParentWnd(CWnd* parent)
{
    if (Window && Window->GetSafeHwnd() && parent && parent->GetSafeHwnd())
        Window->SetParent(parent);
}

void CSplitChartBrowser::SetActivePane(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= GetPaneCount())
        return;
    ActivePane = index;
    Redraw();
}

// Marks the window's cached layer stale without setting Dirty or invalidating, so the change shows
// only when something else causes a paint.
void CSplitChartBrowser::LayerChanged()
{
    if (Window)
        Window->LayerStale = true;
}

// Forces a full repaint: Dirty is set and the window is invalidated without erasing its
// background.
void CSplitChartBrowser::Redraw()
{
    Dirty = true;
    if (Window && Window->GetSafeHwnd())
        Window->Invalidate(FALSE);
}

// The main pane gets 1 − 0.25 × 1.2^(n−1), and the other panes share the rest equally; the
// three-pane rule then fixes 0.6, 0.12 and 0.28. Example: two panes give 0.75 and 0.25; three
// panes without the rule give 0.64, 0.18 and 0.18. Indexes are renumbered in order.
void CSplitChartBrowser::ResetRatios(bool threePaneRule)
{
    int n = GetPaneCount();
    if (n == 0)
        return;
    double first = 1 - 0.25 * std::pow(1.2, n - 1);
    if (n == 1)
        first = 1.0;
    for (int i = 0; i < n; ++i) {
        Panes[static_cast<size_t>(i)]->Index = i;
        Panes[static_cast<size_t>(i)]->Ratio = i == 0 ? first : (1 - first) / (n - 1);
    }
    if (threePaneRule && n == 3) {
        Panes[0]->Ratio = 0.6;
        Panes[1]->Ratio = 0.12;
        Panes[2]->Ratio = 0.28;
    }
}

void CSplitChartBrowser::AddPane()
{
    LayerChanged();
    // A pane is added only after the main pane exists and while the pane limit is not reached; its
    // chart kind follows the main chart.
    if (Panes.empty() || GetPaneCount() >= CHART_MAX_PANES)
        return;
    CKChart* pane = IsKLine() ? new CKChart : new CDynaChart;
    pane->Browser = this;
    pane->TimeAxis = TimeAxis;
    pane->Rect.right = Panes[0]->Rect.right;
    pane->CreateAxes();
    Panes.push_back(pane);
    ResetRatios(true);
    LayoutPanes();
}

void CSplitChartBrowser::RemovePane(int index)
{
    LayerChanged();
    int count = GetPaneCount();
    // The main pane at index 0 cannot be removed. Removing the active pane makes the main pane
    // active, and any maximised state is dropped.
    if (index < 1 || index >= count || count <= 1)
        return;
    if (index == ActivePane)
        ActivePane = 0;
    delete Panes[static_cast<size_t>(index)];
    Panes.erase(Panes.begin() + index);
    if (ActivePane >= GetPaneCount())
        ActivePane = 0;
    MaximisedPane = -1;
    ResetRatios(false);
    LayoutPanes();
}

void CSplitChartBrowser::LayoutPanes()
{
    int caption = GetChartStyleObjects().CaptionHeight, axisHeight = GetChartStyleObjects().TimeAxisHeight;
    int H = Rect.Height(), y = 0, count = GetPaneCount();
    int timeAxisHeight = TimeAxis ? TimeAxis->Height() : axisHeight + 1;
    // Panes are stacked from the top. Normally each is Ratio × height and at least one caption
    // high. With a sub-pane maximised, the main pane keeps its ratio height, the other sub-panes
    // shrink to a caption, and the maximised pane takes what remains above the time axis.
    for (int i = 0; i < count; ++i) {
        CKChart* pane = Panes[static_cast<size_t>(i)];
        int h;
        // MaximisedPane < 1 covers both -1 and 0. Pane 0 is laid out first, so its new height is
        // already in place when the maximised pane subtracts it.
        if (MaximisedPane < 1 || i == 0)
            h = std::max(caption, static_cast<int>(H * pane->Ratio));
        else if (i == MaximisedPane)
            h = std::max(caption, H - timeAxisHeight - Panes[0]->Rect.Height() - (count - 2) * caption);
        else
            h = caption;
        pane->Rect = CRect(Rect.left, y, Rect.right, y + h);
        y += h;
    }
    if (TimeAxis) {
        // The band extends one pixel below the window. K-line charts with an AxisAlign other than
        // 2 leave the label column on the left. Otherwise the column is taken from the right, and
        // non-K-line charts lose it on the left as well. Without compact layout the band spans the
        // full width.
        CRect band(Rect.left, Rect.bottom - axisHeight, Rect.right, Rect.bottom + 1);
        if (IsKLine() && AxisAlign != 2) {
            band.left = AxisLabelWidth;
        } else {
            band.right = Rect.right - AxisLabelWidth;
            if (!IsKLine())
                band.left = Rect.left + AxisLabelWidth;
        }
        if (!CompactLayout) {
            band.left = Rect.left;
            band.right = Rect.right;
        }
        TimeAxis->SetBand(band);
    }
    // The last pane ends at the top of the band, absorbing the rounding of the ratio heights.
    if (count > 0)
        Panes.back()->Rect.bottom = Rect.bottom - axisHeight;
    for (CKChart* pane : Panes)
        pane->Layout();
}

int CSplitChartBrowser::PaneAt(CPoint point) const
{
    // Only strict interiors count, so a point on a pane's border, such as a splitter line, belongs
    // to no pane.
    for (size_t i = 0; i < Panes.size(); ++i) {
        const CRect& r = Panes[i]->Rect;
        if (point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

int CSplitChartBrowser::SplitterAt(int y) const
{
    int caption = GetChartStyleObjects().CaptionHeight;
    // The first boundary within 5 pixels of y decides. It counts only when the two panes on either
    // side are together at least two captions plus 2 pixels high; otherwise the result is -1. The
    // last pane's bottom is never a splitter.
    for (int k = 0; k + 1 < static_cast<int>(Panes.size()); ++k) {
        const CRect& pane = Panes[static_cast<size_t>(k)]->Rect;
        if (std::abs(y - pane.bottom) > 5)
            continue;
        return Panes[static_cast<size_t>(k + 1)]->Rect.bottom - pane.top >= 2 * caption + 2 ? k : -1;
    }
    return -1;
}

bool CSplitChartBrowser::GetCursorBar(DC_KData* out)
{
    // With the crosshair shown, out receives the bar under it, or a zeroed bar when the index is
    // off the list. With the crosshair hidden, out is left as it was.
    if (CrosshairShown && out) {
        *out = DC_KData{};
        if (CrosshairBar >= 0 && CrosshairBar < BarCount())
            *out = TimeAxis->Bar(CrosshairBar);
    }
    return CrosshairShown;
}

void CSplitChartBrowser::SetMaxVisibleBars(int n)
{
    // Keeps at least 10 bars; a wider current view is cut down, keeping its last visible bar.
    MaxVisibleBars = std::max(n, 10);
    if (TimeAxis && TimeAxis->Data) {
        int first = TimeAxis->FirstVisible(), last = TimeAxis->LastVisible();
        if (last - first + 1 > MaxVisibleBars)
            TimeAxis->SetRange(last - MaxVisibleBars + 1, last);
    }
    Redraw();
}

void CSplitChartBrowser::DrawTo(HDC dc)
{
    CDC* target = CDC::FromHandle(dc);
    if (!target)
        return;
    // Dirty is set before the paint so it renders everything, and set again after so the next
    // window paint does too.
    Dirty = true;
    PaintAll(target);
    Dirty = true;
}

void CSplitChartBrowser::PaintWindowTo(HDC dc)
{
    CDC* target = CDC::FromHandle(dc);
    if (Window && Window->GetSafeHwnd() && target)
        Window->PaintInto(target);
}

void CSplitChartBrowser::Paint()
{
    if (Window)
        Window->PaintNow();
}

void CSplitChartBrowser::SetFocus()
{
    if (Window && Window->GetSafeHwnd())
        Window->SetFocus();
}

void CSplitChartBrowser::SetLoading(bool on)
{
    if (Window)
        Window->SetLoading(on);
}

void CSplitChartBrowser::ShowRegionStats()
{
    if (Window && Window->GetSafeHwnd())
        Window->SendMessage(WM_COMMAND, ID_CHART_REGION_STATS, 0);
}

void CSplitChartBrowser::GetPaneRatios(double* out, int n)
{
    // Copies at most n ratios, fewer when there are fewer panes; a null buffer copies nothing.
    for (int i = 0; out && i < std::min(n, GetPaneCount()); ++i)
        out[i] = Panes[static_cast<size_t>(i)]->Ratio;
}

void CSplitChartBrowser::SetPaneRatios(const double* in, int n)
{
    LayerChanged();
    // Panes beyond n keep their ratios; the layout is redone either way.
    for (int i = 0; in && i < std::min(n, GetPaneCount()); ++i)
        Panes[static_cast<size_t>(i)]->Ratio = in[i];
    LayoutPanes();
}

void CSplitChartBrowser::SetCompactLayout(bool on)
{
    CompactLayout = on;
    LayoutPanes();
    Redraw();
}

void CSplitChartBrowser::SetInverted(bool on)
{
    Inverted = on;
    Redraw();
}

int CSplitChartBrowser::SetChartStyle(const ChartStyle* style)
{
    const int result = ReplaceChartStyle(style);
    Redraw();
    return result;
}

HWND CSplitChartBrowser::GetHwnd()
{
    return Window ? Window->GetSafeHwnd() : nullptr;
}

void CSplitChartBrowser::SetTitleValues(int a, int b)
{
    LayerChanged();
    TitleValues[0] = a;
    TitleValues[1] = b;
}

// The middle parameter is ignored.
void CSplitChartBrowser::SetLayout(int axisAlign, int, int wheelMode)
{
    LayerChanged();
    AxisAlign = axisAlign;
    WheelMode = wheelMode;
    LayoutPanes();
}

bool CSplitChartBrowser::PointInChart(CPoint point) const
{
    if (!Window || !Window->GetSafeHwnd())
        return false;
    CRect client;
    Window->GetClientRect(&client);
    // point is in client coordinates.
    return client.PtInRect(point) != FALSE;
}

void CSplitChartBrowser::AddTip(const CRect& rect, const CString& text)
{
    // Painters register their tips on every paint; a place already known
    // keeps its entry so that repaints without recomputation add nothing.
    for (CursorTip& tip : Tips)
        if (tip.Rect.EqualRect(&rect)) {
            tip.Text = text;
            return;
        }
    // A new place is appended; lookup is a linear scan by rectangle.
    Tips.push_back({rect, text});
}

// The first tip containing the mouse becomes the hovered tip. Leaving every tip hides the shown
// tip and stops its timer. Moving onto a tip other than the shown one starts a 100 ms timer, and
// staying on the shown tip changes nothing.
void CSplitChartBrowser::UpdateHoveredTip()
{
    HoveredTip = -1;
    for (size_t i = 0; i < Tips.size(); ++i)
        if (Tips[i].Rect.PtInRect(CPoint(MouseX, MouseY))) {
            HoveredTip = static_cast<int>(i);
            break;
        }
    if (!Window || !Window->GetSafeHwnd())
        return;
    if (HoveredTip < 0) {
        ShownTip = -1;
        Window->KillTimer(CHART_TIP_TIMER);
    } else if (HoveredTip != ShownTip) {
        Window->SetTimer(CHART_TIP_TIMER, 100);
    }
}

// Returns 1 over a splitter or during a splitter drag, 8 over the time-axis thumb, 3 elsewhere on
// the time axis and 0 outside the panes and axis; inside a pane, the pane decides.
int CSplitChartBrowser::ComputeCursorKind(CPoint point)
{
    if (SplitterDrag != -1 || SplitterAt(point.y) >= 0)
        return 1;
    int pane = PaneAt(point);
    if (pane < 0) {
        if (TimeAxis && TimeAxis->PtInRect(point))
            return TimeAxis->ThumbRect.PtInRect(point) ? 8 : 3;
        return 0;
    }
    return Panes[static_cast<size_t>(pane)]->GetCursorKind(point);
}

void CSplitChartBrowser::ApplyCursor()
{
    // WM_SETCURSOR is sent as if the mouse were in the client area, so the cursor changes now
    // instead of on the next mouse message.
    if (Window && Window->GetSafeHwnd())
        Window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(Window->GetSafeHwnd()), HTCLIENT);
}

void CSplitChartBrowser::FillRegionStats()
{
    if (ActivePane < 0 || ActivePane >= GetPaneCount() || !TimeAxis)
        return;
    // The crosshair is hidden and the stats are cleared. Without a contract breed, the stats hold
    // only the contract.
    CrosshairShown = false;
    Stats = RegionStats{};
    Stats.Contract = TimeAxis->Contract;
    if (!Stats.Contract.Breed)
        return;
    Stats.Decimals = Stats.Contract.Breed->Decimals;
    Stats.Denominator = static_cast<int>(Stats.Contract.Breed->Denominator);
    int first = 0, last = 0;
    CKChart* pane = Panes[static_cast<size_t>(ActivePane)];
    // The active pane supplies the bar range.
    pane->GetRegionBars(first, last, false);
    FillRegionStatsRange(first, last);
}

void CSplitChartBrowser::FillRegionStatsRange(int first, int last)
{
    Stats = RegionStats{};
    Stats.Contract = TimeAxis->Contract;
    if (!Stats.Contract.Breed)
        return;
    Stats.Decimals = Stats.Contract.Breed->Decimals;
    Stats.Denominator = static_cast<int>(Stats.Contract.Breed->Denominator);
    // An invalid range keeps only the contract and its decimals. A single bar fills the times,
    // endpoint prices and indexes, but no high, low, volume or average figures.
    if (first < 0 || last >= BarCount() || last < first)
        return;
    const DC_KData& a = TimeAxis->Bar(first);
    const DC_KData& b = TimeAxis->Bar(last);
    Stats.FirstTime = static_cast<int>(a.Time);
    Stats.LastTime = static_cast<int>(b.Time);
    Stats.FirstOpen = a.Open;
    Stats.LastClose = b.Close;
    Stats.PeriodKind = TimeAxis->PeriodKind;
    Stats.FirstIndex = first;
    Stats.LastIndex = last;
    Stats.BarCount = BarCount();
    if (first >= last)
        return;
    // These seed the running maximum and minimum.
    Stats.Highest = -10000000;
    Stats.Lowest = 10000000;
    double weighted = 0;
    double closes = 0;
    for (int i = first; i <= last; ++i) {
        const DC_KData& bar = TimeAxis->Bar(i);
        Stats.Highest = std::max(Stats.Highest, static_cast<double>(bar.High));
        Stats.Lowest = std::min(Stats.Lowest, static_cast<double>(bar.Low));
        Stats.TotalVolume += bar.Volume;
        weighted += static_cast<double>(bar.Volume) * bar.Close;
        closes += bar.Close;
    }
    // The change is counted from the bar before the range, or from the first bar when the range
    // starts at 0: bars 5..9 give OI(9) − OI(4).
    Stats.OpenInterestChange = static_cast<std::int64_t>(b.OpenInterest) - TimeAxis->Bar(first > 0 ? first - 1 : 0).OpenInterest;
    // A range without volume (a halted market, a gap in the data) averages
    // its closes plainly instead of showing a division by zero.
    Stats.AverageClose = Stats.TotalVolume > 0 ? weighted / static_cast<double>(Stats.TotalVolume)
                                               : closes / static_cast<double>(last - first + 1);
    // Both ratios are relative to the first open: an open of 100, a close of 110, a high of 115
    // and a low of 95 give 0.1 and 0.2. A zero open leaves both at their reset values.
    if (Stats.FirstOpen != 0) {
        Stats.ChangeRatio = (Stats.LastClose - Stats.FirstOpen) / Stats.FirstOpen;
        Stats.Amplitude = (Stats.Highest - Stats.Lowest) / Stats.FirstOpen;
    }
}

// ---- Mouse, wheel and keys -------------------------------------------------

void CSplitChartBrowser::SetView(int first, int last)
{
    // Each view change goes through SetVisibleRange.
    SetVisibleRange(first, last);
}

bool CSplitChartBrowser::CtrlPanApplies(CPoint point) const
{
    // Ctrl panning needs more than 10 bars, Ctrl held down and the point inside the main pane's
    // plot.
    return !Panes.empty() && BarCount() > 10 && (GetKeyState(VK_CONTROL) & 0x8000) &&
           Panes[0]->PlotRect.PtInRect(point);
}

bool CSplitChartBrowser::ButtonDown(CPoint point)
{
    // The press only records the current view; each drag step moves from this saved view, so
    // rounding never accumulates. The press is reported as unused.
    if (CtrlPanApplies(point)) {
        SavedFirst = TimeAxis->FirstVisible();
        SavedLast = TimeAxis->LastVisible();
        CursorKind = 8;
        CrosshairShown = false;
        Redraw();
        return false;
    }
    int pane = PaneAt(point);
    if (pane < 0)
        return false;
    bool used = Panes[static_cast<size_t>(pane)]->OnLButtonDown(point);
    CursorKind = ComputeCursorKind(point);
    ApplyCursor();
    return used;
}

void CSplitChartBrowser::UsedButtonUp(CPoint press, CPoint point)
{
    const int pane = PaneAt(press);
    if (pane >= 0 && Panes[static_cast<size_t>(pane)]->OnPenRelease(press, point)) {
        CursorKind = ComputeCursorKind(point);
        ApplyCursor();
    }
}

bool CSplitChartBrowser::DragMove(CPoint press, CPoint point, bool left)
{
    if (CtrlPanApplies(press)) {
        CursorKind = 8;
        int W = Panes[0]->PlotRect.Width(), S = SavedLast - SavedFirst, count = BarCount();
        if (W < 10 || S < 10)
            return true;
        // The drag distance is turned into bars by the bar span over the plot width: a width of
        // 500, a span of 100 and a 50-pixel drag give 10 bars. Dragging right shows earlier bars,
        // never before bar 0. Dragging left past the last bar pins the view's end a few slots
        // beyond it.
        int d = static_cast<int>(static_cast<double>(point.x - press.x) / W * S);
        if (d > 0) {
            d = std::min(d, SavedFirst);
            SetView(SavedFirst - d, SavedLast - d);
        } else if (SavedLast - d >= count) {
            SetView(count + 4 - S, count + 5);
        } else {
            SetView(SavedFirst - d, SavedLast - d);
        }
        Redraw();
        return true;
    }
    MouseX = point.x;
    MouseY = point.y;
    if (SplitterDrag == -1) {
        int k = SplitterAt(press.y);
        // A press near a splitter starts a splitter drag: the mouse is captured, and the window's
        // screen rectangle is recorded as the drag's clip rectangle.
        if (k >= 0 && Window && Window->GetSafeHwnd()) {
            SplitterDrag = k;
            CRect screen = Rect;
            Window->ClientToScreen(&screen);
            DragClipRect = screen;
            DragClipIsAxis = false;
            Window->SetCapture();
            CursorKind = 1;
        }
    }
    if (SplitterDrag == -1) {
        bool changed = false;
        int pane = PaneAt(press);
        if (pane >= 0) {
            ActivePane = pane;
            changed = Panes[static_cast<size_t>(pane)]->OnDragMove(press, point, left);
        }
        // The time axis gets every non-splitter drag as well; the return value reports only the
        // pane's change.
        TimeAxisDrag(press, point, left);
        if (changed) {
            CursorKind = ComputeCursorKind(point);
            ApplyCursor();
            Dirty = true;
            if (Window)
                Window->Invalidate(FALSE);
        }
        return changed;
    }
    // A splitter drag out of a maximised layout first turns the displayed heights into ratios, so
    // the drag starts from what is on screen.
    if (MaximisedPane != -1) {
        MaximisedPane = -1;
        int H = Rect.Height();
        for (CKChart* pane : Panes)
            pane->Ratio = H > 0 ? static_cast<double>(pane->Rect.Height()) / H : pane->Ratio;
    }
    int caption = GetChartStyleObjects().CaptionHeight;
    int k = SplitterDrag;
    // During the drag only MouseY moves. It is kept one caption inside both panes, plus the
    // time-axis height for the first boundary; the ratios change only in DragEnd.
    int low = Panes[static_cast<size_t>(k)]->Rect.top + caption + (k == 0 ? GetChartStyleObjects().TimeAxisHeight : 0);
    int high = Panes[static_cast<size_t>(k + 1)]->Rect.bottom - caption;
    MouseY = std::clamp(MouseY, low, std::max(low, high));
    Redraw();
    return true;
}

void CSplitChartBrowser::TimeAxisDrag(CPoint press, CPoint point, bool left)
{
    // Only K-line charts handle time-axis drags.
    if (!IsKLine() || Panes.empty() || !TimeAxis)
        return;
    // The first call of a drag must start on the axis. It captures the mouse, sets the main pane
    // to scale automatically, and records the first and last visible bars and the total, which
    // later calls measure against. A press on the thumb starts a thumb drag.
    if (!AxisDragActive) {
        if (!TimeAxis->PtInRect(press))
            return;
        Panes[0]->AutoScale = true;
        AxisDragActive = true;
        if (Window && Window->GetSafeHwnd()) {
            CRect screen = *TimeAxis;
            Window->ClientToScreen(&screen);
            DragClipRect = screen;
            DragClipIsAxis = true;
            Window->SetCapture();
        }
        DragF0 = TimeAxis->FirstVisible();
        DragL0 = TimeAxis->LastVisible();
        DragM0 = static_cast<int>(TimeAxis->GetTotal());
        if (TimeAxis->ThumbRect.PtInRect(press)) {
            TimeAxis->Dragging = true;
            ThumbDragActive = true;
            ThumbGrab = press.x - TimeAxis->ThumbRect.left;
        }
    }
    int span = DragL0 - DragF0, axisWidth = std::max<int>(1, TimeAxis->Width());
    // A right-button drag zooms with the last visible bar fixed, using n = span × (right − press)
    // / (right − mouse). Example: span 100, right 800, press 600 and mouse 700 give n = 200, so
    // first = last − 200. Dragging left makes n smaller. An n of 10 or less becomes 9, and
    // MaxVisibleBars caps it.
    if (!left) {
        double n = static_cast<double>(span) * (TimeAxis->right - press.x) / std::max<int>(1, TimeAxis->right - point.x);
        if (n <= 10)
            n = 9;
        n = std::min(n, static_cast<double>(MaxVisibleBars));
        int last = TimeAxis->LastVisible(), first = std::max(0, static_cast<int>(last - n));
        int before = TimeAxis->LastVisible() - TimeAxis->FirstVisible() + 1;
        TimeAxis->VisibleBars = last - first + 1;
        TimeAxis->SetRange(first, last);
        // A zoom that changed the bar count makes the new count the default.
        if (last - first + 1 != before)
            DefaultBarCount = last - first + 1;
    } else if (ThumbDragActive) {
        // The thumb follows the mouse, held at the grab point and kept inside the axis. Its
        // position as a fraction of the free track picks the first bar out of the total minus the
        // span.
        int thumbWidth = TimeAxis->ThumbRect.Width();
        int thumbLeft = std::clamp<int>(point.x - ThumbGrab, TimeAxis->left, TimeAxis->right - thumbWidth);
        TimeAxis->ThumbRect.MoveToX(thumbLeft);
        double r = axisWidth - thumbWidth > 0 ? static_cast<double>(thumbLeft - TimeAxis->left) / (axisWidth - thumbWidth)
                                              : 0;
        int first = std::max(0, static_cast<int>((DragM0 - span) * r));
        TimeAxis->SetRange(first, std::min(DragM0, first + span));
    } else if (point.x < press.x || DragF0 > 0) {
        // A plain drag pans by span × pixels / axis width, capped at the total: with span 100 and
        // width 500, a 50-pixel drag to the left moves 10 bars later. A drag to the right does
        // nothing once the view starts at bar 0.
        int last = std::min(DragM0, static_cast<int>(DragL0 + static_cast<double>(span) * (press.x - point.x) / axisWidth));
        TimeAxis->SetRange(std::max(0, last - span), last);
    }
    Dirty = true;
    if (Window)
        Window->Invalidate(FALSE);
}

bool CSplitChartBrowser::DragEnd(CPoint press, CPoint point, bool left)
{
    AxisDragActive = ThumbDragActive = false;
    // A splitter drag ends with the boundary at MouseY. The two panes' combined ratio is split in
    // proportion to their new heights: a height of 1000, a combined ratio of 0.5 and an upper pane
    // now 300 pixels high give 0.3 and 0.2.
    if (SplitterDrag >= 0 && SplitterDrag + 1 < GetPaneCount()) {
        CKChart* a = Panes[static_cast<size_t>(SplitterDrag)];
        CKChart* b = Panes[static_cast<size_t>(SplitterDrag + 1)];
        double f = a->Ratio + b->Ratio;
        a->Rect.bottom = b->Rect.top = MouseY;
        int whole = static_cast<int>(Rect.Height() * f);
        if (whole > 0) {
            a->Ratio = f * a->Rect.Height() / whole;
            b->Ratio = f - a->Ratio;
        }
        LayoutPanes();
    } else {
        int pane = PaneAt(press);
        if (pane >= 0)
            Panes[static_cast<size_t>(pane)]->OnDragEnd(press, point, left);
    }
    // Every drag state is cleared, the mouse is released and the clip rectangle is emptied.
    SplitterDrag = -1;
    CursorKind = 0;
    if (TimeAxis)
        TimeAxis->Dragging = false;
    ApplyCursor();
    Dirty = true;
    if (Window) {
        Window->Invalidate(FALSE);
        Window->ReleaseDrag();
    }
    DragClipRect.SetRectEmpty();
    return true;
}

bool CSplitChartBrowser::Click(CPoint point, bool left)
{
    // The parent handles the maximise button and the switch box, which react only to left clicks.
    if (left && MaxButtonShown && MaxButtonRect.PtInRect(point)) {
        SendToParent(UM_CHART_MAX_BUTTON, 2, 0);
        return true;
    }
    if (left && SwitchBoxShown && SwitchBoxRect.PtInRect(point)) {
        SendToParent(UM_CHART_CLICK, CHART_CLICK_SWITCH, 0);
        return true;
    }
    int pane = PaneAt(point);
    // Selections in every other pane are cleared before the clicked pane handles the click.
    for (int k = 0; k < GetPaneCount(); ++k)
        if (k != pane)
            Panes[static_cast<size_t>(k)]->ClearSelection();
    if (pane >= 0) {
        ActivePane = pane;
        // Only sub-panes have a close box.
        if (pane >= 1 && Panes[static_cast<size_t>(pane)]->CloseRect.PtInRect(point)) {
            SendToParent(UM_CHART_CLICK, CHART_CLICK_CLOSE, static_cast<LPARAM>(pane));
            return true;
        }
        if (Panes[static_cast<size_t>(pane)]->OnClick(point, left))
            return true;
    }
    // An unused left click right of the plot's left edge toggles the crosshair. Its bar comes from
    // the last mouse-move position.
    if (left && !Panes.empty() && point.x >= Panes[0]->PlotRect.left)
        CrosshairShown = !CrosshairShown;
    CrosshairBar = CrosshairShown && TimeAxis ? TimeAxis->IndexAt(MouseX) : -1;
    Redraw();
    return false;
}

bool CSplitChartBrowser::DoubleClick(CPoint point, bool left)
{
    int pane = PaneAt(point);
    if (pane >= 0) {
        ActivePane = pane;
        bool used = Panes[static_cast<size_t>(pane)]->OnDoubleClick(point, left);
        // An unused double click on a sub-pane toggles its maximised state, but only with more
        // than two panes. With two panes or fewer, maximising is always cleared, and the event is
        // always reported as used.
        if (!used && GetPaneCount() > 2 && pane >= 1) {
            MaximisedPane = MaximisedPane == pane ? -1 : pane;
            LayoutPanes();
            Redraw();
        }
    }
    if (GetPaneCount() <= 2)
        MaximisedPane = -1;
    return true;
}

bool CSplitChartBrowser::MouseMove(CPoint point)
{
    // The maximise button's hover colour is part of the layer.
    const bool buttonHover = MaxButtonShown && MaxButtonRect.PtInRect(CPoint(MouseX, MouseY));
    MouseX = point.x;
    MouseY = point.y;
    if (BarCount() > 0)
        CrosshairBar = TimeAxis->IndexAt(point.x);
    CursorKind = ComputeCursorKind(point);
    ApplyCursor();
    int pane = PaneAt(point);
    if (pane >= 0)
        Panes[static_cast<size_t>(pane)]->OnMouseMove(point);
    UpdateHoveredTip();
    if (!Window || !Window->GetSafeHwnd())
        return false;
    // The hover state from before the move is compared with the state after it. A change repaints
    // the window; otherwise only the cursor layer is updated.
    if (buttonHover != (MaxButtonShown && MaxButtonRect.PtInRect(point)))
        Window->Invalidate(FALSE);
    else
        Window->UpdateCursorLayer();
    return false;
}

bool CSplitChartBrowser::CursorDrivesLayer() const
{
    // True during a splitter, axis or window drag, while a button is held, or when any pane has a
    // tool type, a pen, a selected shape, a series drag or an active snap.
    if (SplitterDrag != -1 || AxisDragActive || (Window && (Window->Dragging || Window->ButtonDown)))
        return true;
    for (const CKChart* pane : Panes)
        if (pane->ToolType != 0 || pane->Pen || pane->SelectedShape || pane->DragSeries || pane->SnapActive())
            return true;
    return false;
}

std::uint64_t CSplitChartBrowser::LayerStamp() const
{
    // A byte-wise hash (xor, then multiply, per byte) of what the layer is drawn from: window
    // size, pane count, active pane, bar count, visible range, the last bar and the last data bar,
    // the style and, for period kind 3, the time. Equal stamps mean none of these inputs changed.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const int shape[] = {Rect.Width(), Rect.Height(), static_cast<int>(Panes.size()), ActivePane, BarCount()};
    mix(shape, sizeof(shape));
    if (TimeAxis) {
        const int view[] = {TimeAxis->FirstVisible(), TimeAxis->LastVisible()};
        mix(view, sizeof(view));
        // The last bar of the list and the last one with data (an intraday
        // day has empty minutes after it) are the ones a quote changes.
        for (int index : {BarCount() - 1, TimeAxis->LastDataBar()}) {
            if (index < 0 || index >= BarCount())
                continue;
            const DC_KData& bar = TimeAxis->Bar(index);
            const double values[] = {static_cast<double>(bar.Time), bar.Open, bar.High, bar.Low, bar.Close,
                                     static_cast<double>(bar.Volume), static_cast<double>(bar.OpenInterest)};
            mix(values, sizeof(values));
        }
    }
    // The style is process-wide and its fields are set in place.
    mix(&GetChartStyle(), sizeof(ChartStyle));
    // A minute chart counts down the seconds left of its last bar.
    if (TimeAxis && TimeAxis->PeriodKind == 3) {
        // The stamp changes whenever Now does.
        const std::int64_t now = Now();
        mix(&now, sizeof(now));
    }
    return hash;
}

void CSplitChartBrowser::ShowCrosshair(bool show)
{
    // When the crosshair is first shown with no bar chosen, it starts on the bar under the mouse,
    // kept within the list.
    if (!CrosshairShown && show && CrosshairBar == -1 && BarCount() > 0)
        CrosshairBar = std::min(BarCount() - 1, TimeAxis->IndexAt(MouseX));
    CrosshairShown = show;
    Redraw();
}

void CSplitChartBrowser::ZoomIn()
{
    int count = BarCount();
    if (!IsKLine() || count == 0)
        return;
    // Zooming needs more than 10 visible bars, and each step is 10% of them, at least 10. Away
    // from the end, the view shrinks by a step on each side; if ten or fewer bars would remain, 11
    // bars are centred on the middle. At the end, two steps are dropped from the left and the last
    // bar is kept.
    int last = std::min(TimeAxis->LastVisible(), count - 1), first = TimeAxis->FirstVisible();
    int v = last - first + 1;
    if (v <= 10)
        return;
    int step = std::max(10, static_cast<int>(v * 0.1));
    int newFirst, newLast;
    if (last < count - 1) {
        newLast = last - step;
        newFirst = first + step;
        if (newLast - newFirst <= 9) {
            int middle = (last + first) / 2;
            newFirst = middle - 5;
            newLast = middle + 5;
        }
    } else {
        newFirst = first + 2 * step;
        newLast = last;
    }
    // A view reaching the last bar ends at count + 4, leaving empty slots, and first is clamped to
    // keep at least 10 bars. Example: 500 bars and a view of 300..499 give step 20 and a new view
    // of 340..504.
    if (newLast >= count - 1)
        newLast = count + 4;
    newFirst = std::clamp(newFirst, 0, std::max(0, newLast - 9));
    SetView(newFirst, newLast);
    if (TimeAxis->LastVisible() > TimeAxis->FirstVisible())
        DefaultBarCount = TimeAxis->LastVisible() - TimeAxis->FirstVisible() + 1;
    CrosshairBar = TimeAxis->IndexAt(MouseX);
    Redraw();
}

void CSplitChartBrowser::ZoomOut()
{
    int count = BarCount();
    if (!IsKLine() || count == 0)
        return;
    int first = TimeAxis->FirstVisible(), last = TimeAxis->LastVisible();
    // At bar 0, when more history may exist, the parent is asked for history and nothing zooms.
    if (first == 0 && !NoMoreHistory) {
        PostToParent(UM_CHART_NEED_HISTORY, 0, 0);
        return;
    }
    // Widens the view by 10% (at least 10 bars) on each side: 100..199 becomes 90..209, or the
    // view ends at count + 4 when it reaches the end.
    int step = std::max(10, static_cast<int>((last - first + 1) * 0.1));
    int newFirst = std::max(0, first - step), newLast = last + step;
    if (newLast >= count)
        newLast = count + 4;
    SetView(newFirst, newLast);
    CrosshairBar = TimeAxis->IndexAt(MouseX);
    DefaultBarCount = TimeAxis->LastVisible() - TimeAxis->FirstVisible() + 1;
    Redraw();
}

void CSplitChartBrowser::MoveCursorToBar(int bar)
{
    if (!TimeAxis || Panes.empty() || !Panes[0]->MainAxis)
        return;
    CrosshairBar = bar;
    int caption = GetChartStyleObjects().CaptionHeight, axisHeight = GetChartStyleObjects().TimeAxisHeight;
    // The crosshair goes to the centre of the bar at its close, with the row clamped into the main
    // pane, and the system cursor is moved to the same place.
    int x = TimeAxis->ValueToPixel(bar) + TimeAxis->BarSpacing() / 2;
    int y = Panes[0]->MainAxis->ValueToPixel(TimeAxis->Bar(bar).Close);
    y = std::clamp(y, caption, std::max(caption, static_cast<int>(Panes[0]->Rect.Height()) - axisHeight - 3));
    MouseX = x;
    MouseY = y;
    if (Window && Window->GetSafeHwnd()) {
        Window->MouseArmed = false;
        CPoint screen(x, y);
        Window->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
    }
    Redraw();
}

void CSplitChartBrowser::KeyDown(UINT key, UINT, UINT)
{
    int count = BarCount();
    if (count == 0)
        return;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Non-K-line charts ignore keys pressed with Ctrl.
    if (!IsKLine() && ctrl)
        return;
    int first = TimeAxis->FirstVisible(), last = TimeAxis->LastVisible(), B = CrosshairBar;
    switch (key) {
    case VK_END:
        CrosshairShown = true;
        MoveCursorToBar(std::min(last, count - 1));
        break;
    case VK_HOME:
        CrosshairShown = true;
        MoveCursorToBar(first);
        break;
    case VK_LEFT:
        // On K-line charts, Left at bar 0 asks the parent for history instead of moving.
        if (first == 0 && !NoMoreHistory && IsKLine()) {
            PostToParent(UM_CHART_NEED_HISTORY, 0, 0);
            return;
        }
        CrosshairShown = true;
        // Ctrl+Left scrolls a tenth of the span, at least one bar and never before bar 0. Plain
        // Left moves the crosshair one bar and scrolls one bar when the crosshair leaves the view.
        if (ctrl) {
            int step = std::min(std::max(1, (last - first) / 10), first);
            if (step > 0)
                SetView(first - step, last - step);
            CrosshairBar = TimeAxis->IndexAt(MouseX);
            Redraw();
            break;
        }
        B = std::min(std::max(0, B - 1), count - 1);
        if (first > B) {
            SetView(first - 1, last - 1);
            B = std::max(0, TimeAxis->FirstVisible());
        }
        MoveCursorToBar(B);
        break;
    case VK_RIGHT: {
        CrosshairShown = true;
        int total = static_cast<int>(TimeAxis->GetTotal());
        // Ctrl+Right scrolls a tenth of the span, keeping the span and ending at the total at
        // most. Plain Right starts from the first visible bar when no bar is chosen. Passing the
        // last visible bar scrolls one bar, or, at the final bar, ends the view at the total.
        if (ctrl) {
            int step = std::max(1, (last - first) / 10);
            if (last + step > total)
                SetView(total - (last - first), total);
            else
                SetView(first + step, last + step);
            CrosshairBar = TimeAxis->IndexAt(MouseX);
            Redraw();
            break;
        }
        B = B == -1 ? first : std::min(B + 1, count - 1);
        if (IsKLine() && B > last) {
            if (B == count - 1)
                SetView(first + 1, total);
            else
                SetView(first + 1, last + 1);
        }
        MoveCursorToBar(B);
        break;
    }
    case VK_UP:
        // Up and Down zoom K-line charts here; other charts leave zooming to the parent, which is
        // told 1 for in and 2 for out.
        if (!IsKLine())
            PostToParent(UM_CHART_ZOOM_KEY, 1, 0);
        else
            ZoomIn();
        break;
    case VK_DOWN:
        if (!IsKLine())
            PostToParent(UM_CHART_ZOOM_KEY, 2, 0);
        else
            ZoomOut();
        break;
    default: break;
    }
}
