// What a replay chart cell needs of a chart control. The program's chart
// control lives in a library that itself links replay, so replay reaches it
// through this interface and a factory that the program installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "include/DC_Records.h"
#include "platform/ui/Wnd.h"

class IReplayChart {
public:
    virtual ~IReplayChart() = default;

    // Mode 2 replays; byDate is the trading day the control asks history for (0 none).
    virtual void SetMode(int mode, int byDate) = 0;
    virtual bool SetPeriod(int kind, int count) = 0;
    // A child window of parent with the given control id.
    virtual bool Create(CWnd* parent, UINT id, bool visible) = 0;
    virtual void SetContract(const DC_Contract* contract) = 0;
    virtual DC_Contract GetContract() const = 0;
    virtual void RecreateChart() = 0;
    virtual void SetReplayClock(std::int64_t time) = 0;
    virtual void Redraw() = 0;
    virtual void SetBars(const DC_KData* bars, int count) = 0;
    // The chart's own colour option; the control's setting stays.
    virtual void SetRedGreenBars(bool on) = 0;
    virtual void GetVisibleRange(int* first, int* last) = 0;
    virtual void SetVisibleRange(int first, int last) = 0;
    // The chart engine's drawing command (palette tools).
    virtual void DoCommand(int id) = 0;
    virtual CWnd* Window() = 0;
};

// Makes the chart controls of the replay cells; set once by the program.
// Without one the cells carry no chart.
using ReplayChartFactory = std::function<std::unique_ptr<IReplayChart>()>;
ReplayChartFactory& ReplayChartMaker();

// The drawing-tool palette of the quote windows, as the bill replay window
// uses it: Toggle opens it for the target window (or closes it), Release lets
// go of a target window that is going away. Set once by the program.
struct ReplayPaletteHooks {
    std::function<void(CWnd* target)> Toggle;
    std::function<void(CWnd* target)> Release;
};
ReplayPaletteHooks& ReplayPalette();
