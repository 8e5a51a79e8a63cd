/*
 * Runs one bar request at a time for a chart and relays the centre's notifications to the chart's
 * sink. A request first clears the previous one: it drops the sink, leaves the centre and
 * unsubscribes the old contract. It then records the contract, sink and period under the state
 * lock and asks the centre for bars and quotes. Each notification checks, under that same lock,
 * that it belongs to the current contract and period. Bar notices set the ready flag, and once the
 * client is ready each newer quote prompts the sink to read again.
 */
#include "common/HisDataClient.h"

#include "common/ContractKey.h"
#include "include/DC_Period.h"

void IHisDataNotify::OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) {}

// By default a history without today's bars counts as complete.
void IHisDataNotify::OnDayMissing(const DC_Contract* contract, const DC_KData* bars, int count)
{
    OnHistory(contract, true, bars, count);
}

// A refusal of a series that was complete is passed on as a day-missing notice; any other refusal
// is passed on as an incomplete history.
void IHisDataNotify::OnRefused(const DC_Contract* contract, bool complete, const DC_KData* bars, int count)
{
    if (complete)
        OnDayMissing(contract, bars, count);
    else
        OnHistory(contract, false, bars, count);
}

CHisDataClient::CHisDataClient()
{
    InitializeCriticalSection(&m_requestLock);
    InitializeCriticalSection(&m_lock);
}

CHisDataClient::~CHisDataClient()
{
    // Leaves the centre and drops the sink before the locks are deleted.
    Reset();
    DeleteCriticalSection(&m_lock);
    DeleteCriticalSection(&m_requestLock);
}

int CHisDataClient::RequestByCount(const DC_Contract* contract, int count, IHisDataNotify* sink, int periodType,
                                   int periodCount)
{
    // A contract without a month is refused before anything is cleared, so the running request
    // goes on.
    if (!contract || contract->Month[0] == '\0')
        return -1;
    CScopeLock request(m_requestLock);
    // Clearing comes first, so the previous contract is unsubscribed before Begin overwrites it.
    ResetRequest();
    Begin(*contract, sink, periodType, periodCount);
    DC_Contract current = *contract;
    ITickvault* centre = GetTickvault();
    centre->AddListener(this);
    // Bars that are available at once are written into m_request; a result of 1 means they follow
    // through OnBars.
    int result = centre->RequestBars(this, &current, periodType, periodCount, &m_request, count);
    DC_ContractQuote buffer{};
    // Quote notices for this contract reach OnQuote, which passes them on only once m_ready is
    // set.
    centre->SubscribeQuote(this, &current, &buffer, 1);
    // Only an immediate result marks the history ready here; otherwise OnBars sets the flag when
    // the notice arrives.
    if (result == 0) {
        CScopeLock lock(m_lock);
        m_ready = true;
    }
    return result;
}

int CHisDataClient::RequestByDate(const DC_Contract* contract, int date, int count, IHisDataNotify* sink,
                                  int periodType, int periodCount)
{
    CScopeLock request(m_requestLock);
    if (!contract || contract->Month[0] == '\0')
        return -1;
    ResetRequest();
    Begin(*contract, sink, periodType, periodCount);
    DC_Contract current = *contract;
    ITickvault* centre = GetTickvault();
    centre->AddListener(this);
    // No quote subscription and no ready flag: by-date results reach the sink only through
    // OnHistoryBars.
    return centre->RequestBarsByDate(this, &current, date, count, periodType, periodCount);
}

void CHisDataClient::Reset()
{
    CScopeLock request(m_requestLock);
    ResetRequest();
}

void CHisDataClient::Begin(const DC_Contract& contract, IHisDataNotify* sink, int periodType, int periodCount)
{
    m_request.Contract = contract;
    // The fields that notifications read are set together under the state lock, so a notice never
    // sees a new sink paired with the old contract.
    CScopeLock lock(m_lock);
    m_sink = sink;
    m_periodType = periodType;
    m_periodCount = periodCount;
    m_contract = contract;
}

// The sink is dropped first, under the state lock, so that no notification
// reaches it once this returns; the centre is then called without that lock.
void CHisDataClient::ResetRequest()
{
    DC_Contract previous;
    {
        CScopeLock lock(m_lock);
        m_sink = nullptr;
        m_lastVolume = 0;
        m_lastTradingDay = 0;
        // The old contract is saved so that its quote can be unsubscribed after the state lock is
        // released.
        previous = m_contract;
    }
    ITickvault* centre = GetTickvault();
    centre->RemoveListener(this);
    // A null buffer with a count of 0 ends the quote subscription of the previous contract.
    centre->SubscribeQuote(this, &previous, nullptr, 0);
    m_request.Bars.clear();
    m_request.Count = 0;
    CScopeLock lock(m_lock);
    // With m_ready false, quotes stop reaching the sink until a new history is ready.
    m_contract = DC_Contract{};
    m_ready = false;
}

DC_Contract CHisDataClient::CurrentContract()
{
    CScopeLock lock(m_lock);
    return m_contract;
}

int CHisDataClient::OnQuote(int, const DC_ContractQuote* quote)
{
    if (!quote)
        return 1;
    CScopeLock lock(m_lock);
    if (!m_ready)
        return 1;
    // Within one trading day the volume only grows, so a smaller volume marks an older quote:
    // after 1500, a quote with 1400 is skipped.
    if (quote->Quote.TradingDay == m_lastTradingDay && quote->Quote.Volume < m_lastVolume)
        return 0;  // an older quote than the last one seen
    m_lastTradingDay = quote->Quote.TradingDay;
    m_lastVolume = quote->Quote.Volume;
    if (!m_contract.Breed)
        return -1;
    if (m_sink)
        m_sink->OnHistory(&m_contract, true, nullptr, 0);
    return 1;
}

// Series are kept under their normalised period (two hours are 120 minutes,
// the intraday chart reads one-minute bars), so both sides are compared in
// that form.
bool CHisDataClient::Matches(const DC_BarsNotice& notice) const
{
    // The keys are built from copies because GetContractKey may write into the contract it is
    // given.
    DC_Contract mine = m_contract;
    DC_Contract theirs = notice.Contract;
    if (!mine.Breed || GetContractKey(mine) != GetContractKey(theirs) || notice.KeyTag != m_contract.KeyTag)
        return false;
    int wantType = m_periodType;
    int wantCount = m_periodCount;
    NormalizePeriod(wantType, wantCount);
    int gotType = notice.PeriodType;
    int gotCount = notice.PeriodCount;
    NormalizePeriod(gotType, gotCount);
    return wantType == gotType && wantCount == gotCount;
}

int CHisDataClient::OnBars(int flag, const DC_BarsNotice* notice)
{
    if (!notice)
        return 0;
    CScopeLock lock(m_lock);
    // Notices for another contract, key tag or period are ignored and answered with 0.
    if (!Matches(*notice))
        return 0;
    // A failed history request (flag DC_BARS_FAILED) answers the clients that
    // wait; one whose bars are already complete stays ready and re-reads.
    // Bars without today's are a history all the same: live quotes go on.
    m_ready = m_ready || flag == DC_BARS_READY || flag == DC_BARS_DAY_MISSING;
    if (!m_sink)
        return 1;
    if (flag == DC_BARS_DAY_MISSING)
        m_sink->OnDayMissing(&m_contract, notice->Bars, notice->Count);
    else if (flag == DC_BARS_REFUSED)
        m_sink->OnRefused(&m_contract, m_ready, notice->Bars, notice->Count);
    else
        m_sink->OnHistory(&m_contract, m_ready, notice->Bars, notice->Count);
    return 1;
}

void CHisDataClient::OnDataReset(int kind, std::int64_t time)
{
    CScopeLock lock(m_lock);
    // After a reset the volume check starts over, so the first quote that follows is never taken
    // as older.
    m_lastVolume = 0;
    m_lastTradingDay = 0;
    if (m_sink)
        m_sink->OnReset(kind, time);
}

void CHisDataClient::OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more)
{
    CScopeLock lock(m_lock);
    // By-date results are forwarded without Matches, whatever contract they carry.
    if (m_sink)
        m_sink->OnHistoryBars(contract, date, bars, count, more);
}
