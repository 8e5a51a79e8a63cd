// The 28-pixel status strip at the bottom of the main view: quote
// connection, market clock and brand text. Its 500 ms timer drives the
// client's keep-alive (CConnectionWatch).
#pragma once

#include "platform/ui/Wnd.h"
#include "shell/ConnectionWatch.h"
#include "widgets/WndPagelens.h"

#include <functional>
#include <map>
#include <memory>
#include <thread>

class ITickvault;

class CWqStateBar : public CWnd {
public:
    explicit CWqStateBar(ITickvault* centre = nullptr);
    ~CWqStateBar() override;

    CRect m_rcConnection;
    std::unique_ptr<CConnectionWatch> m_watch;
    // Hidden: loading the relogin address in it keeps the web session of
    // the embedded pages alive (they share its cookies). It tells the watch
    // when a page finished loading; its page commands are dropped.
    CWndPagelens m_webView;
    struct ReloginSink : IBrowserNotify {
        CWqStateBar* bar = nullptr;
        void OnDocumentComplete() override
        {
            if (bar && bar->m_watch)
                bar->m_watch->OnReloginLoaded();
        }
        void OnProtocolCommand(const char*) override {}
        void OnBeforeNavigate(const char*) override {}
        void OnTitleChange(const char*) override {}
    } m_reloginSink;

    // The market time that the last paint of the bar showed.
    const CString& ShownClock() const { return m_shownClock; }

    // The hooks the bar gives its watch; tests replace parts of them.
    CConnectionWatch::Hooks DefaultHooks();
    // Posted to the bar: a request the user made was refused because the
    // login lapsed; the watch offers the login again.
    static constexpr UINT UM_OFFER_LOGIN = 3215;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    // Waits for the watch's work still on its way (it ends with its
    // network time-out at the latest): no worker outlives the bar.
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RunOffUiThread(std::function<int()> work, std::function<void(int)> done);
    void Draw(CDC* dc);
    CString ClockText() const;
    void ShowDisconnectedTip();
    ITickvault* m_pCentre = nullptr;
    // What the last paint showed, and the part of the bar that shows it.
    bool m_shownConnected = false;
    CString m_shownClock;
    CRect m_rcChanging;
    // What to do with each answer of the watch's work, by job number.
    std::map<WPARAM, std::function<void(int)>> m_jobs;
    // The threads that run them, joined when their answer arrives.
    std::map<WPARAM, std::thread> m_workers;
    WPARAM m_nextJob = 0;
};

// The tick count when the program loaded: the watchdog's first session check
// comes a minute after it.
DWORD ProgramLoadTick();
