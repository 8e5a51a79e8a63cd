// The one window of a chart: owns the back buffer, turns mouse, key, wheel,
// timer and menu messages into browser calls, draws the loading animation and
// keeps the shape store used while a drawing file is read or written.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

class CSplitChartBrowser;
class CShape;

class CMyStatic : public CWnd {
public:
    explicit CMyStatic(CSplitChartBrowser* browser) : Browser(browser) {}
    ~CMyStatic() override;

    void SetLoading(bool on);
    void PaintNow();
    // The whole picture (layer and cursor layer) into dc, where its clip
    // lets it; false where there is nothing to paint.
    bool PaintInto(CDC* dc);
    // Every invalidation repaints the cached layer as well; only
    // UpdateCursorLayer repaints the cursor layer alone: it invalidates where
    // the cursor layer was and where it is likely to go.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateCursorLayer();
    // Whether the cached layer shows the current state.
    bool LayerCurrent() const;
    void ShowRegionMenu(CPoint point);
    // The region pop-up ("RegionMenu") of menu 8021, without its replay item
    // when the browser's replay menu is off; null when the menu is missing.
    CMenu* BuildRegionMenu(CMenu& menu) const;
    // Forgets a drag and the loading state when the browser is built again.
    void ResetState();
    // Runs the second timer while the layer shows a countdown, so that it
    // counts down, and ends when the bar's time or its session is over, with
    // no quote coming.
    void KeepCountdownTicking();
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
    // A left press the browser used (a drawing tool's point, a shape picked
    // up) and where it was, until its release.
    bool UsedPress = false;
    CPoint UsedPressPoint;
    bool LeftButton = false;
    bool FirstTick = false;
    bool TimerRunning = false;
    bool CountdownTicking = false;
    int AnimationStep = 0;
    bool LoadingOn = false;
    // The cached layer: painted when LayerStale or its stamp differs.
    CBitmap LayerBitmap;
    CDC LayerDC;
    CBitmap* LayerOldBitmap = nullptr;
    int LayerWidth = 0;
    int LayerHeight = 0;
    bool LayerStale = true;
    std::uint64_t LayerStampShown = 0;
    // The cursor layer is painted by the paint message, over the layer's
    // pixels copied to where the paint reaches. A cursor move invalidates
    // where the cursor layer shows (CursorShown, with the mouse then at
    // CursorShownAt) and where it is likely to show next; where it shows
    // beyond that is painted by the paint after.
    std::vector<CRect> CursorShown;
    // For each place shown, the widest it was at the same corner and height
    // (the title rows grow and shrink with the values they show).
    std::vector<CRect> CursorWidest;
    CPoint CursorShownAt;
    // What the last cursor move invalidated.
    std::vector<CRect> CursorAsked;
    // Since the last paint only the cursor layer changed.
    bool CursorOnly = false;
    // The cursor layer changed since the last paint: the paint checks that
    // it reached every place the cursor layer shows in.
    bool CursorMoved = false;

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
    // Makes the layer the size of the client area and paints it if stale.
    bool EnsureLayer(CDC* like, const CRect& client);
    void ReleaseLayer();
    void ButtonUp(CPoint point, bool left);
    // Where the cursor layer shows now and where it is likely to show with
    // the mouse at the given place, into CursorAsked.
    void CursorPlaces(CPoint mouse);
    // After a paint reached region: notes where the cursor layer shows and
    // invalidates what of it the paint did not reach after a cursor move.
    void NoteCursorShown(const CRgn& painted);
};
