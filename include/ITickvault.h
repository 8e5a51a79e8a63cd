// The boundary of the market-data centre: the one exported entry point, the
// centre interface in its fixed slot order and the two callback interfaces.
// Required: every floor from common/ up calls GetTickvault, which the program
// supplies by linking libTickvault.so (a test program links a fake centre
// instead); it never answers null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "include/Export.h"
#include "platform/base/CString.h"

// Results of the centre's operations.
enum DC_Result {
    DC_OK = 0,         // done; a snapshot or the bars were copied
    DC_ACCEPTED = 1,   // accepted; the answer follows through IDataCenterNotify
    DC_FAILED = -1,    // null or unknown contract, or the centre is stopping
};

// Status codes of IDataCenterNotify::OnStatus.
enum DC_StatusCode {
    DC_STATUS_PROGRESS = 0,
    DC_STATUS_READY = 1,
    DC_STATUS_LOGIN_FAILED = -1,
    DC_STATUS_CONTRACTS_FAILED = -2,
    DC_STATUS_STORAGE_FAILED = -3,
    DC_STATUS_HISTORY_FAILED = -6,
};

// Flags of IDataCenterNotify::OnBars: the series took its history, or the
// history request failed and the notice carries only the bars it had, or the
// series holds its history without today's (the day's quotes did not come;
// the centre asks for them again, and a ready notice follows them), or the
// history service refused the request.
enum DC_BarsFlag {
    DC_BARS_READY = 0,
    DC_BARS_FAILED = -1,
    DC_BARS_DAY_MISSING = -2,
    // The history service refused the request (it knows no login of this
    // program any more): nothing comes until the user logs in again.
    DC_BARS_REFUSED = -3,
};

// Answers of ITickvault::CheckWebSession.
enum DC_WebSession {
    DC_SESSION_OK = 0,
    DC_SESSION_ELSEWHERE = 1,  // the account was logged in elsewhere
    DC_SESSION_NO_ANSWER = 2,  // no valid answer, or the keep-alive was refused
    DC_SESSION_EXPIRED = 3,    // the login by token was refused: the user must log in again
};

// Every listener carries this marker in its first data member while alive.
constexpr int DC_LISTENER_MARKER = 563041;

// What the history task hands to the bar series of a contract.
struct DC_HistoryResult {
    bool Error = false;
    std::string Key;
    int BaseType = 0;
    int BaseCount = 0;
    int KeyTag = 0;
    std::vector<DC_KData> Bars;  // oldest first, in the base period
    bool NoMore = false;
    // In market replay, the minute from which the replayed quotes build the
    // bars: the history ends before it. 0 otherwise.
    std::int64_t ReplayFrom = 0;
    // The answer to a series that asked for its newest bars (it had none).
    bool Newest = false;
    // A reload built from the day's quotes: the last of them (TradingDay 0
    // when it had none).
    DC_Quote Covered{};
    // Built without the day's quotes, which came too late: a reload built
    // with them follows, and the series keep the live quotes until it.
    bool DayToFollow = false;
    // With Error: the history service refused, the login lapsed.
    bool Refused = false;
};

// Callbacks of the centre. Every operation runs on a centre thread while the
// sender holds its lock: a listener copies what it gets under its own lock and
// posts a window message; it never adds or removes itself from inside a call.
class IDataCenterNotify {
public:
    virtual int OnQuote(int reserved, const DC_ContractQuote* quote) = 0;
    virtual int OnBars(int flag, const DC_BarsNotice* notice) = 0;
    virtual void OnStatus(int code, const char* text) = 0;
    virtual void OnConnectionLost(const char* reason) = 0;
    virtual void OnTraces(const DC_ContractQuote* quote) = 0;
    virtual void OnDataReset(int kind, std::int64_t time) = 0;
    virtual void OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more) = 0;
    virtual bool IsAlive() = 0;
    virtual bool WantsEarlyQuotes() = 0;
    virtual ~IDataCenterNotify() = default;
};

// Answer of a finished user-file download; runs on the download worker.
class IFileDownloadNotify {
public:
    virtual void OnFileDownloaded(int result, std::string objectName, std::string localPath) = 0;

protected:
    ~IFileDownloadNotify() = default;
};

// The centre. Slot order is fixed; no operation throws.
class ITickvault {
public:
    virtual int AddListener(IDataCenterNotify* listener) = 0;
    virtual int RemoveListener(IDataCenterNotify* listener) = 0;
    virtual int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out, int subscribe) = 0;
    virtual int RequestBars(IDataCenterNotify* listener, const DC_Contract* contract, int periodType, int periodCount,
                            DC_BarRequest* io, int wanted) = 0;
    virtual int RequestBarsSince(IDataCenterNotify* listener, const DC_Contract* contract, int periodType, int periodCount,
                                 int since, DC_BarRequest* io) = 0;
    virtual int RefreshBars(const DC_Contract* contract, int periodType, int periodCount, DC_BarRequest* io) = 0;
    virtual int GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out, const DC_Contract* contract) = 0;
    virtual void Shutdown() = 0;
    virtual int Login(DC_LoginInfo user) = 0;
    virtual bool IsTradingTime(std::int64_t time, DC_Contract contract) = 0;
    virtual int GetExchanges(DC_Exchange* out, int max) = 0;
    virtual int GetBreeds(DC_Breed* out, int max, const char* exchangeCode) = 0;
    virtual int GetBlockContracts(DC_Contract* out, int max, const char* blockName) = 0;
    virtual bool FindContract(DC_Contract* out, const char* key) = 0;
    virtual int GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char* breedCode) = 0;
    virtual bool IsConnected() = 0;
    virtual void Reconnect() = 0;
    virtual std::int64_t GetServerTime(bool realClock) = 0;
    virtual int SetReplay(std::int64_t start, int speed, std::int64_t endMark) = 0;
    virtual int RequestBarsByDate(IDataCenterNotify* listener, const DC_Contract* contract, int date, int count,
                                  int periodType, int periodCount) = 0;
    virtual void GetWebLoginRequest(std::string* out, bool byToken) = 0;
    virtual int CheckWebSession(bool keepAlive) = 0;
    virtual DC_LoginInfo* GetUserInfo(DC_LoginInfo* out) = 0;
    virtual void RequestSmsCode(std::string mobile) = 0;
    virtual std::string GetBreedName(std::string breedCode) = 0;
    virtual void Gunzip(const void* data, unsigned length, GunzipBuffer* out) = 0;
    virtual bool UploadUserFile(std::string localPath, std::string remoteFolder, std::string* objectName) = 0;
    virtual bool DownloadUserFile(std::string objectName, IFileDownloadNotify* notify, std::string* localPath) = 0;
    virtual bool MakeContract(const char* breedCode, const char* month, DC_Contract* out) = 0;
    virtual bool LoadHistoryBars(DC_Contract contract, int date, int periodType, int periodCount,
                                 std::vector<DC_KData>* out) = 0;
    virtual bool LoadDayTicks(DC_Contract contract, int date, std::vector<DC_Quote>* out) = 0;
    virtual bool GetReplayState(int* position) = 0;
    virtual void StepReplay(int seconds) = 0;
    virtual bool IsReplayFinished() = 0;
    virtual void DeliverHistory(const DC_HistoryResult& result) = 0;
    virtual ~ITickvault() = default;
    virtual void ReportLoginResult(int code, CString text) = 0;
    virtual void ApplyQuoteFields(std::string key, char** fields) = 0;
    virtual void NotifyConnectionLost(const char* reason) = 0;
    // After the fixed operations: waits up to timeoutMs for the end of the
    // upload that UploadUserFile started under objectName. True only when the
    // store confirmed that it holds the object; false when the upload failed,
    // did not end in time or was never started. UploadUserFile itself answers
    // at once, so a caller that must not name an object the store lacks asks
    // here before it does.
    virtual bool WaitUserFileUpload(std::string objectName, unsigned timeoutMs)
    {
        (void)objectName;
        (void)timeoutMs;
        return false;
    }
    // Ends the history loads under way (LoadHistoryBars and LoadDayTicks
    // answer false at once) and refuses later ones; the rest of the centre
    // works on until Shutdown. The program's end calls it before it waits
    // for its own threads that load history.
    virtual void StopHistoryLoads() {}
};

// The process-wide centre; built by the first call, never deleted by callers.
extern "C" WQ_EXPORT ITickvault* GetTickvault();
