// The small floating tab on a workspace's left edge that brings its
// collapsed side quote list back. It follows its owner every 100 ms.
#pragma once

#include <set>

#include "platform/ui/Dialog.h"

constexpr UINT IDD_EMPTY_QUOTE_BTN = 340;
// The tab's width on its owner's left edge.
constexpr int EMPTY_QUOTE_BTN_WIDTH = 20;

// What the tab asks of the workspace that owns it.
class IFloatBtnOwner {
public:
    // True while the side list is collapsed (or has no window) and the
    // workspace and its parent are visible.
    virtual bool IsOwnerShown() = 0;
    // The workspace window's screen rectangle.
    virtual void GetOwnerRect(RECT* out) = 0;

protected:
    ~IFloatBtnOwner() = default;
};

// What a press on the tab asks of its owner: expand the side list again
// (clear its collapsed flag, subscribe its contracts, lay the workspace out).
class IFloatBtnExpand {
public:
    virtual void ExpandSideList() = 0;

protected:
    ~IFloatBtnExpand() = default;
};

class CDlgEmptyQuoteBtn : public CDialog {
public:
    CDlgEmptyQuoteBtn();
    ~CDlgEmptyQuoteBtn() override;

    CRect Place;
    CWnd* OwnerWnd = nullptr;
    IFloatBtnOwner* Owner = nullptr;

    // Every live tab; the main frame and the floating frames call it when they move.
    static void RepositionAll();
    static const std::set<CDlgEmptyQuoteBtn*>& All();
    void Reposition();
    // Creates the window (resource 340) with the workspace as owner.
    BOOL CreateFor(CWnd* owner);

    static constexpr UINT_PTR FOLLOW_TIMER = 1;
    static constexpr UINT FOLLOW_MS = 100;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    // The tab belongs to the frame its workspace lies in, the main frame or
    // a floating one, so that it shows above that frame: a workspace dragged
    // into another frame takes its tab along.
    void FollowOwnerFrame();
    // The tab goes where its container now is, when that changed.
    void FollowOwnerPlace();
    void Paint(CDC* dc);
    void Repaint();
    // Whether the cursor is over the tab (it then shows less translucent).
    bool Hovered();
    bool m_paintedHovered = false;
};
