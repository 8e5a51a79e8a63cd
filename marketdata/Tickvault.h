// The one object behind ITickvault: the current user, the listener set and its
// broadcasts, the commodity and contract model with its blocks, the connection
// state, the server clock and the orderly shutdown of the centre's threads.
//
// The contract stores, the quote session, the history task, the simulated
// real-time server of market replay and the user-file store are parts of their
// own; the centre owns or starts them and they call back through CTickvaultLinks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "marketdata/MarketModel.h"
#include "marketdata/QuoteLine.h"
#include "marketdata/TickvaultStall.h"
#include "marketdata/WebSession.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

class CBarSeries;
class CContractStoreMap;
class CContractStore;
class CSimRLTServer;
class CTickvaultLinks;
class CUserFileStore;

// The contract key "exchange breed month" of three parts.
std::string ComposeContractKey(const char* exchangeCode, const char* breedCode, const char* month);

class CTickvault : public ITickvault {
public:
    // The final status of a login whose quote-server connection failed.
    static constexpr const char* kQuoteConnectFailedText = "连接行情服务器失败";

    // The process-wide centre behind GetTickvault; the first call also creates
    // the "\log" folder and the contract-store map.
    static CTickvault& Instance();

    CTickvault();
    CTickvault(const CTickvault&) = delete;
    CTickvault& operator=(const CTickvault&) = delete;
    ~CTickvault() override;

    int AddListener(IDataCenterNotify* listener) override;
    int RemoveListener(IDataCenterNotify* listener) override;
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override;
    int RequestBars(IDataCenterNotify* listener, const DC_Contract* contract, int periodType, int periodCount,
                    DC_BarRequest* io, int wanted) override;
    int RequestBarsSince(IDataCenterNotify* listener, const DC_Contract* contract, int periodType, int periodCount,
                         int since, DC_BarRequest* io) override;
    int RefreshBars(const DC_Contract* contract, int periodType, int periodCount, DC_BarRequest* io) override;
    int GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out, const DC_Contract* contract) override;
    void Shutdown() override;
    int Login(DC_LoginInfo user) override;
    bool IsTradingTime(std::int64_t time, DC_Contract contract) override;
    int GetExchanges(DC_Exchange* out, int max) override;
    int GetBreeds(DC_Breed* out, int max, const char* exchangeCode) override;
    int GetBlockContracts(DC_Contract* out, int max, const char* blockName) override;
    bool FindContract(DC_Contract* out, const char* key) override;
    int GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char* breedCode) override;
    bool IsConnected() override;
    void Reconnect() override;
    std::int64_t GetServerTime(bool realClock) override;
    int SetReplay(std::int64_t start, int speed, std::int64_t endMark) override;
    int RequestBarsByDate(IDataCenterNotify* listener, const DC_Contract* contract, int date, int count,
                          int periodType, int periodCount) override;
    void GetWebLoginRequest(std::string* out, bool byToken) override;
    int CheckWebSession(bool keepAlive) override;
    DC_LoginInfo* GetUserInfo(DC_LoginInfo* out) override;
    void RequestSmsCode(std::string mobile) override;
    std::string GetBreedName(std::string breedCode) override;
    void Gunzip(const void* data, unsigned length, GunzipBuffer* out) override;
    bool UploadUserFile(std::string localPath, std::string remoteFolder, std::string* objectName) override;
    bool DownloadUserFile(std::string objectName, IFileDownloadNotify* notify, std::string* localPath) override;
    bool WaitUserFileUpload(std::string objectName, unsigned timeoutMs) override;
    void StopHistoryLoads() override;
    bool MakeContract(const char* breedCode, const char* month, DC_Contract* out) override;
    bool LoadHistoryBars(DC_Contract contract, int date, int periodType, int periodCount,
                         std::vector<DC_KData>* out) override;
    bool LoadDayTicks(DC_Contract contract, int date, std::vector<DC_Quote>* out) override;
    bool GetReplayState(int* position) override;
    void StepReplay(int seconds) override;
    bool IsReplayFinished() override;
    void DeliverHistory(const DC_HistoryResult& result) override;
    void ReportLoginResult(int code, CString text) override;
    void ApplyQuoteFields(std::string key, char** fields) override;
    // The router's way in: the same as ApplyQuoteFields without a copy of the
    // key for every quote line.
    void ApplyRoutedFields(const std::string& key, char** fields);
    // The same for a group of lines (IQuoteFieldsSink::ApplyQuoteGroup).
    void ApplyRoutedGroup(const std::string* keys, const QuoteLineText* lines, int count);
    void NotifyConnectionLost(const char* reason) override;

    // Used by the other parts of the centre.
    void BroadcastStatus(int code, CString text);
    void BroadcastDataReset(int kind, std::int64_t time);
    void ResetStores(std::int64_t time);
    void DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract* contract, int date, const DC_KData* bars,
                            int count, bool more);
    void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key);
    // A reload of a contract's base period for series that missed quotes.
    void RefillHistory(const DC_HistoryResult& result);
    // On every housekeeping pass: the held series of a contract whose trading
    // day changed since the last pass are loaded again.
    void CheckTradingDays();
    // The series of a base period hold their history without today's: their
    // open charts are told.
    void ReportDayMissing(const std::string& key, int baseType, int baseCount, int keyTag);
    // A reload or tick list of the contract failed: its day is asked for
    // again, with every held series and tick list, on the next pass; after
    // failures in a row the pause doubles, up to a minute.
    void RetryOnHousekeeping(const DC_Contract& contract);
    static constexpr DWORD kFirstRetryPauseMs = 2000;
    static constexpr DWORD kMaxRetryPauseMs = 60000;
    // On every housekeeping pass, while live and connected: those retries.
    void RetryMissingDays();
    // A feed that stops with its link open: a minute without any quote while
    // a subscribed contract is in a session of a day it quotes, unless the
    // server's answer for the contract's day shows a market that stands still
    // (CQuoteStallWatch), is a stall, and the link is given up as lost (told,
    // reconnected and reloaded as one). On every housekeeping pass, while
    // live and connected.
    void CheckQuoteStall();
    // A day's answer that came on the quote link, for the stall watch.
    void NoteDayAnswer(const std::string& key, const QuoteLineRec* lines, int count);
    // How often a silent link was found to be a quiet market and kept.
    int QuietMarketsKept() const { return m_stallWatch.QuietMarkets(); }
    CContractStore* FindStore(const DC_Contract& contract);
    void CollectListenedContracts(std::vector<DC_Contract>* out);

    bool LoadBreeds(const CString& json) { return m_model.LoadBreeds(json); }
    bool LoadContracts(const CString& json) { return m_model.LoadContracts(json); }
    void LoadMainContracts(const CString& json) { m_model.LoadMainContracts(json); }
    // The current list loaded at initialisation, kept for the return from replay.
    void KeepMainContractText(const CString& json);
    void ReloadMainContracts(bool saved, std::int64_t time);
    void ClearExchanges() { m_model.Clear(); }
    void CreateStoreMap();
    void AddToBlock(const CString& block, DC_Contract* contract) { m_model.AddToBlock(block, contract); }
    bool ReadLoginReply(const CString& reply);
    bool ConnectQuoteServer();
    // Run on the connecting thread once a new quote link is open, before the
    // centre notes it (the last step of a connection). For tests that hold
    // the thread there, as a busy machine may; none by default.
    static void SetLinkRenewalHook(std::function<void()> hook);

    CMarketModel& Model() { return m_model; }
    CWebSession& Web() { return m_web; }
    bool IsStopping() const { return m_stopping.load(); }
    CString LastError() const;
    bool StoresWereReset() const { return m_storesWereReset.load(); }

private:
    static void RunLinkRenewalHook();
    // The web login was made anew (a login, a login by token).
    static void NoteLoginRenewed();
    void LoginThread();
    void InitThread();
    void StartInitThread();
    // After a reconnection: every held series and tick list, and the day's
    // quotes kept for them, are loaded again.
    void RefillHeldSeries();
    // dayLost: the series missed trades of the day (an outage, a change of
    // day); a retry after a failed reload does not say so of every series.
    void RefillStore(CContractStore& store, bool dayLost);
    bool LacksDay(const std::string& key, int baseType, int baseCount);
    // The trading day a store's series are first held on, unless known: a
    // series made just before the day changes is loaded again too.
    void NoteHeldDay(CContractStore& store);
    void StartThreadOf(void (CTickvault::*body)());
    void JoinLoginThreads(DWORD waitMs);
    void ResubscribeAll();
    void StopSimulatedServer();
    // The store of a bar request and its series, created on first use.
    CBarSeries* FindOrCreateSeries(CContractStore& store, int periodType, int periodCount, int keyTag);
    int PrepareBarRequest(IDataCenterNotify* listener, const DC_Contract* contract, int& periodType, int& periodCount,
                          DC_BarRequest* io, CContractStore*& store);

    DC_LoginInfo m_user;
    mutable std::mutex m_userLock;  // the user record and the last error
    CString m_lastError;
    std::atomic<bool> m_storesWereReset{false};
    std::atomic<bool> m_connected{false};
    std::set<IDataCenterNotify*> m_listeners;
    std::unique_ptr<CTickvaultLinks> m_links;   // what the centre's parts call back through
    std::unique_ptr<CSimRLTServer> m_sim;       // the quote source of market replay
    std::mutex m_replayLock;                    // one replay command at a time
    std::int64_t m_replayStart = 0;             // the start of the last SetReplay
    CContractStoreMap* m_storeMap = nullptr;    // owned; created with the centre, deleted by Shutdown
    std::unique_ptr<CUserFileStore> m_userFiles;
    std::atomic<bool> m_stopping{false};
    CRITICAL_SECTION m_listenerLock;  // the listener set and the connected flag; held during broadcasts
    CMarketModel m_model;
    CString m_mainContractText;
    CWebSession m_web;
    std::mutex m_heldDaysLock;
    std::map<std::string, int> m_heldDays;  // contract key -> trading day of the last pass
    struct DayRetry {
        int Failures = 0;  // in a row
        DWORD Due = 0;     // tick count from which the next pass asks again
        bool Waiting = false;
    };
    std::map<std::string, DayRetry> m_dayRetries;  // by contract key, under m_heldDaysLock
    // The base periods (contract key, base type, base count) whose series
    // lack trades of the day until a reload brings them, under m_heldDaysLock.
    std::set<std::tuple<std::string, int, int>> m_dayLacking;
    std::mutex m_threadsLock;
    std::vector<std::unique_ptr<CThread>> m_loginThreads;
    CQuoteStallWatch m_stallWatch;
};
