// A workspace dragged out of a quote page: a borderless top-level window
// ("行情窗口") holding its own quote page, stored in the frame layout file
// and brought back at the next start.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Dialog.h"
#include "shell/BorderSizing.h"
#include "shell/LayoutArchive.h"
#include "shell/PageQuote.h"

#include <set>

class CDlgFloatFrame : public CDialog {
public:
    explicit CDlgFloatFrame(CWnd* parent = nullptr);
    ~CDlgFloatFrame() override;

    BOOL CreateFrame();
    void Serialize(CArchive& ar);
    // Takes the stored place and state, then reads the page record.
    void Restore(CArchive& ar, const FloatFrameRecord& record);

    CPageQuote m_page;
    bool m_bScreenChanged = false;

    // Where frames whose stored rectangle is of no use go; grows by 50.
    static int& CascadeOffset();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    int HitTestBorder(CPoint windowPoint) const;
    CBorderSizer m_sizer;
};

// Every floating frame, ordered by object address.
std::set<CDlgFloatFrame*>& FloatFrameSet();
