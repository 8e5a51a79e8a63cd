#include "replay/WndUserPageMain.h"

#include <cstdlib>
#include <cstring>

#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "replay/AccountFormats.h"
#include "replay/AccountResources.h"
#include "replay/BillDecoder.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayShell.h"
#include "replay/ReplyHelpers.h"

CWndUserPageMain* AccountPageInstance = nullptr;

namespace {

constexpr UINT_PTR kRequestTimer = 1;
constexpr UINT_PTR kDotsTimer = 2;

// The position of the text in the url, only when it is above 0.
bool FoundAfterStart(const CString& url, const char* text)
{
    return url.Find(text) > 0;
}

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

void CWndUserPageMain::StartLoad()
{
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

void CWndUserPageMain::RequestAccount()
{
    const AccountProduct* account = CurrentAccount();
    if (!account)
        return;
    const CString base = GetReplayShell()->GetWebBaseUrl();
    const CString pid = account->Id;
    ZolvaHttpClient* http = ZolvaHttpClient::Instance();
    http->OpenUrlAsync(base + "/kvo/data/xperformance!clientDetail.action?pid=" + pid, this);
    http->OpenUrlAsync(base + "/kvo/data/xperformance!tradeDetail.action?pid=" + pid, this);
    http->OpenUrlAsync(base + "/kvo/data/xAlbum!listAlbum.action?pid=" + pid, this);
    CString notes;
    notes.Format("/kvo/data/xContractNote!pidList.action?pid=%s&rows=100000&currentPage=1", pid.GetString());
    http->OpenUrlAsync(base + notes, this);
}

void CWndUserPageMain::OnTimer(UINT_PTR id)
{
    if (id == kRequestTimer) {
        KillTimer(kRequestTimer);
        if (m_state == 0) {
            m_loaded = false;
            ZolvaHttpClient::Instance()->OpenUrlAsync(GetReplayShell()->GetWebBaseUrl() + "/kvo/data/xuser!view.action",
                                                      this);
        } else {
            RequestAccount();
        }
    } else if (id == kDotsTimer) {
        Invalidate(FALSE);
    }
}

void CWndUserPageMain::OnUrlResponse(CString url, CString text)
{
    CScopeLock lock(m_replyLock);
    ParseReply(url, text);
    if (m_stop)
        return;
    int kind = -1;
    if (m_state == 0) {
        kind = kUserView;
    } else if (FoundAfterStart(url, "clientDetail")) {
        kind = kSummary;
    } else if (FoundAfterStart(url, "tradeDetail")) {
        kind = kTradeList;
        m_busy = false;
    } else if (FoundAfterStart(url, "listAlbum")) {
        kind = kAlbumList;
    } else if (FoundAfterStart(url, "pidList")) {
        kind = kNoteList;
    }
    if (kind >= 0)
        ::PostMessage(GetSafeHwnd(), UM_USERPAGE_REPLY, static_cast<WPARAM>(kind), 0);
}

bool CWndUserPageMain::ParseReply(const CString& url, const CString& text)
{
    Json::Value root;
    if (!ParseJsonReply(text, root))
        return false;
    if (m_state == 0)
        return ReadAccountList(root);
    if (url.Find("listAlbum") >= 0)
        return ReadAlbumList(root);
    if (url.Find("clientDetail") >= 0)
        return ReadSummary(root);
    if (url.Find("tradeDetail") >= 0)
        return ReadTradeList(root);
    if (url.Find("pidList") >= 0)
        return ReadNoteList(root);
    return false;
}

bool CWndUserPageMain::ReadAccountList(const Json::Value& root)
{
    std::vector<AccountProduct> accounts;
    int current = 0;
    if (!ReadAccountProducts(root, GetLocalTime64(), accounts, current))
        return false;
    {
        CScopeLock lock(m_dataLock);
        m_current = current;
        m_accounts = std::move(accounts);
    }
    m_loaded = true;
    return true;
}

bool CWndUserPageMain::ReadTradeList(const Json::Value& root)
{
    {
        CScopeLock lock(m_dataLock);
        m_trades.clear();
        m_list.Reset();
        m_breedCodes.clear();
    }
    m_albumId.Empty();
    m_albumName.Empty();
    std::string inflated;
    const Json::Value& data = ReplyField(root, "data");
    if (!data.isString() || !DecodePackedPayload(GetTickvault(), data.asString(), &inflated) || inflated.empty())
        return false;
    std::string text;
    text.reserve(inflated.size());
    for (char c : inflated)
        if (c != '"' && c != '[' && c != ']')
            text.push_back(c);
    std::vector<char*> records;
    SplitInPlace(records, text.data(), text.size(), ',');
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    for (char* record : records) {
        if (m_stop)
            return false;
        bool malformed = false;
        const std::optional<TradeDetail> trade = ReadTradeRecord(record, malformed);
        CScopeLock lock(m_dataLock);
        if (malformed) {
            m_trades.clear();
            return false;
        }
        if (!trade)
            continue;
        TradeDetail* stored = manager.FindTradeRecord(trade->Id);
        if (stored)
            *stored = *trade;
        else
            stored = manager.RegisterTrade(*trade);
        m_trades[trade->Id] = stored;
        m_breedCodes.insert(stored->BreedCode.ToStdString());
    }
    return true;
}

bool CWndUserPageMain::ReadNoteList(const Json::Value& root)
{
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    for (const ReplyNote& note : ReadReplyNotes(root))
        manager.SetNoteText(note.Trade, note.Id, note.Content);
    return false;
}

LRESULT CWndUserPageMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_USERPAGE_REPLY) {
        OnReply(static_cast<int>(wParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWndUserPageMain::OnReply(int kind)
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
        m_busy = false;
        KillTimer(kDotsTimer);
        RebuildRows();
    }
    Invalidate(FALSE);
}

void CWndUserPageMain::ChooseAccount(const CString& id)
{
    m_filter.Active = false;
    const AccountProduct* current = CurrentAccount();
    if (current && current->Id == id)
        return;
    for (std::size_t i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].Id == id) {
            m_current = static_cast<int>(i);
            m_busy = true;
            m_state = 1;
            SetTimer(kRequestTimer, 10);
            return;
        }
    }
}
