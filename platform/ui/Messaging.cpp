/*
 * Gives windows integer handles and routes messages to their window procedures. A locked registry
 * maps each handle to its WndCore. Posted messages become Qt events on the single Dispatcher
 * object, which looks the window up again on delivery, then runs PreTranslateInput and
 * CallWindowProcOf. SendMessage calls the procedure directly on the user-interface thread; from
 * any other thread it blocks until that thread has run it. Each call into a window procedure
 * pushes the message, and either a Qt event frame or null, on two per-thread stacks and pops them
 * afterwards, so Default(), HandlingWindow() and CurrentQtFrame() see the innermost call.
 */
#include "platform/ui/Messaging.h"
#include "platform/ui/ModalCapture.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Guards g_registry, which any thread may read through Find, IsWindow and PostMessage.
std::mutex g_registryLock;
std::unordered_map<std::uintptr_t, WndCore*> g_registry;
// Handles are never reused, so a stale handle can never reach a new window.
std::atomic<std::uintptr_t> g_nextHandle{0x10000};

// Event type of PostedMessageEvent; Dispatcher::event hands every other type on to QObject.
constexpr QEvent::Type PostedMessageType = static_cast<QEvent::Type>(QEvent::User + 401);

// Carries its own copy of the message, so the poster's MSG need not outlive the post.
struct PostedMessageEvent : QEvent {
    PostedMessageEvent(const MSG& m) : QEvent(PostedMessageType), msg(m) {}
    MSG msg;
};

class Dispatcher : public QObject {
public:
    // The window is looked up at delivery, not at posting, so a message whose window was
    // unregistered in between is dropped; true marks the event as handled either way.
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageType)
            return QObject::event(e);
        MSG msg = static_cast<PostedMessageEvent*>(e)->msg;
        WndCore* core = WndCore::Find(msg.hwnd);
        if (!core || !core->wnd)
            return true;
        if (!PreTranslateInput(&msg))
            CallWindowProcOf(core->wnd, msg.message, msg.wParam, msg.lParam);
        return true;
    }
};

// Created by EnsureDispatcher; PostMessage and SendMessage from other threads return FALSE or 0
// while it is null.
std::atomic<Dispatcher*> g_dispatcher{nullptr};

// Filters run in the order they were added; the token is what RemoveMessageFilter matches.
struct FilterEntry {
    int token;
    MessageFilter filter;
};
std::vector<FilterEntry> g_filters;
// Tokens start at 1 and only grow, so each AddMessageFilter call gets a distinct token.
int g_nextFilter = 1;

struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Never destroyed: at exit, the windows of static objects (a bar kept for
// the whole process, say) are destroyed after the thread's own objects.
std::vector<CurrentMessage>& Messages()
{
    thread_local auto* messages = new std::vector<CurrentMessage>;
    return *messages;
}
// Pushed and popped together with Messages(), so the tops of both stacks belong to the same
// window-procedure call.
std::vector<QtEventFrame*>& Frames()
{
    thread_local auto* frames = new std::vector<QtEventFrame*>;
    return *frames;
}

} // namespace

void EnsureDispatcher()
{
    if (!g_dispatcher.load())
        g_dispatcher = new Dispatcher;
}

HWND RegisterWindow(WndCore* core)
{
    // The counter advances without the lock: the first window gets 0x10000, the next 0x10004, and
    // so on.
    std::uintptr_t value = g_nextHandle.fetch_add(4);
    std::lock_guard<std::mutex> guard(g_registryLock);
    g_registry[value] = core;
    return reinterpret_cast<HWND>(value);
}

void UnregisterWindow(HWND wnd)
{
    std::lock_guard<std::mutex> guard(g_registryLock);
    g_registry.erase(reinterpret_cast<std::uintptr_t>(wnd));
}

WndCore* WndCore::Find(HWND wnd)
{
    std::lock_guard<std::mutex> guard(g_registryLock);
    auto it = g_registry.find(reinterpret_cast<std::uintptr_t>(wnd));
    return it == g_registry.end() ? nullptr : it->second;
}

// Returns the registered windows whose widget is a top-level window, in ascending handle order,
// which is creation order, oldest first; only the handles are copied under the lock.
std::vector<HWND> GetTopLevelWindows()
{
    std::vector<std::uintptr_t> handles;
    {
        std::lock_guard<std::mutex> guard(g_registryLock);
        for (const auto& [handle, core] : g_registry)
            if (core && core->wnd && core->widget && core->widget->isWindow())
                handles.push_back(handle);
    }
    std::sort(handles.begin(), handles.end());
    std::vector<HWND> out;
    for (std::uintptr_t handle : handles)
        out.push_back(reinterpret_cast<HWND>(handle));
    return out;
}

void UiDestroyAllWindows()
{
    // Top-level windows first, newest first: a later window may lean on an
    // earlier one. Whatever is left after them (a child whose parent is not
    // one of ours) goes in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uintptr_t> handles;
        {
            std::lock_guard<std::mutex> guard(g_registryLock);
            for (const auto& entry : g_registry)
                handles.push_back(entry.first);
        }
        // Descending handles put the newest window first. A fresh copy is taken on each pass, and
        // the lock is not held while windows are destroyed.
        std::sort(handles.rbegin(), handles.rend());
        for (std::uintptr_t handle : handles) {
            CWnd* wnd = CWnd::FromHandle(reinterpret_cast<HWND>(handle));
            if (!wnd || (pass == 0 && wnd->GetParent()))
                continue;
            wnd->DestroyWindow();
        }
    }
}

BOOL IsWindow(HWND wnd)
{
    std::lock_guard<std::mutex> guard(g_registryLock);
    return g_registry.count(reinterpret_cast<std::uintptr_t>(wnd)) ? TRUE : FALSE;
}

BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dispatcher* dispatcher = g_dispatcher.load();
    if (!dispatcher || !IsWindow(wnd))
        return FALSE;
    MSG msg;
    msg.hwnd = wnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Milliseconds since the epoch, cut down to 32 bits.
    msg.time = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
    // Qt takes ownership of the event and delivers it on the dispatcher's thread.
    QCoreApplication::postEvent(dispatcher, new PostedMessageEvent(msg));
    return TRUE;
}

LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // On the user-interface thread the procedure runs at once, nested inside whatever handler is
    // running.
    if (UiIsUiThread()) {
        WndCore* core = WndCore::Find(wnd);
        return core && core->wnd ? CallWindowProcOf(core->wnd, message, wParam, lParam) : 0;
    }
    Dispatcher* dispatcher = g_dispatcher.load();
    if (!dispatcher || !IsWindow(wnd))
        return 0;
    LRESULT result = 0;
    // The caller waits until the user-interface thread has run the lambda, which is why the lambda
    // can capture result and the arguments by reference. The window is looked up again inside
    // because it may be gone by then.
    QMetaObject::invokeMethod(
        dispatcher,
        [&] {
            WndCore* core = WndCore::Find(wnd);
            if (core && core->wnd)
                result = CallWindowProcOf(core->wnd, message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void PostQuitMessage(int exitCode)
{
    // Makes the running Qt event loop return exitCode; no message reaches any window.
    QCoreApplication::exit(exitCode);
}

int AddMessageFilter(MessageFilter filter)
{
    int token = g_nextFilter++;
    g_filters.push_back({token, std::move(filter)});
    return token;
}

void RemoveMessageFilter(int token)
{
    // An unknown token removes nothing.
    std::erase_if(g_filters, [token](const FilterEntry& e) { return e.token == token; });
}

bool PreTranslateInput(MSG* msg)
{
    // Iterates a copy, so a filter may add or remove filters while it runs.
    std::vector<FilterEntry> filters = g_filters;
    for (FilterEntry& f : filters)
        if (f.filter(msg))
            return true;
    // Walks from the target up its parents while each is a child: for an edit inside a dialog, the
    // edit is asked and then the dialog; the walk stops after the first window without WS_CHILD or
    // at a handle with no live window.
    for (HWND h = msg->hwnd; h;) {
        WndCore* core = WndCore::Find(h);
        if (!core || !core->wnd)
            break;
        if (core->wnd->PreTranslateMessage(msg))
            return true;
        if (!(core->style & WS_CHILD))
            break;
        h = ::GetParent(h);
    }
    return false;
}

HWND HandlingWindow()
{
    const auto& messages = Messages();
    // Null when this thread is handling no message or the innermost entry has no window.
    return messages.empty() || !messages.back().wnd ? nullptr : messages.back().wnd->m_hWnd;
}

LRESULT CallWindowProcOf(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!wnd)
        return 0;
    Messages().push_back({wnd, message, wParam, lParam});
    // A null frame hides any outer Qt event frame, so CurrentQtFrame() returns null while a
    // message that came from no Qt event is handled.
    Frames().push_back(nullptr);
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    Frames().pop_back();
    Messages().pop_back();
    return r;
}

LRESULT DispatchQtMessage(WndCore* core, QObject* obj, QEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                          bool deferred, QtEventFrame* frameOut)
{
    if (!core->wnd)
        return 0;
    // Lives on this stack frame, and the pointer pushed below is valid only until WindowProc
    // returns; its final state, including fields the handler set through CurrentQtFrame(), is
    // copied to frameOut.
    QtEventFrame frame;
    frame.wnd = core->wnd;
    frame.message = message;
    frame.object = obj;
    frame.event = event;
    frame.deferred = deferred;
    Messages().push_back({core->wnd, message, wParam, lParam});
    Frames().push_back(&frame);
    LRESULT r = core->wnd->WindowProc(message, wParam, lParam);
    Frames().pop_back();
    Messages().pop_back();
    if (frameOut)
        *frameOut = frame;
    return r;
}

QtEventFrame* CurrentQtFrame()
{
    return Frames().empty() ? nullptr : Frames().back();
}

// Hands the innermost message this thread is handling to DefWindowProc; outside any handler it
// returns 0.
LRESULT CWnd::Default()
{
    if (Messages().empty())
        return 0;
    CurrentMessage m = Messages().back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}
