/*
 * Exercises how the window layer turns toolkit input into window messages. It covers capture
 * handover and loss, mouse routing under capture with coordinates relative to the receiving
 * window, leave and hover tracking, and keys arriving as WM_KEYDOWN, WM_CHAR and WM_KEYUP, with
 * Chinese text coming as GBK bytes. LogWnd records every message before its base handling, and the
 * tests count those messages or look up the last of a kind. MakeTop places visible top-level
 * pop-ups side by side.
 */
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One message as WindowProc received it, kept so tests can inspect its parameters afterwards.
struct Logged {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

class LogWnd : public CWnd {
public:
    std::vector<Logged> log;
    int Count(UINT msg) const
    {
        int n = 0;
        for (const Logged& l : log)
            n += l.msg == msg;
        return n;
    }
    // Searches from the end, so it returns the most recent match, or nullptr if none; the pointer
    // dangles once log grows or is cleared.
    const Logged* Last(UINT msg) const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->msg == msg)
                return &*it;
        return nullptr;
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // Logged before the base handling, so the log keeps arrival order even for messages the
        // base class consumes.
        log.push_back({msg, wp, lp});
        return CWnd::WindowProc(msg, wp, lp);
    }
};

// The window spans screen x to x+100 and y 10 to 110, so windows at 10 and 200 do not overlap.
bool MakeTop(CWnd& w, int x)
{
    return w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, CRect(x, 10, x + 100, 110), nullptr, 0);
}

} // namespace

TEST(Capture, MovesBetweenWindowsAndIsLostOnHideAndDestroy)
{
    LogWnd a, b;
    ASSERT_TRUE(MakeTop(a, 10));
    ASSERT_TRUE(MakeTop(b, 200));
    // SetCapture returns the previous holder, and nothing held the capture yet.
    EXPECT_EQ(SetCapture(a.m_hWnd), nullptr);
    EXPECT_EQ(GetCapture(), a.m_hWnd);
    SetCapture(b.m_hWnd);
    // Handing the capture over notifies only the loser, once, and its lParam carries the new
    // holder.
    ASSERT_EQ(a.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(a.Last(WM_CAPTURECHANGED)->lp), b.m_hWnd);
    ReleaseCapture();
    EXPECT_EQ(b.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    a.SetCapture();
    // Hiding the holder drops the capture and notifies it a second time; destroying a holder does
    // the same below.
    a.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(a.Count(WM_CAPTURECHANGED), 2);

    b.SetCapture();
    b.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(b.Count(WM_CAPTURECHANGED), 2);
}

TEST(Capture, MouseGoesToTheCapturingWindowInItsCoordinates)
{
    LogWnd a, b;
    ASSERT_TRUE(MakeTop(a, 10));
    ASSERT_TRUE(MakeTop(b, 200));
    a.SetCapture();
    // A press at (5,6) in b is at screen (205,16); relative to a's origin (10,10) that gives
    // (195,6).
    uitest::MousePress(&b, QPoint(5, 6));
    ReleaseCapture();
    const Logged* down = a.Last(WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(b.Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(GET_X_LPARAM(down->lp), 195);
    EXPECT_EQ(GET_Y_LPARAM(down->lp), 6);
    EXPECT_TRUE(down->wp & MK_LBUTTON);
    uitest::MouseRelease(&b, QPoint(5, 6));
}

// The window system reports a press at a place in the window it came to and
// on the screen. While the toolkit's idea of where the window is lags behind
// the window manager's placing (a freshly shown pop-up), the two disagree:
// the window's own place is the one that holds, for the window itself, for
// the window holding the capture, and for a child of the window.
TEST(Capture, APressCountsWhereTheWindowSystemSaysInTheWindowItCameTo)
{
    LogWnd top, child;
    ASSERT_TRUE(MakeTop(top, 300));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(20, 30, 60, 70), &top, 7));
    QWidget* widget = uitest::WidgetOf(&top);
    // The toolkit has the window at 300,10; the screen has it 70 px further
    // left, so that a press 20 px right of its right edge lies, by the
    // toolkit's idea, within it.
    const QPoint screenPoint(350, 60);
    // The press lies at screen 350, which is 120 px from the window system's left edge (230); by
    // the toolkit's edge (300) it would be 50.
    const QPoint inWindow(120, 50);
    // The toolkit's mapping puts the point inside the widget, so mapping from the screen would
    // yield (50,50) rather than (120,50).
    ASSERT_TRUE(QRect(QPoint(0, 0), widget->size()).contains(widget->mapFromGlobal(screenPoint)));
    struct Case {
        const char* what;
        HWND capture;
        LogWnd* expected;
        QPoint local;
    } cases[] = {
        {"no capture", nullptr, &top, inWindow},
        {"its own capture", top.m_hWnd, &top, inWindow},
        {"the capture of its child", child.m_hWnd, &child, inWindow - QPoint(20, 30)},
    };
    // For the child case the expected point is (120,50) minus the child's origin (20,30), giving
    // (100,20).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capture)
            SetCapture(c.capture);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(inWindow), QPointF(inWindow), QPointF(screenPoint),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(inWindow), QPointF(inWindow), QPointF(screenPoint),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        ReleaseCapture();
        const Logged* down = c.expected->Last(WM_LBUTTONDOWN);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(QPoint(GET_X_LPARAM(down->lp), GET_Y_LPARAM(down->lp)), c.local);
        // Cleared because top is the expected window in two cases, and Last must see only this
        // case's press.
        c.expected->log.clear();
    }
}

TEST(Tracking, LeaveArrivesOnceAfterTracking)
{
    LogWnd a;
    ASSERT_TRUE(MakeTop(a, 10));
    // The cursor starts inside a, which covers screen 10 to 110.
    SetCursorPos(50, 50);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = a.m_hWnd;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    QEvent leave(QEvent::Leave);
    // The leave is sent twice, yet tracking ends at the first one, so only one WM_MOUSELEAVE may
    // follow.
    QApplication::sendEvent(uitest::WidgetOf(&a), &leave);
    QApplication::sendEvent(uitest::WidgetOf(&a), &leave);
    uitest::Pump(10);
    EXPECT_EQ(a.Count(WM_MOUSELEAVE), 1);
}

TEST(Tracking, HoverAfterRestingTime)
{
    LogWnd a;
    ASSERT_TRUE(MakeTop(a, 10));
    // Screen (40,40) minus a's origin (10,10) gives the client point (30,30) that the hover
    // message must carry.
    SetCursorPos(40, 40);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_HOVER;
    tme.hwndTrack = a.m_hWnd;
    tme.dwHoverTime = 30;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    ASSERT_TRUE(uitest::PumpUntil([&] { return a.Count(WM_MOUSEHOVER) == 1; }));
    const Logged* hover = a.Last(WM_MOUSEHOVER);
    EXPECT_EQ(GET_X_LPARAM(hover->lp), 30);
    EXPECT_EQ(GET_Y_LPARAM(hover->lp), 30);
}

TEST(Keys, KeyDownThenGbkCharactersForChineseText)
{
    LogWnd a;
    ASSERT_TRUE(MakeTop(a, 10));
    // The key messages carry the upper-case virtual key 'A', while WM_CHAR carries the typed 'a'.
    uitest::Key(&a, Qt::Key_A, "a");
    ASSERT_NE(a.Last(WM_KEYDOWN), nullptr);
    EXPECT_EQ(a.Last(WM_KEYDOWN)->wp, static_cast<WPARAM>('A'));
    EXPECT_EQ(a.Last(WM_CHAR)->wp, static_cast<WPARAM>('a'));
    EXPECT_EQ(a.Last(WM_KEYUP)->wp, static_cast<WPARAM>('A'));
    a.log.clear();
    // With key code 0 only the text counts; the single character arrives as two WM_CHAR messages,
    // one byte each, in order.
    uitest::Key(&a, 0, QString::fromUtf16(u"中"));
    std::vector<WPARAM> chars;
    for (const Logged& l : a.log)
        if (l.msg == WM_CHAR)
            chars.push_back(l.wp);
    const char* gbk = "中";
    ASSERT_EQ(chars.size(), 2u);
    // The bytes are read as unsigned char so they compare equal to the WPARAM values rather than
    // to sign-extended negatives.
    EXPECT_EQ(chars[0], static_cast<unsigned char>(gbk[0]));
    EXPECT_EQ(chars[1], static_cast<unsigned char>(gbk[1]));
}

TEST(Keys, PreTranslateOfParentSwallowsChildKeys)
{
    class Parent : public LogWnd {
    public:
        // Returning TRUE for an Escape key-down swallows it before the child sees it, so the child
        // logs only B's key-down.
        BOOL PreTranslateMessage(MSG* m) override { return m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE; }
    } parent;
    ASSERT_TRUE(MakeTop(parent, 10));
    LogWnd child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 5));
    uitest::Key(&child, Qt::Key_Escape, "\x1b");
    uitest::Key(&child, Qt::Key_B, "b");
    EXPECT_EQ(child.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(child.Last(WM_KEYDOWN)->wp, static_cast<WPARAM>('B'));
}
