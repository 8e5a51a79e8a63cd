// Binds the replay cells and the bill replay window to the program's chart
// control and info-panel host. Header only: the program's start-up
// (shell/ProgramStart.cpp) instantiates it with the quote windows' classes.
//
//   InstallReplayAdapters<CCChartCtrl, CCXGlancerCtrl, CDlgDrawToolbar>(IDD_DRAW_TOOLBAR);
#pragma once

#include <memory>

#include "include/IChartBrowser.h"
#include "replay/ReplayChart.h"
#include "replay/ReplayInfoPanel.h"

// Adapts any chart control class to IReplayChart: the adapter owns the control by value and
// forwards each call to it, and the calls that need the control's chart object do nothing while
// Chart() returns null.
template <class Control>
class ReplayChartAdapter : public IReplayChart {
public:
    // The window is destroyed only when it exists, since a control may never have been created or
    // may already be gone.
    ~ReplayChartAdapter() override
    {
        if (m_control.GetSafeHwnd())
            m_control.DestroyWindow();
    }
    void SetMode(int mode, int byDate) override
    {
        // Mode and ByDate are plain members of the control, written directly rather than through a
        // call.
        m_control.Mode = mode;
        m_control.ByDate = byDate;
    }
    bool SetPeriod(int kind, int count) override { return m_control.SetPeriod(kind, count); }
    bool Create(CWnd* parent, UINT id, bool visible) override
    {
        // The zero rectangle leaves placement to the owner, which moves the window after creation;
        // visible decides only whether WS_VISIBLE is added.
        const DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
        // The control reports success as a BOOL, turned into bool by comparing with FALSE.
        return m_control.Create(nullptr, "", style, CRect(0, 0, 0, 0), parent, id) != FALSE;
    }
    void SetContract(const DC_Contract* contract) override { m_control.SetContract(contract); }
    DC_Contract GetContract() const override { return m_control.Contract(); }
    void RecreateChart() override { m_control.RecreateChart(); }
    void SetReplayClock(std::int64_t time) override { m_control.ReplayClock = time; }
    void Redraw() override
    {
        if (IChartBrowser* chart = m_control.Chart())
            chart->Redraw();
    }
    void SetBars(const DC_KData* bars, int count) override { m_control.SetBars(bars, count); }
    // The chart's colour option only: the control keeps its own setting.
    void SetRedGreenBars(bool on) override
    {
        if (IChartBrowser* chart = m_control.Chart())
            chart->SetInverted(on);
    }
    void GetVisibleRange(int* first, int* last) override
    {
        *first = *last = 0;
        if (IChartBrowser* chart = m_control.Chart())
            chart->GetVisibleRange(first, last);
    }
    void SetVisibleRange(int first, int last) override
    {
        if (IChartBrowser* chart = m_control.Chart())
            chart->SetVisibleRange(first, last);
    }
    void DoCommand(int id) override
    {
        if (IChartBrowser* chart = m_control.Chart())
            chart->DoCommand(id);
    }
    CWnd* Window() override { return &m_control; }

    // Gives code that knows the concrete type access to the control beyond the interface.
    Control& ControlObject() { return m_control; }

private:
    Control m_control;
};

// Adapts any info-panel host class to IReplayInfoPanel, owning the host by value and forwarding to
// it.
template <class Host>
class ReplayInfoPanelAdapter : public IReplayInfoPanel {
public:
    ~ReplayInfoPanelAdapter() override
    {
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
    }
    bool Create(CWnd* parent, UINT id) override
    {
        // Unlike the chart, the panel is always created visible.
        return m_host.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id) != FALSE;
    }
    void SetReplaySource(StaticQuoteSource* source) override { m_host.SetReplaySource(source); }
    // The host joins the source's listeners instead of subscribing.
    void SetContract(const DC_Contract* contract) override { m_host.SetContract(contract, false); }
    // Any nonzero Collapsed value counts as folded.
    bool IsFolded() override { return m_host.Collapsed != 0; }
    CWnd* Window() override { return &m_host; }

    Host& HostObject() { return m_host; }

private:
    Host m_host;
};

// The palette opens 20 pixels right of and 60 below the target's top-left
// corner, keeping its size, with the target as receiver of its tools.
template <class Palette>
void ToggleReplayPalette(CWnd* target, UINT dialogId)
{
    // Palette::Instance() yields one palette shared by every target window.
    Palette& palette = Palette::Instance();
    // An open palette is closed whatever window it serves, with its target cleared first so no
    // tool goes to a window afterwards.
    if (palette.GetSafeHwnd()) {
        palette.SetTarget(nullptr);
        palette.DestroyWindow();
        return;
    }
    // The palette is owned by the target's top-level window; a null target or a failed creation
    // leaves it closed.
    if (!target || !palette.Create(dialogId, target->GetTopLevelParent()))
        return;
    CRect own, box;
    target->GetWindowRect(&own);
    palette.GetWindowRect(&box);
    // A target whose top-left corner is at (100, 200) puts the palette at (120, 260).
    palette.MoveWindow(own.left + 20, own.top + 60, box.Width(), box.Height());
    palette.SetTarget(target);
    palette.ShowWindow(SW_SHOW);
}

template <class Palette>
void ReleaseReplayPalette(CWnd* target)
{
    Palette& palette = Palette::Instance();
    // Only the window the palette serves can release it; a palette working for another window
    // stays open.
    if (palette.Target() != target)
        return;
    palette.SetTarget(nullptr);
    // The target is cleared even when the palette window no longer exists.
    if (palette.GetSafeHwnd())
        palette.DestroyWindow();
}

// Fills the factories and palette hooks that the replay windows read; each factory call makes a
// new adapter, and the dialog id is captured by value.
template <class Control, class Host, class Palette>
void InstallReplayAdapters(UINT paletteDialogId)
{
    // Assigning replaces any factory installed earlier.
    ReplayChartMaker() = [] { return std::unique_ptr<IReplayChart>(new ReplayChartAdapter<Control>); };
    ReplayInfoPanelMaker() = [] { return std::unique_ptr<IReplayInfoPanel>(new ReplayInfoPanelAdapter<Host>); };
    ReplayPalette().Toggle = [paletteDialogId](CWnd* target) { ToggleReplayPalette<Palette>(target, paletteDialogId); };
    ReplayPalette().Release = [](CWnd* target) { ReleaseReplayPalette<Palette>(target); };
}
