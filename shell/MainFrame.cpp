#include "shell/MainFrame.h"

#include <algorithm>
#include <utility>

#include "shell/BorderSizing.h"

#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/GlobalDefaultContract.h"
#include "replay/DlgTimeCenter.h"
#include "replay/WavePlayer.h"

#include "common/DamagedFile.h"
#include "common/Paths.h"
#include "include/ITickvault.h"
#include "platform/base/CFile.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WorkAreaPlace.h"
#include "shell/AppSettings.h"
#include "shell/CaptionBar.h"
#include "shell/FloatFrameBlock.h"
#include "platform/ui/HeldWindows.h"
#include "platform/ui/Stacking.h"
#include "shell/LayoutArchive.h"
#include "widgets/MyMessageBox.h"
#include "shell/ProgramExit.h"
#include "shell/Updater.h"


namespace {

constexpr int kBorder = 3;
constexpr UINT kViewId = 0xE900;
// The frame style of resource 128 less caption, system menu, thick frame and
// clip-children: the frame draws its own border.
constexpr DWORD kFrameStyle = 0xCF8000 & ~0x2CC0000u;
// How often, and how long at most, the frame brought back looks whether the
// window manager has it up.
constexpr UINT_PTR kBackUpTimer = 1;
// How often the frame looks whether a minimise it asked came to nothing.
constexpr UINT_PTR kAskedDownTimer = 2;
constexpr UINT kBackUpPollMs = 20;
constexpr DWORD kBackUpWaitMs = 2000;


}  // namespace

CMainFrame::CMainFrame(ITickvault* centre)
    : m_wndView(centre), m_pCentre(centre ? centre : GetTickvault())
{
}

CMainFrame::~CMainFrame()
{
    if (GetSafeHwnd()) {
        UnregisterHotKey(GetSafeHwnd(), kBossKeyId);
        DestroyWindow();
    }
}

BOOL CMainFrame::CreateFrame()
{
    // Made on the work area, where the maximise after the login puts it
    // first: the view and its pages are laid out once, not again for it.
    const CRect rc = WorkAreaOf(nullptr);
    return CreateEx(0, AfxRegisterWndClass(0), AfxGetAppName(), kFrameStyle, rc, nullptr, 0);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(kBorder, kBorder);
    if (!m_wndView.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, this, kViewId))
        return -1;
    RegisterBossKey();
    return 0;
}

void CMainFrame::RegisterBossKey()
{
    HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : GetSafeHwnd();
    const UINT key = static_cast<UINT>(GetAppSettings()->BossKey);
    RegisterHotKey(main, kBossKeyId, MOD_CONTROL | MOD_NOREPEAT, key);
    RegisterHotKey(main, kBossKeyId, MOD_CONTROL | MOD_NOREPEAT, key + 0x20);
}

int CMainFrame::HitTestBorder(CPoint p) const
{
    if (IsZoomed())
        return HTCLIENT;
    CRect rc;
    GetWindowRect(&rc);
    return BorderHitTest(rc.Size(), p);
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED) {
        // Whoever minimised it (its mark, the window manager, a task bar):
        // the window manager brings the windows that go with it back where
        // it likes, so how they lay is kept.
        m_minimised = true;
        KillTimer(kAskedDownTimer);
        m_downStacking = std::exchange(m_downAsked, false) ? std::exchange(m_askedDownStacking, {})
                                                          : StackingOfWhatGoesDown();
        return;
    }
    if (std::exchange(m_minimised, false)) {
        // Back up as the program has it: the windows are put back once the
        // window manager has brought them up (the program may ask for it
        // before the manager does it).
        m_upSince = GetTickCount();
        SetTimer(kBackUpTimer, kBackUpPollMs);
    }
    if (m_wndView.GetSafeHwnd())
        m_wndView.MoveWindow(kBorder, kBorder, cx - 2 * kBorder, cy - 2 * kBorder);
    PlaceOwnedBars();
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kAskedDownTimer) {
        // The window manager refused the minimise, or the frame was brought
        // back before the program heard it go down: what was taken for it
        // is forgotten.
        if (!IsIconic()) {
            KillTimer(kAskedDownTimer);
            m_downAsked = false;
            m_askedDownStacking = {};
        }
        return;
    }
    if (id != kBackUpTimer) {
        CWnd::OnTimer(id);
        return;
    }
    if (m_minimised) {
        KillTimer(kBackUpTimer);
        return;
    }
    if (MinimisedOnScreen(GetSafeHwnd()) && GetTickCount() - m_upSince < kBackUpWaitMs)
        return;
    KillTimer(kBackUpTimer);
    // The replay bar, hidden while the frame was down, shows now, and the
    // windows go back in the order they lay; the window manager's
    // activation stands.
    if (TimeCenterInstance)
        TimeCenterInstance->ApplyPageRule();
    RestoreStacking(std::exchange(m_downStacking, {}));
}

StackingRecord CMainFrame::StackingOfWhatGoesDown()
{
    // This frame, the windows it owns and the replay bar; the floating
    // frames and other programs' windows stay where they are.
    StackingRecord record = TakeStacking();
    const HWND bar = TimeCenterInstance ? TimeCenterInstance->GetSafeHwnd() : nullptr;
    const auto goesDown = [&](HWND wnd) {
        CWnd* window = ::IsWindow(wnd) ? CWnd::FromHandle(wnd) : nullptr;
        while (window && window != this && window->GetOwner())
            window = window->GetOwner();
        return wnd == bar || window == this;
    };
    std::erase_if(record.own, [&](const std::pair<HWND, std::uint32_t>& each) { return !goesDown(each.first); });
    record.all.clear();
    for (const auto& each : record.own)
        record.all.push_back(each.second);
    record.active = 0;
    return record;
}

void CMainFrame::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    PlaceOwnedBars();
}

void CMainFrame::PlaceOwnedBars()
{
    // The replay bar and the workspaces' side tabs are windows of their own
    // that sit over the frame: they follow it.
    PlaceTimeCenter();
    CDlgEmptyQuoteBtn::RepositionAll();
}

BOOL CMainFrame::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    const COLORREF light = RGB(235, 235, 235), dark = RGB(36, 44, 63);
    dc.FillSolidRect(0, 0, w, kBorder, light);
    dc.FillSolidRect(0, 0, kBorder, 27, light);
    dc.FillSolidRect(w - kBorder, 0, kBorder, 27, light);
    dc.FillSolidRect(0, 27, kBorder, h - 27, dark);
    dc.FillSolidRect(w - kBorder, 27, kBorder, h - 27, dark);
    dc.FillSolidRect(0, h - kBorder, w, kBorder, dark);
    if (!IsZoomed()) {
        CBrush frame(RGB(50, 120, 155));
        dc.FrameRect(&rc, &frame);
    }
}

void CMainFrame::FitWorkArea()
{
    // A window the desktop maximised already stops at the work area; moving
    // it would undo the maximised state.
    if (IsZoomed())
        return;
    CRect work = WorkAreaOf(this);
    CRect now;
    GetWindowRect(&now);
    if (now.left != work.left || now.top != work.top || now.right != work.right || now.bottom != work.bottom)
        MoveWindow(&work);
}

void CMainFrame::OnSysCommand(UINT command)
{
    switch (command & 0xFFF0) {
    case SC_MAXIMIZE:
        // Placed on the work area first: a desktop without a window manager
        // does not maximise at all.
        FitWorkArea();
        ShowWindow(SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(SW_RESTORE);
        if (IsZoomed())
            FitWorkArea();
        break;
    case SC_MINIMIZE:
        // How the windows lie is taken before anything leaves the screen
        // for the minimise: the replay bar hides as soon as the frame counts
        // as minimised, before the window manager may have it down.
        if (!IsIconic()) {
            m_askedDownStacking = StackingOfWhatGoesDown();
            m_downAsked = true;
            SetTimer(kAskedDownTimer, kBackUpPollMs);
        }
        ShowWindow(SW_MINIMIZE);
        break;
    case SC_CLOSE:
        SendMessage(WM_CLOSE);
        break;
    default:
        break;
    }
    Invalidate(FALSE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND) {
        OnSysCommand(static_cast<UINT>(wParam));
        return 0;
    }
    if (message == WM_HOTKEY && static_cast<int>(wParam) == kBossKeyId) {
        ToggleBossKey();
        return 0;
    }
    if (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA)) {
        // A restored main window comes back inside the work area, its marks
        // and status bar on the screen; a maximised one the window manager
        // keeps on it.
        KeepWindowInsideWorkArea(this);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::ToggleBossKey()
{
    if (m_bossHidden) {
        // Each window comes back in the state it had, none taking the
        // activation on its way, every owner before what it owns; only those
        // the program still means to show come back: one it hid meanwhile (a
        // loading dialog that finished, a tip whose cursor left) stays
        // hidden, and so does what it owns.
        m_bossHidden = false;
        m_bossWindows.clear();
        std::vector<HWND> minimised;
        minimised.swap(m_bossMinimised);
        const StackingRecord stacking = std::exchange(m_bossStacking, {});
        const auto wasMinimised = [&](HWND wnd) {
            return std::find(minimised.begin(), minimised.end(), wnd) != minimised.end();
        };
        for (HWND wnd : ShowingOrder(stacking, LetGo())) {
            CWnd* window = ::IsWindow(wnd) ? CWnd::FromHandle(wnd) : nullptr;
            CWnd* owner = window ? window->GetOwner() : nullptr;
            if (window && (!owner || owner->IsWindowVisible()))
                ::ShowWindow(wnd, wasMinimised(wnd) ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
        }
        // The floating frames belong to no window, and the window manager
        // keeps no order among them and the main window: every window goes
        // back where it lay, and the window the user worked in is active
        // again. When another program's window was active, the program
        // stays behind it and takes no keys.
        const HWND active = std::exchange(m_bossActive, nullptr);
        const bool back = active && ::IsWindow(active) && ::IsWindowVisible(active) && !wasMinimised(active);
        RestoreStacking(stacking, back ? active : nullptr);
        return;
    }
    if (!IsWindowVisible()) {
        // Hidden by something else (a logout on its way): the key shows it.
        ShowWindow(SW_SHOW);
        return;
    }
    // Floating frames, the trade panel, the replay bar, open tips and pop-ups:
    // nothing of the program stays on the desktop, and nothing comes on it
    // until the key brings the program back.
    std::vector<std::pair<HWND, bool>> held;
    for (HWND wnd : GetTopLevelWindows()) {
        const bool shown = ::IsWindowVisible(wnd) != FALSE;
        held.emplace_back(wnd, shown);
        if (shown) {
            m_bossWindows.push_back(wnd);
            if (MinimisedOnScreen(wnd))
                m_bossMinimised.push_back(wnd);
        }
    }
    m_bossStacking = TakeStacking();
    m_bossActive = ActiveOnDesktop();
    m_bossHidden = true;
    for (HWND wnd : m_bossWindows)
        if (wnd != GetSafeHwnd())
            ::ShowWindow(wnd, SW_HIDE);
    ShowWindow(SW_HIDE);
    // Held off the desktop until the key brings them back: what the program
    // shows or hides meanwhile is noted, not done.
    HoldOff(held);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_wndView.GetSafeHwnd() && m_wndView.OnCommand(wParam, lParam))
        return TRUE;
    if (LOWORD(wParam) == ID_APP_LOGOUT) {
        OnLogout();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnSetFocus(CWnd*)
{
    if (m_wndView.GetSafeHwnd())
        m_wndView.SetFocus();
}

void CMainFrame::OnClose()
{
    if (MyMessageBox("您确实要退出系统吗?", "提示", 1) != IDOK)
        return;
    // The trade-panel host stores its docked/floating choice as it goes.
    if (m_wndView.m_tradeHost.GetSafeHwnd())
        m_wndView.m_tradeHost.DestroyWindow();
    SaveLayout();
    CWavePlayer::GetInstance().Shutdown();
    EndProcess();
}

void CMainFrame::EndProcess()
{
    ExitProgram(0);
}

void CMainFrame::OnLogout()
{
    if (MyMessageBox("您确实要注销当前账户吗?", "提示", 1) != IDOK)
        return;
    ShowWindow(SW_HIDE);
    HandOffForLogout();
}

void CMainFrame::HandOffForLogout()
{
    // The updater restarts the client; without one the program starts
    // itself again, so that the login dialog comes back. The lock is given
    // up first so that the new instance can take it.
    if (!StartUpdater(true))
        RestartProgram();
    ExitProgram(0);
}

CString CMainFrame::LayoutPath()
{
    return GetModuleDir() + "\\user\\layout\\frame.lyt";
}

void CMainFrame::LoadLayout()
{
    CFile file;
    if (!file.Open(LayoutPath(), CFile::modeRead)) {
        m_wndView.LoadDefaultLayout();
        return;
    }
    CArchive ar(&file, CArchive::load);
    if (!Serialize(ar)) {
        // A file that could not be read as a whole gives the default layout,
        // not a part of the stored one; closing the frame saves the layout
        // over the damaged file, so a copy is kept.
        KeepDamagedFile(LayoutPath());
        CloseAllFloatFrames();
        m_wndView.LoadDefaultLayout();
    }
}

void CMainFrame::SaveLayout()
{
    CreateDirectoryPath(GetModuleDir() + "\\user\\layout");
    CFile file;
    if (!file.Open(LayoutPath(), CFile::modeCreate | CFile::modeWrite))
        return;
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
}

bool CMainFrame::Serialize(CArchive& ar)
{
    const int loadLayout = GetAppSettings()->LoadLayout;
    if (ar.IsStoring()) {
        SerializeFloatFrames(ar);
        ar << kFrameLayoutVersion;
        ar << CString(GlobalDefaultContract().Key);
        if (loadLayout != 0)
            m_wndView.Serialize(ar);
        return true;
    }
    if (!SerializeFloatFrames(ar))
        return false;
    int version = 0;
    CString key;
    if (!ReadFrameLayoutHead(ar, version, key))
        return false;
    DC_Contract found;
    if (!key.IsEmpty() && m_pCentre->FindContract(&found, key))
        GlobalDefaultContract() = found;
    if (version < 15 || loadLayout == 0)
        m_wndView.LoadDefaultLayout();
    else
        m_wndView.Serialize(ar);
    return !ar.IsFailed();
}

void CMainFrame::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_sizer.Begin(*this, HitTestBorder(point)))
        CWnd::OnLButtonDown(flags, point);
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_sizer.Drag(*this))
        CWnd::OnMouseMove(flags, point);
}

void CMainFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_sizer.End())
        CWnd::OnLButtonUp(flags, point);
}

BOOL CMainFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (ShowBorderCursor(HitTestBorder(CursorInWindow(*this))))
        return TRUE;
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
