/*
 * Gives the chart clock from the market-data centre's server time, or 0 without a centre.
 */
#include "quotes/TimeServer.h"

#include "include/ITickvault.h"

std::int64_t CTimeServer::Now()
{
    ITickvault* centre = GetTickvault();
    return centre ? centre->GetServerTime(false) : 0;
}

CTimeServer& CTimeServer::Instance()
{
    static CTimeServer server;
    return server;
}
