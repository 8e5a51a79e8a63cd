// The owner-drawn title strip of the borderless main frame: the menu bar, the
// user's avatar and name, the message and customer-service entries and the
// minimise, maximise/restore and close marks; dragging it moves the main
// window.
#pragma once

#include "platform/ui/Wnd.h"
#include "widgets/MenuBar.h"

class ITickvault;

class CCaptionBar : public CWnd, public IMenuBarHost {
public:
    explicit CCaptionBar(ITickvault* centre = nullptr);

    CMenuBar m_menuBar;
    CWnd* m_pMainWnd = nullptr;
    CRect m_rcClose, m_rcMax, m_rcMin, m_rcAvatar;
    bool m_bDragging = false;
    CPoint m_ptDown;
    CPoint m_ptGrab;   // cursor offset inside the main window

    // The caption bar's own left-button handling (also for clicks the menu
    // bar leaves to it).
    void HandleLButtonDown(CPoint point);
    void OnMenuBarPress(CPoint screenPoint) override;
    // The user's display name and avatar file.
    CString UserName();
    CString AvatarPath();
    // The marks' places for a client width, as painted.
    void LayoutMarks(int width);
    // The menu bar takes the width its items need, at most the bar less 200.
    void LayoutMenuBar(int cx, int cy);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    void Draw(CDC* dc);
    void DrawMarks(CDC* dc, CPoint cursor);
    bool InDragArea(CPoint point) const;
    void RestoreToShrunkDesktop();
    void MaximiseToWorkArea();

    ITickvault* m_pCentre = nullptr;
};

// The work area of the monitor the window is on.
CRect WorkAreaOf(CWnd* wnd);
