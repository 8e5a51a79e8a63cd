// A centre that answers every operation as an empty centre would; tests
// derive from it and override what they watch.
#pragma once

#include "include/ITickvault.h"

// Every override ignores its arguments. The subscription, bar, trace and replay requests return
// -1, while the listener, login, list and session calls return 0 and the lookups, loads and file
// transfers return false. A derived test overrides only the calls it observes.
class StubTickvault : public ITickvault {
public:
    int AddListener(IDataCenterNotify*) override { return 0; }
    int RemoveListener(IDataCenterNotify*) override { return 0; }
    int SubscribeQuote(IDataCenterNotify*, const DC_Contract*, DC_ContractQuote*, int) override { return -1; }
    int RequestBars(IDataCenterNotify*, const DC_Contract*, int, int, DC_BarRequest*, int) override { return -1; }
    int RequestBarsSince(IDataCenterNotify*, const DC_Contract*, int, int, int, DC_BarRequest*) override { return -1; }
    int RefreshBars(const DC_Contract*, int, int, DC_BarRequest*) override { return -1; }
    int GetTraces(IDataCenterNotify*, std::vector<DC_TraceData>*, const DC_Contract*) override { return -1; }
    void Shutdown() override {}
    int Login(DC_LoginInfo) override { return 0; }
    // This always returns true, so code that checks trading hours goes on as if the market were
    // open.
    bool IsTradingTime(std::int64_t, DC_Contract) override { return true; }
    int GetExchanges(DC_Exchange*, int) override { return 0; }
    int GetBreeds(DC_Breed*, int, const char*) override { return 0; }
    int GetBlockContracts(DC_Contract*, int, const char*) override { return 0; }
    bool FindContract(DC_Contract*, const char*) override { return false; }
    int GetContracts(DC_Contract*, int, const char*, const char*) override { return 0; }
    // This always reports no connection, while Reconnect below does nothing, so the state never
    // changes.
    bool IsConnected() override { return false; }
    void Reconnect() override {}
    std::int64_t GetServerTime(bool) override { return 0; }
    int SetReplay(std::int64_t, int, std::int64_t) override { return -1; }
    int RequestBarsByDate(IDataCenterNotify*, const DC_Contract*, int, int, int, int) override { return -1; }
    void GetWebLoginRequest(std::string*, bool) override {}
    int CheckWebSession(bool) override { return 0; }
    // The caller's buffer comes back as it was passed, with nothing written into it.
    DC_LoginInfo* GetUserInfo(DC_LoginInfo* out) override { return out; }
    void RequestSmsCode(std::string) override {}
    std::string GetBreedName(std::string) override { return std::string(); }
    // The output buffer is left as the caller passed it, whatever the input.
    void Gunzip(const void*, unsigned, GunzipBuffer*) override {}
    bool UploadUserFile(std::string, std::string, std::string*) override { return false; }
    bool DownloadUserFile(std::string, IFileDownloadNotify*, std::string*) override { return false; }
    bool MakeContract(const char*, const char*, DC_Contract*) override { return false; }
    bool LoadHistoryBars(DC_Contract, int, int, int, std::vector<DC_KData>*) override { return false; }
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>*) override { return false; }
    // This returns false and never writes the state int, so a caller must not read it after this
    // call.
    bool GetReplayState(int*) override { return false; }
    void StepReplay(int) override {}
    bool IsReplayFinished() override { return false; }
    void DeliverHistory(const DC_HistoryResult&) override {}
    void ReportLoginResult(int, CString) override {}
    void ApplyQuoteFields(std::string, char**) override {}
    void NotifyConnectionLost(const char*) override {}
};

// The centre that GetTickvault hands out in a test program that defines it
// (see CurrentTestCentre); null gives a centre that refuses everything.
ITickvault*& CurrentTestCentre();
