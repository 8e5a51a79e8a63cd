// The program's top-level window: borderless with a 3-pixel frame it paints
// and hit-tests itself, a maximise that stops at the monitor's work area, the
// boss key, the exit and logout confirmations, and the frame layout file
// "\user\layout\frame.lyt".
#pragma once

#include "include/DC_Records.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/Wnd.h"
#include "shell/BorderSizing.h"
#include "shell/ChildView.h"

#include <vector>

constexpr UINT ID_APP_LOGOUT = 32805;
constexpr int kBossKeyId = 101;
constexpr int kFrameLayoutVersion = 16;

class CMainFrame : public CWnd {
public:
    explicit CMainFrame(ITickvault* centre = nullptr);
    ~CMainFrame() override;

    CChildView m_wndView;

    // Creates the window (hidden) with the main view.
    BOOL CreateFrame();
    void LoadLayout();
    void SaveLayout();
    // False when a stored file could not be read as a whole.
    bool Serialize(CArchive& ar);
    static CString LayoutPath();

    // Hit-test codes of the frame's 3-pixel border for a point in window
    // coordinates (HTCLIENT inside it).
    int HitTestBorder(CPoint point) const;
    // The boss key's two combinations with the key code of the settings.
    void RegisterBossKey();

    // The boss key: every shown top-level window of the program goes out of
    // sight and is held off the desktop; the next press brings back those
    // still meant to be shown (one the program hid meanwhile stays hidden).
    void ToggleBossKey();
    bool IsHiddenByBossKey() const { return m_bossHidden; }

    // The last step of closing; tests keep the process.
    virtual void EndProcess();
    // Logout after its confirmation: hide, hand over to the updater.
    virtual void HandOffForLogout();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnMove(int x, int y) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnClose() override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    void OnSysCommand(UINT command);
    void OnLogout();
    void FitWorkArea();
    void PlaceOwnedBars();
    StackingRecord StackingOfWhatGoesDown();

    ITickvault* m_pCentre = nullptr;
    CBorderSizer m_sizer;
    // The windows the boss key hid, this frame among them, and of those the
    // minimised ones.
    bool m_bossHidden = false;
    std::vector<HWND> m_bossWindows;
    std::vector<HWND> m_bossMinimised;
    // Where they lay among every window on the screen.
    StackingRecord m_bossStacking;
    // The program's window that was the desktop's active one when the key
    // hid it; null when another program's was.
    HWND m_bossActive = nullptr;
    // While minimised: how this frame and the windows that went down with
    // it lay among themselves.
    bool m_minimised = false;
    StackingRecord m_downStacking;
    // Taken as the program asked for the minimise, until the window manager
    // has the frame down or the ask came to nothing.
    bool m_downAsked = false;
    StackingRecord m_askedDownStacking;
    // When the program had it back up.
    DWORD m_upSince = 0;
};
