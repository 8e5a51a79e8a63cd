/*
 * Forwards the callbacks of the centre's parts: most calls go to the owning CTickvault through
 * m_centre, and the rest to the process-wide instances of the history task, the history centre,
 * the quote source and the router. Most methods only pass their arguments on. A few add a step:
 * FetchCloudCredentials checks the web session again before calling a refusal a lapsed login,
 * GetDayQuotes turns a late answer into 1, LoadDayTicks answers -1 without a downloader,
 * ReadSnapshot reads a quote by subscribing, and a network start failure ends the process.
 */
#include "marketdata/TickvaultLinks.h"

#include <cstdlib>

#include "common/Log.h"
#include "marketdata/ServerClock.h"
#include "marketdata/Tickvault.h"
#include "platform/ui/MessageBox.h"

void CTickvaultLinks::RequestTickHistory(const DC_Contract& contract)
{
    CHisDataTask::Instance()->QueueTicks(contract);
}

std::int64_t CTickvaultLinks::FetchServerTime(const std::atomic<bool>* cancel)
{
    // The leading :: picks the free function; without it the name would find this member and call
    // itself forever.
    return ::FetchServerTime(cancel);
}

void CTickvaultLinks::SetServerTimeOffset(int offset)
{
    SetServerClockOffset(offset);
}

void CTickvaultLinks::ReportLoginResult(int code, CString text)
{
    m_centre.ReportLoginResult(code, text);
}

void CTickvaultLinks::NotifyConnectionLost(const char* reason)
{
    m_centre.NotifyConnectionLost(reason);
}

void CTickvaultLinks::ApplyLiveLine(const char* lineKey, char** fields)
{
    CHisDataCenter::Instance()->ApplyLiveLine(lineKey, fields);
}

bool CTickvaultLinks::TakesLiveLines()
{
    return CHisDataCenter::Instance()->KeepsAnyDay();
}

void CTickvaultLinks::ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey)
{
    // One day's answer feeds two consumers: the centre's stall watch first, then the history
    // centre.
    m_centre.NoteDayAnswer(contractKey, lines, count);
    CHisDataCenter::Instance()->ApplyDayLines(lines, count, contractKey);
}

void CTickvaultLinks::ApplyQuoteFields(const std::string& key, char** fields)
{
    m_centre.ApplyRoutedFields(key, fields);
}

void CTickvaultLinks::ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count)
{
    m_centre.ApplyRoutedGroup(keys, lines, count);
}

bool CTickvaultLinks::FetchCloudCredentials(CloudGrant grant, CloudCredentials* out)
{
    if (m_centre.Web().FetchCredentials(grant, out))
        return true;
    // A false status is a lapsed login only when the service no longer knows
    // the session; one that still keeps it alive refused for another reason
    // (a busy service), a failure like any other, and nobody is sent to log in.
    if (out && out->Refused && m_centre.CheckWebSession(true) == DC_SESSION_OK)
        out->Refused = false;
    return false;
}

void CTickvaultLinks::RequestDayQuotes(const DC_Contract& contract)
{
    CRAQutoData::Instance()->RequestDayQuotes(&contract);
}

void CTickvaultLinks::SubscribeDayQuotes(const DC_Contract& contract)
{
    // The subscription is made in the name of the history centre, through the address of its
    // requester id, not through a listener.
    CRAQutoData::Instance()->Subscribe(&contract, &CHisDataCenter::kRequesterId);
}

std::string CTickvaultLinks::ContractKeyOfLine(const char* lineKey, char* const* fields)
{
    return CRAQutoData::Instance()->ContractKeyOfLine(lineKey, fields);
}

std::int64_t CTickvaultLinks::ServerTime()
{
    return m_centre.GetServerTime(true);
}

bool CTickvaultLinks::IsStopping()
{
    return m_centre.IsStopping();
}

bool CTickvaultLinks::ReadSnapshot(const DC_Contract& contract, DC_Quote* out)
{
    DC_ContractQuote snapshot;
    // No listener is passed and the subscribe flag is 1, so reading a snapshot also asks for the
    // contract's quotes. Only the Quote part of the answer is copied; on any status but DC_OK, out
    // is left unchanged.
    if (m_centre.SubscribeQuote(nullptr, &contract, &snapshot, 1) != DC_OK)
        return false;
    *out = snapshot.Quote;
    return true;
}

void CTickvaultLinks::OnHousekeepingPass()
{
    // The three checks run in this order on every pass. The retries and the stall check act only
    // while the centre is live and connected.
    m_centre.CheckTradingDays();
    m_centre.RetryMissingDays();
    m_centre.CheckQuoteStall();
}

void CTickvaultLinks::ReportDayMissing(const std::string& key, int baseType, int baseCount, int keyTag)
{
    m_centre.ReportDayMissing(key, baseType, baseCount, keyTag);
}

void CTickvaultLinks::RetryOnHousekeeping(const DC_Contract& contract)
{
    m_centre.RetryOnHousekeeping(contract);
}

void CTickvaultLinks::RefillHistory(const DC_HistoryResult& result)
{
    m_centre.RefillHistory(result);
}

void CTickvaultLinks::DeliverHistory(const DC_HistoryResult& result)
{
    m_centre.DeliverHistory(result);
}

void CTickvaultLinks::DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key)
{
    m_centre.DeliverTickHistory(error, quotes, key);
}

void CTickvaultLinks::DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract* contract, int date,
                                         const DC_KData* bars, int count, bool more)
{
    m_centre.DeliverHistoryBars(listener, contract, date, bars, count, more);
}

void CTickvaultLinks::AddListener(IDataCenterNotify* listener)
{
    m_centre.AddListener(listener);
}

void CTickvaultLinks::RemoveListener(IDataCenterNotify* listener)
{
    m_centre.RemoveListener(listener);
}

void CTickvaultLinks::ReportNetworkStartFailure()
{
    // MessageBox blocks until the user closes it; the process then ends with status 1.
    WriteLog("初始化网络端口失败");
    ::MessageBox(nullptr, "初始化网络端口失败", "", MB_OK);
    std::exit(1);
}

CContractStore* CTickvaultLinks::FindReplayStore(const DC_Contract& contract)
{
    // Replay uses the same store lookup as the centre's own requests.
    return m_centre.FindStore(contract);
}

void CTickvaultLinks::CollectListenedContracts(std::vector<DC_Contract>* out)
{
    m_centre.CollectListenedContracts(out);
}

void CTickvaultLinks::ResetStores(std::int64_t time)
{
    m_centre.ResetStores(time);
}

void CTickvaultLinks::BroadcastDataReset(int kind, std::int64_t time)
{
    m_centre.BroadcastDataReset(kind, time);
}

int CTickvaultLinks::GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day,
                                  std::int64_t answeredSince, std::int64_t* askedAt)
{
    // An answer that came late is still awaited: a replay of today that
    // went on without it would play none of the day before the present.
    const int answer = CHisDataCenter::Instance()->GetDayQuotes(contract, out, day, answeredSince, askedAt);
    // Only kDayQuotesLate is rewritten, to 1; every other answer from the history centre passes
    // through as it is.
    return answer == CHisDataCenter::kDayQuotesLate ? 1 : answer;
}

int CTickvaultLinks::LoadDayTicks(const DC_Contract& contract, int day, DC_DayTicks* out)
{
    CHisDownloader* downloader = CHisDataCenter::Instance()->Downloader();
    // Before the history centre has a downloader, every load fails with -1.
    return downloader ? downloader->LoadDayTicks(&contract, day, out) : -1;
}

void CTickvaultLinks::SetReplayClock(std::int64_t clock)
{
    CHisDataTask::Instance()->SetReplayClock(clock);
}

void CTickvaultLinks::ClearReplayClock()
{
    CHisDataTask::Instance()->ClearReplayClock();
}

std::int64_t CTickvaultLinks::HistoryNow()
{
    return CHisDataTask::Instance()->Now();
}

std::int64_t CTickvaultLinks::ServerNow()
{
    // This is the same real clock that ServerTime returns.
    return m_centre.GetServerTime(true);
}

bool CTickvaultLinks::IsSimulatedMode()
{
    // True only while the router is in its simulated mode; any other mode counts as live.
    return CRLTRoter::Instance()->GetMode() == CRLTRoter::kModeSimulated;
}
