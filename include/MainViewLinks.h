// The pages and side-bar actions of the main view that belong to the replay,
// account and web-view windows. The program owns the table and installs it
// (InstalledService<MainViewLinks>) at start; those windows fill in their
// part when they are installed. A missing part leaves an empty page or an
// entry that does nothing.
#pragma once

#include "platform/ui/Wnd.h"

#include <functional>

struct MainViewLinks {
    // Page kind 1 (the user centre) or 2 (the ranking page), created hidden
    // as a child of the view with the id; the window also implements
    // PageInterface and is deleted by the view.
    std::function<CWnd*(int kind, CWnd* parent, UINT id)> CreatePage;
    // The market-replay bar: whether its window exists, and ShowTimeCenter.
    std::function<bool()> HasTimeCenter;
    std::function<void(bool show)> ShowTimeCenter;
    // PlaceTimeCenter: the bar goes back to the bottom middle of the main
    // window (after the main window or a floating frame moved).
    std::function<void()> PlaceTimeCenter;
    // PauseMarketReplay: a playing replay pauses (the session watchdog).
    std::function<void()> PauseMarketReplay;
    // The Space key while the bar exists: pause when playing, else play
    // (CDlgTimeCenter::DoCommand 1). False when there is no bar.
    std::function<bool()> ToggleReplayBySpace;
    // The bill-replay manager: whether it holds a bill, and resetting it
    // (its listeners are told).
    std::function<bool()> BillReplayHoldsBill;
    std::function<void()> ResetBillReplay;
    // The account page and its StartAccountBillReplay.
    std::function<bool()> HasAccountPage;
    std::function<void()> StartAccountBillReplay;
    // The customer-service chat in the shared web dialog titled "在线客服".
    std::function<void()> ShowServiceChat;
    // The program's end, before the market-data centre stops: the replay's
    // windows that no other window holds (the market-replay bar) go, and
    // once every window is gone the replay's workers are awaited.
    std::function<void()> CloseReplayWindows;
    std::function<void()> StopReplayWorkers;
    // Voice playback stops when the main frame closes (CWavePlayer::Shutdown).
    std::function<void()> ShutdownVoice;
};
