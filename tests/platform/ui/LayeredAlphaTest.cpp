// A layered window with per-pixel alpha shows only what it paints where the
// window system composites; every other window, and every window where
// nothing composites, keeps opaque pixels.
#include "platform/ui/Dc.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kRed = RGB(200, 30, 40);

// Paints one rectangle through a memory bitmap compatible with its paint
// context, copied to the window in one piece, as the owner-drawn windows do.
class BoxWindow : public CWnd {
public:
    CRect box{40, 20, 120, 60};
    int paints = 0;

protected:
    void OnPaint() override
    {
        CPaintDC paint(this);
        CRect client;
        GetClientRect(&client);
        CDC memory;
        memory.CreateCompatibleDC(&paint);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(&box, kRed);
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
        ++paints;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

struct CompositionAnswer {
    explicit CompositionAnswer(bool on) { SetCompositionSource([on] { return on; }); }
    ~CompositionAnswer() { ResetCompositionSource(); }
};

// The alpha of a pixel of what the toolkit shows; -1 where its buffer keeps
// no alpha (the headless platform's buffer never does).
int ShownAlpha(const CWnd* wnd, int x, int y)
{
    const QImage shown = uitest::OnScreen(wnd);
    if (shown.isNull() || !shown.hasAlphaChannel())
        return -1;
    return qAlpha(shown.pixel(x, y));
}

} // namespace

TEST(LayeredAlpha, OnlyALayeredWindowNotShownYetOnACompositingScreenGetsPerPixelAlpha)
{
    struct Case {
        const char* name;
        bool composited;
        DWORD exStyle;
        bool shownFirst;
        bool perPixel;
    };
    const Case cases[] = {
        {"layered, composited", true, WS_EX_LAYERED, false, true},
        {"nothing composites", false, WS_EX_LAYERED, false, false},
        {"not layered", true, 0, false, false},
        {"asked once shown", true, WS_EX_LAYERED, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompositionAnswer answer(c.composited);
        BoxWindow window;
        ASSERT_TRUE(window.CreateEx(c.exStyle, nullptr, "box", WS_POPUP, CRect(50, 50, 210, 130), nullptr, 0));
        if (c.shownFirst) {
            window.ShowWindow(SW_SHOWNOACTIVATE);
            ASSERT_TRUE(uitest::PumpUntil([&] { return window.paints > 0; }));
        }
        EXPECT_EQ(UseLayeredPerPixelAlpha(window.GetSafeHwnd()) != FALSE, c.perPixel);
        window.ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return window.paints > 0; }));

        const UiImage image = GrabWindow(window.GetSafeHwnd());
        ASSERT_EQ(image.width, 160);
        EXPECT_EQ(image.ColorAt(80, 40), kRed);
        EXPECT_EQ(image.AlphaAt(80, 40), 255);
        // Outside the box: nothing where the window has alpha, the black of
        // a fresh memory bitmap where it has none.
        for (const QPoint p : {QPoint(0, 0), QPoint(159, 79), QPoint(39, 40), QPoint(120, 40)}) {
            if (c.perPixel) {
                EXPECT_EQ(image.AlphaAt(p.x(), p.y()), 0) << p.x() << "," << p.y();
            } else {
                EXPECT_EQ(image.At(p.x(), p.y()), 0xFF000000u) << p.x() << "," << p.y();
            }
        }
        // What reaches the window system, where its buffer keeps alpha: on
        // a real display, always for a window with per-pixel alpha.
        const int alpha = ShownAlpha(&window, 0, 0);
        if (c.perPixel && xdesk::Expected()) {
            EXPECT_GE(alpha, 0) << "the window system got no pixels with alpha";
        }
        if (alpha >= 0) {
            EXPECT_EQ(alpha, c.perPixel ? 0 : 255);
            EXPECT_EQ(ShownAlpha(&window, 80, 40), 255);
        }

        // Painted again elsewhere, the box leaves nothing behind.
        if (c.perPixel) {
            window.box = CRect(0, 0, 20, 20);
            const int before = window.paints;
            window.Invalidate(FALSE);
            ASSERT_TRUE(uitest::PumpUntil([&] { return window.paints > before; }));
            const UiImage again = GrabWindow(window.GetSafeHwnd());
            EXPECT_EQ(again.AlphaAt(80, 40), 0);
            EXPECT_EQ(again.ColorAt(10, 10), kRed);
            EXPECT_EQ(again.AlphaAt(10, 10), 255);
        }
        window.DestroyWindow();
        uitest::Pump();
    }
}
