/*
 * Runs the login dialog. The stored name and, when remembered, the password come from login.ini,
 * and the user logs in by password or by SMS code, or opens a registration page hosted in an
 * embedded web view. OnLogin hands the login to the centre with the dialog as listener. OnStatus
 * stores each status text under a lock and posts its code to the window, and OnLoginStatus closes
 * the dialog with OK on DC_STATUS_READY. Everything but the edits and the login button is painted
 * by Draw, which also records the hit rectangles OnLButtonDown tests, so clicks act on what the
 * last paint showed.
 */
#include "shell/DlgLogin.h"

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "marketdata/ServiceSettings.h"
#include "platform/base/LocalSecret.h"
#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/ShellApi.h"
#include "shell/AppResources.h"
#include "widgets/MyMessageBox.h"
#include "shell/WebBaseUrl.h"
#include "widgets/WndPagelens.h"

#include <map>
#include <string>

#include <thread>

namespace {

constexpr UINT_PTR kFocusTimer = 9;
constexpr UINT kRegisterViewId = 100;
constexpr UINT_PTR kSmsTimer = 5;
constexpr const char* kNameCue = "用户名/手机号";
constexpr const char* kMobileCue = "手机号";
constexpr COLORREF kLinkColor = RGB(200, 220, 230);
constexpr COLORREF kLinkHover = RGB(240, 240, 0);
constexpr COLORREF kLabelColor = RGB(220, 230, 240);

// "a=b&c=d" after the first "?", split without decoding.
std::map<std::string, std::string> QueryOf(const CString& url)
{
    std::map<std::string, std::string> out;
    int q = url.Find('?');
    if (q < 0)
        return out;
    std::string rest = url.Mid(q + 1).ToStdString();
    size_t start = 0;
    // For example, "a=1&b&=c&" gives a="1", b="" and an empty key holding "c". The empty part
    // after the last '&' is skipped, and a repeated key keeps its last value.
    while (start <= rest.size()) {
        size_t amp = rest.find('&', start);
        std::string part = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = part.find('=');
        if (!part.empty())
            out[part.substr(0, eq)] = eq == std::string::npos ? "" : part.substr(eq + 1);
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return out;
}

CString EditText(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    return text;
}

bool CursorIn(const CRect& rect, CPoint cursor)
{
    // Empty rectangles never hit, so a link hidden by clearing its rectangle takes no clicks.
    return !rect.IsRectEmpty() && rect.PtInRect(cursor);
}

void DrawLink(CDC* dc, const char* text, const CRect& rect, CPoint cursor)
{
    COLORREF color = CursorIn(rect, cursor) ? kLinkHover : kLinkColor;
    dc->SetTextColor(color);
    CRect r = rect;
    dc->DrawText(text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    CRect measure = rect;
    dc->DrawText(text, -1, &measure, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    CPen pen(PS_SOLID, 1, color);
    CPen* old = dc->SelectObject(&pen);
    // The underline sits at the bottom of the vertically centred text: a 20-pixel rectangle with
    // 16-pixel text gives y = top + 18.
    int y = rect.top + (rect.Height() + measure.Height()) / 2;
    dc->MoveTo(rect.left, y);
    dc->LineTo(rect.left + measure.Width(), y);
    dc->SelectObject(old);
}

}  // namespace

bool IsValidMobile(const CString& text)
{
    // Accepts exactly eleven characters, a '1' followed by ten digits; any space, even a
    // surrounding one, makes it fail.
    if (text.GetLength() != 11 || text[0] != '1')
        return false;
    for (int i = 1; i < 11; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

CDlgLogin::CDlgLogin(ITickvault* centre) : CDialog(IDD_DLG_LOGIN, nullptr), m_pCentre(centre)
{
    EnsureAppResources();
    // Without a centre, the one GetTickvault returns is used.
    if (!m_pCentre)
        m_pCentre = GetTickvault();
    m_pBack = LoadImageFromFile(GetModuleDir() + "\\icon\\loginback.jpg");
    // An image that failed to load is dropped, so m_pBack is either null or an image whose status
    // was Ok.
    if (m_pBack && m_pBack->GetLastStatus() != Gdiplus::Ok) {
        delete m_pBack;
        m_pBack = nullptr;
    }
}

CDlgLogin::~CDlgLogin()
{
    // The listener goes first, so the centre reports nothing more to a dialog that is being taken
    // apart.
    if (m_bListening)
        m_pCentre->RemoveListener(this);
    // Both web views go before m_pBack is deleted, since ShowRegisterView lends m_pBack to them as
    // m_pLoadingImage. m_pLeftView is reset here because its posted drop may never be handled.
    m_pRegisterView.reset();
    m_pLeftView.reset();
    // Notifications already queued for the window are dropped with it.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pBack;
}

CString CDlgLogin::StoredPassword()
{
    // GetPrivateProfileString cuts the value to 511 characters plus the terminator.
    char stored[512] = {};
    GetPrivateProfileString("LoginUser", "Password", "", stored, sizeof stored, LoginIniPath());
    CString password;
    if (UnprotectLocalSecret(stored, &password))
        return password;
    // A password kept in clear text by an earlier version is still taken (it
    // is sealed at the next login); one sealed elsewhere cannot be opened.
    return IsProtectedLocalSecret(stored) ? CString() : CString(stored);
}

CString CDlgLogin::LoginIniPath()
{
    return GetModuleDir() + "\\config\\login.ini";
}

void CDlgLogin::SetStatusText(const CString& text)
{
    CScopeLock guard(m_lock);
    m_strStatus = text;
}

CString CDlgLogin::GetStatusText()
{
    CScopeLock guard(m_lock);
    // Reading the status has a side effect: a text mentioning the beta qualification turns the
    // beta link on, and nothing in this file turns it off again.
    if (m_strStatus.Find("内测资格") >= 0)
        m_bBetaLink = true;
    return m_strStatus;
}

void CDlgLogin::OnStatus(int code, const char* text)
{
    SetStatusText(text ? text : "");
    // OnStatus touches only the locked text and the atomic window handle, then posts. The handle
    // is null before OnInitDialog and after OnDestroy, so no status is posted while there is no
    // window.
    HWND wnd = m_hWndNotify.load();
    if (wnd)
        ::PostMessage(wnd, UM_LOGIN_STATUS, static_cast<WPARAM>(code), 0);
}

LRESULT CDlgLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_LOGIN_STATUS) {
        OnLoginStatus(static_cast<int>(wParam));
        return 0;
    }
    if (message == UM_LOGIN_DROP_WEBVIEW) {
        m_pLeftView.reset();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgLogin::OnLoginStatus(int code)
{
    if (code != DC_STATUS_PROGRESS)
        m_bLoginRunning = false;
    if (code == DC_STATUS_READY) {
        // CDialog::OnOK is called directly because this class's OnOK starts another login.
        CDialog::OnOK();
        return;
    }
    Invalidate(FALSE);
}

void CDlgLogin::StyleEdits()
{
    // One font is shared by every dialog of this class and is made only once.
    static CFont font;
    if (!font.GetSafeHandle())
        font.CreatePointFont(120, "Microsoft YaHei");
    struct Style {
        CMyEdit* edit;
        COLORREF cue;
    } styles[] = {{&m_editName, RGB(90, 90, 90)},
                  {&m_editPassword, RGB(220, 225, 228)},
                  {&m_editCode, RGB(220, 225, 228)}};
    for (Style& s : styles) {
        s.edit->SetFont(&font);
        s.edit->m_clrBk = RGB(9, 31, 72);
        s.edit->m_clrText = RGB(220, 225, 228);
        s.edit->m_clrCue = s.cue;
        // The background brush is rebuilt so it matches the new m_clrBk.
        s.edit->m_brBk.DeleteObject();
        s.edit->m_brBk.CreateSolidBrush(s.edit->m_clrBk);
    }
}

void CDlgLogin::FillEdits()
{
    const CString ini = LoginIniPath();
    char name[100] = {};
    GetPrivateProfileString("LoginUser", "Name", "", name, sizeof name, ini);
    m_editName.SetWindowText(name);
    // The password is filled in only when the remember flag is set, and it is cut to 99
    // characters.
    if (GetPrivateProfileInt("JZMM", "flag", 0, ini) != 0) {
        m_bRemember = true;
        m_editPassword.SetWindowText(StoredPassword().Left(99));
    }
}

void CDlgLogin::OnDestroy()
{
    // Cleared before the window goes, so statuses arriving later are not posted.
    m_hWndNotify.store(nullptr);
    CDialog::OnDestroy();
}

BOOL CDlgLogin::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hWndNotify.store(GetSafeHwnd());
    m_editName.SubclassDlgItem(IDC_LOGIN_NAME, this);
    m_editPassword.SubclassDlgItem(IDC_LOGIN_PASSWORD, this);
    m_editCode.SubclassDlgItem(IDC_LOGIN_SMSCODE, this);
    m_btnLogin.SubclassDlgItem(IDOK, this);

    char version[99] = {};
    GetPrivateProfileString("update", "strver", "", version, sizeof version, GetModuleDir() + "\\config\\update.ini");
    m_strVersion = version;
    SetWindowText("系统登录");

    FillEdits();
    StyleEdits();
    m_editName.SetCueText(kNameCue);

    m_editName.MoveWindow(430, 100, 200, 26);
    m_editPassword.MoveWindow(430, 156, 200, 26);
    m_editCode.MoveWindow(460, 156, 80, 26);
    m_editCode.ShowWindow(SW_HIDE);
    m_btnLogin.MoveWindow(402, 205, 228, 35);
    m_btnLogin.m_clrNormal = RGB(17, 98, 190);
    m_btnLogin.m_clrHover = RGB(200, 158, 0);
    m_btnLogin.m_clrBk = RGB(2, 42, 95);
    m_btnLogin.m_clrText = RGB(220, 230, 240);
    m_btnLogin.m_nFontSize = 110;
    m_btnLogin.m_nFontWeight = 600;
    m_btnLogin.m_nRadius = 3;

    if (m_pBack) {
        // The dialog is sized to the background image and centred only when the image loaded;
        // otherwise the template's size stays.
        SetWindowPos(nullptr, 0, 0, static_cast<int>(m_pBack->GetWidth()), static_cast<int>(m_pBack->GetHeight()),
                     SWP_NOMOVE | SWP_NOZORDER);
        CenterWindow();
    }
    AnimateWindow(GetSafeHwnd(), 200, AW_ACTIVATE | AW_BLEND);
    // Focus is moved by a timer because returning TRUE lets the dialog give default focus to its
    // first control after this call. The timer then moves focus to the password, with the caret at
    // the end, when a name was filled in.
    SetTimer(kFocusTimer, 1);
    return TRUE;
}

void CDlgLogin::OnTimer(UINT_PTR id)
{
    if (id == kFocusTimer) {
        KillTimer(kFocusTimer);
        if (m_editName.GetWindowTextLength() > 0) {
            m_editPassword.SetFocus();
            int end = m_editPassword.GetWindowTextLength();
            m_editPassword.SetSel(end, end);
        }
        return;
    }
    if (id == kSmsTimer) {
        // Counts down once a second from 59; at 0 the timer stops and OnRequestSmsCode accepts
        // requests again.
        if (m_nCountdown > 0) {
            --m_nCountdown;
            Invalidate(FALSE);
        }
        if (m_nCountdown <= 0)
            KillTimer(kSmsTimer);
        return;
    }
    CDialog::OnTimer(id);
}

void CDlgLogin::ShowPage()
{
    // The register page hides every native control and shows the web view, which is created only
    // once.
    if (m_bRegisterPage) {
        ShowRegisterView();
        m_editName.ShowWindow(SW_HIDE);
        m_editPassword.ShowWindow(SW_HIDE);
        m_editCode.ShowWindow(SW_HIDE);
        m_btnLogin.ShowWindow(SW_HIDE);
        if (m_pRegisterView)
            m_pRegisterView->SetFocus();
        Invalidate(FALSE);
        return;
    }
    DropRegisterView();
    m_btnLogin.ShowWindow(SW_SHOW);
    m_editName.ShowWindow(SW_SHOW);
    // SMS mode narrows the name edit to 170 pixels from x 460, leaving room for the drawn label,
    // and swaps the password edit for the code edit.
    if (m_nSmsMode) {
        m_editName.SetCueText(kMobileCue);
        m_editName.MoveWindow(460, 100, 170, 26);
        m_editCode.ShowWindow(SW_SHOW);
        m_editPassword.ShowWindow(SW_HIDE);
    } else {
        m_editName.SetCueText(kNameCue);
        m_editPassword.ShowWindow(SW_SHOW);
        m_editCode.ShowWindow(SW_HIDE);
        m_editName.MoveWindow(430, 100, 200, 26);
    }
    // Every switch clears all three edits, so typed text is lost when the mode or the page
    // changes.
    m_editName.SetWindowText("");
    m_editPassword.SetWindowText("");
    m_editCode.SetWindowText("");
    m_editName.SetFocus();
    Invalidate(FALSE);
}

void CDlgLogin::ShowRegisterView()
{
    if (m_pRegisterView)
        return;
    auto view = std::make_unique<CWndPagelens>();
    view->m_pSink = this;
    view->m_pLoadingImage = m_pBack;
    // If creation fails, the view is freed here and no web page is shown.
    if (!view->Create(nullptr, "", WS_CHILD, CRect(350, 73, 350 + 297, 73 + 327), this, kRegisterViewId))
        return;
    view->Navigate(GetWebBaseUrl() + "/kvo/nuvora/nuvora.html#/register");
    view->ShowWindow(SW_SHOW);
    m_pRegisterView = std::move(view);
}

void CDlgLogin::DropRegisterView()
{
    if (!m_pRegisterView)
        return;
    // A page command may be what leaves the page: the view is still inside
    // its own handling then, so it goes a moment later.
    m_pRegisterView->ShowWindow(SW_HIDE);
    m_pLeftView = std::move(m_pRegisterView);
    PostMessage(UM_LOGIN_DROP_WEBVIEW);
}

// The name is passed by reference and comes back trimmed, so OnLogin logs in with the trimmed
// name. '|' is refused in every field, and in password mode a name equal to the cue text counts as
// empty.
bool CDlgLogin::CheckInput(CString& name, CString& password, CString& code)
{
    if (m_nSmsMode) {
        if (!IsValidMobile(name)) {
            MyMessageBox("手机号码无效", nullptr, 0);
            return false;
        }
        if (name.Find('|') >= 0 || code.Find('|') >= 0) {
            MyMessageBox("手机号或验证码不能包含字符“|”", nullptr, 0);
            return false;
        }
        name.Trim();
        if (code.IsEmpty() || name.IsEmpty()) {
            MyMessageBox("手机号验证码不能为空", nullptr, 0);
            return false;
        }
        return true;
    }
    if (name.Find('|') >= 0 || password.Find('|') >= 0) {
        MyMessageBox("用户名密码中不能包含字符“|”", nullptr, 0);
        return false;
    }
    name.Trim();
    if (name == kNameCue)
        name.Empty();
    if (password.IsEmpty() || name.IsEmpty()) {
        MyMessageBox("用户名密码不能为空", nullptr, 0);
        return false;
    }
    return true;
}

void CDlgLogin::OnLogin()
{
    Invalidate(FALSE);
    if (m_bLoginRunning)
        return;
    if (!m_bListening) {
        m_pCentre->AddListener(this);
        m_bListening = true;
    }
    CString name = EditText(m_editName);
    CString password = EditText(m_editPassword);
    CString code = EditText(m_editCode);
    const CString ini = LoginIniPath();
    CreateDirectoryPath(GetModuleDir() + "\\config");
    // The name is saved before it is checked, so even an input that fails CheckInput is
    // remembered.
    WritePrivateProfileString("LoginUser", "Name", name, ini);
    if (!CheckInput(name, password, code))
        return;
    SetStatusText("开始登录");

    const CServiceSettings services = CServiceSettings::Load();
    DC_LoginInfo user;
    user.ServerAddress = services.QuoteServer.ToStdString();
    user.ServerPort = services.QuotePort;
    if (m_nSmsMode) {
        user.LoginType = "3";
        user.Account = name.ToStdString();
        user.Phone = name.ToStdString();
        user.Random = code.ToStdString();
    } else {
        user.LoginType = "1";
        user.Account = name.ToStdString();
        user.Password = password.ToStdString();
        // The remember flag and the password are written only in password mode; an SMS login
        // leaves them as they were.
        WritePrivateProfileString("JZMM", "flag", m_bRemember ? "1" : "0", ini);
        // The remembered password is sealed for this machine and user, never
        // kept in clear text.
        if (m_bRemember)
            WritePrivateProfileString("LoginUser", "Password", ProtectLocalSecret(password), ini);
    }
    // Set before Login, so further clicks are ignored until a status other than progress arrives;
    // a refused start is reported through OnStatus like any other failure.
    m_bLoginRunning = true;
    if (m_pCentre->Login(user) != 0) {
        m_bLoginRunning = false;
        OnStatus(DC_STATUS_LOGIN_FAILED, "错误:连接服务器失败");
    }
}

void CDlgLogin::OnRequestSmsCode()
{
    // While the countdown runs the button is greyed out and asks for
    // nothing: a new code only after the last one had its time.
    if (m_nCountdown > 0)
        return;
    CString mobile = EditText(m_editName);
    mobile.Trim();
    if (!IsValidMobile(mobile)) {
        MyMessageBox("不是有效的手机号码", nullptr, 0);
        return;
    }
    // The request is an HTTP round trip: it runs on its own thread so the
    // dialog keeps painting; the centre outlives the dialog.
    ITickvault* centre = m_pCentre;
    // The thread holds copies of the number and of the centre pointer, so it never touches the
    // dialog.
    std::thread([centre, number = mobile.ToStdString()] { centre->RequestSmsCode(number); }).detach();
    // A failure of an earlier login (of the password page, say) is not this one's.
    SetStatusText("");
    // 59 seconds must pass before another code can be asked for; the button shows the count
    // meanwhile.
    m_nCountdown = 59;
    SetTimer(kSmsTimer, 1000);
    Invalidate(FALSE);
}

void CDlgLogin::OnOK()
{
    OnLogin();
}

BOOL CDlgLogin::PreTranslateMessage(MSG* msg)
{
    // Enter, Escape and Tab belong to the web page while it is shown.
    if (m_bRegisterPage && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR))
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void CDlgLogin::OpenInBrowser(const CString& url)
{
    ShellExecute(GetSafeHwnd(), "Open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

void CDlgLogin::OnProtocolCommand(const char* url)
{
    CString text(url ? url : "");
    std::map<std::string, std::string> query = QueryOf(text);
    if (text.Find("fwtk?") >= 0) {
        // Only a path on the operator's own site: a value such as "@host" would
        // otherwise send the browser to another host.
        const std::string& path = query["url"];
        if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/'))
            OpenInBrowser(GetWebBaseUrl() + path.c_str());
        return;
    }
    if (text.Find("regok") >= 0) {
        m_bRegisterPage = false;
        m_nSmsMode = 0;
        ShowPage();
        // Set after ShowPage, which clears the edits, so the user name the page sent stays in the
        // name edit.
        m_editName.SetWindowText(query["username"].c_str());
    }
}

void CDlgLogin::OnLButtonDown(UINT flags, CPoint point)
{
    // The tests run in this order against the rectangles of the last paint, and the links of the
    // login page count only off the register page. A click on nothing starts a window drag and
    // skips the default handler.
    if (m_bBetaLink && CursorIn(m_rcBeta, point)) {
        OpenInBrowser(GetWebBaseUrl() + "/kvo/front/apply/pages/index.html");
    } else if (CursorIn(m_rcClose, point)) {
        EndDialog(IDCANCEL);
    } else if (CursorIn(m_rcRemember, point)) {
        m_bRemember = !m_bRemember;
        Invalidate(FALSE);
    } else if (CursorIn(m_rcRegister, point)) {
        m_bRegisterPage = !m_bRegisterPage;
        ShowPage();
    } else if (CursorIn(m_rcMin, point)) {
        ShowWindow(SW_MINIMIZE);
    } else if (!m_bRegisterPage && CursorIn(m_rcFindPassword, point)) {
        ShellExecute(GetSafeHwnd(), "open", GetWebBaseUrl() + "/kvo/nuvora/index.html#/resetPassword", nullptr,
                     nullptr, SW_SHOW);
    } else if (!m_bRegisterPage && CursorIn(m_rcSmsButton, point)) {
        OnRequestSmsCode();
    } else if (!m_bRegisterPage && CursorIn(m_rcMode, point)) {
        m_nSmsMode = m_nSmsMode ? 0 : 1;
        ShowPage();
    } else {
        m_bDragging = true;
        // The drag is tracked in screen coordinates, so the window's own movement does not shift
        // the reference point.
        GetCursorPos(&m_ptDrag);
        SetCapture();
        return;
    }
    CDialog::OnLButtonDown(flags, point);
}

void CDlgLogin::EndDrag()
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void CDlgLogin::OnLButtonUp(UINT flags, CPoint point)
{
    EndDrag();
    CDialog::OnLButtonUp(flags, point);
}

void CDlgLogin::OnKillFocus(CWnd* newWnd)
{
    EndDrag();
    CDialog::OnKillFocus(newWnd);
}

void CDlgLogin::OnCaptureChanged(CWnd* wnd)
{
    // Capture taken away elsewhere ends the drag without releasing the capture again.
    m_bDragging = false;
    CDialog::OnCaptureChanged(wnd);
}

void CDlgLogin::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        CPoint now;
        GetCursorPos(&now);
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, window.left + now.x - m_ptDrag.x, window.top + now.y - m_ptDrag.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        m_ptDrag = now;
    }
    // Every move repaints, since the hover colours come from the cursor position read in Draw.
    Invalidate(FALSE);
    CDialog::OnMouseMove(flags, point);
}

BOOL CDlgLogin::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDlgLogin::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CDlgLogin::DrawInputBoxes(CDC* dc)
{
    const bool sms = m_nSmsMode != 0;
    CRect first(400, 92, 630, 132);
    // In SMS mode the second box ends at 544, leaving room for the code button drawn beside it.
    CRect second(400, 148, sms ? 544 : 630, 188);
    for (const CRect& box : {first, second})
        DrawRoundRectAA(dc, box.left, box.top, box.Width(), box.Height(), 4, RGB(7, 31, 72), 1, RGB(37, 79, 137),
                        TRUE, 255);
    CRect label1(first.left + 8, first.top, first.left + 60, first.bottom);
    CRect label2(second.left + 8, second.top, second.left + 60, second.bottom);
    if (sms) {
        dc->DrawText("手机号:", -1, &label1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc->DrawText("验证码:", -1, &label2, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        DrawImageFile(dc, GetModuleDir() + "\\icon\\login\\账户.png",
                      CRect(label1.left, label1.top, label1.left + 16, label1.bottom));
        DrawImageFile(dc, GetModuleDir() + "\\icon\\login\\密码.png",
                      CRect(label2.left, label2.top, label2.left + 16, label2.bottom));
    }
}

void CDlgLogin::DrawLinks(CDC* dc, CPoint cursor)
{
    const bool loginPage = !m_bRegisterPage;
    // Hit rectangles are set on each paint and set empty where a link is not drawn, so hidden
    // links cannot be clicked.
    m_rcMode = loginPage ? CRect(404, 250, 458, 270) : CRect();
    if (loginPage)
        DrawLink(dc, m_nSmsMode ? "账号登录" : "短信登录", m_rcMode, cursor);

    m_rcRemember = loginPage && !m_nSmsMode ? CRect(550, 250, 624, 270) : CRect();
    if (!m_rcRemember.IsRectEmpty()) {
        CRect box(550, 252, 566, 268);
        CBrush frame(RGB(200, 220, 230));
        dc->FrameRect(&box, &frame);
        if (m_bRemember) {
            CPen pen(PS_SOLID, 2, RGB(255, 150, 100));
            CPen* old = dc->SelectObject(&pen);
            dc->MoveTo(553, 260);
            dc->LineTo(557, 264);
            dc->LineTo(564, 255);
            dc->SelectObject(old);
        }
        dc->SetTextColor(kLinkColor);
        CRect text(570, 250, 624, 270);
        dc->DrawText("记住密码", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }

    m_rcRegister = loginPage ? CRect(570, 360, 624, 380) : CRect(20, 376, 74, 396);
    DrawLink(dc, loginPage ? "注册账号" : "返回登录", m_rcRegister, cursor);
    m_rcFindPassword = loginPage ? CRect(490, 360, 544, 380) : CRect();
    if (loginPage)
        DrawLink(dc, "找回密码", m_rcFindPassword, cursor);

    m_rcSmsButton.SetRectEmpty();
    if (loginPage && m_nSmsMode) {
        CRect edit(460, 156, 540, 182);
        if (m_editCode.GetSafeHwnd()) {
            m_editCode.GetWindowRect(&edit);
            ScreenToClient(&edit);
        }
        // The button starts 14 pixels right of the code edit and is 6 pixels narrower. With the
        // edit at 460 to 540 it spans 554 to 628, level with the edit.
        m_rcSmsButton = CRect(edit.right + 14, edit.top, edit.right + edit.Width() + 8, edit.bottom);
        // The button is grey while the countdown runs and blue otherwise, lighter under the
        // cursor.
        COLORREF fill = m_nCountdown > 0 ? RGB(160, 160, 160)
                        : CursorIn(m_rcSmsButton, cursor) ? RGB(20, 110, 210) : RGB(17, 87, 190);
        DrawRoundRectAA(dc, m_rcSmsButton.left, m_rcSmsButton.top, m_rcSmsButton.Width(), m_rcSmsButton.Height(), 5,
                        fill, 1, fill, TRUE, 255);
        CString text;
        if (m_nCountdown > 0)
            text.Format("%d", m_nCountdown);
        else
            text = "获取验证码";
        dc->SetTextColor(m_nCountdown > 0 ? RGB(0, 0, 30) : RGB(200, 220, 230));
        CRect t = m_rcSmsButton;
        dc->DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CDlgLogin::Draw(CDC* dc)
{
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    CPoint cursor;
    // The cursor is read here in client coordinates, so each drawn item can show its hover colour.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);

    if (m_pBack)
        DrawImageCentered(dc, m_pBack, rc.left, rc.top, rc.right, rc.bottom);
    else
        dc->FillSolidRect(&rc, RGB(30, 60, 150));
    dc->SetBkMode(TRANSPARENT);

    if (!m_strVersion.IsEmpty()) {
        CFont* old = dc->SelectObject(GetAppFont(105, 500));
        dc->SetTextColor(RGB(160, 200, 230));
        CRect line(10, 0, w, 30);
        dc->DrawText("内测版: " + m_strVersion, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(old);
    }

    m_rcMin = CRect(w - 60, 14, w - 44, 34);
    m_rcClose = CRect(w - 31, 17, w - 17, 31);
    COLORREF minColor = CursorIn(m_rcMin, cursor) ? RGB(220, 220, 0) : RGB(160, 200, 230);
    dc->FillSolidRect(w - 60, 26, 14, 2, minColor);
    COLORREF closeColor = CursorIn(m_rcClose, cursor) ? RGB(220, 220, 0) : RGB(160, 200, 230);
    DrawLineAA(dc, POINT{m_rcClose.left, m_rcClose.top}, POINT{m_rcClose.right, m_rcClose.bottom}, closeColor, 2);
    DrawLineAA(dc, POINT{m_rcClose.right, m_rcClose.top}, POINT{m_rcClose.left, m_rcClose.bottom}, closeColor, 2);

    CFont* old = dc->SelectObject(GetAppFont(90, 600));
    dc->SetTextColor(kLabelColor);
    if (!m_bRegisterPage)
        DrawInputBoxes(dc);

    dc->SetTextColor(kLabelColor);
    CRect status(10, h - 24, 400, h - 4);
    // GetStatusText runs before the beta check below, so a status that turns the link on shows it
    // in this same paint.
    dc->DrawText(GetStatusText(), &status, DT_LEFT | DT_TOP);

    DrawLinks(dc, cursor);

    if (m_bBetaLink) {
        const char* beta = "内测资格申请";
        CSize size = dc->GetTextExtent(CString(beta));
        // Measured with the current font, so the hit rectangle and the underline fit the text.
        m_rcBeta = CRect(180, h - 24, 180 + size.cx, h - 6);
        bool hover = CursorIn(m_rcBeta, cursor);
        COLORREF color = hover ? RGB(220, 220, 0) : RGB(230, 240, 250);
        dc->SetTextColor(color);
        CRect t = m_rcBeta;
        dc->DrawText(beta, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc->FillSolidRect(m_rcBeta.left, m_rcBeta.bottom - 1, m_rcBeta.Width(), 1, color);
    } else {
        m_rcBeta.SetRectEmpty();
    }
    dc->SelectObject(old);
}
