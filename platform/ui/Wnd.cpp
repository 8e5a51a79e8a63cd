/*
 * Puts the window object of the window layer on top of Qt widgets, with each CWnd attached to a
 * WndCore that holds its widget, handle, logical style bits, id, owner, text, font, registered
 * class data and paint state. Creation makes or borrows a widget, parents it as a child or as an
 * owned or free top-level window, copies the registered class data, sends WM_CREATE and then
 * applies WS_DISABLED and WS_VISIBLE. Messages pass from WindowProc to OnWndMsg, which splits them
 * into the On handlers. Messages those handlers leave unhandled reach DefWindowProc, which either
 * runs the toolkit's own handling of the Qt event being translated or applies built-in defaults.
 * The style bits in the core record what the program asked for, so visibility checks read them
 * rather than the widget, and the handle-based free functions at the end find the CWnd through
 * FromHandle and forward to it.
 */
#include "platform/ui/Wnd.h"

#include "platform/ui/HeldWindows.h"
#include "platform/ui/Input.h"
#include "platform/ui/ModalCapture.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "platform/ui/WorkAreaPlace.h"
#include "platform/ui/X11Minimise.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <map>
#include <string>

// These four objects serve only as markers. SetWindowPos compares its insertAfter argument with
// their addresses, and the handle form of SetWindowPos maps HWND_TOP, HWND_BOTTOM, HWND_TOPMOST
// and HWND_NOTOPMOST onto them.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Holds what AfxRegisterWndClass recorded for one class name. CreateWindowObject copies it into
// the core of each window created with that name.
struct WndClassInfo {
    UINT style;
    HCURSOR cursor;
    std::shared_ptr<GdiData> brush;
};

// The registry is a function-local static, so it is built on first use. Names returned by
// AfxRegisterWndClass point into its keys, and those pointers stay valid across later insertions
// because std::map nodes do not move.
std::map<std::string, WndClassInfo>& Classes()
{
    static std::map<std::string, WndClassInfo> classes;
    return classes;
}

// An owned window is a dialog to the window system: only tool windows and
// dialogs are transient for their owner under X (WM_TRANSIENT_FOR), which
// keeps them above it and out of the task bar.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned)
{
    // Worked example: WS_OVERLAPPEDWINDOW with exStyle 0 and an owner gives Qt::Dialog with a
    // frame, because both caption bits are set. WS_POPUP | WS_BORDER carries only one of the two
    // caption bits, so it becomes frameless. WS_EX_TOOLWINDOW gives Qt::Tool whether or not the
    // window has an owner.
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : (owned ? Qt::Dialog : Qt::Window);
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

// Returns null instead of dereferencing when the window pointer is null, has no core, or its core
// has no widget, so callers only need one test.
QWidget* W(const CWnd* w)
{
    return w && w->Core() ? w->Core()->widget.data() : nullptr;
}

// RECT right and bottom are exclusive, so the width is right minus left. For example, {10, 20,
// 110, 70} becomes QRect(10, 20, 100, 50).
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void ApplyText(WndCore* core, const CString& text)
{
    // The text is stored in the core before any widget check. A window without a widget, or a
    // plain QWidget that shows no text, still returns it through ReadText.
    core->text = text;
    QWidget* w = core->widget;
    if (!w)
        return;
    QString q = ToQ(text);
    // Only the first matching widget kind is set. A combo box takes the text only when it is
    // editable; otherwise the text stays only in the core.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(q);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(q);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(q);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(q);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(q);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(q);
    // A top-level window also uses the text as its title, so a top-level edit control both shows
    // the text and is titled by it.
    if (w->isWindow())
        w->setWindowTitle(q);
}

// Reads from the live widget, so edits made by the user are returned rather than the last text
// set. A non-editable combo box returns its current item. A null or plain widget falls back to the
// stored core text, because qobject_cast of null yields null.
CString ReadText(const WndCore* core)
{
    QWidget* w = core->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return FromQ(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return FromQ(p->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return FromQ(t->toPlainText());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return FromQ(b->text());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return FromQ(c->currentText());
    return core->text;
}

// The widget's own handling of an event. A scroll area's viewport hands its
// events to the area, as Qt's own dispatch would.
struct ScrollAreaAccess : QAbstractScrollArea {
    using QAbstractScrollArea::viewportEvent;
};

// When the object is a scroll area's viewport, the event goes to the area's protected
// viewportEvent. That member is reached through the ScrollAreaAccess member pointer, so wheel and
// paint events take the area's normal path. The return value says whether the toolkit handled the
// event.
bool RunQtDefault(QObject* object, QEvent* event)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(object->parent()); area && area->viewport() == object)
        return (area->*(&ScrollAreaAccess::viewportEvent))(event);
    return object->event(event);
}

} // namespace

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON)
{
    // The class name is built from the style and the cursor and brush pointer values; the icon is
    // ignored. Example: style 3 with no cursor and no brush gives "WQWnd:3:0:0". The same triple
    // always yields the same name, so repeated registration reuses one entry.
    std::string name = "WQWnd:" + std::to_string(classStyle) + ":" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(cursor)) + ":" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(background));
    auto& classes = Classes();
    auto it = classes.find(name);
    if (it == classes.end())
        it = classes.emplace(name, WndClassInfo{classStyle, cursor, SharedGdiData(background)}).first;
    return it->first.c_str();
}

static HWND HandleOf(const CWnd* w)
{
    return w ? w->m_hWnd : nullptr;
}

HWND CWnd::GetSafeHwnd() const
{
    return HandleOf(this);
}

CWnd::CWnd() = default;

// The window is destroyed only while its core still points back at this object. After
// UnsubclassWindow, or after another object subclassed the handle, the destructor leaves the
// window alone.
CWnd::~CWnd()
{
    if (m_hWnd && m_core && m_core->wnd == this)
        DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND wnd)
{
    // Returns null for an unknown handle, and also for a core left without a CWnd by
    // UnsubclassWindow.
    WndCore* core = WndCore::Find(wnd);
    return core ? core->wnd : nullptr;
}

// The base class returns null, which makes CreateWindowObject use a plain QWidget. An override
// that returns a toolkit widget gets it marked native.
NativeWidget* CWnd::CreateNativeWidget(DWORD)
{
    return nullptr;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*)
{
    // WS_CHILD is always added, so calling Create with no parent widget fails in
    // CreateWindowObject.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    return CreateWindowObject(exStyle, className, windowName, style, rect, parent, id, param, true);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // x, y, width and height become an exclusive RECT: (5, 5, 100, 50) gives {5, 5, 105, 55}. The
    // menu handle is taken as the control id, and a parent handle without a CWnd behaves as having
    // no parent.
    RECT r{x, y, x + width, y + height};
    return CreateEx(exStyle, className, windowName, style, r, FromHandle(parent),
                    static_cast<UINT>(reinterpret_cast<std::uintptr_t>(idOrMenu)), param);
}

BOOL CWnd::CreateWindowObject(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                              const RECT& rect, CWnd* parent, UINT id, LPVOID param, bool sendCreate)
{
    // Creation fails if this object already holds a window or if the UI layer is not yet
    // initialized.
    if (m_hWnd || !UiIsInitialized())
        return FALSE;
    QWidget* parentWidget = W(parent);
    if ((style & WS_CHILD) && !parentWidget)
        return FALSE;
    // The widget returned by the subclass is reinterpreted as a QWidget, so overrides must return
    // a QWidget under that type.
    auto* nativeWidget = reinterpret_cast<QWidget*>(CreateNativeWidget(style));
    bool native = nativeWidget != nullptr;
    QWidget* widget = native ? nativeWidget : new QWidget;
    if (style & WS_CHILD) {
        widget->setParent(parentWidget);
    } else {
        // The owner is the top-level window of the parent, as in the system.
        QWidget* owner = parentWidget ? parentWidget->window() : nullptr;
        // A top-level window is given the parent's top-level Qt window as its Qt parent, together
        // with window flags. This makes owned windows direct Qt children of their owner's widget,
        // which DestroyWindow and GetDlgItem rely on.
        widget->setParent(owner, TopLevelFlags(style, exStyle, owner != nullptr));
    }
    auto* core = new WndCore(this, widget, native);
    m_core = core;
    m_hWnd = core->hwnd;
    // WS_VISIBLE is stripped here so that the ShowWindow call at the end sees a change from
    // hidden. That call sends WM_SHOWWINDOW and actually shows the widget.
    core->style = style & ~WS_VISIBLE;
    core->exStyle = exStyle;
    core->id = id;
    // The owner is always the top-level window above the given parent, never a child control.
    core->owner = (style & WS_CHILD) ? nullptr : (parent ? parent->GetTopLevelParent()->m_hWnd : nullptr);
    // A class name that is not in the registry leaves the class style, cursor and brush at the
    // core's defaults.
    if (className) {
        auto it = Classes().find(className);
        if (it != Classes().end()) {
            core->classStyle = it->second.style;
            core->classCursor = it->second.cursor;
            core->classBrush = it->second.brush;
        }
    }
    // Geometry and text are set before WM_CREATE, so OnCreate already sees the final size and
    // title.
    widget->setGeometry(ToQRect(rect));
    if (windowName)
        ApplyText(core, windowName);
    if (sendCreate) {
        CREATESTRUCT cs;
        cs.lpCreateParams = param;
        cs.hwndParent = parent ? parent->m_hWnd : nullptr;
        cs.id = id;
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.right - rect.left;
        cs.cy = rect.bottom - rect.top;
        cs.style = style;
        cs.lpszName = windowName;
        cs.dwExStyle = exStyle;
        // If the create handler returns -1, the window is destroyed and creation reports failure.
        if (CallWindowProcOf(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow();
            return FALSE;
        }
        // A create handler may destroy the window itself. In that case the handle is already gone
        // and creation fails here as well.
        if (!m_hWnd)
            return FALSE;
    }
    if (style & WS_DISABLED)
        EnableWindow(FALSE);
    if (style & WS_VISIBLE)
        ShowWindow((style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // The destroying flag stops re-entry, for example when a WM_DESTROY handler or a child calls
    // DestroyWindow again on this window.
    if (!m_hWnd || !m_core || m_core->destroying)
        return FALSE;
    WndCore* core = m_core;
    core->destroying = true;
    // Capture is released first, and WM_DESTROY is sent while the handle and widget are still
    // valid, before any child goes.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    CallWindowProcOf(this, WM_DESTROY, 0, 0);
    // Children and owned windows go with their parent or owner.
    if (core->widget) {
        // The direct Qt children include owned top-level windows as well as child controls,
        // because both are parented to this widget. Each one's DestroyWindow repeats the same
        // steps for its own descendants.
        const auto children = core->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children)
            if (WndCore* c = WndCore::OfWidget(child); c && c->wnd)
                c->wnd->DestroyWindow();
    }
    if (AfxGetMainWnd() == this)
        AfxSetMainWnd(nullptr);
    // autoDelete is copied before Detach, so the decision to delete does not depend on the core
    // afterwards.
    bool autoDelete = core->autoDelete;
    core->Detach();
    m_hWnd = nullptr;
    m_core = nullptr;
    PostNcDestroy();
    // delete this is the last step, and no member is touched after it.
    if (autoDelete)
        delete this;
    return TRUE;
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::SubclassWindow(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    // Fails if the handle is unknown or if this object already holds a window.
    if (!core || m_hWnd)
        return FALSE;
    CWnd* previous = core->wnd;
    bool wasAuto = core->autoDelete;
    // The previous object loses the handle before any delete, so its destructor will not destroy
    // the window.
    if (previous) {
        previous->m_hWnd = nullptr;
        previous->m_core = nullptr;
    }
    core->wnd = this;
    // The new object is never deleted automatically, so its caller keeps ownership of it. A
    // previous auto-delete object is freed here instead.
    core->autoDelete = false;
    m_core = core;
    m_hWnd = wnd;
    if (wasAuto)
        delete previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // Only direct children of the parent are searched, through GetDlgItem.
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    // The core is left without a CWnd. FromHandle then returns null for the handle, and this
    // object's destructor no longer destroys the window.
    if (m_core)
        m_core->wnd = nullptr;
    m_core = nullptr;
    m_hWnd = nullptr;
    return h;
}

// Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // Only windows with WS_CHILD are visited, in Qt child order. With deep set, each child's
    // subtree is finished before the next sibling, and the result is always 0.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        child->SendMessage(message, wParam, lParam);
        if (deep)
            child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
    return 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages that OnWndMsg does not claim fall through to DefWindowProc.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A frame describes the Qt event currently being translated into a message. The toolkit's own
    // handling runs only for this window's matching message, and at most once per frame because
    // done is set. A deferred frame only records the request, so the event is run later.
    QtEventFrame* frame = CurrentQtFrame();
    if (frame && frame->wnd == this && frame->message == message && frame->object && !frame->done) {
        if (frame->deferred) {
            frame->requested = true;
            return 0;
        }
        frame->done = true;
        return RunQtDefault(frame->object, frame->event) ? 1 : 0;
    }
    // When the frame is deferred but already done, or has no object, the request is recorded and
    // the built-in defaults below still run.
    if (frame && frame->wnd == this && frame->message == message && frame->deferred)
        frame->requested = true;
    WndCore* core = m_core;
    switch (message) {
    // Closing destroys the window, unless an OnClose override skips the default.
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_PAINT: {
        // The paint DC is built and dropped without drawing anything, so the paint cycle runs
        // empty.
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND:
        // The client area is filled with the registered class brush unless that brush has the null
        // style. The result is 1, meaning erased, even when no DC could be found.
        if (core && core->classBrush && core->classBrush->brushStyle != BS_NULL) {
            CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
            CRect rc;
            GetClientRect(&rc);
            if (dc) {
                CBrush brush;
                brush.Attach(core->classBrush);
                dc->FillRect(&rc, &brush);
            }
            return 1;
        }
        return 0;
    case WM_SETCURSOR:
        // A child first asks its parent, and a TRUE from the parent wins. The class cursor is set
        // only when wParam names this window, not a child whose request was passed up.
        if (CWnd* parent = (core && (core->style & WS_CHILD)) ? GetParent() : nullptr)
            if (parent->SendMessage(WM_SETCURSOR, wParam, lParam))
                return TRUE;
        if (core && core->classCursor && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(core->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEWHEEL:
        // The wheel travels up the child chain through each window's default handling. A top-level
        // window returns 0.
        if (CWnd* parent = (core && (core->style & WS_CHILD)) ? GetParent() : nullptr)
            return parent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_SETTEXT:
        if (core)
            ApplyText(core, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return core ? ReadText(core).GetLength() : 0;
    case WM_GETTEXT: {
        // wParam is the buffer size including the terminator. Example: for the text "Hello" and
        // wParam 4, n is 3, so "Hel" plus a null byte is written and 3 is returned. A null buffer
        // or a size of zero writes nothing.
        if (!core || !lParam || wParam == 0)
            return 0;
        CString text = ReadText(core);
        int n = std::min<int>(text.GetLength(), static_cast<int>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.GetString(), static_cast<size_t>(n));
        reinterpret_cast<char*>(lParam)[n] = 0;
        return n;
    }
    case WM_SETFONT:
        if (core) {
            // Only native widgets get the Qt font. Other windows keep it in the core for their own
            // drawing and for WM_GETFONT. A nonzero lParam asks for a redraw.
            core->font = SharedGdiData(reinterpret_cast<HFONT>(wParam));
            if (core->native && core->widget && core->font)
                core->widget->setFont(core->font->font);
            if (lParam)
                Invalidate();
        }
        return 0;
    case WM_GETFONT:
        return core && core->font ? reinterpret_cast<LRESULT>(core->font->Handle()) : 0;
    case WM_CANCELMODE:
        if (::GetCapture() == m_hWnd)
            ReleaseCapture();
        return 0;
    case WM_CONTEXTMENU:
        // Context menus pass up the child chain like the wheel does.
        if (CWnd* parent = (core && (core->style & WS_CHILD)) ? GetParent() : nullptr)
            return parent->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command that carries a control handle is first reflected to that control through
    // OnChildNotify. A command with lParam 0 is not handled here.
    if (lParam) {
        CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
        LRESULT result = 0;
        if (control && control->OnChildNotify(WM_COMMAND, wParam, lParam, &result))
            return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The notification is reflected to the control named in the header's hwndFrom, if that control
    // has a CWnd.
    if (header && header->hwndFrom) {
        CWnd* control = FromHandle(header->hwndFrom);
        if (control && control->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
            return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

HBRUSH CWnd::CtlColor(CDC*, UINT)
{
    return nullptr;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The point is decoded for every message but used only by the mouse and context-menu cases.
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend the halves, so positions left of or above the
    // window stay negative.
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_ERASEBKGND: *result = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return TRUE;
    // For WM_SIZE, wParam is the SIZE_ kind and lParam holds the width in the low word and the
    // height in the high word.
    case WM_SIZE: OnSize(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_MOVE: OnMove(pt.x, pt.y); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); return TRUE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, pt); return TRUE;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); return TRUE;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); return TRUE;
    case WM_MOUSEWHEEL: *result = OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt); return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    case WM_MOUSEHOVER: OnMouseHover(flags, pt); return TRUE;
    case WM_KEYDOWN: OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_KEYUP: OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_SYSKEYDOWN: OnSysKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_CHAR: OnChar(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_TIMER: OnTimer(wParam); return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_CANCELMODE: OnCancelMode(); return TRUE;
    case WM_SETCURSOR:
        *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt); return TRUE;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    // A handled command returns 0. An unhandled one returns FALSE, so WindowProc passes it to
    // DefWindowProc.
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: return OnNotify(wParam, lParam, result);
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSTATIC: {
        // The table is indexed by message minus WM_CTLCOLOREDIT. WM_CTLCOLORSTATIC (0x138) gives
        // index 5, which is CTLCOLOR_STATIC. Index 4 covers the unused 0x137 and is 0.
        static const UINT kinds[] = {CTLCOLOR_EDIT, CTLCOLOR_LISTBOX, CTLCOLOR_BTN, CTLCOLOR_DLG, 0, CTLCOLOR_STATIC};
        *result = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                       FromHandle(reinterpret_cast<HWND>(lParam)),
                                                       kinds[message - WM_CTLCOLOREDIT]));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Each base handler calls Default, so an override that calls its base class gets the default
// handling of the same message.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }

// Timers, capture, focus

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*)
{
    // Returns 0 without a core; otherwise the timer is started and the caller's id is returned.
    // The callback argument is ignored.
    if (!m_core)
        return 0;
    m_core->StartTimer(id, elapseMs);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    // Returns FALSE when there is no core or when StopTimer reports that no timer was stopped.
    return m_core && m_core->StopTimer(id);
}

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus(CWnd* wnd) { return FromHandle(::SetFocus(wnd ? wnd->m_hWnd : nullptr)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow()
{
    // The window that was active before is returned, and the window is brought forward through
    // SetForegroundWindow.
    CWnd* old = GetActiveWindow();
    ::SetForegroundWindow(m_hWnd);
    return old;
}
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
// Always returns null, so callers get no desktop window object.
CWnd* CWnd::GetDesktopWindow() { return nullptr; }
CWnd* CWnd::WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }

// State

BOOL CWnd::ShowWindow(int command)
{
    QWidget* w = W(this);
    if (!w)
        return FALSE;
    // Every command except SW_HIDE means show.
    bool show = command != SW_HIDE;
    // Off the desktop while the program hides from it: shown again at the
    // end of the hold only if the program still means it to show.
    if (HeldOff(m_hWnd)) {
        // While the window is held off the desktop, the request is only recorded and nothing
        // changes on screen.
        NoteWhileHeld(m_hWnd, show);
        return FALSE;
    }
    // The return value is the earlier visibility as IsWindowVisible computes it. WM_SHOWWINDOW is
    // sent only on a real change, and before the widget changes.
    BOOL wasVisible = IsWindowVisible();
    if (show != static_cast<bool>(wasVisible))
        CallWindowProcOf(this, WM_SHOWWINDOW, show, 0);
    // A WM_SHOWWINDOW handler may have destroyed the window, so the core and widget are checked
    // again here.
    if (!m_core || !m_core->widget)
        return wasVisible;
    w = m_core->widget;
    // A fade-out already hid the window logically; let it finish.
    if (!show && !(m_core->style & WS_VISIBLE) && m_core->fade)
        return FALSE;
    // Any other fade is stopped before the new state is set.
    m_core->StopFade();
    if (show)
        m_core->style |= WS_VISIBLE;
    else
        m_core->style &= ~WS_VISIBLE;
    const bool minimise = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    // Any command other than a minimise cancels a pending X11 minimise, and a real show also drops
    // the owners' minimise.
    if (!minimise)
        X11DropPendingMinimise(w);
    if (show && !minimise)
        m_core->DropOwnersMinimise();
    // A window shown again comes up in the state it is shown in, not in the
    // one the hint still holds from the toolkit's last change of it.
    if (show && !wasVisible && w->isWindow())
        X11SetInitialState(w, command == SW_SHOWMINNOACTIVE || (command != SW_RESTORE && command != SW_MAXIMIZE &&
                                                                  w->isMinimized()));
    switch (command) {
    case SW_HIDE:
        // The window is reported to the capture logic as hidden before the widget hides.
        CaptureWindowHidden(m_hWnd);
        w->hide();
        break;
    // SW_SHOWMAXIMIZED has the same value as SW_MAXIMIZE, so it also lands here.
    case SW_MAXIMIZE:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // X11Minimise is tried first, and showMinimized is used only when it returns false.
        if (!X11Minimise(w))
            w->showMinimized();
        break;
    case SW_RESTORE:
        w->showNormal();
        break;
    case SW_SHOWMINNOACTIVE:
        // A visible window is simply minimised. A hidden one is marked minimised and then shown
        // without activation through the next cases.
        if (w->isVisible()) {
            if (!X11Minimise(w))
                w->showMinimized();
            break;
        }
        // The toolkit writes the iconic hint with its state.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        [[fallthrough]];
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // The attribute is set only for the duration of this show call.
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    // This branch covers SW_SHOW, SW_SHOWNORMAL and other commands. It shows the widget but does
    // not leave the maximised state, and activates only top-level windows without
    // WS_EX_NOACTIVATE.
    default:
        w->show();
        if (w->isWindow() && !(m_core->exStyle & WS_EX_NOACTIVATE))
            w->activateWindow();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = W(this);
    // Visibility comes from the logical WS_VISIBLE bits, not from the widget. A child also needs
    // every ancestor up to and including its first non-child ancestor to have the bit. For a
    // top-level window the loop does not run, so its owner's visibility plays no part.
    if (!w || !(m_core->style & WS_VISIBLE))
        return FALSE;
    for (const CWnd* p = GetParent(); p && (m_core->style & WS_CHILD); p = p->GetParent()) {
        if (!(p->m_core->style & WS_VISIBLE))
            return FALSE;
        if (!(p->m_core->style & WS_CHILD))
            break;
    }
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* w = W(this);
    if (!w)
        return FALSE;
    // The return value is nonzero if the window was disabled before the call. Disabling the window
    // also releases any capture it holds.
    BOOL wasDisabled = !w->isEnabled();
    if (enable)
        m_core->style &= ~WS_DISABLED;
    else
        m_core->style |= WS_DISABLED;
    if (!enable && ::GetCapture() == m_hWnd)
        ReleaseCapture();
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = W(this);
    return w && w->isEnabled();
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = W(this);
    // A minimise requested through X11 but not yet completed already counts as iconic.
    return w && (w->isMinimized() || X11MinimisePending(w));
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = W(this);
    return w && w->isMaximized();
}

DWORD CWnd::GetStyle() const { return m_core ? m_core->style : 0; }
DWORD CWnd::GetExStyle() const { return m_core ? m_core->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    if (!m_core)
        return FALSE;
    DWORD old = m_core->style;
    // Only the stored bits change, never the widget. Adding WS_VISIBLE, for example, does not show
    // the window. The result says whether any bit changed, and the flags argument is ignored.
    m_core->style = (old & ~remove) | add;
    return old != m_core->style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    if (!m_core)
        return FALSE;
    DWORD old = m_core->exStyle;
    m_core->exStyle = (old & ~remove) | add;
    // A window that stops being layered is opaque again.
    if ((old & WS_EX_LAYERED) && !(m_core->exStyle & WS_EX_LAYERED) && m_core->layeredAlpha != 255) {
        m_core->layeredAlpha = 255;
        if (QWidget* w = W(this); w && w->isWindow() && !IsOffscreenPlatform())
            w->setWindowOpacity(1.0);
    }
    // Changing a Qt window flag hides a visible window, so a window that was visible is shown
    // again after WS_EX_TOPMOST toggles.
    if (QWidget* w = W(this); w && w->isWindow() && ((old ^ m_core->exStyle) & WS_EX_TOPMOST)) {
        bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, (m_core->exStyle & WS_EX_TOPMOST) != 0);
        if (visible)
            w->show();
    }
    return old != m_core->exStyle;
}

int CWnd::GetDlgCtrlID() const { return m_core ? static_cast<int>(m_core->id) : 0; }

int CWnd::SetDlgCtrlID(int id)
{
    if (!m_core)
        return 0;
    int old = static_cast<int>(m_core->id);
    m_core->id = static_cast<UINT>(id);
    return old;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    QWidget* w = W(this);
    if (!w)
        return nullptr;
    // Only direct Qt children are searched, so grandchildren are not found. An owned top-level
    // window parented here can match by id, and the first match in child order wins.
    const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (WndCore* c = WndCore::OfWidget(child); c && c->wnd && static_cast<int>(c->id) == id)
            return c->wnd;
    return nullptr;
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    CWnd* item = GetDlgItem(id);
    // When the item is missing, the text is emptied and 0 is returned.
    text.Empty();
    if (item)
        item->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetWindowText(const char* text)
{
    // Null text is sent as an empty string. The text travels through WM_SETTEXT, so handlers of
    // that message see every change.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    // The widget is read directly, not through WM_GETTEXT, so overriding that message does not
    // change what is returned here.
    text = m_core ? ReadText(m_core) : CString();
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    CString text;
    GetWindowText(text);
    // Same truncation as WM_GETTEXT: for "Hello" and a size of 3, "He" plus a null byte is written
    // and 2 is returned.
    int n = std::min(text.GetLength(), size - 1);
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

int CWnd::GetWindowTextLength() const
{
    return m_core ? ReadText(m_core).GetLength() : 0;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // A null font is sent as handle 0, which makes WM_SETFONT store no font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    // Returns the wrapper object stored with the core's font, or null when no font is set.
    return m_core && m_core->font ? static_cast<CFont*>(m_core->font->wrapper) : nullptr;
}

// Relations

CWnd* CWnd::GetParent() const
{
    if (!m_core)
        return nullptr;
    // A top-level window's parent is its owner. A child's parent is the window whose core
    // OwningWidget finds for the Qt parent widget.
    if (!(m_core->style & WS_CHILD))
        return FromHandle(m_core->owner);
    QWidget* w = W(this);
    WndCore* c = w ? WndCore::OwningWidget(w->parentWidget()) : nullptr;
    return c ? c->wnd : nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    QWidget* w = W(this);
    if (!w)
        return nullptr;
    CWnd* old = GetParent();
    QPoint pos = w->pos();
    bool visible = w->isVisible();
    if (m_core->style & WS_CHILD) {
        QWidget* pw = W(newParent);
        // The window-type bits are stripped, so the widget becomes a plain child even if it was an
        // owned window of the new parent before. Its coordinates keep their numbers relative to
        // the new parent.
        if (pw) {
            // Also when the new parent already owned the window: it stops
            // being a window.
            w->setParent(pw, w->windowFlags() & ~Qt::WindowType_Mask);
        } else {
            // A child given no parent becomes a top-level window of its own.
            m_core->owner = nullptr;
            // Example: a child at (10, 10) in a parent whose client origin is at (200, 100) on
            // screen becomes a top-level window at (210, 110).
            QPoint screen = w->mapToGlobal(QPoint(0, 0));
            w->setParent(nullptr, TopLevelFlags(m_core->style, m_core->exStyle, false));
            pos = screen;
        }
        w->move(pos);
    } else {
        // A pop-up is owned: it becomes a top-level child of its owner's
        // window, which makes it transient for the owner.
        m_core->owner = newParent ? newParent->GetTopLevelParent()->m_hWnd : nullptr;
        QWidget* ow = newParent ? W(newParent)->window() : nullptr;
        QPoint screen = w->isWindow() ? pos : w->mapToGlobal(QPoint(0, 0));
        w->setParent(ow, TopLevelFlags(m_core->style, m_core->exStyle, ow != nullptr));
        pos = screen;
        w->move(pos);
    }
    // setParent hides the widget, so a widget that was visible is shown again.
    if (visible)
        w->show();
    return old;
}

CWnd* CWnd::GetOwner() const
{
    return m_core ? FromHandle(m_core->owner) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* w = this;
    // The climb continues while the window is a child with a parent. It never crosses into an
    // owner, and a top-level window returns itself.
    while (w && w->m_core && (w->m_core->style & WS_CHILD) && w->GetParent())
        w = w->GetParent();
    return const_cast<CWnd*>(w);
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    // The walk starts from GetParent, which for a top-level window is its owner, so an owned
    // window counts as a child of its owner. The walk stops after the first non-child ancestor.
    for (const CWnd* p = wnd ? wnd->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p == this)
            return TRUE;
        if (!(p->GetStyle() & WS_CHILD))
            break;
    }
    return FALSE;
}

CWnd* CWnd::GetWindow(UINT command) const
{
    QWidget* w = W(this);
    if (!w)
        return nullptr;
    if (command == GW_OWNER)
        return GetOwner();
    // Only Qt children that have a CWnd and WS_CHILD are listed, in Qt child order. Owned
    // top-level windows are therefore never returned by GW_CHILD, GW_HWNDNEXT or GW_HWNDPREV.
    auto windowChildren = [](QWidget* parent) {
        std::vector<CWnd*> out;
        if (!parent)
            return out;
        for (QObject* o : parent->children())
            if (auto* cw = qobject_cast<QWidget*>(o))
                if (WndCore* c = WndCore::OfWidget(cw); c && c->wnd && (c->style & WS_CHILD))
                    out.push_back(c->wnd);
        return out;
    };
    if (command == GW_CHILD) {
        auto kids = windowChildren(w);
        return kids.empty() ? nullptr : kids.front();
    }
    if (command == GW_HWNDNEXT || command == GW_HWNDPREV) {
        auto siblings = windowChildren(w->parentWidget());
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] != this)
                continue;
            if (command == GW_HWNDNEXT)
                return i + 1 < siblings.size() ? siblings[i + 1] : nullptr;
            return i > 0 ? siblings[i - 1] : nullptr;
        }
    }
    // Any other command, or a window missing from its siblings' list, gives null.
    return nullptr;
}

// Geometry

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    // Z-order and activation are always left alone.
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT* r, BOOL repaint)
{
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* w = W(this);
    if (!w)
        return FALSE;
    QRect old = w->geometry();
    // SWP_NOMOVE and SWP_NOSIZE keep the current values, and negative sizes are clamped to 0.
    QPoint pos = (flags & SWP_NOMOVE) ? old.topLeft() : QPoint(x, y);
    QSize size = (flags & SWP_NOSIZE) ? old.size() : QSize(std::max(cx, 0), std::max(cy, 0));
    // A maximised window moved to its work area stays maximised: the window
    // manager places it there, and may not have yet (maximising is not
    // immediate), so that its old place is no guide. Moved anywhere else, it
    // is restored first.
    const bool stayMaximised = w->isWindow() && w->isMaximized() && w->screen() &&
                               QRect(pos, size) == w->screen()->availableGeometry();
    // A maximised window given any other rect is restored first, so the new geometry applies to a
    // normal window.
    if (w->isMaximized() && !stayMaximised && QRect(pos, size) != old)
        w->showNormal();
    if (!stayMaximised)
        w->setGeometry(QRect(pos, size));
    else
        size = old.size(), pos = old.topLeft();
    // wndBottom lowers the window. wndTopMost and wndNoTopMost only toggle WS_EX_TOPMOST, and only
    // on top-level windows. Anything else, including a real window, raises the window rather than
    // placing it after that window; the offscreen platform skips the raise.
    if (!(flags & SWP_NOZORDER) && insertAfter) {
        if (insertAfter == &wndBottom)
            w->lower();
        else if (w->isWindow() && (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost))
            ModifyStyleEx(insertAfter == &wndTopMost ? 0 : WS_EX_TOPMOST, insertAfter == &wndTopMost ? WS_EX_TOPMOST : 0);
        else if (!IsOffscreenPlatform())
            w->raise();
    }
    // WM_SIZE is sent only when the size changed, and WM_MOVE only when the position changed. Both
    // come after the geometry is set, and positions are in the parent's coordinates.
    if (size != old.size()) {
        if (m_core)
            m_core->Resized();
        CallWindowProcOf(this, WM_SIZE, w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                         MAKELPARAM(size.width(), size.height()));
    }
    if (m_core && pos != old.topLeft())
        CallWindowProcOf(this, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
    // Show and hide requests are applied last, after the move and resize.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::GetClientRect(LPRECT r) const
{
    QWidget* w = W(this);
    if (!r)
        return;
    *r = w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

void CWnd::GetWindowRect(LPRECT r) const
{
    QWidget* w = W(this);
    if (!r)
        return;
    if (!w) {
        *r = RECT{};
        return;
    }
    // The window rect is the widget's screen position with the widget's size, with no frame
    // decoration added.
    QPoint tl = w->mapToGlobal(QPoint(0, 0));
    *r = RECT{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    QWidget* w = W(this);
    if (!w || !p)
        return;
    QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
    *p = POINT{g.x(), g.y()};
}

void CWnd::ClientToScreen(LPRECT r) const
{
    if (!r)
        return;
    // The two corners are converted separately, so the width and height stay the same.
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    QWidget* w = W(this);
    if (!w || !p)
        return;
    QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
    *p = POINT{l.x(), l.y()};
}

void CWnd::ScreenToClient(LPRECT r) const
{
    if (!r)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QWidget* w = W(this);
    if (!w)
        return;
    CRect area;
    CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
    // The area is chosen in this order: the parent's client rect for a child, then the owner's
    // window rect if the owner is visible and not minimised, then the work area of the monitor
    // nearest the cursor.
    if ((m_core->style & WS_CHILD) && GetParent()) {
        GetParent()->GetClientRect(&area);
    } else if (owner && owner->IsWindowVisible() && !owner->IsIconic()) {
        owner->GetWindowRect(&area);
    } else {
        MONITORINFO mi;
        POINT cursor;
        ::GetCursorPos(&cursor);
        GetMonitorInfo(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi);
        area = mi.rcWork;
    }
    // Example: with an area of {0, 0, 1000, 800} and a 300×200 window, x is 350 and y is 300.
    const int x = area.left + (area.Width() - w->width()) / 2;
    const int y = area.top + (area.Height() - w->height()) / 2;
    CRect placed(CPoint(x, y), CSize(w->width(), w->height()));
    // A top-level window centred on an owner that reaches off the screen,
    // or one larger than the screen, still lies on the work area.
    if (!(m_core->style & WS_CHILD))
        placed = InsideWorkArea(placed, placed.CenterPoint());
    // SWP_NOSIZE is passed when the clamp kept the size, so only a move happens.
    const UINT keepSize = placed.Width() == w->width() && placed.Height() == w->height() ? SWP_NOSIZE : 0;
    SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
                 keepSize | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop()
{
    QWidget* w = W(this);
    if (!w)
        return FALSE;
    if (!IsOffscreenPlatform())
        w->raise();
    // Returns TRUE even on the offscreen platform, where nothing is raised.
    return TRUE;
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    QWidget* w = W(this);
    if (!w)
        return 0;
    auto data = SharedGdiData(region);
    // A null handle or a handle that is not a region clears the region. The region is stored even
    // where no mask can be applied.
    m_core->windowRegion = data && data->kind == GdiKind::Region ? data->region : QRegion();
    if (!IsOffscreenPlatform()) {
        if (m_core->windowRegion.isEmpty())
            w->clearMask();
        else
            w->setMask(m_core->windowRegion);
    }
    if (redraw)
        Invalidate();
    return 1;
}

// Painting

void CWnd::Invalidate(BOOL erase)
{
    // The whole client rect is invalidated.
    if (m_core)
        m_core->Invalidate(QRegion(m_core->ClientRect()), erase);
}

void CWnd::InvalidateRect(const RECT* r, BOOL erase)
{
    if (!m_core)
        return;
    if (!r)
        Invalidate(erase);
    else
        m_core->Invalidate(QRegion(ToQRect(*r)), erase);
}

void CWnd::ValidateRect(const RECT* r)
{
    if (!m_core)
        return;
    if (!r)
        m_core->invalid = QRegion();
    else
        m_core->invalid -= QRegion(ToQRect(*r));
}

int CWnd::GetUpdateRgn(CRgn* region, BOOL) const
{
    if (!m_core || !region)
        return ERROR;
    QRegion update = m_core->invalid;
    // Inside a paint that has not yet begun, the system clip is used as the update region in place
    // of the stored invalid region.
    if (m_core->inPaint && !m_core->beganPaint && m_core->paintDc.systemClip)
        update = *m_core->paintDc.systemClip;
    // A region object without data gets an empty region created, so a result can always be written
    // into it.
    if (!region->Data())
        region->CreateRectRgn(0, 0, 0, 0);
    region->Data()->region = update;
    if (update.isEmpty())
        return NULLREGION;
    return update.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void CWnd::PaintStraightToScreen(BOOL on)
{
    if (!m_core)
        return;
    m_core->paintStraight = on != FALSE;
    // Switching straight painting off calls CatchUp on the core.
    if (!on)
        m_core->CatchUp();
}

namespace {

// A window just shown on a window system that has not put it on the screen
// yet: what it paints now cannot show, and its first expose paints all of it
// as it is laid out by then.
bool AwaitsExpose(QWidget* widget)
{
    // Returns false for hidden widgets, on the offscreen platform, and for minimised windows. Only
    // a visible window whose native window is not yet exposed is treated as waiting.
    if (!widget || !widget->isVisible() || IsOffscreenPlatform())
        return false;
    const QWidget* top = widget->window();
    const QWindow* window = top->windowHandle();
    return window && !window->isExposed() && !(top->windowState() & Qt::WindowMinimized);
}

} // namespace

void CWnd::UpdateWindow()
{
    // Native widgets paint themselves, so nothing is done for them.
    if (!m_core || m_core->native)
        return;
    if (AwaitsExpose(m_core->widget)) {
        // Painted once, with the expose, in the layout it has by then.
        if (!m_core->invalid.isEmpty())
            m_core->widget->update();
        return;
    }
    if (!m_core->invalid.isEmpty()) {
        // The paint runs synchronously here. A paint handler may destroy the window, which clears
        // m_core, so the core is checked again afterwards.
        m_core->PaintNow();
        if (m_core && m_core->widget)
            m_core->widget->update();
    }
}

BOOL CWnd::RedrawWindow(const RECT* r, CRgn* region, UINT flags)
{
    if (!m_core)
        return FALSE;
    // Flags of 0 count as invalidate. A region with data wins over a rect, and a rect wins over
    // the whole client area.
    if (flags & RDW_INVALIDATE || flags == 0) {
        if (region && region->Data())
            m_core->Invalidate(region->Data()->region, flags & RDW_ERASE);
        else if (r)
            InvalidateRect(r, flags & RDW_ERASE);
        else
            Invalidate(flags & RDW_ERASE);
    }
    // RDW_UPDATENOW or RDW_ERASENOW paints at once through UpdateWindow.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow();
    return TRUE;
}

CDC* CWnd::GetDC()
{
    // Each call allocates a new DC, which the caller must hand back to ReleaseDC so it is deleted.
    return m_hWnd ? new CClientDC(this) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    delete dc;
    // Returns 1 for a DC that was given and 0 for null.
    return dc ? 1 : 0;
}

// Handle-based forms

BOOL IsWindowVisible(HWND wnd) { CWnd* w = CWnd::FromHandle(wnd); return w && w->IsWindowVisible(); }
BOOL IsWindowEnabled(HWND wnd) { CWnd* w = CWnd::FromHandle(wnd); return w && w->IsWindowEnabled(); }
BOOL EnableWindow(HWND wnd, BOOL enable) { CWnd* w = CWnd::FromHandle(wnd); return w ? w->EnableWindow(enable) : FALSE; }
BOOL ShowWindow(HWND wnd, int command) { CWnd* w = CWnd::FromHandle(wnd); return w ? w->ShowWindow(command) : FALSE; }
BOOL DestroyWindow(HWND wnd) { CWnd* w = CWnd::FromHandle(wnd); return w ? w->DestroyWindow() : FALSE; }

HWND GetParent(HWND wnd)
{
    CWnd* w = CWnd::FromHandle(wnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}

BOOL GetClientRect(HWND wnd, LPRECT r)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->GetClientRect(r);
    return TRUE;
}

BOOL GetWindowRect(HWND wnd, LPRECT r)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->GetWindowRect(r);
    return TRUE;
}

BOOL ScreenToClient(HWND wnd, LPPOINT p)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->ScreenToClient(p);
    return TRUE;
}

BOOL ClientToScreen(HWND wnd, LPPOINT p)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->ClientToScreen(p);
    return TRUE;
}

BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->MoveWindow(x, y, width, height, repaint);
    return TRUE;
}

BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    // HWND_TOP is null, so a null insertAfter maps to wndTop and raises the window unless
    // SWP_NOZORDER is set. A handle that has no CWnd maps to null, which leaves the Z-order as it
    // is.
    const CWnd* after = insertAfter == HWND_TOPMOST      ? &CWnd::wndTopMost
                        : insertAfter == HWND_NOTOPMOST  ? &CWnd::wndNoTopMost
                        : insertAfter == HWND_BOTTOM     ? &CWnd::wndBottom
                        : insertAfter == HWND_TOP        ? &CWnd::wndTop
                                                         : CWnd::FromHandle(insertAfter);
    return w->SetWindowPos(after, x, y, cx, cy, flags);
}

BOOL InvalidateRect(HWND wnd, const RECT* r, BOOL erase)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(r, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND wnd)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
}

HWND WindowFromPoint(POINT p)
{
    // The toolkit widget at the screen point is mapped to the window whose core OwningWidget finds
    // for it.
    WndCore* c = WndCore::OwningWidget(QApplication::widgetAt(QPoint(p.x, p.y)));
    return c ? c->hwnd : nullptr;
}

int SetWindowRgn(HWND wnd, HRGN region, BOOL redraw)
{
    CWnd* w = CWnd::FromHandle(wnd);
    return w ? w->SetWindowRgn(region, redraw) : 0;
}

BOOL SetLayeredWindowAttributes(HWND wnd, COLORREF, BYTE alpha, DWORD flags)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w || !w->Core() || !w->Core()->widget)
        return FALSE;
    WndCore* core = w->Core();
    // Only a layered top-level window qualifies, and the flags may contain nothing but LWA_ALPHA,
    // so LWA_COLORKEY makes the call fail. Flags of 0 set alpha 255, and the colour key is
    // ignored.
    if (!(core->exStyle & WS_EX_LAYERED) || !core->widget->isWindow() || (flags & ~LWA_ALPHA) != 0)
        return FALSE;
    core->layeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
    // While a fade runs, only the stored alpha changes and the opacity is left alone.
    if (!core->fade && !IsOffscreenPlatform())
        core->widget->setWindowOpacity(core->Opacity());
    return TRUE;
}

BOOL UseLayeredPerPixelAlpha(HWND wnd)
{
    CWnd* w = CWnd::FromHandle(wnd);
    WndCore* core = w ? w->Core() : nullptr;
    // This needs a non-native, layered, top-level window with composition on. A repeated call
    // after success returns TRUE at once.
    if (!core || !core->widget || core->native || !(core->exStyle & WS_EX_LAYERED) || !core->widget->isWindow())
        return FALSE;
    if (core->perPixelAlpha)
        return TRUE;
    BOOL composited = FALSE;
    if (DwmIsCompositionEnabled(&composited) != S_OK || !composited)
        return FALSE;
    // The toolkit picks a window's pixel format when it makes the native
    // window, as the window first shows.
    if (core->widget->testAttribute(Qt::WA_WState_Created))
        return FALSE;
    core->widget->setAttribute(Qt::WA_TranslucentBackground);
    core->widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    core->perPixelAlpha = true;
    // Straight painting and the cached surface are dropped, the whole client area is repainted,
    // and whole-window alpha returns to opaque.
    core->paintStraight = false;
    core->surface.reset();
    core->Invalidate(QRegion(core->ClientRect()), true);
    core->layeredAlpha = 255;
    if (!core->fade && !IsOffscreenPlatform())
        core->widget->setWindowOpacity(1.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND wnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w || !w->Core() || !(w->Core()->exStyle & WS_EX_LAYERED))
        return FALSE;
    // The key always reads 0 and the flags always read LWA_ALPHA, whatever was set.
    if (key)
        *key = 0;
    if (alpha)
        *alpha = w->Core()->layeredAlpha;
    if (flags)
        *flags = LWA_ALPHA;
    return TRUE;
}

BOOL AnimateWindow(HWND wnd, DWORD timeMs, DWORD flags)
{
    CWnd* w = CWnd::FromHandle(wnd);
    if (!w || !w->Core() || !w->Core()->widget)
        return FALSE;
    WndCore* core = w->Core();
    // While the window is held off the desktop, the request is only recorded, as in ShowWindow.
    if (HeldOff(wnd)) {
        NoteWhileHeld(wnd, !(flags & AW_HIDE));
        return FALSE;
    }
    if (flags & AW_HIDE) {
        if (!w->IsWindowVisible())
            return FALSE;
        // WS_VISIBLE is cleared before the fade starts, so a ShowWindow(SW_HIDE) during the fade
        // returns FALSE and lets it finish. No WM_SHOWWINDOW is sent in either direction.
        core->style &= ~WS_VISIBLE;
        CaptureWindowHidden(wnd);
        if (flags & AW_BLEND)
            core->Fade(false, static_cast<int>(timeMs));
        else
            core->widget->hide();
        return TRUE;
    }
    core->style |= WS_VISIBLE;
    core->DropOwnersMinimise();
    // Only AW_BLEND changes how the window appears, and AW_ACTIVATE decides whether the shown
    // window is activated.
    if (flags & AW_BLEND)
        core->Fade(true, static_cast<int>(timeMs));
    else
        core->widget->show();
    if (flags & AW_ACTIVATE)
        core->widget->activateWindow();
    return TRUE;
}
