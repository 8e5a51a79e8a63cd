/*
 * Hosts a quote panel made through CreatePanel inside a child window, and feeds it one contract's
 * quote and tick rows. Live data comes in through the tick store's callbacks. Each callback takes
 * m_lock and only posts UM_QUOTE_CHANGED. The window's own message handling then reads a fresh
 * snapshot and hands it on through FeedPanel. With a replay source set, the host joins that
 * source's listeners instead and takes quotes and rows from OnStaticQuote. The host also keeps the
 * panel's favourite mark in step with the user block store, and draws a collapse strip whose click
 * makes the parent lay itself out again.
 */
#include "quotes/CXGlancerCtrl.h"

#include <cstring>
#include <ctime>

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "include/IMarketReplay.h"
#include "include/InstalledService.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "quotes/ContractDisplayName.h"
#include "quotes/QuoteMessages.h"

namespace {

// The size code the panel's collapse marker sends to the host's parent.
constexpr WPARAM SIZE_MAXSHOW_CODE = 3;
// The strip and arrow switch to their hot colours while the cursor is over the strip.
constexpr COLORREF HOST_BACK = RGB(28, 36, 48);
constexpr COLORREF STRIP_BACK = RGB(45, 57, 83);
constexpr COLORREF STRIP_HOT = RGB(60, 76, 100);
constexpr COLORREF ARROW = RGB(160, 160, 160);
constexpr COLORREF ARROW_HOT = RGB(230, 250, 250);

// Assembles the snapshot handed to a panel; shared by every host and used on
// the user-interface thread only.
DC_ContractQuote& SharedSnapshot()
{
    static DC_ContractQuote buffer;
    return buffer;
}

void ZeroRecord(void* record, size_t size)
{
    std::memset(record, 0, size);
}

// A contract whose Breed is null counts as no contract: SetContract, OnBlockChanged and
// OnFavouriteClick all ignore it.
bool HasBreed(const DC_Contract& contract)
{
    return contract.Breed != nullptr;
}

// The settings' tick direction (PanKouDir); its default 1, the newest tick
// at the top, without the program's settings.
int SettingsTickOrder()
{
    IAppSettings* settings = InstalledService<IAppSettings>::Get();
    return settings ? settings->GetPanKouDir() : 1;
}

}  // namespace

// Every host makes and frees its panel through these two pointers, which start at the panel
// library's entry points.
CCXGlancerCtrl::CreateFn CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
CCXGlancerCtrl::DeleteFn CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;

// True only when a market replay service is installed and its state is Playing.
bool IsMarketReplayPlaying()
{
    IMarketReplay* replay = InstalledService<IMarketReplay>::Get();
    return replay && replay->GetState() == IMarketReplay::Playing;
}

CCXGlancerCtrl::CCXGlancerCtrl()
{
    // Zeroed so that Breed is null and the host counts as having no contract until SetContract
    // succeeds.
    ZeroRecord(&Contract, sizeof Contract);
    InitializeCriticalSection(&m_lock);
}

CCXGlancerCtrl::~CCXGlancerCtrl()
{
    // The same steps as OnDestroy. Each is guarded (m_inSets, a null Panel), so running both paths
    // does no work twice.
    LeaveSets();
    if (ReplaySource)
        ReplaySource->Listeners.erase(this);
    DestroyWindow();
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
    ReleasePanel();
    DeleteCriticalSection(&m_lock);
}

void CCXGlancerCtrl::LeaveSets()
{
    if (!m_inSets)
        return;
    // Cleared first, so a second call from the destructor after OnDestroy does nothing.
    m_inSets = false;
    UserBlockStore::Instance().RemoveListener(this);
}

void CCXGlancerCtrl::ReleasePanel()
{
    if (!Panel)
        return;
    Panel->DestroyPanelWindow();
    DeletePanel(Panel);
    Panel = nullptr;
}

int CCXGlancerCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // m_inSets records the join, so that LeaveSets only removes a listener that was added.
    UserBlockStore::Instance().AddListener(this);
    m_inSets = true;
    // Drops any panel left from an earlier window before making a new one. The 300 by 300 start
    // size is replaced by OnSize.
    ReleasePanel();
    Panel = CreatePanel();
    if (Panel) {
        Panel->Create(0, 0, 300, 300, m_hWnd);
        Panel->SetHostFlag(HostFlag);
        Panel->SetTickOrder(SettingsTickOrder());
    }
    return 0;
}

void CCXGlancerCtrl::OnDestroy()
{
    LeaveSets();
    {
        // Holding the lock here keeps a callback's IsWindow check and PostMessage from overlapping
        // the base window teardown.
        CScopeLock guard(m_lock);
        CWnd::OnDestroy();
    }
    ReleasePanel();
    UnsubscribeAll();
    GetTickvault()->RemoveListener(this);
}

void CCXGlancerCtrl::SetReplaySource(StaticQuoteSource* source)
{
    // Leaves only a different source's listeners. Passing the same source keeps the membership,
    // and SetContract inserts it again.
    if (ReplaySource && ReplaySource != source)
        ReplaySource->Listeners.erase(this);
    ReplaySource = source;
    Collapsed = 0;
}

void CCXGlancerCtrl::SetContract(const DC_Contract* contract, bool subscribe)
{
    // A null contract or one without a Breed leaves the current contract and subscriptions as they
    // are.
    if (!contract || !HasBreed(*contract))
        return;
    Contract = *contract;
    UnsubscribeAll();
    DC_Contract caption = Contract;
    // Names are refreshed only for the caption copy, and only under replay, while Contract keeps
    // the names it was given.
    if (ReplaySource)
        RefreshContractNames(caption, GetTickvault()->GetServerTime(false), static_cast<std::int64_t>(::time(nullptr)));
    if (!Panel)
        return;
    Panel->SetFavourite(UserBlockStore::Instance().Contains(Contract, USER_BLOCK_NAME));
    if (CWnd* parent = GetParent()) {
        CString text;
        // The parent's caption reads "<Month> - <Name>".
        text.Format("%s - %s", Contract.Month, caption.Name);
        parent->SetWindowText(text);
    }
    Panel->SetMode(PanelKind, 0);
    Panel->SetContract(&Contract);
    // A replay host takes its data from the source alone and returns before any live subscription.
    if (ReplaySource) {
        ReplaySource->Listeners.insert(this);
        return;
    }
    if (!subscribe)
        return;
    Subscribe(&Contract);
    std::vector<DC_TraceData> scratch;
    GetTickvault()->GetTraces(this, &scratch, &Contract);
    DC_ContractQuote snapshot;
    // A failed subscribe feeds the panel an all-zero quote rather than stale data.
    if (GetTickvault()->SubscribeQuote(this, &Contract, &snapshot, 1) != 0)
        ZeroRecord(&snapshot, sizeof snapshot);
    FeedPanel(&snapshot.Quote, nullptr, 0);
}

void CCXGlancerCtrl::FeedPanel(const DC_Quote* quote, const DC_TraceData* rows, int count)
{
    if (!Panel)
        return;
    DC_ContractQuote& buffer = SharedSnapshot();
    ZeroRecord(&buffer, sizeof buffer);
    buffer.Contract = Contract;
    if (quote)
        buffer.Quote = *quote;
    // During a market replay the panel is not asked to redraw through SetQuote; PaintNow below
    // paints it at once instead.
    const BOOL redraw = IsMarketReplayPlaying() ? FALSE : TRUE;
    if (rows) {
        // Keeps only the newest rows. For example, with count GLANCER_REPLAY_ROWS + 5, rows moves
        // forward 5 and count drops to GLANCER_REPLAY_ROWS.
        if (count > GLANCER_REPLAY_ROWS) {
            rows += count - GLANCER_REPLAY_ROWS;
            count = GLANCER_REPLAY_ROWS;
        }
        Panel->SetQuote(&buffer, rows, count, redraw);
    } else {
        // With no rows given, the tick store's current ticks for the contract are read with no
        // listener.
        std::vector<DC_TraceData> ticks;
        GetTickvault()->GetTraces(nullptr, &ticks, &buffer.Contract);
        Panel->SetQuote(&buffer, ticks.data(), static_cast<int>(ticks.size()), redraw);
    }
    if (!redraw)
        Panel->PaintNow();
}

int CCXGlancerCtrl::OnQuote(int reserved, const DC_ContractQuote* quote)
{
    CScopeLock guard(m_lock);
    // Only a call with reserved 0 is passed on. The handler ignores the posted pointer and reads
    // its own snapshot.
    if (reserved == 0 && ::IsWindow(m_hWnd))
        PostMessage(UM_QUOTE_CHANGED, reinterpret_cast<WPARAM>(quote), 0);
    return 0;
}

void CCXGlancerCtrl::OnTraces(const DC_ContractQuote*)
{
    CScopeLock guard(m_lock);
    if (::IsWindow(m_hWnd))
        PostMessage(UM_QUOTE_CHANGED, 0, 0);
}

void CCXGlancerCtrl::OnDataReset(int, std::int64_t)
{
    CScopeLock guard(m_lock);
    // lParam 1 marks a data reset, so OnQuoteChanged resubscribes rather than just refreshing.
    if (::IsWindow(m_hWnd))
        PostMessage(UM_QUOTE_CHANGED, 0, 1);
}

void CCXGlancerCtrl::OnChartSettingChanged()
{
    if (Panel)
        Panel->SetTickOrder(SettingsTickOrder());
}

void CCXGlancerCtrl::OnStaticQuote(const DC_Quote* quote, const std::vector<DC_TraceData>& rows)
{
    if (!ReplaySource)
        return;
    // The replay's own rows, also when there is none yet: the centre's ticks
    // are today's live ones, never the replay's.
    static const DC_TraceData kNoRow{};
    FeedPanel(quote, rows.empty() ? &kNoRow : rows.data(), static_cast<int>(rows.size()));
}

void CCXGlancerCtrl::OnBlockChanged(CString)
{
    // Any block change re-reads whether this contract is in the user block.
    if (Panel && HasBreed(Contract))
        Panel->SetFavourite(UserBlockStore::Instance().Contains(Contract, USER_BLOCK_NAME));
}

void CCXGlancerCtrl::OnQuoteChanged(LPARAM reset)
{
    // A reset refreshes the contract's names and runs the whole SetContract again with subscribe
    // true, which unsubscribes first.
    if (reset == 1) {
        DC_Contract copy = Contract;
        RefreshContractNames(copy, GetTickvault()->GetServerTime(false), static_cast<std::int64_t>(::time(nullptr)));
        SetContract(&copy, true);
        return;
    }
    DC_ContractQuote snapshot;
    // Subscribe with a null listener is used here only to read the latest snapshot. A nonzero
    // return leaves the panel as it was.
    if (GetTickvault()->SubscribeQuote(nullptr, &Contract, &snapshot, 1) == 0)
        FeedPanel(&snapshot.Quote, nullptr, 0);
}

void CCXGlancerCtrl::OnFavouriteClick(WPARAM wasFavourite)
{
    if (!HasBreed(Contract))
        return;
    // wParam is the state before the click: 0 adds the contract, and the panel then shows it as a
    // favourite.
    if (wasFavourite == 0)
        UserBlockStore::Instance().AddContract(Contract, USER_BLOCK_NAME);
    else
        UserBlockStore::Instance().RemoveContract(Contract, USER_BLOCK_NAME);
    if (Panel)
        Panel->SetFavourite(wasFavourite == 0);
}

void CCXGlancerCtrl::ToggleCollapsed()
{
    if (CWnd* parent = GetParent()) {
        CRect client;
        parent->GetClientRect(&client);
        // Posted, so the parent handles it after Collapsed flips below and sees the new state.
        parent->PostMessage(WM_SIZE, SIZE_MAXSHOW_CODE, MAKELPARAM(client.Width(), client.Height()));
    }
    Collapsed = Collapsed ? 0 : 1;
}

BOOL CCXGlancerCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case UM_QUOTE_CHANGED:
        OnQuoteChanged(lParam);
        break;
    case UM_GLANCER_CLOSE:
        ToggleCollapsed();
        break;
    case UM_GLANCER_FAVOURITE:
        OnFavouriteClick(wParam);
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    // Custom messages report 0 and return TRUE as handled; anything else goes to the base class.
    if (result)
        *result = 0;
    return TRUE;
}

void CCXGlancerCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (!Panel)
        return;
    if (Collapsed)
        Panel->MovePanel(GLANCER_STRIP_WIDTH, 0, cx - GLANCER_STRIP_WIDTH, cy);
    else
        Panel->MovePanel(0, 0, cx, cy);
}

bool CCXGlancerCtrl::CursorInside() const
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Tests the whole client area, not just the strip.
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(cursor) != FALSE;
}

void CCXGlancerCtrl::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    Draw(&mem);
}

void CCXGlancerCtrl::Draw(CDC* dc)
{
    // Emptied on every paint, so a click can only toggle while the strip was last drawn in its
    // collapsed state.
    ExpandRect.SetRectEmpty();
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, HOST_BACK);
    if (!Collapsed)
        return;
    // For a client from 0 to 200, mid is 100, the strip spans 60 to 140, and the left-pointing
    // arrow runs from 92 to 108 at right minus 2 and tips at right minus 10.
    const int mid = (client.top + client.bottom) / 2;
    const CRect strip(client.right - GLANCER_STRIP_WIDTH, mid - 40, client.right, mid + 40);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const bool hot = strip.PtInRect(cursor) != FALSE;
    dc->FillSolidRect(&strip, hot ? STRIP_HOT : STRIP_BACK);
    const COLORREF arrow = hot ? ARROW_HOT : ARROW;
    FillTriangle(dc, CPoint(client.right - 2, mid - 8), CPoint(client.right - 2, mid + 8), CPoint(client.right - 10, mid),
                 arrow);
    ExpandRect = strip;
}

void CCXGlancerCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Repaints on every click so the strip's hot colour follows the cursor.
    Invalidate();
    if (ExpandRect.PtInRect(point)) {
        ToggleCollapsed();
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

void CCXGlancerCtrl::OnMouseMove(UINT flags, CPoint point)
{
    Invalidate();
    // Each move restarts the 150 ms timer. OnTimer stops it once the cursor has left, so the hot
    // colour is cleared.
    SetTimer(GLANCER_HOVER_TIMER, 150);
    CWnd::OnMouseMove(flags, point);
}

void CCXGlancerCtrl::OnTimer(UINT_PTR id)
{
    if (id != GLANCER_HOVER_TIMER) {
        CWnd::OnTimer(id);
        return;
    }
    // The timer keeps running while the cursor stays inside, and is killed with one final repaint
    // when it leaves.
    if (!CursorInside()) {
        KillTimer(GLANCER_HOVER_TIMER);
        Invalidate();
    }
}
