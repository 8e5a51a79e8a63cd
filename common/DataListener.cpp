/*
 * Default handlers of the data-centre listener. Quote and bar notices return 0, the other notices
 * do nothing, and early quotes are declined. IsAlive holds only while the marker set at
 * construction is still in place.
 */
#include "common/DataListener.h"

int CDataListener::OnQuote(int, const DC_ContractQuote*)
{
    return 0;
}

int CDataListener::OnBars(int, const DC_BarsNotice*)
{
    return 0;
}

void CDataListener::OnStatus(int, const char*) {}

void CDataListener::OnConnectionLost(const char*) {}

void CDataListener::OnTraces(const DC_ContractQuote*) {}

void CDataListener::OnDataReset(int, std::int64_t) {}

void CDataListener::OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) {}

bool CDataListener::IsAlive()
{
    return m_marker == DC_LISTENER_MARKER;
}

bool CDataListener::WantsEarlyQuotes()
{
    return false;
}
