// CWnd: a window with a handle, a message procedure and the common message
// handlers. Messages are dispatched to WindowProc; the handlers below are
// called from it and, unless overridden, pass the message on to the default
// handling (Default()).
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/WinUser.h"

class WndCore;
struct NativeWidget;

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    UINT id = 0;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class WQUI_API CWnd {
public:
    CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;
    operator HWND() const { return GetSafeHwnd(); }
    // Null for a null object, as callers of the class library relied on.
    HWND GetSafeHwnd() const;
    static CWnd* FromHandle(HWND wnd);

    // Creation. A window is a child with WS_CHILD, otherwise a top-level
    // window owned by the parent. The class name is ignored except for a
    // name made by AfxRegisterWndClass (background brush and cursor).
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // Makes this object the window object of an existing window (a control
    // of a dialog template); the previous object lets go of it.
    BOOL SubclassWindow(HWND wnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A control's chance to handle the notification it sent to its parent.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The reflected control-colour message; nullptr lets the parent decide.
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    virtual void PostNcDestroy();

    // Timers, capture, focus
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static CWnd* SetFocus(CWnd* wnd);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetDesktopWindow();
    static CWnd* WindowFromPoint(POINT screenPoint);

    // State
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // Relations
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    BOOL IsChild(const CWnd* wnd) const;
    // Child windows in creation order.
    CWnd* GetWindow(UINT command) const;

    // Geometry
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL BringWindowToTop();
    // The window region in window coordinates; nullptr removes it. The
    // region object stays the caller's (the system took ownership).
    int SetWindowRgn(HRGN region, BOOL redraw);

    // Painting
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    // The region still to be painted (client coordinates); inside a paint
    // message before the paint context is made, the region of that paint.
    int GetUpdateRgn(CRgn* region, BOOL erase = FALSE) const;
    void UpdateWindow();
    // For a window whose paint handler paints every pixel of the update
    // region: its paints may go straight to the screen's buffer, a copy of
    // its pixels less each. Where its own pixels are read or shown later,
    // it is sent a paint message for what went straight.
    void PaintStraightToScreen(BOOL on);
    BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* region = nullptr, UINT flags = 0);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Internal
    WndCore* Core() const { return m_core; }
    void SetCore(WndCore* core) { m_core = core; }

protected:
    // Controls return their native widget here; plain windows return null.
    virtual NativeWidget* CreateNativeWidget(DWORD style);
    // Runs the message through the handlers; true when one took it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL CreateWindowObject(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                            const RECT& rect, CWnd* parent, UINT id, LPVOID param, bool sendCreate);

    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnClose();
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnCancelMode();
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual void OnContextMenu(CWnd* wnd, CPoint screenPoint);
    virtual void OnHScroll(UINT code, UINT pos, CWnd* bar);
    virtual void OnVScroll(UINT code, UINT pos, CWnd* bar);

private:
    friend class WndCore;
    WndCore* m_core = nullptr;
};

// Control-colour kinds of OnCtlColor
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_STATIC = 6;

// GetWindow commands
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// RedrawWindow flags
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;

// A window class name carrying a background brush and a cursor (either may be
// null); styles are kept for double clicks.
WQUI_API const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                         HICON icon = nullptr);
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Handle-based window functions
WQUI_API BOOL IsWindow(HWND wnd);
WQUI_API BOOL IsWindowVisible(HWND wnd);
WQUI_API BOOL IsWindowEnabled(HWND wnd);
WQUI_API BOOL EnableWindow(HWND wnd, BOOL enable);
WQUI_API BOOL ShowWindow(HWND wnd, int command);
WQUI_API BOOL DestroyWindow(HWND wnd);
WQUI_API HWND GetParent(HWND wnd);
WQUI_API BOOL GetClientRect(HWND wnd, LPRECT rect);
WQUI_API BOOL GetWindowRect(HWND wnd, LPRECT rect);
WQUI_API BOOL ScreenToClient(HWND wnd, LPPOINT point);
WQUI_API BOOL ClientToScreen(HWND wnd, LPPOINT point);
WQUI_API BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint);
WQUI_API BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
WQUI_API BOOL InvalidateRect(HWND wnd, const RECT* rect, BOOL erase);
WQUI_API BOOL UpdateWindow(HWND wnd);
WQUI_API HWND WindowFromPoint(POINT screenPoint);
WQUI_API int SetWindowRgn(HWND wnd, HRGN region, BOOL redraw);
// One opacity for every pixel of a layered top-level window (WS_EX_LAYERED):
// only LWA_ALPHA is offered, colour keys are not. A compositing window
// manager shows it; without one the window stays opaque. Fades end at it.
WQUI_API BOOL SetLayeredWindowAttributes(HWND wnd, COLORREF key, BYTE alpha, DWORD flags);
WQUI_API BOOL GetLayeredWindowAttributes(HWND wnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Pixels with their own alpha for a layered top-level window that has not
// shown yet, where the window system composites (DwmIsCompositionEnabled):
// what the window leaves transparent shows what lies behind it, what it
// paints is as opaque as it is painted. Its pixels start transparent, every
// paint starts from transparent pixels, and memory bitmaps made compatible
// with its contexts keep their alpha. The window's one opacity goes back to
// full. FALSE, with nothing changed, without compositing or once the window
// has shown: the window keeps opaque pixels and one opacity.
WQUI_API BOOL UseLayeredPerPixelAlpha(HWND wnd);
// Fades a window in (AW_ACTIVATE or nothing) or out (AW_HIDE) with AW_BLEND
// over the given time. The visibility changes at once; the fade runs on.
WQUI_API BOOL AnimateWindow(HWND wnd, DWORD timeMs, DWORD flags);
