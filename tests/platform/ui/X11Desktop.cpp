/*
 * Answers tests' questions about this process's windows by reading the X server and its window
 * manager over a separate xcb connection made once by X(), and imitates other clients: xdotool for
 * mouse and keys, a foreign window, a dock panel, client messages and configure notices. Atoms are
 * interned once per name and cached. Property values come back as raw bytes, which Property32
 * splits into 32-bit words. SyncWithManager and ManagerHeldUp order the manager's work against the
 * program's own requests; both rely on ProgramRequestsSent to push the program's Qt connection to
 * the server first. Without an X connection the reads and requests guard out and return 0, empty
 * or false.
 */
#include "tests/platform/ui/X11Desktop.h"

#include "tests/platform/ui/UiTestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>


namespace xdesk {
namespace {

// The test's own client connection and the root window of the screen it opened; both stay zero
// when there is no X display.
struct Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
};

// Built on the first call only: off the xcb platform, or when connecting fails, the result stays
// null and later calls never retry.
Connection& X()
{
    static Connection x = [] {
        Connection c;
        if (QGuiApplication::platformName() != "xcb")
            return c;
        int screenNumber = 0;
        xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
        if (!conn || xcb_connection_has_error(conn))
            return c;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        // Steps the screen iterator to the screen xcb_connect chose: screen number 1 steps once.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        c.conn = conn;
        c.root = it.data->root;
        return c;
    }();
    return x;
}

// Each name costs one round trip on first use only; a failed intern is cached as XCB_ATOM_NONE
// too, so it is not asked again.
xcb_atom_t Atom(const char* name)
{
    static std::map<std::string, xcb_atom_t> atoms;
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(X().conn, xcb_intern_atom(X().conn, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    atoms[name] = atom;
    return atom;
}

// The raw value of a property; format is 8 or 32.
std::string Property(XWindow window, xcb_atom_t property, xcb_atom_t type, int* format = nullptr)
{
    if (!X().conn || !window)
        return std::string();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        X().conn, xcb_get_property(X().conn, 0, window, property, type, 0, 1 << 16), nullptr);
    std::string value;
    if (reply) {
        // The length is in bytes already.
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
        if (format)
            *format = reply->format;
        std::free(reply);
    }
    return value;
}

std::vector<std::uint32_t> Property32(XWindow window, const char* name, xcb_atom_t type)
{
    const std::string raw = Property(window, Atom(name), type);
    // Trailing bytes that do not fill a word are dropped: 10 bytes give 2 values, copied in the
    // client's byte order as xcb delivers them.
    std::vector<std::uint32_t> values(raw.size() / 4);
    if (!values.empty())
        std::memcpy(values.data(), raw.data(), values.size() * 4);
    return values;
}

} // namespace

bool Running()
{
    // A manager that follows EWMH sets this check window on the root; its presence is taken as a
    // manager running.
    return X().conn && !Property32(X().root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

bool Expected()
{
    // Only the variable's presence counts, whatever its value, even empty.
    return std::getenv("WQ_REAL_WM") != nullptr;
}

XWindow NativeOf(const CWnd* wnd)
{
    QWidget* widget = uitest::WidgetOf(wnd);
    // The attribute is tested before winId(), which in Qt would create the native window.
    if (!widget || !widget->window()->testAttribute(Qt::WA_WState_Created))
        return 0;
    return static_cast<XWindow>(widget->window()->winId());
}

std::vector<XWindow> Stacking()
{
    return Property32(X().root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
}

bool IsAbove(XWindow upper, XWindow lower)
{
    const std::vector<XWindow> order = Stacking();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    // The list runs bottom first, so the later position is the upper window; either window missing
    // gives false.
    return up != order.end() && low != order.end() && up > low;
}

XWindow TransientFor(XWindow window)
{
    const std::vector<std::uint32_t> value = Property32(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    return value.empty() ? 0 : value.front();
}

XWindow ActiveWindow()
{
    const std::vector<std::uint32_t> value = Property32(X().root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return value.empty() ? 0 : value.front();
}

XWindow KeyboardFocus()
{
    if (!X().conn)
        return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(X().conn, xcb_get_input_focus(X().conn), nullptr);
    // The reply may also be PointerRoot, which the server reports as 1, not as a window.
    const XWindow focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

int WmState(XWindow window)
{
    // The property's type is the WM_STATE atom itself; its first word is the state.
    const std::vector<std::uint32_t> value = Property32(window, "WM_STATE", Atom("WM_STATE"));
    return value.empty() ? kNoState : static_cast<int>(value.front());
}

std::string Title(XWindow window)
{
    std::string title = Property(window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"));
    // Falls back to WM_NAME, of type STRING, when _NET_WM_NAME is absent or empty.
    return title.empty() ? Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : title;
}

std::uint32_t Pid(XWindow window)
{
    const std::vector<std::uint32_t> value = Property32(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    return value.empty() ? 0 : value.front();
}

bool ClickAt(int x, int y)
{
    // QProcess::execute gives -2 when xdotool cannot start and -1 when it crashes, so either reads
    // as false; --sync waits for the pointer to arrive before clicking.
    return QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y),
                                         "click", "1"}) == 0;
}

bool PressAt(int x, int y)
{
    // Leaves button 1 held down: MoveTo and Release must follow to finish the drag.
    return QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y),
                                         "mousedown", "1"}) == 0;
}

bool MoveTo(int x, int y)
{
    return QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)}) == 0;
}

bool Release()
{
    return QProcess::execute("xdotool", {"mouseup", "1"}) == 0;
}

bool Viewable(XWindow window)
{
    if (!X().conn || !window)
        return false;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(X().conn, xcb_get_window_attributes(X().conn, window), nullptr);
    // Viewable means the window and all its ancestors are mapped, not just the window itself.
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// On failure *x and *y are left as they were; the window's (0, 0) is translated to root
// coordinates.
bool ScreenOrigin(XWindow window, int* x, int* y)
{
    if (!X().conn || !window)
        return false;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        X().conn, xcb_translate_coordinates(X().conn, window, X().root, 0, 0), nullptr);
    if (reply) {
        *x = reply->dst_x;
        *y = reply->dst_y;
    }
    const bool known = reply != nullptr;
    std::free(reply);
    return known;
}

bool PointerGrabbed()
{
    if (!X().conn)
        return false;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        X().conn,
        xcb_grab_pointer(X().conn, 0, X().root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    // Tries a grab of its own on the root: AlreadyGrabbed means another client holds one, and
    // other refusals, such as frozen or not viewable, count as not grabbed.
    const bool refused = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    // A grab that succeeded is released at once, so asking leaves the pointer as it was.
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(X().conn, XCB_CURRENT_TIME);
        xcb_flush(X().conn);
    }
    std::free(reply);
    return refused;
}

bool PressKeys(const char* keys)
{
    return QProcess::execute("xdotool", {"key", "--clearmodifiers", QString::fromUtf8(keys)}) == 0;
}

namespace {

// A client message to the root window, which the window manager answers.
bool SendToManager(XWindow window, const char* type, std::uint32_t value)
{
    if (!X().conn || !window)
        return false;
    // Zeroed so the unused data words, including timestamp and requestor, are 0; the window field
    // names the subject, while the event goes to the root with the substructure masks EWMH
    // managers listen on.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(type);
    event.data.data32[0] = value;
    xcb_send_event(X().conn, 0, X().root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(X().conn);
    return true;
}

} // namespace

bool SendPlaceNotice(XWindow window, int x, int y, int width, int height)
{
    if (!X().conn || !window)
        return false;
    // The server copies 32 bytes of every event sent.
    char buffer[32] = {};
    // The zeroed 32-byte buffer holds the whole event, padding included, as xcb_send_event copies
    // exactly 32 bytes.
    auto* notice = reinterpret_cast<xcb_configure_notify_event_t*>(buffer);
    notice->response_type = XCB_CONFIGURE_NOTIFY;
    notice->event = window;
    notice->window = window;
    notice->above_sibling = XCB_NONE;
    // Values are truncated to the protocol's 16-bit fields.
    notice->x = static_cast<std::int16_t>(x);
    notice->y = static_cast<std::int16_t>(y);
    notice->width = static_cast<std::uint16_t>(width);
    notice->height = static_cast<std::uint16_t>(height);
    // Delivered to the window itself, to clients selecting StructureNotify; the server marks it as
    // sent, not generated.
    xcb_send_event(X().conn, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, buffer);
    xcb_flush(X().conn);
    return true;
}

bool Activate(XWindow window)
{
    // Source 2: a pager or task bar, which the manager always obeys.
    return SendToManager(window, "_NET_ACTIVE_WINDOW", 2);
}

bool MapFromOutside(XWindow window)
{
    if (!X().conn || !window)
        return false;
    // Sent on the test's connection, a client other than the program; under a manager this becomes
    // a map request the manager handles.
    xcb_map_window(X().conn, window);
    xcb_flush(X().conn);
    return true;
}

ForeignWindow::ForeignWindow(int x, int y, int width, int height)
{
    if (!X().conn)
        return;
    // Made on the test's connection, so the server sees a client other than the program; with no
    // connection window_ stays 0 and the destructor does nothing.
    window_ = xcb_generate_id(X().conn);
    xcb_create_window(X().conn, XCB_COPY_FROM_PARENT, window_, X().root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    static const char title[] = "another program";
    // The length excludes the array's terminating zero.
    xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(X().conn, window_);
    xcb_flush(X().conn);
}

ForeignWindow::~ForeignWindow()
{
    if (!X().conn || !window_)
        return;
    xcb_destroy_window(X().conn, window_);
    xcb_flush(X().conn);
}

ManagerHeldUp::ManagerHeldUp()
{
    const char* manager = std::getenv("WQ_WM_PID");
    // atoi gives 0 for a non-number, leaving the manager running; pid_ is set only when SIGSTOP
    // succeeded, so the destructor resumes only what it stopped.
    const int pid = manager ? std::atoi(manager) : 0;
    if (pid > 0 && ::kill(pid, SIGSTOP) == 0)
        pid_ = pid;
}

ManagerHeldUp::~ManagerHeldUp()
{
    if (pid_ <= 0)
        return;
    // Before the manager resumes, the program's queued requests reach the server, so the manager
    // takes them in the order sent.
    ProgramRequestsSent();
    ::kill(pid_, SIGCONT);
}

void ProgramRequestsSent()
{
    // Uses Qt's own connection, not X(): waiting for a GetInputFocus reply forces every earlier
    // request out first; without Qt's X11 interface it does nothing.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
}

} // namespace xdesk

namespace xdesk {

// True when xdotool exits 0; --sync waits for the minimise before returning.
bool Minimise(XWindow window)
{
    // As a task bar does it: the window manager iconifies the window.
    return QProcess::execute("xdotool", {"windowminimize", "--sync", QString::number(window)}) == 0;
}

} // namespace xdesk

namespace xdesk {

bool SyncWithManager(int timeoutMs)
{
    if (!X().conn)
        return false;
    // A window of this connection's own that nobody maps: the manager
    // answers a request for its frame extents by writing them on it.
    static const xcb_window_t probe = [] {
        // Made once and never mapped or destroyed; the PropertyChange mask makes the manager's
        // write produce an event that wakes the poll below.
        const xcb_window_t window = xcb_generate_id(X().conn);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(X().conn, XCB_COPY_FROM_PARENT, window, X().root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return window;
    }();
    // The program's own requests first reach the server: the probe's
    // request comes after them.
    ProgramRequestsSent();
    const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
    // Clears an answer left from an earlier call, which would otherwise end the wait at once.
    xcb_delete_property(X().conn, probe, extents);
    SendToManager(probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
    // Woken by the change of the probe's properties, not by time.
    QElapsedTimer waited;
    waited.start();
    // Each pass reads the property afresh; with a 30000 ms time-out and 29990 ms gone, the poll
    // waits at most 10 ms more.
    while (Property(probe, extents, XCB_ATOM_CARDINAL).empty()) {
        // Events are dropped unread: only their arrival matters, as a cue to read again.
        if (xcb_generic_event_t* event = xcb_poll_for_event(X().conn)) {
            std::free(event);
            continue;
        }
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return false;
        pollfd wake{xcb_get_file_descriptor(X().conn), POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(left));
    }
    return true;
}

} // namespace xdesk

namespace xdesk {

BottomPanel::BottomPanel(int height)
{
    if (!X().conn)
        return;
    // For a 1024×768 first screen and height 40, the panel spans x 0 to 1023 from y 728 down.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(X().conn)).data;
    const int width = screen->width_in_pixels;
    const int top = screen->height_in_pixels - height;
    window_ = xcb_generate_id(X().conn);
    xcb_create_window(X().conn, XCB_COPY_FROM_PARENT, window_, X().root, 0, static_cast<std::int16_t>(top),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // Left, right, top, bottom, then where along each edge: the bottom one
    // over the whole width.
    const std::uint32_t strut[12] = {0, 0, 0, static_cast<std::uint32_t>(height), 0, 0, 0, 0, 0, 0, 0,
                                     static_cast<std::uint32_t>(width - 1)};
    xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    // _NET_WM_STRUT takes the first four words of the same array, for managers that read only the
    // older property.
    xcb_change_property(X().conn, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    // Type and struts are set before mapping, so the manager sees a dock reserving space when it
    // first manages the window.
    xcb_map_window(X().conn, window_);
    xcb_flush(X().conn);
}

BottomPanel::~BottomPanel()
{
    if (!X().conn || !window_)
        return;
    xcb_destroy_window(X().conn, window_);
    xcb_flush(X().conn);
}

} // namespace xdesk
