// The login dialog: account and password or mobile number and SMS code,
// logged in through the market-data centre, whose progress texts it shows;
// it ends with IDOK when the centre reports that initialisation is finished.
#pragma once

#include "common/DataListener.h"
#include "include/IPagelensView.h"
#include "platform/base/Sync.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdiplus.h"
#include "widgets/ColorButton.h"
#include "widgets/MyEdit.h"

#include <atomic>
#include <memory>

constexpr UINT UM_LOGIN_STATUS = 1013;
// Posted to itself when the registration page was left: its web view goes
// once the page's own command handling has returned.
constexpr UINT UM_LOGIN_DROP_WEBVIEW = 1014;

class CWndPagelens;

// Exactly 11 characters, the first "1", all others decimal digits.
bool IsValidMobile(const CString& text);

class CDlgLogin : public CDialog, public CDataListener, public IBrowserNotify {
public:
    // The centre defaults to the process-wide one.
    explicit CDlgLogin(ITickvault* centre = nullptr);
    ~CDlgLogin() override;

    void OnStatus(int code, const char* text) override;
    // A command of the registration page ("wqprotocol" address).
    void OnProtocolCommand(const char* url) override;
    void OnDocumentComplete() override {}
    void OnBeforeNavigate(const char*) override {}
    void OnTitleChange(const char*) override {}

    void SetStatusText(const CString& text);
    CString GetStatusText();
    void ShowPage();
    // The login button or Enter.
    void OnLogin();
    // The "获取验证码" button.
    void OnRequestSmsCode();

    CMyEdit m_editName;
    CMyEdit m_editPassword;
    CMyEdit m_editCode;
    CColorButton m_btnLogin;
    // The registration page's web view, only while that page is shown.
    std::unique_ptr<CWndPagelens> m_pRegisterView;

    CString m_strVersion;
    Gdiplus::Image* m_pBack = nullptr;
    int m_nSmsMode = 0;
    bool m_bRegisterPage = false;
    bool m_bRemember = false;
    bool m_bBetaLink = false;
    bool m_bDragging = false;
    CPoint m_ptDrag;
    int m_nCountdown = 0;
    // A login is running in the centre until a final status arrives; a second
    // one must not start before.
    bool m_bLoginRunning = false;

    CRect m_rcMin, m_rcClose, m_rcRemember, m_rcRegister, m_rcFindPassword, m_rcSmsButton, m_rcMode, m_rcBeta;

    static CString LoginIniPath();
    // The remembered password of "\config\login.ini".
    static CString StoredPassword();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnCaptureChanged(CWnd* wnd) override;
    void OnDestroy() override;

private:
    void OnLoginStatus(int code);
    void Draw(CDC* dc);
    void DrawLinks(CDC* dc, CPoint cursor);
    void DrawInputBoxes(CDC* dc);
    bool CheckInput(CString& name, CString& password, CString& code);
    void FillEdits();
    void StyleEdits();
    void OpenInBrowser(const CString& url);
    void EndDrag();

    void ShowRegisterView();
    void DropRegisterView();

    std::unique_ptr<CWndPagelens> m_pLeftView;
    ITickvault* m_pCentre = nullptr;
    CCriticalSection m_lock;
    CString m_strStatus;
    bool m_bListening = false;
    // The window for the centre's threads: set while it exists.
    std::atomic<HWND> m_hWndNotify{nullptr};
};
