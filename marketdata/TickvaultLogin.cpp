// The login and initialisation sequence: web login, quote-server connection,
// and the thread that loads commodities and contracts, starts the history
// task, authorises the cloud store and loads the main contracts. Every step
// reaches the listeners as (code, text).
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <functional>
#include <future>
#include <mutex>

#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/TickvaultLinks.h"
#include "marketdata/UserFileStore.h"
#include "marketdata/WebRequests.h"

int CTickvault::Login(DC_LoginInfo user)
{
    if (m_stopping)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_userLock);
        m_user = std::move(user);
    }
    StartThreadOf(&CTickvault::LoginThread);
    return 0;
}

void CTickvault::StartThreadOf(void (CTickvault::*body)())
{
    std::lock_guard<std::mutex> guard(m_threadsLock);
    m_loginThreads.erase(std::remove_if(m_loginThreads.begin(), m_loginThreads.end(),
                                        [](const std::unique_ptr<CThread>& t) { return !t->IsRunning(); }),
                         m_loginThreads.end());
    if (std::unique_ptr<CThread> thread = StartThread([this, body] { (this->*body)(); }))
        m_loginThreads.push_back(std::move(thread));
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
        if (ConnectQuoteServer() || m_stopping)
            return;
        // The login would otherwise end without a final status and leave the
        // dialog waiting; a failed connection ends it like a failed web login.
        {
            std::lock_guard<std::mutex> guard(m_userLock);
            m_lastError = kQuoteConnectFailedText;
        }
        BroadcastStatus(DC_STATUS_LOGIN_FAILED, kQuoteConnectFailedText);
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
    // A new login: the history's credentials are asked for again at once.
    if (ok)
        NoteLoginRenewed();
    std::lock_guard<std::mutex> guard(m_userLock);
    if (ok)
        m_user = std::move(user);
    else
        m_lastError = error;
    return ok;
}


void CTickvault::NoteLoginRenewed()
{
    if (CHisDownloader* downloader = CHisDataCenter::Instance()->Downloader())
        downloader->LoginRenewed();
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


void CTickvault::ReportLoginResult(int code, CString text)
{
    BroadcastStatus(code, text);
    if (code == DC_STATUS_PROGRESS && !m_stopping)
        StartInitThread();
}

// ---- quote connection ----

namespace {

struct LinkRenewalHookHolder {
    std::mutex lock;
    std::function<void()> hook;
};

LinkRenewalHookHolder& LinkRenewalHook()
{
    static LinkRenewalHookHolder holder;
    return holder;
}

}  // namespace

void CTickvault::SetLinkRenewalHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(LinkRenewalHook().lock);
    LinkRenewalHook().hook = std::move(hook);
}

void CTickvault::RunLinkRenewalHook()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(LinkRenewalHook().lock);
        hook = LinkRenewalHook().hook;
    }
    if (hook)
        hook();
}

bool CTickvault::ConnectQuoteServer()
{
    DC_LoginInfo user;
    GetUserInfo(&user);
    CRAQutoData* session = CRAQutoData::Instance();
    session->SetHost(m_links.get());
    // A live quote that comes on a new connection follows the trades the old
    // one never brought: its current volume is its own, not all of theirs.
    if (m_storeMap && !m_stopping && CRLTRoter::Instance()->GetMode() == CRLTRoter::kModeLive)
        m_storeMap->ForgetLastVolumes();
    // The old link's lines end with its threads; the days of today kept from
    // them end before the new link opens, so that its first lines (the
    // snapshots of the subscriptions sent again) never join a day that lacks
    // what came between the two links. Each is held as it stood and served
    // while no link is open, however many tries fail.
    session->Connection().Close();
    CHisDataCenter::Instance()->QuoteLinkEnded();
    if (session->Connect(user.ServerAddress.c_str(), user.ServerPort) != 0)
        return false;  // nothing is reported; the connected flag stays as it was
    RunLinkRenewalHook();
    // The day asks queued while no link was open were dropped with it.
    CHisDataCenter::Instance()->QuoteLinkRenewed();
    {
        CScopeLock lock(m_listenerLock);
        m_connected = true;
    }
    // The connection answers the login packet itself; the answer comes back
    // through ReportLoginResult on the dispatch thread.
    session->Login(user.Token.c_str());
    return true;
}


void CTickvault::Reconnect()
{
    ConnectQuoteServer();
}


void CTickvault::StartInitThread()
{
    StartThreadOf(&CTickvault::InitThread);
}

void CTickvault::InitThread()
{
    // The user-file store's authorisation waits on two requests and a pause
    // of its own and needs nothing of the steps before it: it runs beside
    // them, and its answer is taken in its place in the sequence.
    std::future<bool> storeAuthorized =
        std::async(std::launch::async, [this] { return m_userFiles->Authorize(); });
    if (!m_model.HasExchanges()) {
        BroadcastStatus(DC_STATUS_PROGRESS, "查询品种信息");
        const CString breeds = m_web.FetchBreedList();
        if (m_stopping)
            return;
        if (breeds.IsEmpty() || !LoadBreeds(breeds)) {
            BroadcastStatus(DC_STATUS_LOGIN_FAILED, "获取品种信息失败");
            return;
        }
        BroadcastStatus(DC_STATUS_PROGRESS, "查询合约信息");
        const CString contracts = CRAQutoData::Instance()->RequestContractList();
        if (m_stopping)
            return;
        if (contracts.IsEmpty() || !LoadContracts(contracts)) {
            ClearExchanges();
            BroadcastStatus(DC_STATUS_CONTRACTS_FAILED, "获取合约信息失败");
            return;
        }
    }

    BroadcastStatus(DC_STATUS_PROGRESS, "初始化数据中心");
    if (!CHisDataTask::Instance()->Start()) {
        BroadcastStatus(DC_STATUS_HISTORY_FAILED, "数据中心初始化失败");
        return;
    }
    if (m_stopping)
        return;
    // The main-contract list is only read: it is fetched while the store's
    // authorisation still waits, and taken in its place after it.
    const bool needMainContracts = m_model.GetBlockContracts(nullptr, 0, "HOT") == 0;
    std::future<CString> mainContractText;
    if (needMainContracts)
        mainContractText =
            std::async(std::launch::async, [] { return CHisDataCenter::Instance()->LoadIndexConfig(); });
    if (!storeAuthorized.get()) {
        BroadcastStatus(DC_STATUS_STORAGE_FAILED, "访问数据中心失败");
        return;
    }

    if (needMainContracts) {
        BroadcastStatus(DC_STATUS_PROGRESS, "初始化主力合约");
        const CString mainContracts = mainContractText.get();
        if (mainContracts.IsEmpty()) {
            BroadcastStatus(DC_STATUS_STORAGE_FAILED, "主力合约获取失败");
            return;
        }
        KeepMainContractText(mainContracts);
        LoadMainContracts(mainContracts);
    }

    BroadcastStatus(DC_STATUS_READY, "数据初始化完毕");
    if (m_storesWereReset)
        BroadcastDataReset(0, 0);
    RefillHeldSeries();
}
