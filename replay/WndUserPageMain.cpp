#include "replay/WndUserPageMain.h"

#include <cstdlib>
#include <cstring>

#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "replay/AccountFormats.h"
#include "replay/AccountResources.h"
#include "replay/AccountTradeList.h"
#include "replay/BillDecoder.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ProtocolCommand.h"
#include "replay/ReplayShell.h"
#include "replay/ReplyHelpers.h"
#include "widgets/MyMessageBox.h"

CWndUserPageMain* AccountPageInstance = nullptr;

namespace {

constexpr UINT_PTR kRequestTimer = 1;
constexpr UINT_PTR kDotsTimer = 2;
// While a refusal for the lapsed login stands: whether the user logged in again.
constexpr UINT_PTR kLoginTimer = 3;
constexpr UINT kLoginPollMs = 500;
// After a busy service's refusal: the next try.
constexpr UINT_PTR kRetryTimer = 4;
constexpr UINT kBusyRetryMs = 5000;

} // namespace

void TradeListState::Reset()
{
    Rows.clear();
    Checked.clear();
    CheckRects.clear();
    CheckRows.clear();
    SelectedRow = -1;
    FirstRow = 0;
}

CWndUserPageMain::CWndUserPageMain() : m_notes(this)
{
    AccountPageInstance = this;
    m_start = CTime(2010, 1, 1, 0, 0, 0).GetTime();
    m_end = GetLocalTime64();
    EnsureAccountResources();
}

CWndUserPageMain::~CWndUserPageMain()
{
    if (AccountPageInstance == this)
        AccountPageInstance = nullptr;
    m_stop = true;
    // No reply may reach the page once it is gone; withdrawing waits for one
    // that is being delivered.
    ZolvaHttpClient::Instance()->CancelRequests(this);
    CScopeLock lock(m_replyLock);
    m_list.Reset();
    m_trades.clear();
}

BOOL CWndUserPageMain::CreatePage(CWnd* parent, const CRect& rect)
{
    return Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, rect, parent, kChildId);
}

int CWndUserPageMain::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPSIBLINGS);
    CBitmap bitmap;
    m_images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 5, 1);
    if (bitmap.LoadBitmap(IDB_ACCOUNT_TABLE_IMAGES))
        m_images.Add(&bitmap, RGB(255, 255, 255));
    RefreshIfNeeded();
    return 0;
}

const AccountProduct* CWndUserPageMain::CurrentAccount() const
{
    if (m_current < 0 || m_current >= static_cast<int>(m_accounts.size()))
        return nullptr;
    return &m_accounts[static_cast<std::size_t>(m_current)];
}

// Every load starts here: replies to earlier loads are dropped from now on,
// and a refusal of an earlier one no longer stands.
void CWndUserPageMain::BeginLoad()
{
    ++m_load;
    m_loadLogins = LoginsSoFar();
    m_loadAnswers = AnswersSoFar();
    m_refusal = Refusal::None;
    if (GetSafeHwnd()) {
        KillTimer(kLoginTimer);
        KillTimer(kRetryTimer);
    }
}

void CWndUserPageMain::StartLoad()
{
    BeginLoad();
    m_state = 0;
    m_needsRefresh = false;
    m_busy = true;
    SetTimer(kRequestTimer, 0);
    SetTimer(kDotsTimer, 50);
}

void CWndUserPageMain::Refresh()
{
    StartLoad();
}

void CWndUserPageMain::RefreshIfNeeded()
{
    if (m_needsRefresh && !m_busy)
        StartLoad();
    if (m_notes.GetSafeHwnd())
        m_notes.m_visible = true;
}

void CWndUserPageMain::Request(const CString& url, int kind)
{
    {
        CScopeLock lock(m_requestLock);
        m_requests.emplace(url.ToStdString(), PendingRequest{kind, m_load.load()});
    }
    ZolvaHttpClient::Instance()->OpenUrlAsync(url, this);
}

void CWndUserPageMain::RequestAccount()
{
    const AccountProduct* account = CurrentAccount();
    if (!account)
        return;
    const CString base = WebBaseUrl();
    const CString pid = EncodeQueryValue(account->Id);
    Request(base + "/kvo/data/xperformance!clientDetail.action?pid=" + pid, kSummary);
    Request(base + "/kvo/data/xperformance!tradeDetail.action?pid=" + pid, kTradeList);
    Request(base + "/kvo/data/xAlbum!listAlbum.action?pid=" + pid, kAlbumList);
    CString notes;
    notes.Format("/kvo/data/xContractNote!pidList.action?pid=%s&rows=100000&currentPage=1", pid.GetString());
    Request(base + notes, kNoteList);
}

void CWndUserPageMain::OnTimer(UINT_PTR id)
{
    if (id == kRequestTimer) {
        KillTimer(kRequestTimer);
        if (m_state == 0) {
            m_loaded = false;
            Request(WebBaseUrl() + "/kvo/data/xuser!view.action", kUserView);
        } else {
            RequestAccount();
        }
    } else if (id == kDotsTimer) {
        Invalidate(FALSE);
    } else if (id == kLoginTimer) {
        if (LoginsSoFar() != m_loadLogins)
            Reload();
    } else if (id == kRetryTimer) {
        Reload();
    }
}

void CWndUserPageMain::Reload()
{
    if (!CurrentAccount()) {
        StartLoad();
        return;
    }
    BeginLoad();
    m_busy = true;
    m_state = 1;
    SetTimer(kRequestTimer, 10);
    SetTimer(kDotsTimer, 50);
}

// Each reply is matched to the request it answers: its kind comes from the
// request, and a reply to a load that a newer one replaced is dropped, so
// that a refresh while replies are under way reads every reply for what it is.
void CWndUserPageMain::OnUrlResponse(CString url, CString text)
{
    CScopeLock lock(m_replyLock);
    PendingRequest request;
    {
        CScopeLock requests(m_requestLock);
        auto found = m_requests.find(url.ToStdString());
        if (found == m_requests.end())
            return;
        request = found->second;
        m_requests.erase(found);
    }
    if (m_stop || request.load != m_load.load())
        return;
    Refusal refusal = Refusal::None;
    ParseReplyOf(request.kind, text, &refusal);
    if (m_stop)
        return;
    if (request.kind == kTradeList)
        m_busy = false;
    // The long parameter: the load and the refusal, so that the window
    // tells only the refusals of the load it shows.
    const LPARAM tag = static_cast<LPARAM>(request.load) * 4 + static_cast<LPARAM>(refusal);
    ::PostMessage(GetSafeHwnd(), UM_USERPAGE_REPLY, static_cast<WPARAM>(request.kind), tag);
}

bool CWndUserPageMain::ParseReply(const CString& url, const CString& text)
{
    int kind = kUserView;
    if (url.Find("listAlbum") >= 0)
        kind = kAlbumList;
    else if (url.Find("clientDetail") >= 0)
        kind = kSummary;
    else if (url.Find("tradeDetail") >= 0)
        kind = kTradeList;
    else if (url.Find("pidList") >= 0)
        kind = kNoteList;
    return ParseReplyOf(kind, text);
}

bool CWndUserPageMain::ParseReplyOf(int kind, const CString& text, Refusal* refusal)
{
    Json::Value root;
    const bool passed = ParseJsonReply(text, root);
    // Asked here, on the reply's thread, never on the user's.
    if (refusal && !m_stop)
        *refusal = ReadRefusal(passed, root);
    if (kind == kTradeList && !passed) {
        m_handover.OfferTrades({});  // a failed list leaves the table empty
        return false;
    }
    if (!passed)
        return false;
    // A reply whose members have other types than the service's (a number
    // where an object stands) makes the JSON library throw: it is a failed
    // reply, never the end of the process.
    try {
        switch (kind) {
        case kUserView:
            return ReadAccountList(root);
        case kAlbumList:
            return ReadAlbumList(root);
        case kSummary:
            return ReadSummary(root);
        case kTradeList:
            return ReadTradeList(root);
        case kNoteList:
            return ReadNoteList(root);
        default:
            return false;
        }
    } catch (const Json::Exception&) {
        if (kind == kTradeList)
            m_handover.OfferTrades({});
        return false;
    }
}

bool CWndUserPageMain::ReadAccountList(const Json::Value& root)
{
    std::vector<AccountProduct> accounts;
    int current = 0;
    if (!ReadAccountProducts(root, GetLocalTime64(), accounts, current))
        return false;
    {
        CScopeLock lock(m_dataLock);
        m_accounts = std::move(accounts);
        m_current = current;
    }
    m_loaded = true;
    return true;
}

// On the worker: the list is read into values and handed over; the window
// swaps it in when the reply's message arrives.
bool CWndUserPageMain::ReadTradeList(const Json::Value& root)
{
    std::string inflated;
    std::vector<TradeDetail> trades;
    const Json::Value& data = ReplyField(root, "data");
    const bool read = data.isString() && DecodePackedPayload(GetTickvault(), data.asString(), &inflated) &&
                      !inflated.empty() && ReadAccountTrades(inflated, m_stop, &trades);
    m_handover.OfferTrades(std::move(trades));
    return read;
}

bool CWndUserPageMain::ReadNoteList(const Json::Value& root)
{
    m_handover.OfferNotes(ReadReplyNotes(root));
    return false;
}

// On the user-interface thread: the new list replaces the old one.
bool CWndUserPageMain::SwapInTradeList()
{
    std::vector<TradeDetail> trades;
    if (!m_handover.TakeTrades(&trades))
        return false;
    m_albumId.Empty();
    m_albumName.Empty();
    CScopeLock lock(m_dataLock);
    m_list.Reset();
    SwapInTrades(trades, COrderBackPlayManager::GetInstance(), &m_trades, &m_breedCodes);
    return true;
}

// The note list answers for every trade of the account: notes deleted
// elsewhere (another window, another device) go, so that the counts drop too.
void CWndUserPageMain::SwapInNoteList()
{
    if (m_tradesOfLoad != m_load.load())
        return;  // the list waits for the trades it belongs to
    std::vector<AccountNote> notes;
    if (!m_handover.TakeNotes(&notes))
        return;
    std::vector<std::int64_t> trades;
    {
        CScopeLock lock(m_dataLock);
        for (const auto& [id, record] : m_trades)
            trades.push_back(id);
    }
    SwapInNotes(notes, trades, COrderBackPlayManager::GetInstance());
}

LRESULT CWndUserPageMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_USERPAGE_REPLY) {
        const auto tag = static_cast<std::uint64_t>(lParam);
        OnReply(static_cast<int>(wParam), static_cast<unsigned>(tag / 4), static_cast<Refusal>(tag % 4));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWndUserPageMain::OnReply(int kind, unsigned load, Refusal refusal)
{
    if (kind == kUserView) {
        bool none = false;
        {
            CScopeLock lock(m_dataLock);
            none = m_accounts.empty();
        }
        if (none) {
            m_busy = false;
            m_needsRefresh = true;
            KillTimer(kDotsTimer);
        } else {
            m_state = 1;
            SetTimer(kRequestTimer, 10);
        }
    } else if (kind == kTradeList) {
        const bool swapped = SwapInTradeList();
        m_tradesOfLoad = m_load.load();
        SwapInNoteList();
        m_busy = false;
        KillTimer(kDotsTimer);
        RebuildRows();
        if (swapped) {
            CloseNotesOfTradesGone();
            ChooseAlbumAgain();
        }
    } else if (kind == kNoteList) {
        SwapInNoteList();
    }
    if (refusal != Refusal::None && load == m_load.load())
        OnRefused(refusal);
    Invalidate(FALSE);
}

// A refused load is told in place of the page's data. The lapsed login is
// offered once per load (the user made it: opened the page, chose another
// account, refreshed), unless the user logged in again since it started;
// the page asks again as soon as the login is back.
void CWndUserPageMain::OnRefused(Refusal refusal)
{
    if (m_refusal == Refusal::LoginLapsed)
        return;  // told already; a busy answer among the refusals changes nothing
    m_refusal = refusal;
    if (refusal == Refusal::Busy) {
        SetTimer(kRetryTimer, kBusyRetryMs);
        return;
    }
    KillTimer(kRetryTimer);
    if (LoginsSoFar() != m_loadLogins) {
        Reload();
        return;
    }
    if (m_offeredLoad != m_load.load()) {
        m_offeredLoad = m_load.load();
        OfferLoginAgain(m_loadAnswers);
    }
    SetTimer(kLoginTimer, kLoginPollMs);
}

bool CWndUserPageMain::TellRefusal()
{
    if (m_refusal == Refusal::None)
        return false;
    if (m_refusal == Refusal::LoginLapsed)
        OfferLoginAgain();
    else
        ::MyMessageBox(RefusalText(m_refusal), nullptr, 0);
    return true;
}

void CWndUserPageMain::ChooseAccount(const CString& id)
{
    m_filter.Active = false;
    // The current account again loads again only when it was refused.
    const AccountProduct* current = CurrentAccount();
    if (current && current->Id == id && m_refusal == Refusal::None)
        return;
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].Id == id) {
            BeginLoad();
            // The notes shown belong to a trade of the account left.
            if (!current || current->Id != id)
                CloseNotes();
            m_current = static_cast<int>(i);
            m_busy = true;
            m_state = 1;
            SetTimer(kRequestTimer, 10);
            return;
        }
    }
}

void CWndUserPageMain::CloseNotes()
{
    if (!m_notes.GetSafeHwnd())
        return;
    m_notes.SetTrade(nullptr);
    m_notes.OnCancel();
}

void CWndUserPageMain::CloseNotesOfTradesGone()
{
    const TradeDetail* shown = m_notes.GetTrade();
    if (!shown)
        return;
    bool listed = false;
    {
        CScopeLock lock(m_dataLock);
        auto found = m_trades.find(shown->Id);
        listed = found != m_trades.end() && found->second == shown;
    }
    if (!listed)
        CloseNotes();
}
