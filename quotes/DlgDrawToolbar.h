// The floating palette of line-drawing tools: picture buttons in two
// columns, a title strip that drags it, a close box and a snap switch. It
// posts the chosen tool's code to its target chart window.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_DRAW_TOOLBAR = 317;

struct DrawToolEntry {
    int ToolId = 0;
    CString Icon;
    CString Caption;
    CRect Box;
};

class CDlgDrawToolbar : public CDialog {
public:
    CDlgDrawToolbar();

    // The program's one palette.
    static CDlgDrawToolbar& Instance();

    // Makes chart the receiver of the tool codes; the old target hears 0.
    void SetTarget(CWnd* chart);
    // A chart finished a drawing: no tool stays highlighted.
    void OnDrawingDone();

    static constexpr int TOOL_COUNT = 17;
    static constexpr WPARAM SNAP_ON = 9901;
    static constexpr WPARAM SNAP_OFF = 9902;

    CWnd* Target() const { return m_target; }
    int SelectedTool() const { return m_selectedTool; }
    bool SnapOn() const { return m_snapOn; }
    CRect SnapBox() const { return m_snapBox; }
    CRect CloseBox() const { return m_closeBox; }
    const std::vector<DrawToolEntry>& Tools() const { return m_tools; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnDestroy() override;

private:
    void Paint(CDC* dc, int width, int height);
    void PaintTools(CDC* dc);
    void PaintSnapSwitch(CDC* dc, int width, int y0);
    bool TargetAlive() const;
    void EndDrag();

    COLORREF m_bodyColour = RGB(5, 47, 93);
    COLORREF m_headerColour = RGB(3, 37, 61);
    CRect m_snapBox;
    bool m_snapOn = true;
    int m_selectedTool = -1;
    CWnd* m_target = nullptr;
    CRect m_closeBox;
    bool m_dragging = false;
    CPoint m_dragStart;
    std::vector<DrawToolEntry> m_tools;
};
