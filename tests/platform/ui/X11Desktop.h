// What the X server and its window manager say about the windows of this
// process, for the checks that only a real display answers (the tests run
// there under scripts/xvfb-wm). Every query reads the server afresh through
// a connection of its own; off X they answer nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWnd;

namespace xdesk {

using XWindow = std::uint32_t;

// The ICCCM states of a managed window (WM_STATE); kNoState when unset.
constexpr int kWithdrawn = 0;
constexpr int kNormal = 1;
constexpr int kIconic = 3;
constexpr int kNoState = -1;

// True on an X display with a window manager running.
bool Running();
// True when the tests were started to run on one (scripts/xvfb-wm): then a
// check that finds none fails instead of being skipped.
bool Expected();

// In a test or its SetUp: skips it, saying why, when no window manager runs
// on the X display, and fails it when one was expected.
#define XDESK_SKIP_WITHOUT_WINDOW_MANAGER(why)                                          \
    do {                                                                               \
        if (!xdesk::Running()) {                                                       \
            ASSERT_FALSE(xdesk::Expected()) << "no window manager on the X display";   \
            GTEST_SKIP() << (why);                                                     \
        }                                                                              \
    } while (false)
// The X window of a top-level window (0 before it has one).
XWindow NativeOf(const CWnd* wnd);
// The windows the manager manages, bottom first (_NET_CLIENT_LIST_STACKING).
std::vector<XWindow> Stacking();
// True when both are managed and upper lies above lower.
bool IsAbove(XWindow upper, XWindow lower);
XWindow TransientFor(XWindow window);
// The window the manager holds active (_NET_ACTIVE_WINDOW), 0 for none.
XWindow ActiveWindow();
// The window the X server sends the keyboard's keys to, 0 for none.
XWindow KeyboardFocus();
int WmState(XWindow window);
// _NET_WM_NAME, else WM_NAME.
std::string Title(XWindow window);
// The process that owns the window (_NET_WM_PID), 0 when unknown.
std::uint32_t Pid(XWindow window);
// A left click at the screen point through the server, as the user's mouse
// (xdotool); false when it could not be sent.
bool ClickAt(int x, int y);
// The left button pressed at the screen point, the pointer moved with it
// held, and released, through the server (xdotool), as the user's hand.
bool PressAt(int x, int y);
bool MoveTo(int x, int y);
bool Release();
// True while the window is on the screen (mapped, and every window above
// it in the tree as well).
bool Viewable(XWindow window);
// Where the X server has the window's top left corner on the screen.
bool ScreenOrigin(XWindow window, int* x, int* y);
// True while a client holds the pointer grabbed, so that every click goes
// to it (a pop-up that closes on a click outside it): a grab asked for here
// is refused.
bool PointerGrabbed();
// Keys pressed through the server, as the user's keyboard (xdotool names:
// "ctrl+j", "space"); false when they could not be sent.
bool PressKeys(const char* keys);
// Tells the window, through the server, that it lies at the rectangle (a
// configure notice as a window manager sends one), wherever it lies.
bool SendPlaceNotice(XWindow window, int x, int y, int width, int height);
// Asks the window manager to bring the window up and to the front, as a
// task bar does (a minimised window comes back).
bool Activate(XWindow window);
// Maps the window from another client, as a pager may bring a minimised
// window back (the window manager is asked to show it).
bool MapFromOutside(XWindow window);
// A plain window of another program (a client of its own to the X server)
// mapped at the rectangle; the window manager manages it as it comes.
// Window() is 0 when it could not be made. Gone with the object.
class ForeignWindow {
public:
    ForeignWindow(int x, int y, int width, int height);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    XWindow Window() const { return window_; }

private:
    XWindow window_ = 0;
};
// Asks the window manager to minimise the window, as a task bar does
// (xdotool windowminimize); true once it is iconic.
bool Minimise(XWindow window);
// A panel of another client along the bottom of the screen, as a task bar:
// a dock window reserving its height there (_NET_WM_STRUT_PARTIAL), so that
// the window manager makes the work area that much lower while it is up.
// Gone with the object.
class BottomPanel {
public:
    explicit BottomPanel(int height);
    ~BottomPanel();
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;
    XWindow Window() const { return window_; }

private:
    XWindow window_ = 0;
};

// Returns once the window manager has handled every request that reached
// the server before the call, the program's own included (its connection is
// brought up to date first): the manager answers one more, the frame extents
// of a window it does not manage, in turn. Runs none of this program's event
// loop; false when no answer came within the time-out.
bool SyncWithManager(int timeoutMs = 30000);

// Returns once the server has taken every request the program sent on its
// own connection (a round trip on it): what this connection asks after it
// comes after them.
void ProgramRequestsSent();
// Holds the window manager up (its process stopped, as a busy manager is
// slow to take its requests) for the object's life: what is asked of it
// meanwhile waits, in turn, until it goes on. The program's requests sent
// before the object goes reach the server first (its connection is brought
// up to date). Held() is false when scripts/xvfb-wm named no manager.
class ManagerHeldUp {
public:
    ManagerHeldUp();
    ~ManagerHeldUp();
    ManagerHeldUp(const ManagerHeldUp&) = delete;
    ManagerHeldUp& operator=(const ManagerHeldUp&) = delete;
    bool Held() const { return pid_ > 0; }

private:
    int pid_ = 0;
};

} // namespace xdesk
