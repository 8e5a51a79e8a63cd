/*
 * Runs the bill replay window's grid of charts. Attach sizes the grid from the saved layout. Load
 * opens one KLineCache for the contract and trading day. AdvanceTo moves that cache to each replay
 * time and pushes every cell's bars and the quote panels. Cells live in Holders and are placed row
 * by row in Area. UsedPeriods holds each cell's kind x 1000 + count, so a new cell takes a period
 * not yet shown. Active names the cell that toolbar, zoom and drawing commands act on. Load,
 * AdvanceTo, IsCacheLoading and Reset take Lock around the cache and replay state.
 */
#include "replay/BackPlayChartManager.h"

#include <algorithm>

#include "common/ContractKey.h"
#include "platform/base/CTime.h"
#include "platform/ui/Dc.h"
#include "replay/KLineCache.h"
#include "replay/ReplayDrawPalette.h"
#include "replay/ReplayChartLayout.h"
#include "replay/ReplayTradingDay.h"
#include "widgets/PngBtnToolbar.h"

namespace {

// The order in which new cells take their periods: day, minutes, week, month.
constexpr int kPeriodOrder[] = {5001, 3003, 3005, 3015, 3030, 3060, 3001, 6001, 7001};
// The info panel shows no more trade rows than this.
constexpr std::size_t kReplayRows = 30;
// Zooming in never leaves fewer bars in view than this.
constexpr int kMinVisibleBars = 10;
// Position that moves a hidden cell's window off screen while another cell is maximized.
constexpr int kOutOfSight = -30000;
// The drawing tool that asks for its icon when it is picked.
constexpr int kIconTool = 20;

std::string KeyOf(DC_Contract contract)
{
    return GetContractKey(contract);
}

int DateOf(std::int64_t time)
{
    const CTime t(time);
    // year x 10000 + month x 100 + day of the local time; Load uses it when given date 0.
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

} // namespace

CBackPlayChartManager::CBackPlayChartManager() : ReplayTime(CTime(2000, 1, 1, 0, 0, 0).GetTime()) {}

CBackPlayChartManager::~CBackPlayChartManager()
{
    ReleaseCache();
    Holders.clear();
}

void CBackPlayChartManager::ReleaseCache()
{
    CScopeLock lock(Lock);
    if (Cache)
        Cache->Release();
    Cache = nullptr;
}

void CBackPlayChartManager::Attach(CWnd* parent)
{
    Parent = parent;
    const ReplayChartLayout& layout = ReplayChartLayout::Get();
    // SetGrid first builds or trims the cells to Rows x Cols. The saved periods apply only when
    // their count matches both the grid and the cells; otherwise the cells keep the periods
    // AddCell gave them.
    SetGrid(layout.Rows, layout.Cols);
    if (static_cast<int>(layout.Periods.size()) != layout.Rows * layout.Cols ||
        layout.Periods.size() != Holders.size())
        return;
    UsedPeriods.clear();
    for (std::size_t i = 0; i < Holders.size(); ++i) {
        const auto [kind, count] = layout.Periods[i];
        Holders[i]->SetPeriod(kind, count);
        UsedPeriods.insert(kind * 1000 + count);
    }
}

bool CBackPlayChartManager::Load(int date, std::int64_t time, std::int64_t secondTime, const DC_Contract& contract)
{
    CScopeLock lock(Lock);
    // Same contract key and trading day, with a time not before the last replay time: the existing
    // cache keeps serving. Going back in time, or changing day or contract, builds a new cache.
    if (Cache && KeyOf(contract) == KeyOf(Contract) && date == TradingDay && time >= ReplayTime)
        return true;
    const bool changed = KeyOf(contract) != KeyOf(Contract);
    Contract = contract;
    // With date 0 the day comes from the time's local date. ReplayTradingDay turns it, with the
    // breed and the time, into the trading day used for the cells and the cache.
    TradingDay = ReplayTradingDay(contract.Breed, date ? date : DateOf(time), time);
    // Cells get the contract only when its key changed.
    if (changed)
        for (auto& cell : Holders)
            cell->SetContract(Contract);
    ReleaseCache();
    Cache = new KLineCache;
    Cache->Owner = this;
    Cache->NotifyWindow = Parent ? Parent->GetSafeHwnd() : nullptr;
    Cache->Contract = Contract;
    Cache->TradingDay = TradingDay;
    Cache->ReplayTime = time;
    Cache->StartTime = secondTime;
    Cache->StartLoading();
    // False while the new cache loads; IsCacheLoading turns false once it has loaded or failed.
    return false;
}

bool CBackPlayChartManager::IsCacheLoading()
{
    CScopeLock lock(Lock);
    return Cache && !Cache->IsLoaded() && !Cache->HasFailed();
}

// The manager's lock is taken before the cache's (inside KLineCache), never
// the other way round: the cache's worker never calls back into the manager.
void CBackPlayChartManager::AdvanceTo(std::int64_t time, int millis)
{
    CScopeLock lock(Lock);
    if (!Contract.Breed || !Cache)
        return;
    // A time earlier than the last one resets the cache before it is advanced to the new time.
    if (time < ReplayTime)
        Cache->Reset();
    ReplayTime = time;
    ReplayMillis = millis;
    Cache->AdvanceTo(time, millis);
    PushAll();
    const DC_Quote quote = Cache->GetCurrentQuote();
    // The info panels get the quote at the replay time and at most kReplayRows trade rows.
    NotifyStaticQuote(&quote, Cache->GetTraceRows(kReplayRows));
}

void CBackPlayChartManager::PushAll()
{
    // Each chart takes what it keeps of its period's bars straight from the
    // cache: no copy of the whole series per chart and replay step.
    for (auto& cell : Holders)
        Cache->UseBars(cell->Kind, cell->Count,
                       [&](std::span<const DC_KData> bars) { cell->PushBars(ReplayTime, bars); });
}

std::pair<int, int> CBackPlayChartManager::NextFreePeriod()
{
    for (int code : kPeriodOrder) {
        // insert fails for a code already used, so the first free code in kPeriodOrder is taken
        // and marked used. With 5001 and 3003 in use, the next cell gets 3005, which is kind 3,
        // count 5.
        if (UsedPeriods.insert(code).second)
            return {code / 1000, code % 1000};
    }
    // Every listed period is in use: kind 5, count 1 is shared, and nothing new is recorded.
    return {5, 1};
}

void CBackPlayChartManager::AddCell()
{
    const auto [kind, count] = NextFreePeriod();
    auto cell = std::make_unique<ReplayChartHolder>(Parent, kind, count);
    // A chart whose window exists is shown without taking focus, and only while the grid is shown.
    if (CWnd* wnd = cell->Chart(); wnd->GetSafeHwnd() && Shown)
        wnd->ShowWindow(SW_SHOWNOACTIVATE);
    cell->PushBars(ReplayTime, {});
    cell->SetContract(Contract);
    cell->Chart()->Mode = 2;
    cell->Chart()->ByDate = TradingDay;
    Holders.push_back(std::move(cell));
}

void CBackPlayChartManager::RemoveLastCell()
{
    const ReplayChartHolder& cell = *Holders.back();
    // Frees the removed cell's period for later cells.
    UsedPeriods.erase(cell.Kind * 1000 + cell.Count);
    Holders.pop_back();
}

void CBackPlayChartManager::SetGrid(int rows, int cols)
{
    // Any grid change ends the maximized view, even one that is then rejected.
    Maximized = false;
    const int cells = rows * cols;
    if (rows <= 0 || cols <= 0)
        return;
    if (cells != static_cast<int>(Holders.size())) {
        Rows = rows;
        Cols = cols;
        while (static_cast<int>(Holders.size()) > cells)
            RemoveLastCell();
        while (static_cast<int>(Holders.size()) < cells)
            AddCell();
    } else {
        Rows = rows;
        Cols = cols;
    }
    // Re-places the cells in the last Area. Before the first Layout call Area has no size, and
    // Layout returns at once.
    Layout(Area.left, Area.top, Area.Width(), Area.Height());
    // Active falls back to the first cell when the cell it named was removed.
    if (Active >= static_cast<int>(Holders.size()))
        Active = 0;
}

void CBackPlayChartManager::SaveLayout()
{
    ReplayChartLayout& layout = ReplayChartLayout::Get();
    layout.Rows = Rows;
    layout.Cols = Cols;
    layout.Periods.clear();
    for (const auto& cell : Holders)
        layout.Periods.emplace_back(cell->Kind, cell->Count);
}

void CBackPlayChartManager::PlaceCell(ReplayChartHolder& cell, const CRect& rect)
{
    cell.Rect = rect;
    CWnd* wnd = cell.Chart();
    if (!wnd->GetSafeHwnd())
        return;
    if (rect.IsRectEmpty()) {
        // An empty rect means hidden: the window moves off screen at the grid's size, without
        // repainting, instead of being hidden.
        wnd->MoveWindow(kOutOfSight, kOutOfSight, Area.Width(), Area.Height(), FALSE);
        return;
    }
    CRect inner = rect;
    // Sits one pixel inside the cell rect, which leaves room for the frame PaintFrames draws on
    // that rect.
    inner.DeflateRect(1, 1);
    wnd->MoveWindow(&inner);
}

void CBackPlayChartManager::Layout(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    Area = CRect(x, y, x + width, y + height);
    if (Rows <= 0 || Cols <= 0)
        return;
    if (Maximized) {
        for (int i = 0; i < static_cast<int>(Holders.size()); ++i)
            PlaceCell(*Holders[static_cast<std::size_t>(i)], i == Active ? Area : CRect());
        return;
    }
    // Integer division leaves the remainder unused at the right and bottom. A 3-column grid 1000
    // pixels wide gets 333-pixel cells and 1 spare pixel.
    const int cellHeight = height / Rows;
    const int cellWidth = width / Cols;
    for (int i = 0; i < static_cast<int>(Holders.size()); ++i) {
        // Cells fill row by row: with 2 columns, cell 3 is row 1, column 1.
        const int row = i / Cols, col = i % Cols;
        const int left = x + col * cellWidth, top = y + row * cellHeight;
        PlaceCell(*Holders[static_cast<std::size_t>(i)], CRect(left, top, left + cellWidth, top + cellHeight));
    }
}

void CBackPlayChartManager::ShowCharts(bool show)
{
    Shown = show;
    for (auto& cell : Holders) {
        CWnd* wnd = cell->Chart();
        if (!wnd->GetSafeHwnd())
            continue;
        wnd->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
        wnd->UpdateWindow();
    }
}

void CBackPlayChartManager::SelectAt(CPoint point)
{
    for (std::size_t i = 0; i < Holders.size(); ++i) {
        if (Holders[i]->Rect.PtInRect(point)) {
            Active = static_cast<int>(i);
            return;
        }
    }
}

int CBackPlayChartManager::CellOfWindow(HWND window) const
{
    // A click lands in the chart object's own window inside a cell's control:
    // the window's ancestors up to the grid's parent name the cell.
    const HWND top = Parent ? Parent->GetSafeHwnd() : nullptr;
    // Walks up the parents until it reaches null or the grid's parent, comparing each window with
    // every cell's chart window.
    for (HWND h = window; h && h != top; h = ::GetParent(h)) {
        for (std::size_t i = 0; i < Holders.size(); ++i)
            if (h == Holders[i]->Chart()->GetSafeHwnd())
                return static_cast<int>(i);
    }
    return -1;
}

bool CBackPlayChartManager::Select(int cell)
{
    // An index out of range, or the cell already active, changes nothing.
    if (cell < 0 || cell >= static_cast<int>(Holders.size()) || cell == Active)
        return false;
    IChartBrowser* from = nullptr;
    if (Active >= 0 && Active < static_cast<int>(Holders.size()))
        from = Holders[static_cast<std::size_t>(Active)]->ChartObject();
    Active = cell;
    // The palette's tool works on the active cell: one picked before the
    // user pressed in another cell draws there. (The icon tool is left
    // where it was picked: taking it up again would ask for its icon anew.)
    const int tool = from ? from->GetDrawState() : 0;
    if (tool != 0 && tool != kIconTool) {
        from->DoCommand(0);
        if (IChartBrowser* to = Holders[static_cast<std::size_t>(cell)]->ChartObject())
            to->DoCommand(tool);
    }
    return true;
}

void CBackPlayChartManager::ToggleMaximizeAt(CPoint point)
{
    SelectAt(point);
    Maximized = !Maximized;
    Layout(Area.left, Area.top, Area.Width(), Area.Height());
}

void CBackPlayChartManager::Reset()
{
    CScopeLock lock(Lock);
    ReleaseCache();
    Contract = DC_Contract{};
    ReplayTime = 0;
}

void CBackPlayChartManager::PaintFrames(CDC* dc)
{
    // Frames are drawn only when two or more cells are shown side by side.
    if (!Shown || Maximized || Rows * Cols < 2)
        return;
    CBrush active(RGB(220, 220, 0));
    CBrush other(RGB(30, 40, 50));
    for (std::size_t i = 0; i < Holders.size(); ++i)
        dc->FrameRect(&Holders[i]->Rect, static_cast<int>(i) == Active ? &active : &other);
}

void CBackPlayChartManager::ApplyPeriod(int kind, int count)
{
    // Active must index Holders; OnToolbarCommand corrects it before calling this.
    ReplayChartHolder& cell = *Holders[static_cast<std::size_t>(Active)];
    UsedPeriods.erase(cell.Kind * 1000 + cell.Count);
    cell.SetPeriod(kind, count);
    UsedPeriods.insert(kind * 1000 + count);
    // Replays to the current time again so the cell gets bars of its new period, then stores the
    // layout.
    AdvanceTo(ReplayTime, ReplayMillis);
    SaveLayout();
}

void CBackPlayChartManager::Zoom(bool in)
{
    IChartBrowser* chart = Holders[static_cast<std::size_t>(Active)]->ChartObject();
    if (!chart)
        return;
    int first = 0, last = 0;
    chart->GetVisibleRange(&first, &last);
    if (in) {
        // Zooming in halves the visible span, keeps the last bar fixed and never shows fewer than
        // kMinVisibleBars. Bars 60 to 100 become 80 to 100. A span of 14 halves to 7 and is
        // widened back to 10.
        if (last - first > kMinVisibleBars)
            first = last - static_cast<int>((last - first) * 0.5);
        if (last - first < kMinVisibleBars)
            first = last - kMinVisibleBars;
    } else {
        // Zooming out doubles the span to the left, stopping at bar 0: 80 to 100 becomes 60 to
        // 100.
        first = std::max(2 * first - last, 0);
    }
    chart->SetVisibleRange(first, last);
    chart->Redraw();
}

void CBackPlayChartManager::OnToolbarCommand(CPngBtnToolbar* toolbar, int id)
{
    if (!Shown || Holders.empty())
        return;
    if (Active < 0 || Active >= static_cast<int>(Holders.size()))
        Active = 0;
    // Ids below 1100 are period buttons, mapped through PeriodButtons by their offset from
    // REPLAY_PERIOD_FIRST_ID. An id without an entry does nothing.
    if (id < 1100) {
        const auto it = PeriodButtons.find(id - REPLAY_PERIOD_FIRST_ID);
        if (it != PeriodButtons.end())
            ApplyPeriod(it->second.first, it->second.second);
        return;
    }
    switch (id) {
    case REPLAY_CMD_CUSTOM_PERIOD:
        // The toolbar's custom period applies only when its count is positive.
        if (toolbar && toolbar->m_nPeriodCount > 0)
            ApplyPeriod(toolbar->m_nPeriodType, toolbar->m_nPeriodCount);
        break;
    case REPLAY_CMD_DRAW_TOOLS:
        ToggleReplayPalette(Parent);
        break;
    case REPLAY_CMD_RED_GREEN:
        Holders[static_cast<std::size_t>(Active)]->ToggleRedGreen();
        break;
    case REPLAY_CMD_ZOOM_IN:
        Zoom(true);
        break;
    case REPLAY_CMD_ZOOM_OUT:
        Zoom(false);
        break;
    default:
        break;
    }
}

void CBackPlayChartManager::DrawCommand(int id)
{
    if (Active < 0 || Active >= static_cast<int>(Holders.size()))
        return;
    if (IChartBrowser* chart = Holders[static_cast<std::size_t>(Active)]->ChartObject())
        chart->DoCommand(id);
}
