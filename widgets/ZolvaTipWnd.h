// The one shared pop-up tip: a short text beside a screen rectangle (the
// anchor) that fades out once the cursor has left both.
#pragma once

#include "platform/ui/Dialog.h"

class CZolvaTipWnd : public CDialog {
public:
    // Shows the tip for the anchor (screen coordinates), or keeps it when it
    // already shows this text for an anchor containing the new one.
    static void ShowTip(const char* text, const CRect& anchor);
    // A tip for a state (the lost connection): it stays whatever the cursor
    // does until HideStateTip takes it away.
    static void ShowStateTip(const char* text, const CRect& anchor);
    // Hides the tip when it shows the text (and made none when there is none).
    static void HideStateTip(const char* text);
    static CZolvaTipWnd& Instance();

    CString m_strText;
    CRect m_rcAnchor;
    bool m_bStays = false;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

private:
    CZolvaTipWnd();
    void Show(const char* text, const CRect& anchor, bool stays);
    void HideNow();
    void Draw(CDC* dc);
};
