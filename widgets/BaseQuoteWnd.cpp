/*
 * The base stores a non-null contract and ignores period changes.
 */
#include "widgets/BaseQuoteWnd.h"

void CBaseQuoteWnd::SetContract(const DC_Contract* contract, bool)
{
    if (contract)
        Contract = *contract;
}

void CBaseQuoteWnd::SetPeriod(const int[2], bool)
{
}
