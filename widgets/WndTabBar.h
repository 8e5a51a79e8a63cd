// The owner-drawn tab strip that doubles as the title bar of its window:
// equal-width tabs reported to a CTabLisnter, window buttons at the right,
// an optional layout button and add button, tab dragging and frame moving.
#pragma once

#include "platform/ui/Wnd.h"
#include "widgets/TabLisnter.h"

#include <utility>
#include <vector>

class CWndTabBar : public CWnd {
public:
    struct Tab {
        CString caption;
        CString key;
    };

    CWndTabBar();
    ~CWndTabBar() override;

    void AddTab(const char* caption);
    void AddTabWithKey(const char* caption, const char* key);
    void RemoveTab(int index);
    void SetCurrentTab(int index);
    int GetCurrentTab() const { return m_nCurrent; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    CString GetTabCaption(int index) const;
    void SetTabCaption(int index, const char* caption);
    virtual void ClearTabs();
    // Captures the mouse and moves the frame from the cursor at once.
    void BeginFrameMove();
    // The window the bar is the title of: the nearest top-level ancestor.
    CWnd* GetFrame() const;
    // The process-wide counter that keys new tabs.
    static int NextTabKey();

    CTabLisnter* m_pListener = nullptr;
    std::vector<Tab> m_tabs;
    std::vector<CRect> m_tabRects;
    std::vector<CRect> m_closeRects;
    int m_nCurrent = -1;
    int m_nDragTab = -1;
    CPoint m_ptPress;
    bool m_bDragActive = false;
    bool m_bMoving = false;
    bool m_bMoveStarted = false;
    CPoint m_ptGrab;
    bool m_bWorkspaceMode = false;
    bool m_bAddButton = false;
    bool m_bLayoutButton = false;
    bool m_bCloseMarks = true;
    bool m_bDropTarget = false;
    CRect m_rcMin, m_rcMax, m_rcClose, m_rcLayout, m_rcAdd;
    // The window button pressed and held (0 none): it acts on its release.
    int m_nPressedButton = 0;
    std::vector<std::pair<int, int>> m_layouts;

    // Recomputes every hit rectangle for the client rectangle.
    void LayoutRects(const CRect& client);
    int TabsStart() const;
    int TabWidth(int clientWidth) const;

protected:
    // Runs while the frame moves and once more on release; on release the
    // frame is kept inside the work area.
    virtual void OnFrameMove(bool released);
    // A frame the bar carried, let go, lies inside the work area of the
    // screen under the cursor with its size (cut only where it is larger
    // than the work area). With lowestCut above 0 a frame let go low is cut
    // at the work area's bottom instead, its strip staying where the hand
    // left it, down to that height; lower still, it moves up.
    void KeepFrameInWorkArea(CPoint cursor, int lowestCut);
    virtual void Draw(CDC* dc);
    // The layout button's picker; rows and columns go to the listener.
    virtual void RunLayoutPicker();
    // The slot a dragged tab would land in for the cursor x.
    int DropSlot(int x) const;

    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    // The window button at the point: 1 close, 2 maximise/restore,
    // 3 minimise, 0 none.
    int HitWindowButton(CPoint point) const;
    void RunWindowButton(int button);
    int HitTab(CPoint point) const;
    void RenameTab(int index);
    void ToggleFrame(int insetX, int insetY);
    void MoveFrameTo(CPoint cursor);
    void StartMaximisedDrag(CPoint cursor);
    void DrawWindowButtons(CDC* dc, CPoint cursor);
    void DrawLayoutButton(CDC* dc, CPoint cursor);
    void DrawTabs(CDC* dc, CPoint cursor, int height);
    void DrawAddButton(CDC* dc, CPoint cursor);
};
