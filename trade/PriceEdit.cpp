#include "trade/PriceEdit.h"

#include "trade/TradeResources.h"

void CPriceEdit::OnSetFocus(CWnd* oldWnd)
{
    CEdit::OnSetFocus(oldWnd);
    // The user enters the edit from another window that is still there (a
    // click, Tab). The focus that comes back to it with its window (after a
    // box of the program closed, or from another program) is no entry: a
    // typed price stays.
    const bool entered = oldWnd && oldWnd != this && oldWnd->GetSafeHwnd() && oldWnd->IsWindowVisible();
    if (!entered)
        return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(UM_PRICE_EDIT_FOCUS, 0, 0);
}
