// A pop-up that closes on a click outside it, under a window manager
// (scripts/xvfb-wm), as the user meets it on the X server: it holds the
// pointer (so that the click outside reaches it) also after the boss key hid
// and showed it and when the window manager puts it on the screen late; the
// next click after it closed reaches the window under the pointer; a click
// on it lands where it aims when it shows again elsewhere; and the click
// that closes it reaches nothing below, its release included.
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace popup_capture {

constexpr UINT kPopupTemplate = 9431;
constexpr int kWidth = 200, kHeight = 150;

// What reached a window of the test: a press or a release at a client point.
struct Hit {
    UINT message;
    CPoint at;
};

// The pop-up: it takes the capture as it starts, as the program's pickers
// do, and ends on a press outside itself; presses inside are noted.
class Picker : public CDialog {
public:
    explicit Picker(CPoint place) : CDialog(kPopupTemplate), m_place(place) {}
    std::vector<Hit> hits;

protected:
    BOOL OnInitDialog() override
    {
        MoveWindow(m_place.x, m_place.y, kWidth, kHeight, FALSE);
        SetCapture();
        return TRUE;
    }
    void OnLButtonDown(UINT, CPoint point) override
    {
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point))
            EndDialog(IDCANCEL);
        else
            hits.push_back({WM_LBUTTONDOWN, point});
    }
    void OnLButtonUp(UINT, CPoint point) override { hits.push_back({WM_LBUTTONUP, point}); }

private:
    CPoint m_place;
};

// A window below the pop-up that notes every press and release it gets.
class Below : public CWnd {
public:
    std::vector<Hit> hits;

protected:
    void OnLButtonDown(UINT, CPoint point) override { hits.push_back({WM_LBUTTONDOWN, point}); }
    void OnLButtonUp(UINT, CPoint point) override { hits.push_back({WM_LBUTTONUP, point}); }
};

CPoint ServerPlace(const CWnd& wnd)
{
    CPoint p(-100000, -100000);
    xdesk::ScreenOrigin(xdesk::NativeOf(&wnd), &p.x, &p.y);
    return p;
}

std::string Place(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

bool XdoTool(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

class PopupCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("needs an X display with a window manager");
        DialogTemplate t;
        t.id = kPopupTemplate;
        t.cx = 100;
        t.cy = 60;
        t.style = WS_POPUP;
        RegisterDialogTemplate(t);
        ASSERT_TRUE(below.CreateEx(0, nullptr, "below", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0));
        below.ShowWindow(SW_MAXIMIZE);
        const xdesk::XWindow native = xdesk::NativeOf(&below);
        ASSERT_TRUE(uitest::PumpUntil([&] { return xdesk::Viewable(native); }, 10000));
    }
    void TearDown() override
    {
        if (below.GetSafeHwnd())
            below.DestroyWindow();
    }
    // Runs the pop-up's modal loop with the step run inside it; the
    // pop-up's answer.
    INT_PTR Run(Picker& picker, std::function<void()> step)
    {
        QTimer::singleShot(0, qApp, [&picker, step] {
            step();
            // A step that failed leaves the pop-up to the test's end.
            if (picker.GetSafeHwnd() && picker.IsWindowVisible())
                picker.EndDialog(IDABORT);
        });
        return picker.DoModal();
    }
    // Waits until the X server shows the pop-up holding the pointer.
    static bool ShownWithThePointer(Picker& picker, int timeoutMs = 10000)
    {
        return uitest::PumpUntil([&] {
            return picker.GetSafeHwnd() && xdesk::Viewable(xdesk::NativeOf(&picker)) && xdesk::PointerGrabbed();
        }, timeoutMs);
    }
    // A click of the user's on the window below, beside the pop-up: on its
    // right, or on its left where the screen ends there.
    CPoint BesidePopup(const Picker& picker)
    {
        const CPoint origin = ServerPlace(picker);
        CRect screen;
        below.GetWindowRect(&screen);
        const int right = origin.x + kWidth + 60;
        return CPoint(right < screen.right - 10 ? right : origin.x - 60, origin.y + kHeight / 2);
    }
    // The user's click outside closes the pop-up as the button goes down;
    // nothing below sees that click, its release included. (A second click
    // on the window below, which it does get, shows that the first one's
    // release had its chance to arrive: the server keeps their order.)
    void ExpectAClickOutsideCloses(Picker& picker)
    {
        const CPoint outside = BesidePopup(picker);
        below.hits.clear();
        ASSERT_TRUE(xdesk::PressAt(outside.x, outside.y));
        const bool closed =
            uitest::PumpUntil([&] { return !picker.GetSafeHwnd() || !picker.IsWindowVisible(); }, 10000);
        ASSERT_TRUE(xdesk::Release());
        EXPECT_TRUE(closed) << "the click outside at " << Place(outside) << " did not close the pop-up";
        const CPoint again(outside.x, outside.y + 30);
        ASSERT_TRUE(xdesk::ClickAt(again.x, again.y));
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return !below.hits.empty() && below.hits.back().message == static_cast<UINT>(WM_LBUTTONUP);
        }, 10000)) << "a click on the window below did not reach it";
        CPoint client = again;
        below.ScreenToClient(&client);
        ASSERT_EQ(below.hits.size(), 2u) << "the window below saw the click that closed the pop-up";
        EXPECT_EQ(below.hits[0].at, client);
        below.hits.clear();
    }

    Below below;
};

TEST_F(PopupCapture, AfterTheBossKeyHidAndShowedItAClickOutsideStillClosesThePopup)
{
    Picker picker(CPoint(300, 200));
    const INT_PTR answer = Run(picker, [&] {
        ASSERT_TRUE(ShownWithThePointer(picker)) << "the pop-up never held the pointer";
        picker.ShowWindow(SW_HIDE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !xdesk::Viewable(xdesk::NativeOf(&picker)); }, 10000));
        EXPECT_FALSE(xdesk::PointerGrabbed()) << "a hidden pop-up keeps the pointer";
        picker.ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(ShownWithThePointer(picker)) << "shown again, the pop-up does not hold the pointer";
        ExpectAClickOutsideCloses(picker);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(uitest::PumpUntil([] { return !xdesk::PointerGrabbed(); }, 10000))
        << "the pointer is still held after the pop-up closed";
}

// The window manager puts the pop-up on the screen only after several
// seconds (here: the pop-up is taken off the screen once the window manager
// has put it there, and back six seconds later); it still gets the pointer
// once it is there again.
TEST_F(PopupCapture, APopupTheWindowManagerShowsLateStillGetsThePointer)
{
    Picker picker(CPoint(300, 200));
    const INT_PTR answer = Run(picker, [&] {
        // Taken off before the window manager took up its showing, the
        // pop-up would come up all the same once it did.
        ASSERT_TRUE(uitest::PumpUntil([&] {
            const xdesk::XWindow native = xdesk::NativeOf(&picker);
            return native && xdesk::Viewable(native) && xdesk::WmState(native) == xdesk::kNormal;
        }, 10000)) << "the window manager never put the pop-up on the screen";
        const QString id = QString::number(xdesk::NativeOf(&picker));
        ASSERT_TRUE(XdoTool({"windowunmap", "--sync", id}));
        ASSERT_FALSE(xdesk::Viewable(xdesk::NativeOf(&picker)));
        // More than five seconds off the screen: nothing is waited for here.
        EXPECT_FALSE(uitest::PumpUntil([] { return false; }, 6000));
        ASSERT_TRUE(XdoTool({"windowmap", "--sync", id}));
        ASSERT_TRUE(ShownWithThePointer(picker)) << "the pop-up shown late never got the pointer";
        ExpectAClickOutsideCloses(picker);
    });
    EXPECT_EQ(answer, IDCANCEL);
}

// A pop-up shown again elsewhere (moved while it was hidden, as a picker
// kept for its next showing is): the window manager puts it back where its
// frame was, and the program has it where the X server does; a click on it
// lands at the point aimed at.
TEST_F(PopupCapture, APopupShownAgainTakesClicksWhereTheyAim)
{
    Below popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, CRect(0, 0, kWidth, kHeight), &below, 0));
    const xdesk::XWindow native = [&] {
        uitest::WidgetOf(&popup)->winId();
        return xdesk::NativeOf(&popup);
    }();
    CPoint asked(300, 200);
    for (const CPoint next : {CPoint(900, 500), CPoint(120, 640), CPoint(1200, 90)}) {
        SCOPED_TRACE("asked at " + Place(asked));
        popup.MoveWindow(asked.x, asked.y, kWidth, kHeight);
        popup.ShowWindow(SW_SHOW);
        popup.SetCapture();
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return xdesk::Viewable(native) && xdesk::WmState(native) == xdesk::kNormal;
        }, 10000)) << "the pop-up was not put on the screen";
        const CPoint server = ServerPlace(popup);
        CRect program;
        EXPECT_TRUE(uitest::PumpUntil([&] {
            popup.GetWindowRect(&program);
            return program.TopLeft() == server;
        }, 10000)) << "the X server has the pop-up at " << Place(server) << ", the program at "
                   << Place(program.TopLeft());
        popup.hits.clear();
        const CPoint aim(37, 23);
        ASSERT_TRUE(xdesk::ClickAt(server.x + aim.x, server.y + aim.y));
        ASSERT_TRUE(uitest::PumpUntil([&] { return popup.hits.size() >= 2; }, 10000))
            << "the click on the pop-up did not reach it";
        EXPECT_EQ(popup.hits[0].at, aim) << "pressed at " << Place(popup.hits[0].at);
        EXPECT_EQ(popup.hits[1].at, aim) << "released at " << Place(popup.hits[1].at);
        ReleaseCapture();
        popup.ShowWindow(SW_HIDE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !xdesk::Viewable(native); }, 10000));
        asked = next;
    }
    popup.DestroyWindow();
    EXPECT_TRUE(below.hits.empty()) << "a click on the pop-up reached the window below";
}

// The release of the press that closed a pop-up comes to the window under
// the pointer once the pop-up is gone (as the toolkit hands it on where the
// window system sends it there): that window sees neither half of the
// click, and the user's next click reaches it whole. Also without a window
// manager.
TEST(PopupEnd, TheReleaseOfThePressThatClosedAPopupReachesNothingBelow)
{
    DialogTemplate t;
    t.id = kPopupTemplate;
    t.cx = 100;
    t.cy = 60;
    t.style = WS_POPUP;
    RegisterDialogTemplate(t);
    Below below;
    ASSERT_TRUE(below.CreateEx(0, nullptr, "below", WS_POPUP, CRect(100, 100, 700, 500), nullptr, 0));
    below.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return below.IsWindowVisible() != FALSE; }));
    const QPoint outside(500, 300);
    Picker picker(CPoint(150, 150));
    QTimer::singleShot(0, qApp, [&] {
        uitest::PumpUntil([&] { return picker.GetSafeHwnd() && picker.IsWindowVisible(); });
        uitest::MousePress(&below, outside);
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    uitest::MouseRelease(&below, outside);
    uitest::Pump();
    EXPECT_TRUE(below.hits.empty()) << "the window below saw the click that closed the pop-up";
    uitest::Click(&below, outside);
    ASSERT_EQ(below.hits.size(), 2u);
    EXPECT_EQ(below.hits[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(below.hits[1].message, static_cast<UINT>(WM_LBUTTONUP));
    below.DestroyWindow();
}

} // namespace popup_capture
