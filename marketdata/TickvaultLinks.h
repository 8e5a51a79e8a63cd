// The centre's side of the interfaces its parts call back through: the store
// map and its stores, the quote session and the router, the history-data
// centre and the history task. Each call is forwarded to the one centre.
#pragma once

#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/SimRLTServer.h"

class CTickvault;

// One object implements every host interface, so each part holds a pointer to the same links;
// ConnectQuoteServer hands the quote session m_links.get() as its host before it connects.
class CTickvaultLinks : public IStoreMapHost,
                        public IQuoteSessionHost,
                        public IQuoteFieldsSink,
                        public IHisDataHost,
                        public IHisTaskHost,
                        public ISimServerHost {
public:
    // The centre is referenced, not owned, so it must stay alive for as long as any part can still
    // call back through these links.
    explicit CTickvaultLinks(CTickvault& centre) : m_centre(centre) {}

    // Store map and stores.
    void RequestTickHistory(const DC_Contract& contract) override;
    std::int64_t FetchServerTime(const std::atomic<bool>* cancel) override;
    void SetServerTimeOffset(int offset) override;
    void OnHousekeepingPass() override;

    // Quote session and router.
    void ReportLoginResult(int code, CString text) override;
    void NotifyConnectionLost(const char* reason) override;
    void ApplyLiveLine(const char* lineKey, char** fields) override;
    bool TakesLiveLines() override;
    void ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey) override;
    void ApplyQuoteFields(const std::string& key, char** fields) override;
    void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count) override;

    // History-data centre.
    bool FetchCloudCredentials(CloudGrant grant, CloudCredentials* out) override;
    void RequestDayQuotes(const DC_Contract& contract) override;
    void SubscribeDayQuotes(const DC_Contract& contract) override;
    std::string ContractKeyOfLine(const char* lineKey, char* const* fields) override;
    std::int64_t ServerTime() override;

    // History task.
    bool IsStopping() override;
    bool ReadSnapshot(const DC_Contract& contract, DC_Quote* out) override;
    void DeliverHistory(const DC_HistoryResult& result) override;
    // The centre's RefillHistory works under the store's data lock. On success it replaces each
    // series that accepts the bars and clears the day-lacking mark. On error it cancels the
    // matching series' refill and tells their charts only if the day was marked lacking.
    void RefillHistory(const DC_HistoryResult& result) override;
    void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key) override;
    // On the centre's side, keyTag 1 records the day as lacking for that base, so that a later
    // failed reload of it still reaches the charts.
    void ReportDayMissing(const std::string& key, int baseType, int baseCount, int keyTag) override;
    // The centre keeps one pending retry per contract key; a second failure while it waits adds
    // nothing. The first retry comes on the next pass, then the pause doubles, for example
    // Failures 3 gives kFirstRetryPauseMs << 2, capped at kMaxRetryPauseMs.
    void RetryOnHousekeeping(const DC_Contract& contract) override;
    void DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract* contract, int date, const DC_KData* bars,
                            int count, bool more) override;
    void AddListener(IDataCenterNotify* listener) override;
    void RemoveListener(IDataCenterNotify* listener) override;
    // The login thread ends a failed quote connection with DC_STATUS_LOGIN_FAILED, so a login
    // dialog never waits without a final status.
    void ReportNetworkStartFailure() override;

    // Simulated real-time server.
    CContractStore* FindReplayStore(const DC_Contract& contract) override;
    void CollectListenedContracts(std::vector<DC_Contract>* out) override;
    void ResetStores(std::int64_t time) override;
    void BroadcastDataReset(int kind, std::int64_t time) override;
    int GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day, std::int64_t answeredSince,
                     std::int64_t* askedAt) override;
    int LoadDayTicks(const DC_Contract& contract, int day, DC_DayTicks* out) override;
    void SetReplayClock(std::int64_t clock) override;
    void ClearReplayClock() override;
    std::int64_t HistoryNow() override;
    std::int64_t ServerNow() override;
    bool IsSimulatedMode() override;

private:
    CTickvault& m_centre;
};
