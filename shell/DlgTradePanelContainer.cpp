/*
 * Hosts a trade panel, made through m_pfnCreate, in a dialog that either floats or docks under the
 * owner view with a drag strip along its top edge. The constructor registers the object as
 * TradePanelHost and reads the floating choice from the settings file. OnInitDialog sizes the
 * window, makes the panel and places it. OnDestroy writes the choice back, deletes the panel
 * through m_pfnDelete and has the owner lay out again. While docked, dragging the strip changes
 * m_nPanelHeight within the owner's limit, and the owner's layout applies it.
 */
#include "shell/DlgTradePanelContainer.h"

#include "common/Paths.h"
#include "common/draw/MemDC.h"
#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/WorkAreaPlace.h"
#include "shell/ChildView.h"
#include "shell/WorkspaceResources.h"
#include "widgets/MyMessageBox.h"

#include <algorithm>
#include <climits>

// The destructor clears this only while it still points at that object, so destroying an older
// host cannot clear a newer one.
CDlgTradePanelContainer* TradePanelHost = nullptr;

namespace {
// Pixel height of the drag strip; also the smallest height a drag leaves and how far below the top
// the docked panel starts.
constexpr int kResizeBar = 4;
constexpr int kDefaultHeight = 320;
constexpr COLORREF kBar = RGB(10, 50, 80);

class TradePanelHostService : public ITradePanelHost {
public:
    void SetContract(CString key) override
    {
        // A key that arrives while no host exists is dropped.
        if (TradePanelHost)
            TradePanelHost->SetContract(key);
    }
};
}  // namespace

ITradePanelHost* GetTradePanelHostService()
{
    // A function-local static: one instance, made on the first call, whose address stays valid for
    // the rest of the program.
    static TradePanelHostService service;
    return &service;
}

CDlgTradePanelContainer::CDlgTradePanelContainer() : CDialog(IDD_TRADE_PANEL, nullptr)
{
    EnsureWorkspaceResources();
    // A missing key reads as 1, so the host floats by default; any stored value above 0 counts as
    // floating.
    m_bFloating = GetPrivateProfileInt("TradePanel", "Float", 1, SettingPath()) > 0;
    TradePanelHost = this;
}

CDlgTradePanelContainer::~CDlgTradePanelContainer()
{
    if (GetSafeHwnd())
        DestroyWindow();
    RemoveBackPlayListener(this);
    if (TradePanelHost == this)
        TradePanelHost = nullptr;
}

CString CDlgTradePanelContainer::SettingPath()
{
    return GetModuleDir() + "\\user\\setting.ini";
}

BOOL CDlgTradePanelContainer::CreateHost(CWnd* parent)
{
    return Create(IDD_TRADE_PANEL, parent);
}

BOOL CDlgTradePanelContainer::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddBackPlayListener(this);
    m_bCollapsed = false;
    if (m_nPanelHeight == 0)
        m_nPanelHeight = kDefaultHeight;
    // Width is 80% of the primary screen: on a 1920-pixel screen the window is 1536 wide and
    // m_nPanelHeight tall, then centred.
    MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN) * 8 / 10, m_nPanelHeight);
    CenterWindow();
    // With no create function there is no panel, and every later panel call checks m_pPanel first.
    m_pPanel = m_pfnCreate ? m_pfnCreate() : nullptr;
    if (m_pPanel)
        m_pPanel->Create(m_hWnd);
    PlacePanel();
    return TRUE;
}

void CDlgTradePanelContainer::PlacePanel()
{
    if (!m_pPanel || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int top = m_bFloating ? 0 : kResizeBar;
    // Docked, the panel starts 4 pixels down, below the strip; a client area only 3 pixels tall
    // gives height 0, not -1.
    m_pPanel->Move(client.left, client.top + top, client.Width(), std::max(0, static_cast<int>(client.Height()) - top));
}

void CDlgTradePanelContainer::SetContract(CString key)
{
    if (m_pPanel)
        m_pPanel->SetContract(key);
}

void CDlgTradePanelContainer::OnReplayStateChanged(bool replaying)
{
    // Only the start of a replay resets here; its end comes through OnReplayStopped.
    if (replaying && m_pPanel)
        m_pPanel->ResetAccount();
}

void CDlgTradePanelContainer::OnReplayStopped()
{
    if (m_pPanel)
        m_pPanel->ResetAccount();
}

void CDlgTradePanelContainer::RelayoutOwner()
{
    if (m_pOwnerView && m_pOwnerView->GetSafeHwnd())
        m_pOwnerView->RecalcLayout();
}

LRESULT CDlgTradePanelContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_TRADE_PANEL_DOCK) {
        // wParam 2 means floating; any other value docks.
        m_bFloating = wParam == 2;
        if (m_pOwnerView)
            m_pOwnerView->ApplyTradePanelMode();
        PlacePanel();
        return 0;
    }
    if (message == UM_TRADE_PANEL_NOTICE) {
        // lParam is read as a pointer to a character string.
        MyMessageBox(reinterpret_cast<const char*>(lParam), nullptr, 0);
        return 1;
    }
    if (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA)) {
        // Floating, the panel comes back inside the work area; docked, it
        // goes with the main view.
        if (m_bFloating)
            KeepWindowInsideWorkArea(this);
        return 0;
    }
    if (message == WM_CLOSE) {
        // A dialog would cancel; the host goes away and stores its choice.
        DestroyWindow();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CDlgTradePanelContainer::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape are swallowed so that they cannot end the dialog.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CDlgTradePanelContainer::OnDestroy()
{
    // The folder is made first so that the settings file has somewhere to be written.
    CreateDirectoryPath(GetModuleDir() + "\\user");
    WritePrivateProfileString("TradePanel", "Float", m_bFloating ? "1" : "0", SettingPath());
    RemoveBackPlayListener(this);
    // Set before RelayoutOwner, so GetPanelHeight reports 0 and the owner gives the host no room.
    m_bCollapsed = true;
    if (m_pPanel && m_pfnDelete)
        m_pfnDelete(m_pPanel);
    m_pPanel = nullptr;
    CDialog::OnDestroy();
    RelayoutOwner();
}

void CDlgTradePanelContainer::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    PlacePanel();
}

BOOL CDlgTradePanelContainer::OnEraseBkgnd(CDC*)
{
    // Nothing is erased; OnPaint fills the client area while docked.
    return TRUE;
}

void CDlgTradePanelContainer::OnPaint()
{
    CPaintDC paint(this);
    // Floating paints nothing; docked fills the whole client area with the bar colour, of which
    // the panel leaves the top strip showing.
    if (m_bFloating)
        return;
    Quenvi::CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBar);
}

void CDlgTradePanelContainer::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_bFloating && point.y < kResizeBar) {
        m_bResizing = true;
        SetCapture();
        SetCursor(LoadCursor(nullptr, IDC_SIZENS));
        return;
    }
    CDialog::OnLButtonDown(flags, point);
}

void CDlgTradePanelContainer::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bResizing && GetCapture() == this) {
        CRect window;
        GetWindowRect(&window);
        CPoint cursor;
        GetCursorPos(&cursor);
        // The limit is kept at least kResizeBar so that the clamp's low bound never exceeds its
        // high bound; with no owner the height is unbounded.
        const int most = m_pOwnerView ? std::max(kResizeBar, m_pOwnerView->MaxTradePanelHeight()) : INT_MAX;
        // Height runs from the window's bottom up to the cursor: bottom 900 and cursor 600 give
        // 300; a cursor within 4 pixels of the bottom gives 4.
        m_nPanelHeight = std::clamp(static_cast<int>(window.bottom - cursor.y), kResizeBar, most);
        // The window is not resized here; the owner's layout is asked to apply the new height.
        RelayoutOwner();
        return;
    }
    CDialog::OnMouseMove(flags, point);
}

void CDlgTradePanelContainer::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bResizing) {
        m_bResizing = false;
        ReleaseCapture();
        return;
    }
    CDialog::OnLButtonUp(flags, point);
}

BOOL CDlgTradePanelContainer::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // While a drag is on, the sizing cursor is kept even when the pointer has left the strip.
    if (m_bResizing || (!m_bFloating && cursor.y >= 0 && cursor.y < kResizeBar)) {
        SetCursor(LoadCursor(nullptr, IDC_SIZENS));
        return TRUE;
    }
    return CDialog::OnSetCursor(wnd, hitTest, message);
}
