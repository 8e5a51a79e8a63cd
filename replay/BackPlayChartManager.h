// The grid of replay charts in the bill replay window: one chart per cell,
// each with its own period, all fed from one history-bar cache of the
// replayed contract and trading day, and the info panels that follow the
// replayed quote.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/Geometry.h"
#include "platform/base/Sync.h"
#include "platform/ui/Wnd.h"
#include "quotes/StaticQuoteListener.h"
#include "replay/ReplayChartHolder.h"

class CDC;
class CPngBtnToolbar;
class KLineCache;

// The period toolbar's command ids that the manager handles itself.
constexpr int REPLAY_CMD_DRAW_TOOLS = 3001;
constexpr int REPLAY_CMD_RED_GREEN = 3002;
constexpr int REPLAY_CMD_ZOOM_IN = 3003;
constexpr int REPLAY_CMD_ZOOM_OUT = 3004;
constexpr int REPLAY_CMD_CUSTOM_PERIOD = 3013;
constexpr int REPLAY_PERIOD_FIRST_ID = 1001;

class CBackPlayChartManager : public StaticQuoteSource {
public:
    CBackPlayChartManager();
    virtual ~CBackPlayChartManager();
    CBackPlayChartManager(const CBackPlayChartManager&) = delete;
    CBackPlayChartManager& operator=(const CBackPlayChartManager&) = delete;

    void Attach(CWnd* parent);
    // True when the contract and day are loaded already and nothing changed.
    bool Load(int date, std::int64_t time, std::int64_t secondTime, const DC_Contract& contract);
    void AdvanceTo(std::int64_t time, int millis);
    void SetGrid(int rows, int cols);
    void SaveLayout();
    void Layout(int x, int y, int width, int height);
    void ShowCharts(bool show);
    void SelectAt(CPoint point);
    // The cell whose chart window is the window or holds it; -1 for none.
    int CellOfWindow(HWND window) const;
    // Makes the cell the active one, a drawing tool picked for the one
    // before going with it; true when that changed the active cell.
    bool Select(int cell);
    void ToggleMaximizeAt(CPoint point);
    void Reset();
    void PaintFrames(CDC* dc);
    void OnToolbarCommand(CPngBtnToolbar* toolbar, int id);
    // A drawing-tool palette choice goes to the active cell's chart.
    void DrawCommand(int id);

    // True while a cache exists and has not finished loading.
    bool IsCacheLoading();
    bool HasContract() const { return Contract.Breed != nullptr; }

    std::map<int, std::pair<int, int>> PeriodButtons;  // button index -> (kind, count)
    KLineCache* Cache = nullptr;
    int Active = 0;
    CCriticalSection Lock;
    bool Shown = false;
    bool Maximized = false;
    std::int64_t ReplayTime;
    int ReplayMillis = 0;
    CPngBtnToolbar* Toolbar = nullptr;
    std::vector<std::unique_ptr<ReplayChartHolder>> Holders;
    CWnd* Parent = nullptr;
    CRect Area;
    int Rows = 0;
    int Cols = 0;
    DC_Contract Contract;
    int TradingDay = 0;
    std::set<int> UsedPeriods;  // kind x 1000 + count of the cells

private:
    void ReleaseCache();
    std::pair<int, int> NextFreePeriod();
    void AddCell();
    void RemoveLastCell();
    void PlaceCell(ReplayChartHolder& cell, const CRect& rect);
    void ApplyPeriod(int kind, int count);
    void Zoom(bool in);
    void PushAll();
};
