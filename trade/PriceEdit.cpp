#include "trade/PriceEdit.h"

#include "trade/TradeResources.h"

void CPriceEdit::OnSetFocus(CWnd* oldWnd)
{
    CEdit::OnSetFocus(oldWnd);
    // The user enters the edit from another window of its own window (a
    // click, Tab). The focus that comes back to it as its window becomes
    // active again (after a box of the program closed, from another window
    // or program) is no entry: a typed price stays.
    const bool entered = oldWnd && oldWnd != this && oldWnd->GetSafeHwnd() &&
                         oldWnd->GetTopLevelParent() == GetTopLevelParent();
    if (!entered)
        return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(UM_PRICE_EDIT_FOCUS, 0, 0);
}
