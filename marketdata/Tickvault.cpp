#include "marketdata/Tickvault.h"

#include <algorithm>
#include <cstdio>

#include "common/ContractKey.h"
#include "common/Paths.h"
#include "common/ZolvaHttpClient.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/Gunzip.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/LocalTime.h"
#include "marketdata/ObjectStoreClient.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/ServerClock.h"
#include "marketdata/ServiceSettings.h"
#include "marketdata/SimRLTServer.h"
#include "marketdata/StoreSeriesLink.h"
#include "marketdata/TickvaultLinks.h"
#include "marketdata/TradingSessions.h"
#include "marketdata/UserFileStore.h"
#include "marketdata/WebRequests.h"
#include "platform/base/Clock.h"
#include "platform/base/Process.h"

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
    : m_links(std::make_unique<CTickvaultLinks>(*this)), m_sim(std::make_unique<CSimRLTServer>(m_links.get()))
{
    CServiceSettings settings = CServiceSettings::Load();
    ZolvaHttpClient::Instance()->SetTimeouts(settings.ConnectTimeoutMs, settings.RequestTimeoutMs);

    CRAQutoData::Instance()->SetHost(m_links.get());
    CRLTRoter::Instance()->SetQuoteSink(m_links.get());
    CRLTRoter::Instance()->SetSimulatedServer(m_sim.get());
    CHisDataCenter::Instance()->Attach(m_links.get(), std::make_unique<CObjectStoreClient>(settings.ObjectStore));
    CHisDataTask::Instance()->Attach(m_links.get(), CHisDataCenter::Instance());
    m_userFiles = std::make_unique<CUserFileStore>(m_links.get(),
                                                   std::make_unique<CObjectStoreClient>(settings.ObjectStore),
                                                   [this] { return GetServerTime(true); });
    CContractStore::SetSeriesFactory(MakeStoreSeries);
}

CTickvault::~CTickvault()
{
    // Exit-time destruction: a login thread still running would use this object.
    m_stopping = true;
    // So would the stores' housekeeping, which asks the links below for the
    // server time. Only the thread stops: the stores stay for whatever still
    // reads them in the process's last moments.
    if (m_storeMap)
        m_storeMap->StopHousekeeping();
    m_web.Cancel();
    JoinLoginThreads(CServiceSettings::Load().RequestTimeoutMs + kThreadGraceMs);
    m_mainContractText.Empty();
    m_model.Clear();
    // The user-file store takes the local cloud-file cache with it.
    m_userFiles.reset();
    CRAQutoData::Instance()->SetHost(nullptr);
    CRLTRoter::Instance()->SetQuoteSink(nullptr);
    // The router must not reach a replay server that goes with this object.
    StopSimulatedServer();
    if (m_replayStart > 0) {
        CRLTRoter::Instance()->SetMode(CRLTRoter::kModeLive);
        CRLTRoter::Instance()->SetSimulatedServer(nullptr);
    }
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

CString CTickvault::LastError() const
{
    std::lock_guard<std::mutex> guard(m_userLock);
    return m_lastError;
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
    const int answer = m_web.CheckWebSession(keepAlive, user.Token);
    // A login by token opened a new session.
    if (!keepAlive && answer == DC_SESSION_OK)
        NoteLoginRenewed();
    return answer;
}

void CTickvault::RequestSmsCode(std::string mobile)
{
    m_web.RequestSmsCode(mobile);
}

bool CTickvault::IsConnected()
{
    return m_connected.load();
}

// ---- clock and sessions ----

std::int64_t CTickvault::GetServerTime(bool realClock)
{
    CHisDataTask* task = CHisDataTask::Instance();
    if (realClock || task->IsLive())
        return GetLocalTime64() - GetServerClockOffset();
    return task->ReplayClock();
}

bool CTickvault::IsTradingTime(std::int64_t time, DC_Contract contract)
{
    if (!contract.Breed)
        return true;
    // The store would judge by the same breed's sessions; none is created for the question.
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
    CHisDataCenter* history = CHisDataCenter::Instance();
    CString list = history->LoadMainContracts(localtime64::Yyyymmdd(time));
    if (list.IsEmpty())
        list = history->LoadMainContracts(localtime64::Yyyymmdd(localtime64::AddDays(time, -14)));
    if (!list.IsEmpty())
        m_model.LoadMainContracts(list, localtime64::Yyyymmdd(time));
}

// ---- quotes and contract stores ----

void CTickvault::CreateStoreMap()
{
    if (!m_storeMap)
        m_storeMap = new CContractStoreMap(CRLTRoter::Instance(), m_links.get());
}

int CTickvault::SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                               int subscribe)
{
    if (!contract || !contract->Breed || (subscribe && !out) || m_stopping)
        return DC_FAILED;
    if (!subscribe) {
        if (listener && m_storeMap)
            m_storeMap->SubscribeQuote(listener, contract, nullptr, 0);
        return DC_OK;
    }
    if (listener)
        AddListener(listener);
    out->Contract = *contract;
    if (!m_storeMap)
        return DC_FAILED;
    const int answer = m_storeMap->SubscribeQuote(listener, contract, out, 1);
    // A contract nobody looked at for a while (a workspace hidden for
    // minutes) had its subscription released and missed the trades since:
    // what it holds is loaded again, as after a lost link, once a window
    // listens to it again (a snapshot read alone loads nothing). Without the
    // link, the reconnection loads everything anyway.
    if (listener && IsConnected()) {
        DC_Contract copy = *contract;
        CContractStore* store = m_storeMap->Find(GetContractKey(copy));
        if (store && store->TakeResumed())
            RefillStore(*store, true);  // the gap missed trades of the day
    }
    return answer;
}

void CTickvault::ApplyQuoteFields(std::string key, char** fields)
{
    ApplyRoutedFields(key, fields);
}

void CTickvault::ApplyRoutedFields(const std::string& key, char** fields)
{
    if (m_stopping || !m_storeMap)
        return;
    m_storeMap->ApplyQuoteFields(key, fields);
}

void CTickvault::ApplyRoutedGroup(const std::string* keys, const QuoteLineText* lines, int count)
{
    if (m_stopping || !m_storeMap)
        return;
    m_storeMap->ApplyQuoteGroup(keys, lines, count);
}

int CTickvault::GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out, const DC_Contract* contract)
{
    if (!contract || !contract->Breed || m_stopping || !m_storeMap)
        return DC_FAILED;
    return m_storeMap->GetTraces(listener, out, contract);
}

void CTickvault::ResetStores(std::int64_t time)
{
    m_storesWereReset = true;
    {
        std::lock_guard<std::mutex> guard(m_heldDaysLock);
        m_heldDays.clear();
    }
    if (m_storeMap)
        m_storeMap->ResetStores(time);
}

void CTickvault::ResubscribeAll()
{
    if (m_storeMap && !m_stopping)
        m_storeMap->ResubscribeAll();
}

void CTickvault::DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes, const std::string& key)
{
    if (m_stopping || !m_storeMap)
        return;
    m_storeMap->DeliverTickHistory(key, error, quotes);
}

CContractStore* CTickvault::FindStore(const DC_Contract& contract)
{
    if (m_stopping || !m_storeMap)
        return nullptr;
    return m_storeMap->FindOrCreate(&contract);
}

void CTickvault::CollectListenedContracts(std::vector<DC_Contract>* out)
{
    if (!m_stopping && m_storeMap)
        m_storeMap->CollectListenedContracts(out);
}

// ---- history loads, user files and replay ----

int CTickvault::RequestBarsByDate(IDataCenterNotify* listener, const DC_Contract* contract, int date, int count,
                                  int periodType, int periodCount)
{
    return CHisDataTask::Instance()->RequestBarsByDate(listener, contract, date, count, periodType, periodCount);
}

bool CTickvault::LoadHistoryBars(DC_Contract contract, int date, int periodType, int periodCount,
                                 std::vector<DC_KData>* out)
{
    (void)periodCount;  // day bars for type 5, one-minute bars for every other type
    if (!out || !FindStore(contract))
        return false;
    return CHisDataCenter::Instance()->LoadHistoryBars(contract, date, periodType, out);
}

bool CTickvault::LoadDayTicks(DC_Contract contract, int date, std::vector<DC_Quote>* out)
{
    if (!out || !FindStore(contract))
        return false;
    // The day comes in pages of its own, which go back to the system as soon
    // as it is copied out: the caller's list is taken once, at its size.
    DC_DayTicks day;
    if (!CHisDataCenter::Instance()->LoadDayTicks(contract, date, &day))
        return false;
    out->assign(day.begin(), day.end());
    return true;
}

bool CTickvault::UploadUserFile(std::string localPath, std::string remoteFolder, std::string* objectName)
{
    if (m_stopping)
        return false;
    return m_userFiles->UploadUserFile(localPath, remoteFolder, objectName);
}

bool CTickvault::WaitUserFileUpload(std::string objectName, unsigned timeoutMs)
{
    return m_userFiles->WaitForUpload(objectName, timeoutMs);
}

void CTickvault::StopHistoryLoads()
{
    CHisDataCenter::Instance()->Stop();
}

bool CTickvault::DownloadUserFile(std::string objectName, IFileDownloadNotify* notify, std::string* localPath)
{
    if (m_stopping && !objectName.empty())
        return false;
    return m_userFiles->DownloadUserFile(objectName, notify, localPath);
}

// start > 0 plays from start (the same start again only changes speed and
// end), 0 returns to live data, below 0 changes neither. A new start empties
// every store and tells every listener, whose subscriptions then go to the
// source that is current now. The stores are emptied before the server starts,
// so that no quote it releases is wiped by the reset.
int CTickvault::SetReplay(std::int64_t start, int speed, std::int64_t endMark)
{
    if (m_stopping)
        return DC_FAILED;
    std::lock_guard<std::mutex> guard(m_replayLock);
    CRLTRoter* router = CRLTRoter::Instance();
    // A negative start changes nothing: neither the mode nor the stores.
    const bool newStart = start >= 0 && start != m_replayStart;
    if (start > 0) {
        router->SetSimulatedServer(m_sim.get());
        router->SetMode(CRLTRoter::kModeSimulated);
        if (newStart)
            m_sim->Stop();
    } else if (start == 0) {
        router->SetMode(CRLTRoter::kModeLive);
        m_sim->Stop();
    }
    if (newStart) {
        ReloadMainContracts(start == 0, start);
        ResetStores(0);
        // The days the stopped replay had asked for are no longer wanted, nor
        // today's quotes it kept current; the stores, emptied above, ask
        // again for what their tick lists need.
        if (CHisDownloader* downloader = CHisDataCenter::Instance()->Downloader())
            downloader->ForgetDayTicks();
        CHisDataCenter::Instance()->ForgetDayQuotes();
    }
    if (start > 0)
        m_sim->Start(speed, start, endMark);
    if (newStart) {
        BroadcastDataReset(0, 0);
        m_replayStart = start;
    }
    // What the replay held (its recorded days, the stores' replayed data) is
    // freed by now: the pages go back to the system, not only to the heap.
    if (newStart)
        ReturnFreeMemory();
    return DC_OK;
}

bool CTickvault::GetReplayState(int* position)
{
    if (CRLTRoter::Instance()->GetMode() != CRLTRoter::kModeSimulated)
        return false;
    if (position)
        *position = m_sim->Position();
    return m_sim->IsBusy();
}

void CTickvault::StepReplay(int seconds)
{
    if (CRLTRoter::Instance()->GetMode() != CRLTRoter::kModeSimulated || seconds == 0)
        return;
    if (seconds > 0) {
        m_sim->Step(seconds);
        return;
    }
    m_sim->SetBackward(true);
    m_sim->Step(seconds);
    m_sim->SetBackward(false);
}

bool CTickvault::IsReplayFinished()
{
    return CRLTRoter::Instance()->GetMode() == CRLTRoter::kModeSimulated && m_sim->IsFinished();
}

void CTickvault::StopSimulatedServer()
{
    if (m_sim)
        m_sim->Stop();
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
    CRAQutoData::Instance()->Connection().Close();
    // Every thread that may still subscribe a line or read the model ends
    // before either goes: a history request under way (it asks the quote
    // server for a contract's day), the replay's loader, the stores'
    // housekeeping (reloads after a gap) and a late login thread. Their
    // waits end soon: the web requests are cancelled above.
    CHisDataTask::Instance()->Stop();
    StopSimulatedServer();
    if (m_storeMap) {
        // A housekeeping thread that outlived its wait still uses the map.
        if (m_storeMap->Shutdown())
            delete m_storeMap;
        m_storeMap = nullptr;
    }
    {
        CScopeLock lock(m_listenerLock);
        m_listeners.clear();
    }
    JoinLoginThreads(CServiceSettings::Load().RequestTimeoutMs + kThreadGraceMs);
    // What those threads asked for holds contracts of the model: the quote
    // lines, and the days asked for since the history task emptied its cache
    // (the replay's loader and the housekeeping ask after it).
    CRAQutoData::Instance()->ForgetLines();
    CHisDataCenter::Instance()->ForgetDayQuotes();
    m_model.Clear();
}
