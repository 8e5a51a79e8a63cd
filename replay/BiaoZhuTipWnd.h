// The small pop-up that shows a trade's text notes while the cursor rests on
// the trade's note icon; it fades out and destroys itself once the cursor
// leaves the icon.
#pragma once

#include <vector>

#include "include/OrderBackPlayNotify.h"
#include "platform/ui/Dialog.h"
#include "replay/TradeDetail.h"

class CBiaoZhuTipWnd : public CDialog {
public:
    static constexpr int kWidth = 200;
    static constexpr int kTextWidth = 180;

    // Notes come from the bill replay manager unless a source is given.
    explicit CBiaoZhuTipWnd(CWnd* owner = nullptr, IPiZhuMgr* notes = nullptr);

    void ShowFor(const TradeDetail* trade);

    CRect m_anchor;  // the note icon, screen coordinates; set by the owner
    const std::vector<CString>& Texts() const { return m_texts; }
    const std::vector<CRect>& TextRects() const { return m_rects; }

protected:
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

private:
    void Draw(CDC* dc);
    IPiZhuMgr& Notes();

    CWnd* m_owner;
    IPiZhuMgr* m_notes;
    std::vector<CString> m_texts;
    std::vector<CRect> m_rects;
};
