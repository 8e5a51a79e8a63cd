#include "marketdata/Tickvault.h"

#include <algorithm>
#include <cstdio>

#include "common/Paths.h"
#include "common/ZolvaHttpClient.h"
#include "marketdata/Gunzip.h"
#include "marketdata/LocalTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/ServiceSettings.h"
#include "marketdata/TradingSessions.h"
#include "marketdata/WebRequests.h"
#include "platform/base/Clock.h"

namespace {

constexpr DWORD kThreadGraceMs = 2000;  // beyond the request time-out, for a thread to notice the stop

}  // namespace

std::string ComposeContractKey(const char* exchangeCode, const char* breedCode, const char* month)
{
    char key[64];
    std::snprintf(key, sizeof(key), "%s %s %s", exchangeCode ? exchangeCode : "", breedCode ? breedCode : "",
                  month ? month : "");
    return key;
}

CTickvault& CTickvault::Instance()
{
    static CTickvault centre;
    static std::once_flag once;
    std::call_once(once, [] {
        CreateDirectoryPath(GetModuleDir() + "\\log");
        centre.CreateStoreMap();
    });
    return centre;
}

CTickvault::CTickvault()
{
    CServiceSettings settings = CServiceSettings::Load();
    ZolvaHttpClient::Instance()->SetTimeouts(settings.ConnectTimeoutMs, settings.RequestTimeoutMs);
}

CTickvault::~CTickvault()
{
    // Exit-time destruction: a login thread still running would use this object.
    m_stopping = true;
    m_web.Cancel();
    JoinLoginThreads(CServiceSettings::Load().RequestTimeoutMs + kThreadGraceMs);
    m_mainContractText.Empty();
    m_model.Clear();
}

// ---- listeners and broadcasts ----

int CTickvault::AddListener(IDataCenterNotify* listener)
{
    if (!listener || m_stopping)
        return 0;
    CScopeLock lock(m_listenerLock);
    m_listeners.insert(listener);
    return 0;
}

int CTickvault::RemoveListener(IDataCenterNotify* listener)
{
    CScopeLock lock(m_listenerLock);
    m_listeners.erase(listener);
    return 0;
}

void CTickvault::BroadcastStatus(int code, CString text)
{
    CScopeLock lock(m_listenerLock);
    for (IDataCenterNotify* listener : m_listeners)
        listener->OnStatus(code, text);
}

void CTickvault::BroadcastDataReset(int kind, std::int64_t time)
{
    {
        CScopeLock lock(m_listenerLock);
        for (IDataCenterNotify* listener : m_listeners)
            listener->OnDataReset(kind, time);
    }
    ResubscribeAll();
}

void CTickvault::NotifyConnectionLost(const char* reason)
{
    CScopeLock lock(m_listenerLock);
    m_connected = false;
    for (IDataCenterNotify* listener : m_listeners)
        listener->OnConnectionLost(reason ? reason : "");
}

void CTickvault::DeliverHistoryBars(IDataCenterNotify* listener, const DC_Contract* contract, int date,
                                    const DC_KData* bars, int count, bool more)
{
    if (m_stopping)
        return;
    CScopeLock lock(m_listenerLock);
    if (!m_listeners.count(listener))
        return;  // the requester left while its request was queued
    std::vector<DC_KData> copy;
    if (bars && count > 0)
        copy.assign(bars, bars + count);
    listener->OnHistoryBars(contract, date, copy.data(), static_cast<int>(copy.size()), more);
}

// ---- user, login and web session ----

int CTickvault::Login(DC_LoginInfo user)
{
    if (m_stopping)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_userLock);
        m_user = std::move(user);
    }
    std::lock_guard<std::mutex> guard(m_threadsLock);
    m_loginThreads.erase(std::remove_if(m_loginThreads.begin(), m_loginThreads.end(),
                                        [](const std::unique_ptr<CThread>& t) { return !t->IsRunning(); }),
                         m_loginThreads.end());
    if (std::unique_ptr<CThread> thread = StartThread([this] { LoginThread(); }))
        m_loginThreads.push_back(std::move(thread));
    return 0;
}

void CTickvault::LoginThread()
{
    BroadcastStatus(DC_STATUS_PROGRESS, "开始登录");
    if (!m_web.ResolveServiceAddress()) {
        if (m_stopping)
            return;
        {
            std::lock_guard<std::mutex> guard(m_userLock);
            m_lastError = "获取域名失败";
        }
        BroadcastStatus(DC_STATUS_LOGIN_FAILED, "获取域名失败");
        return;
    }
    DC_LoginInfo user;
    GetUserInfo(&user);
    const CString base = GetWebBaseUrl();
    const CString loginUrl = base + webpath::kLogin + BuildLoginQuery(user);
    m_web.Get(base + webpath::kHello);
    const CString reply = m_web.Get(loginUrl);
    if (m_stopping)
        return;
    if (!reply.IsEmpty() && ReadLoginReply(reply)) {
        BroadcastStatus(DC_STATUS_PROGRESS, "登录行情服务器");
        ConnectQuoteServer();
        return;
    }
    if (reply.IsEmpty()) {
        std::lock_guard<std::mutex> guard(m_userLock);
        m_lastError = "连接服务器失败";
    }
    BroadcastStatus(DC_STATUS_LOGIN_FAILED, LastError());
}

bool CTickvault::ReadLoginReply(const CString& reply)
{
    DC_LoginInfo user;
    GetUserInfo(&user);
    CString error;
    bool ok = m_web.ReadLoginReply(reply, user, error);
    std::lock_guard<std::mutex> guard(m_userLock);
    if (ok)
        m_user = std::move(user);
    else
        m_lastError = error;
    return ok;
}

CString CTickvault::LastError() const
{
    std::lock_guard<std::mutex> guard(m_userLock);
    return m_lastError;
}

void CTickvault::JoinLoginThreads(DWORD waitMs)
{
    std::vector<std::unique_ptr<CThread>> threads;
    {
        std::lock_guard<std::mutex> guard(m_threadsLock);
        threads.swap(m_loginThreads);
    }
    for (auto& thread : threads)
        thread->Join(waitMs);
}

DC_LoginInfo* CTickvault::GetUserInfo(DC_LoginInfo* out)
{
    if (out) {
        std::lock_guard<std::mutex> guard(m_userLock);
        *out = m_user;
    }
    return out;
}

void CTickvault::GetWebLoginRequest(std::string* out, bool byToken)
{
    DC_LoginInfo user;
    GetUserInfo(&user);
    CWebSession::GetWebLoginRequest(out, byToken, user.Token);
}

int CTickvault::CheckWebSession(bool keepAlive)
{
    DC_LoginInfo user;
    GetUserInfo(&user);
    return m_web.CheckWebSession(keepAlive, user.Token);
}

void CTickvault::RequestSmsCode(std::string mobile)
{
    m_web.RequestSmsCode(mobile);
}

void CTickvault::ReportLoginResult(int code, CString text)
{
    BroadcastStatus(code, text);
    if (code == DC_STATUS_PROGRESS && !m_stopping)
        StartInitThread();
}

// ---- quote connection ----

bool CTickvault::ConnectQuoteServer()
{
    DC_LoginInfo user;
    GetUserInfo(&user);
    if (!ConnectQuoteSession(user.ServerAddress, user.ServerPort))
        return false;  // nothing is reported; the connected flag stays as it was
    {
        CScopeLock lock(m_listenerLock);
        m_connected = true;
    }
    SendQuoteLogin(user.Token);
    return true;
}

bool CTickvault::IsConnected()
{
    return m_connected.load();
}

void CTickvault::Reconnect()
{
    ConnectQuoteServer();
}

// ---- clock and sessions ----

std::int64_t CTickvault::GetServerTime(bool realClock)
{
    (void)realClock;  // the replay clock joins with the history task
    return GetLocalTime64() - GetServerClockOffset();
}

bool CTickvault::IsTradingTime(std::int64_t time, DC_Contract contract)
{
    if (!contract.Breed)
        return true;
    // A contract without a store is judged by its breed's sessions, as its store would judge it.
    return IsInSession(*contract.Breed, &time, false);
}

// ---- model ----

int CTickvault::GetExchanges(DC_Exchange* out, int max)
{
    return m_model.GetExchanges(out, max);
}

int CTickvault::GetBreeds(DC_Breed* out, int max, const char* exchangeCode)
{
    return m_model.GetBreeds(out, max, exchangeCode);
}

int CTickvault::GetBlockContracts(DC_Contract* out, int max, const char* blockName)
{
    return m_model.GetBlockContracts(out, max, blockName);
}

bool CTickvault::FindContract(DC_Contract* out, const char* key)
{
    return m_model.FindContract(out, key);
}

int CTickvault::GetContracts(DC_Contract* out, int max, const char* exchangeCode, const char* breedCode)
{
    return m_model.GetContracts(out, max, exchangeCode, breedCode);
}

bool CTickvault::MakeContract(const char* breedCode, const char* month, DC_Contract* out)
{
    return m_model.MakeContract(breedCode, month, out);
}

std::string CTickvault::GetBreedName(std::string breedCode)
{
    return m_model.GetBreedName(breedCode);
}

void CTickvault::KeepMainContractText(const CString& json)
{
    m_mainContractText = json;
}

void CTickvault::ReloadMainContracts(bool saved, std::int64_t time)
{
    if (saved) {
        m_model.LoadMainContracts(m_mainContractText);
        return;
    }
    // The list of a weekend date is the one of the Thursday before.
    int weekday = localtime64::Weekday(time);
    if (weekday == 6)
        time = localtime64::AddDays(time, -2);
    else if (weekday == 0)
        time = localtime64::AddDays(time, -3);
    CString list = FetchMainContractList(localtime64::Yyyymmdd(time));
    if (list.IsEmpty())
        list = FetchMainContractList(localtime64::Yyyymmdd(localtime64::AddDays(time, -14)));
    if (!list.IsEmpty())
        m_model.LoadMainContracts(list);
}

// ---- quotes ----

int CTickvault::SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                               int subscribe)
{
    if (!contract || !contract->Breed || (subscribe && !out) || m_stopping)
        return DC_FAILED;
    if (!subscribe) {
        if (listener)
            UnsubscribeStore(listener, contract);
        return DC_OK;
    }
    if (listener)
        AddListener(listener);
    out->Contract = *contract;
    return SubscribeStore(listener, contract, &out->Quote);
}

void CTickvault::ApplyQuoteFields(std::string key, char** fields)
{
    (void)key;
    (void)fields;
    if (m_stopping)
        return;
    // Seam (contract store): find the store by key and apply the line.
}

void CTickvault::ResetStores(std::int64_t time)
{
    (void)time;
    m_storesWereReset = true;
    // Seam (contract store): CContractStore::Reset (time) on every store in key order.
}

void CTickvault::DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key)
{
    (void)error;
    (void)quotes;
    (void)key;
    if (m_stopping)
        return;
    // Seam (contract store): hand the day's quotes to the store of key.
}

CContractStore* CTickvault::FindStore(const DC_Contract& contract)
{
    (void)contract;
    if (m_stopping || !m_storeMap)
        return nullptr;
    return nullptr;  // Seam (contract-store map): look the key up under the map lock.
}

// ---- bars, history, replay and user files: later parts of the centre ----

int CTickvault::RequestBars(IDataCenterNotify*, const DC_Contract*, int, int, DC_BarRequest*, int)
{
    return DC_FAILED;  // Seam (bar series)
}

int CTickvault::RequestBarsSince(IDataCenterNotify*, const DC_Contract*, int, int, int, DC_BarRequest*)
{
    return DC_FAILED;  // Seam (bar series)
}

int CTickvault::RefreshBars(const DC_Contract*, int, int, DC_BarRequest*)
{
    return DC_FAILED;  // Seam (bar series)
}

int CTickvault::GetTraces(IDataCenterNotify*, std::vector<DC_TraceData>*, const DC_Contract*)
{
    return DC_FAILED;  // Seam (contract store)
}

int CTickvault::SetReplay(std::int64_t, int, std::int64_t)
{
    return DC_FAILED;  // Seam (simulated real-time server)
}

int CTickvault::RequestBarsByDate(IDataCenterNotify*, const DC_Contract*, int, int, int, int)
{
    return DC_FAILED;  // Seam (history task)
}

bool CTickvault::UploadUserFile(std::string, std::string, std::string*)
{
    return false;  // Seam (user-file store)
}

bool CTickvault::DownloadUserFile(std::string, IFileDownloadNotify*, std::string*)
{
    return false;  // Seam (user-file store)
}

bool CTickvault::LoadHistoryBars(DC_Contract, int, int, int, std::vector<DC_KData>*)
{
    return false;  // Seam (history files)
}

bool CTickvault::LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>*)
{
    return false;  // Seam (history files)
}

bool CTickvault::GetReplayState(int*)
{
    return false;  // Seam (simulated real-time server): not replaying
}

void CTickvault::StepReplay(int)
{
    // Seam (simulated real-time server)
}

bool CTickvault::IsReplayFinished()
{
    return false;  // Seam (simulated real-time server): not replaying
}

void CTickvault::DeliverHistory(const DC_HistoryResult&)
{
    // Seam (bar series): merge the result into the series of its key.
}

void CTickvault::Gunzip(const void* data, unsigned length, GunzipBuffer* out)
{
    ::Gunzip(data, length, out);
}

// ---- shutdown ----

void CTickvault::Shutdown()
{
    m_stopping = true;
    m_web.Cancel();  // ends the running web requests at once
    CloseQuoteConnection();
    StopHistoryTask();
    StopSimulatedServer();
    {
        CScopeLock lock(m_listenerLock);
        m_listeners.clear();
    }
    ShutdownStoreMap();
    JoinLoginThreads(CServiceSettings::Load().RequestTimeoutMs + kThreadGraceMs);
    m_model.Clear();
}

// ---- seams: parts of the centre wired in by their own classes ----

bool CTickvault::ConnectQuoteSession(const std::string&, int)
{
    return false;
}

void CTickvault::SendQuoteLogin(const std::string&) {}

void CTickvault::CloseQuoteConnection() {}

void CTickvault::StartInitThread() {}

void CTickvault::CreateStoreMap() {}

void CTickvault::ShutdownStoreMap()
{
    m_storeMap = nullptr;
}

void CTickvault::ResubscribeAll() {}

int CTickvault::SubscribeStore(IDataCenterNotify*, const DC_Contract*, DC_Quote*)
{
    return DC_FAILED;
}

void CTickvault::UnsubscribeStore(IDataCenterNotify*, const DC_Contract*) {}

CString CTickvault::FetchMainContractList(int)
{
    return CString();
}

void CTickvault::StopHistoryTask() {}

void CTickvault::StopSimulatedServer() {}
