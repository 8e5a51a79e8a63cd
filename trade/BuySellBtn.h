// The large drawn buttons of the order entry: a caption and, for buying and
// selling, the best price with its volume above it. They have no window;
// the panel places them, hit-tests them and has them draw on its buffer.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class BuySellBtn {
public:
    BuySellBtn(CWnd* owner, COLORREF back, COLORREF text, const char* caption, bool showsPrice);
    virtual ~BuySellBtn() = default;

    virtual void Draw(CDC* dc);

    CWnd* m_pOwner = nullptr;
    RECT m_rect{};
    COLORREF m_crBack = 0;
    COLORREF m_crText = 0;
    CString m_strCaption;
    CString m_strPrice;
    CString m_strVolume;
    bool m_bShowsPrice = false;

private:
    bool IsHot() const;
};
