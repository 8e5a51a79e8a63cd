// The market-replay bar: one floating bar per process that switches the whole
// program from live quotes to a replay of a past session and back, drives the
// market-data centre's simulated server and tells the BackPlayNotify
// listeners when replay starts and stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "include/OrderBackPlayNotify.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/ui/Dialog.h"
#include "replay/GidButton.h"

// Posted by the bar's clock thread while it plays.
constexpr UINT UM_REPLAY_CLOCK = 9988;

class CDlgTimeCenter : public CDialog, public IOrderBackPlayNotify {
public:
    enum State { Stopped = 0, Paused = 1, Playing = 2 };
    enum Command { CmdBackward = 0, CmdPlay = 1, CmdPause = 2, CmdStop = 3, CmdForward = 4 };

    CDlgTimeCenter();
    ~CDlgTimeCenter() override;

    void DoCommand(int command);
    void PlayFrom(std::int64_t start, std::int64_t end);
    // Playing becomes paused (the Space key and the session watchdog).
    void PauseIfPlaying();
    // Takes a speed index chosen in the speed box.
    void ChooseSpeed(int index);
    void RandomStart();
    void RedrawLayered();
    // Shows the bar on the main view's first page only.
    void ApplyPageRule();
    void OnReplayClock();

    // IOrderBackPlayNotify
    void OnStatusText(CString text) override;
    void OnTradePointReached(int) override;
    void OnNextTrade(TradeDetail* trade) override;

    // Read by the clock thread; changed on the user-interface thread only.
    std::atomic<int> m_state{Stopped};
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    // The end was given with the start (a range marked on a chart): play
    // keeps it instead of running to the present.
    bool m_endGiven = false;
    int m_speedIndex = 1;
    bool m_ended = false;
    CString m_statusText;
    TradeDetail* m_nextTrade = nullptr;
    std::vector<std::unique_ptr<CGidButton>> m_buttons;

    // Hit rectangles in client coordinates.
    static CRect TimeBoxRect() { return CRect(180, 20, 340, 46); }
    static CRect SpeedBoxRect() { return CRect(600, 20, 700, 46); }
    CRect RandomButtonRect() const;
    CRect CloseMarkRect() const;
    // The text of the status area.
    CString StatusText() const;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The bar never closes by a key: Enter and Escape are swallowed.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateButtons();
    void ShowPlayButton(bool playVisible);
    void SwitchToPaused();
    bool IsBuffering() const;
    void ClockLoop();
    void StopClock();
    void OnSpeedBoxClick();
    void OnTimeBoxClick();
    // After a drag: tells the shell whether the bar, where the drag put it,
    // still sits in its dock.
    void ReportDocking();
    bool ConfirmStop();
    void Draw(CDC* dc);
    void DrawTimeBox(CDC* dc);
    void DrawRandomButton(CDC* dc);
    void DrawStatus(CDC* dc);
    void DrawSpeedBox(CDC* dc);

    CEvent m_clockEvent;
    std::unique_ptr<CThread> m_clockThread;
    std::atomic<bool> m_stopClock{false};
    bool m_dragging = false;
    CPoint m_dragOffset;
    // Where the drag put the bar. The window's own rectangle may for a moment
    // say where it lay before: a busy window manager tells its places late.
    CRect m_dragRect;
    CPoint m_hoverPoint{-1, -1};
    // Drawn with per-pixel alpha: nothing but what the bar draws shows.
    bool m_perPixelAlpha = false;
};

// The bar, or null while it has no window.
extern CDlgTimeCenter* TimeCenterInstance;

// The one bar of the process, constructed on first use.
CDlgTimeCenter& TimeCenterBar();
void ShowTimeCenter(bool show);
// The program's end: the bar's window goes without a question, before the
// application object (the bar itself is a static object).
void CloseTimeCenter();
void PlaceTimeCenter();
void PauseMarketReplay();
