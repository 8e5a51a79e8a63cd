// The one window of a chart: owns the back buffer, turns mouse, key, wheel,
// timer and menu messages into browser calls, draws the loading animation and
// keeps the shape store used while a drawing file is read or written.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <list>
#include <map>

class CSplitChartBrowser;
class CShape;

class CMyStatic : public CWnd {
public:
    explicit CMyStatic(CSplitChartBrowser* browser) : Browser(browser) {}
    ~CMyStatic() override;

    void SetLoading(bool on);
    void PaintNow();
    void PaintInto(CDC* dc);
    void ShowRegionMenu(CPoint point);
    // The region pop-up ("RegionMenu") of menu 8021, without its replay item
    // when the browser's replay menu is off; null when the menu is missing.
    CMenu* BuildRegionMenu(CMenu& menu) const;
    // Forgets a drag and the loading state when the browser is built again.
    void ResetState();
    void ReleaseDrag();

    void PutShapes(const CString& key, const std::list<CShape*>& shapes) { ShapeStore[key] = shapes; }
    std::list<CShape*> GetShapes(const CString& key) const;
    void ClearShapes() { ShapeStore.clear(); }

    std::map<CString, std::list<CShape*>> ShapeStore;
    bool Dragging = false;
    bool LeaveTracking = false;
    bool MouseArmed = true;
    CSplitChartBrowser* Browser;
    CPoint DownPoint;
    bool ButtonDown = false;
    bool LeftButton = false;
    bool FirstTick = false;
    bool TimerRunning = false;
    int AnimationStep = 0;
    bool LoadingOn = false;
    CBitmap BackBitmap;
    int BackWidth = 0;
    int BackHeight = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    CDC BackDC;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnTimer(UINT_PTR id) override;

private:
    CPoint ClampToDragClip(CPoint point) const;
    void DrawLoading(CDC* dc);
    void ButtonUp(CPoint point, bool left);
};
