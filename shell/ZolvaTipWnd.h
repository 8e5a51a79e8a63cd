// The one shared pop-up tip: a short text beside a screen rectangle (the
// anchor) that fades out once the cursor has left both.
#pragma once

#include "platform/ui/Dialog.h"

class CZolvaTipWnd : public CDialog {
public:
    // Shows the tip for the anchor (screen coordinates), or keeps it when it
    // already shows this text for an anchor containing the new one.
    static void ShowTip(const char* text, const CRect& anchor);
    static CZolvaTipWnd& Instance();

    CString m_strText;
    CRect m_rcAnchor;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

private:
    CZolvaTipWnd();
    void Show(const char* text, const CRect& anchor);
    void Draw(CDC* dc);
};
