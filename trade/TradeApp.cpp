/*
 * InitInstance returns TRUE and does nothing else, so loading succeeds.
 */
#include "trade/TradeApp.h"

BOOL CTradeApp::InitInstance()
{
    return TRUE;
}
