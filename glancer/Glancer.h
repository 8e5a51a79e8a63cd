// CGlancer: the quote-detail panel window handed to the host as IGlancer. It
// owns the painter, draws the chrome over its content (favourites button and
// hint, collapse marker, close mark) and reports mouse actions to its host.
#pragma once

#include "glancer/StkGlancer.h"
#include "include/IGlancer.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CGlancer : public CWnd, public IGlancer {
public:
    CGlancer();
    ~CGlancer() override;

    // IGlancer
    BOOL Create(int x, int y, int cx, int cy, HWND parent) override;
    HWND GetHwnd() override;
    BOOL DestroyPanelWindow() override;
    BOOL MovePanel(int x, int y, int cx, int cy) override;
    BOOL IsPanelWindow() override;
    void SetPanelFocus() override;
    void SetMode(int kind, BOOL fiveLevels) override;
    void SetContract(const DC_Contract* contract) override;
    void DrawTo(HDC dc) override;
    int GetCursorArea() override;
    void SetQuote(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count, BOOL redraw) override;
    void ShowDepthBars(BOOL show) override;
    void SetOptionAndReload(int mode) override;
    void ShowCumulativeDepth(BOOL show) override;
    void SetStyle(GlancerStyle style) override;
    void AddButton(int type, int id, const char* caption, const char* tip) override;
    void ClearButtons() override;
    void ShowPanel(BOOL show) override;
    void SetFavourite(BOOL favourite) override;
    void ShowCloseButton(BOOL show) override;
    void SetHostFlag(BOOL flag) override;
    void PaintNow() override;
    void SetTickOrder(int order) override;

    // The full paint: painter content, then the chrome, double-buffered.
    void PaintPanel(CDC* dc);
    // Area code (1 ladder, 2 quote area, 3 tick list, 0 none) and field id.
    int AreaTest(CPoint point, LPARAM& field) const;

    CStkGlancer& Painter() { return *m_painter; }
    const CRect& FavouriteRect() const { return m_favouriteRect; }
    const CRect& CollapseRect() const { return m_collapseRect; }
    BOOL Favourite() const { return m_favourite; }
    bool ContractSet() const { return m_snapshot.Contract.Breed != nullptr; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    void Repaint();
    void Notify(UINT message, CPoint point);
    void LayoutPainter();
    void DrawCollapseMarker(CDC* dc, bool cursorInside, CPoint cursor);
    void DrawFavouriteButton(CDC* dc, CPoint cursor);

    BYTE m_collapseMarker = 1;
    std::unique_ptr<CStkGlancer> m_painter;
    HWND m_notifyTarget = nullptr;
    CRect m_collapseRect;
    DC_ContractQuote m_snapshot{};
    CRect m_favouriteRect;
    BOOL m_favourite = 0;
    BYTE m_closeMark = 0;
};

// The close cross: two 2-pixel anti-aliased diagonals inset 4 pixels.
void DrawCloseMark(CDC* dc, const CRect& rect, COLORREF colour);
