#include "trade/PriceEdit.h"

#include "trade/TradeResources.h"

void CPriceEdit::OnSetFocus(CWnd* oldWnd)
{
    CEdit::OnSetFocus(oldWnd);
    if (CWnd* parent = GetParent())
        parent->PostMessage(UM_PRICE_EDIT_FOCUS, 0, 0);
}
