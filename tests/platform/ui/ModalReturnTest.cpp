// Under a window manager (scripts/xvfb-wm): a window of its own on the
// desktop (owned by no other window, as the program's floating frames are)
// lies above the main window and is the one the user works in. A modal
// dialog or a system message box owned by the main window, answered with a
// click through the X server, leaves that window on top and active: the
// manager brings the main window forward with its modal box, and the
// activation goes back to where it was.
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiApp.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr UINT kReturnTemplate = 9411;
constexpr int kManagedWaitMs = 20000;

class ModalReturn : public ::testing::Test {
protected:
    void SetUp() override
    {
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("needs an X display with a window manager");
        DialogTemplate t;
        t.id = kReturnTemplate;
        t.cx = 100;
        t.cy = 60;
        t.style = WS_POPUP | WS_CAPTION;
        RegisterDialogTemplate(t);
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 900, 700), nullptr, 0));
        AfxSetMainWnd(&main);
        main.ShowWindow(SW_SHOW);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, CRect(100, 100, 700, 500), nullptr, 0));
        frame.ShowWindow(SW_SHOW);
        // The window manager sets a window's state before it maps it: the
        // click waits until both are on the screen, the frame shown last on
        // top, or it may reach the main window under a frame not yet there.
        ASSERT_TRUE(uitest::PumpUntil([&] {
            const xdesk::XWindow m = xdesk::NativeOf(&main), f = xdesk::NativeOf(&frame);
            return m && f && xdesk::WmState(m) == xdesk::kNormal && xdesk::WmState(f) == xdesk::kNormal &&
                   xdesk::Viewable(m) && xdesk::Viewable(f) && xdesk::IsAbove(f, m);
        }, kManagedWaitMs)) << "the windows were not managed: " << Where();
        // The user clicks into the frame.
        ASSERT_TRUE(xdesk::ClickAt(400, 300));
        ASSERT_TRUE(FrameOnTopAndActive()) << "the click did not bring the frame up: " << Where();
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        frame.DestroyWindow();
        main.DestroyWindow();
    }
    bool FrameOnTopAndActive()
    {
        return uitest::PumpUntil([&] {
            return xdesk::IsAbove(xdesk::NativeOf(&frame), xdesk::NativeOf(&main)) &&
                   xdesk::ActiveWindow() == xdesk::NativeOf(&frame) && ::GetActiveWindow() == frame.m_hWnd;
        }, kManagedWaitMs);
    }
    std::string Where()
    {
        const xdesk::XWindow active = xdesk::ActiveWindow();
        return std::string("the frame is ") +
               (xdesk::IsAbove(xdesk::NativeOf(&frame), xdesk::NativeOf(&main)) ? "above" : "below") +
               " the main window; active: " +
               (active == xdesk::NativeOf(&frame) ? "the frame" : active == xdesk::NativeOf(&main) ? "the main window" : "another");
    }
    // Clicks through the X server at the screen point that where() gives
    // once the modal window shows, from inside its modal loop.
    static void ClickWhenShown(std::function<bool(QPoint&)> where)
    {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll, where] {
            QPoint at;
            if (!where(at))
                return;
            poll->stop();
            poll->deleteLater();
            EXPECT_TRUE(xdesk::ClickAt(at.x(), at.y()));
        });
        poll->start(20);
    }
    CWnd main;
    CWnd frame;
};

TEST_F(ModalReturn, ADialogOfTheMainWindowLeavesTheFrameTheUserWorksInOnTop)
{
    CDialog dialog(kReturnTemplate);
    ClickWhenShown([&](QPoint& at) {
        if (!dialog.m_hWnd || !dialog.IsWindowVisible() || !xdesk::Viewable(xdesk::NativeOf(&dialog)))
            return false;
        CRect rc;
        dialog.GetWindowRect(&rc);
        at = QPoint(rc.CenterPoint().x, rc.CenterPoint().y);
        // The click ends it, as a button of its would.
        QTimer::singleShot(200, [&] { dialog.EndDialog(IDOK); });
        return true;
    });
    dialog.DoModal();
    EXPECT_TRUE(FrameOnTopAndActive()) << Where();
}

TEST_F(ModalReturn, ASystemBoxOfTheMainWindowLeavesTheFrameTheUserWorksInOnTop)
{
    ClickWhenShown([](QPoint& at) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->buttons().isEmpty())
            return false;
        // The click goes where the X server has the box: once it is on the
        // screen, where the toolkit has it too (a box the window manager has
        // not placed yet would be missed).
        const auto native = static_cast<xdesk::XWindow>(box->winId());
        int x = 0;
        int y = 0;
        if (!xdesk::Viewable(native) || !xdesk::ScreenOrigin(native, &x, &y) || QPoint(x, y) != box->mapToGlobal(QPoint()))
            return false;
        QAbstractButton* ok = box->buttons().front();
        at = ok->mapToGlobal(ok->rect().center());
        return true;
    });
    EXPECT_EQ(::MessageBox(nullptr, "你确实要删除所有图形吗?", nullptr, MB_OKCANCEL), IDOK);
    EXPECT_TRUE(FrameOnTopAndActive()) << Where();
}

} // namespace
