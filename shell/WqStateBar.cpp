#include "shell/WqStateBar.h"

#include "common/ZolvaHttpClient.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/UiApp.h"
#include "shell/AppResources.h"
#include "shell/DlgLogin.h"
#include "shell/LoginRenewal.h"
#include "replay/DlgTimeCenter.h"
#include "widgets/MyMessageBox.h"
#include "shell/ProgramExit.h"
#include "shell/Updater.h"
#include "widgets/ZolvaTipWnd.h"

#include <ctime>
#include <thread>

namespace {

constexpr UINT_PTR kTickTimer = 1;
const DWORD g_programLoadTick = GetTickCount();

constexpr UINT kWebViewId = 201;
constexpr const char* kDisconnectedText = "与服务器断开连接，正在自动重连...";
constexpr const char* kLoginExpiredText = "登录已失效，请重新登录";
// Posted by a worker of the watch: word parameter the job, long its result.
constexpr UINT UM_WATCH_DONE = 3214;

void ForcedLogout()
{
    PauseMarketReplay();
    if (CWnd* main = AfxGetMainWnd())
        main->ShowWindow(SW_HIDE);
    MyMessageBox("您的账号已在其他地方登录，您将被迫下线", nullptr, 0);
    // The program ends whether or not the updater started.
    StartUpdater(true);
    ExitProgram(0);
}

// A minimised program brings its main window back before it asks the user
// anything: the box and the dialog never stand alone over other programs.
// A window hidden by the boss key stays hidden.
void BringMainWindowBack()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->IsWindowVisible() || !main->IsIconic())
        return;
    // A window minimised from its full size comes back at its full size.
    main->ShowWindow(main->IsZoomed() ? SW_MAXIMIZE : SW_RESTORE);
    ::SetForegroundWindow(main->GetSafeHwnd());
}

// The service forgot the session: the user is told so and logs in again in
// the login dialog, which brings the centre a new session (history, the
// cloud store and the web pages need it). True when logged in again.
bool LoginAgain()
{
    BringMainWindowBack();
    MyMessageBox(kLoginExpiredText, nullptr, 0);
    CDlgLogin login;
    return login.DoModal() == IDOK;
}

}  // namespace

DWORD ProgramLoadTick()
{
    return g_programLoadTick;
}

CWqStateBar::CWqStateBar(ITickvault* centre) : m_pCentre(centre ? centre : GetTickvault()) {}

CWqStateBar::~CWqStateBar()
{
    for (auto& [job, worker] : m_workers)
        if (worker.joinable())
            worker.join();
}

CConnectionWatch::Hooks CWqStateBar::DefaultHooks()
{
    CConnectionWatch::Hooks hooks = CConnectionWatch::CentreHooks(m_pCentre);
    hooks.loadRelogin = [this](const CString& address) {
        if (!address.IsEmpty())
            m_webView.Navigate(address);
    };
    hooks.showDisconnected = [this] { ShowDisconnectedTip(); };
    hooks.hideDisconnected = [] { CZolvaTipWnd::HideStateTip(kDisconnectedText); };
    hooks.forcedLogout = ForcedLogout;
    hooks.sessionExpired = LoginAgain;
    hooks.runOffUiThread = [this](std::function<int()> work, std::function<void(int)> done) {
        RunOffUiThread(std::move(work), std::move(done));
    };
    return hooks;
}

void CWqStateBar::RunOffUiThread(std::function<int()> work, std::function<void(int)> done)
{
    const WPARAM job = ++m_nextJob;
    m_jobs[job] = std::move(done);
    // A bar destroyed meanwhile drops the answer: posting to it does nothing.
    m_workers[job] = std::thread([wnd = GetSafeHwnd(), job, work = std::move(work)] {
        const int result = work();
        ::PostMessage(wnd, UM_WATCH_DONE, job, result);
    });
}

void CWqStateBar::OnDestroy()
{
    GetLoginRenewalService()->Detach(this);
    KillTimer(kTickTimer);
    for (auto& [job, worker] : m_workers)
        if (worker.joinable())
            worker.join();
    m_workers.clear();
    m_jobs.clear();
    CWnd::OnDestroy();
}

LRESULT CWqStateBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_OFFER_LOGIN) {
        if (m_watch)
            m_watch->OfferLogin(static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
        return 0;
    }
    if (message == UM_WATCH_DONE) {
        if (auto worker = m_workers.find(wParam); worker != m_workers.end()) {
            if (worker->second.joinable())
                worker->second.join();
            m_workers.erase(worker);
        }
        auto it = m_jobs.find(wParam);
        if (it != m_jobs.end()) {
            auto done = std::move(it->second);
            m_jobs.erase(it);
            done(static_cast<int>(lParam));
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CWqStateBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    EnsureAppResources();
    m_reloginSink.bar = this;
    m_webView.m_pSink = &m_reloginSink;
    m_webView.Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, kWebViewId);
    if (!m_watch) {
        m_watch = std::make_unique<CConnectionWatch>(DefaultHooks());
        m_watch->m_lastSessionCheck = ProgramLoadTick();
    }
    GetLoginRenewalService()->Attach(this);
    SetTimer(kTickTimer, 500);
    return 0;
}

BOOL CWqStateBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CWqStateBar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CWqStateBar::Draw(CDC* dc)
{
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    dc->FillSolidRect(&rc, RGB(36, 44, 63));
    CFont* old = dc->SelectObject(GetAppFont(95, 400));
    dc->SetTextColor(RGB(200, 220, 230));
    dc->SetBkMode(TRANSPARENT);

    int top = (h - 16) / 2 + 2;
    m_rcConnection = CRect(w - 300, top, w - 274, top + 16);
    m_shownConnected = m_pCentre->IsConnected();
    DrawResBitmap(dc, IDB_CONNECTION, m_rcConnection, m_shownConnected ? 0 : 26, 0);

    m_shownClock = ClockText();
    CRect clockRect(m_rcConnection.right + 30, top - 2, m_rcConnection.right + 130, h);
    m_rcChanging = CRect(m_rcConnection.left, 0, clockRect.right, h);
    dc->DrawText(m_shownClock, -1, &clockRect, DT_LEFT | DT_TOP | DT_SINGLELINE);
    CRect brand(clockRect.right + 20, top - 2, clockRect.right + 120, h);
    dc->DrawText("Brisvale", -1, &brand, DT_LEFT | DT_TOP | DT_SINGLELINE);
    dc->SelectObject(old);
}

CString CWqStateBar::ClockText() const
{
    std::time_t now = static_cast<std::time_t>(m_pCentre->GetServerTime(true));
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    return clock;
}

void CWqStateBar::ShowDisconnectedTip()
{
    // The message stays for as long as the connection is down, but not on a
    // desktop from which the main window went (minimised, the boss key).
    CWnd* main = AfxGetMainWnd();
    if (!IsWindowVisible() || (main && (!main->IsWindowVisible() || main->IsIconic()))) {
        CZolvaTipWnd::HideStateTip(kDisconnectedText);
        return;
    }
    CRect anchor = m_rcConnection;
    ClientToScreen(&anchor);
    CZolvaTipWnd::ShowStateTip(kDisconnectedText, anchor);
}

void CWqStateBar::OnTimer(UINT_PTR id)
{
    if (id != kTickTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // Only the connection mark and the clock change: they repaint when what
    // they show does.
    if (m_rcChanging.IsRectEmpty())
        Invalidate(FALSE);
    else if (m_pCentre->IsConnected() != m_shownConnected || ClockText() != m_shownClock)
        InvalidateRect(&m_rcChanging, FALSE);
    m_watch->OnTick();
}
