// A window that paints every pixel of its update region may be painted
// straight into the screen's buffer. What it painted shows on the screen,
// its paint handler sees the update region before it begins painting, and
// its own pixels (what a client context reads, what a screenshot copies)
// are painted again before anything reads them.
#include "platform/ui/Dc.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kFirst = RGB(10, 20, 30);
const COLORREF kSecond = RGB(220, 40, 40);

class PaintedWindow : public CWnd {
public:
    COLORREF colour = kFirst;
    int paints = 0;
    CRect updateBox;

protected:
    void OnPaint() override
    {
        CRgn update;
        update.CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(&update, FALSE);
        update.GetRgnBox(&updateBox);
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, colour);
        ++paints;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

COLORREF ScreenPixel(const QImage& screen, int x, int y)
{
    const QRgb c = screen.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

TEST(PaintStraight, ShowsOnTheScreenAndTheWindowsOwnPixelsFollowBeforeTheyAreRead)
{
    PaintedWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "straight", WS_POPUP | WS_VISIBLE, CRect(40, 40, 160, 120), nullptr, 0));
    w.PaintStraightToScreen(TRUE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return w.paints > 0; }));
    uitest::Pump();
    // The window's own pixels are brought up to date with the screen.
    GrabWindow(w.m_hWnd);
    const CRect part(10, 10, 50, 40);
    w.colour = kSecond;
    w.InvalidateRect(&part, FALSE);
    const int before = w.paints;
    const QImage screen = uitest::OnScreen(&w);
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(w.paints, before + 1);
    EXPECT_EQ(w.updateBox, part) << "the paint handler sees its update region";
    EXPECT_EQ(ScreenPixel(screen, 20, 20), kSecond);
    EXPECT_EQ(ScreenPixel(screen, 49, 39), kSecond);
    EXPECT_EQ(ScreenPixel(screen, 50, 20), kFirst) << "outside the update region";
    EXPECT_EQ(ScreenPixel(screen, 100, 60), kFirst);

    // A client context reads the window's own pixels: the part painted
    // straight is painted into them first, once.
    {
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetPixel(20, 20), kSecond);
        EXPECT_EQ(dc.GetPixel(100, 60), kFirst);
    }
    EXPECT_EQ(w.paints, before + 2);
    {
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetPixel(20, 20), kSecond);
    }
    EXPECT_EQ(w.paints, before + 2) << "the window's pixels are up to date";

    // A screenshot after another straight paint shows what the screen shows.
    w.colour = kFirst;
    w.InvalidateRect(&part, FALSE);
    const QImage again = uitest::OnScreen(&w);
    EXPECT_EQ(ScreenPixel(again, 20, 20), kFirst);
    const UiImage shot = GrabWindow(w.m_hWnd);
    ASSERT_EQ(shot.width, again.width());
    int differ = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            differ += (shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF) !=
                              (again.pixel(x, y) & 0xFFFFFF)
                          ? 1
                          : 0;
    EXPECT_EQ(differ, 0);
    w.DestroyWindow();
}
