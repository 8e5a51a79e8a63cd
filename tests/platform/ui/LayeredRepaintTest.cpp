// A layered window with per-pixel alpha (the replay bar where the window
// system composites) that paints straight onto its paint context, as the bar
// draws its clock: after a repaint, and after it grows, it shows exactly
// what a window freshly opened in that state shows; what it no longer draws
// is transparent, never the last picture's pixels or white.
#include "platform/ui/Dc.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace layered_repaint {

// A clock: its time as text and a box that marks the second, both drawn
// over nothing.
class ClockBar : public CWnd {
public:
    CString time = "09:30:00";
    CRect box{10, 10, 40, 40};
    int paints = 0;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(&box, RGB(230, 190, 40));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(210, 215, 220));
        CRect text(60, 10, 260, 50);
        dc.DrawText(time, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        ++paints;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

struct Composited {
    Composited() { SetCompositionSource([] { return true; }); }
    ~Composited() { ResetCompositionSource(); }
};

bool Open(ClockBar& bar, const CRect& place)
{
    if (!bar.CreateEx(WS_EX_LAYERED, nullptr, "bar", WS_POPUP, place, nullptr, 0))
        return false;
    if (!UseLayeredPerPixelAlpha(bar.GetSafeHwnd()))
        return false;
    bar.ShowWindow(SW_SHOWNOACTIVATE);
    return uitest::PumpUntil([&] { return bar.paints > 0; });
}

void Repaint(ClockBar& bar)
{
    const int before = bar.paints;
    bar.Invalidate(FALSE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar.paints > before; }));
}

// The first pixel where the two pictures differ, or "" when they are equal.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       QString::number(a.pixel(x, y), 16).toStdString() + " against a fresh window's " +
                       QString::number(b.pixel(x, y), 16).toStdString();
    return "";
}

QImage Pixels(const UiImage& image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.setPixel(x, y, image.At(x, y));
    return out;
}

// The window's pixels as the program has them, and as the window system got
// them where its buffer keeps alpha (a real display).
void ExpectShowsAsFresh(ClockBar& bar, ClockBar& fresh, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(FirstDifference(Pixels(GrabWindow(bar.GetSafeHwnd())), Pixels(GrabWindow(fresh.GetSafeHwnd()))), "");
    // The window system gets the pictures when the toolkit flushes them:
    // wait until both show alike, or the time is up and the difference shows.
    QImage shown;
    QImage freshShown;
    uitest::PumpUntil(
        [&] {
            shown = uitest::OnScreen(&bar);
            freshShown = uitest::OnScreen(&fresh);
            return !shown.hasAlphaChannel() || !freshShown.hasAlphaChannel() ||
                   FirstDifference(shown.convertToFormat(QImage::Format_ARGB32),
                                   freshShown.convertToFormat(QImage::Format_ARGB32)).empty();
        },
        10000);
    if (xdesk::Expected()) {
        ASSERT_TRUE(shown.hasAlphaChannel()) << "the window system got no pixels with alpha";
    }
    if (shown.hasAlphaChannel() && freshShown.hasAlphaChannel()) {
        EXPECT_EQ(FirstDifference(shown.convertToFormat(QImage::Format_ARGB32),
                                  freshShown.convertToFormat(QImage::Format_ARGB32)), "")
            << "on the screen";
    }
}


TEST(LayeredRepaint, ARepaintedClockShowsOnlyItsNewPicture)
{
    Composited composited;
    ClockBar bar;
    ASSERT_TRUE(Open(bar, CRect(100, 100, 400, 160)));
    bar.time = "10:41:17";
    bar.box = CRect(200, 20, 230, 50);
    Repaint(bar);

    ClockBar fresh;
    fresh.time = bar.time;
    fresh.box = bar.box;
    ASSERT_TRUE(Open(fresh, CRect(100, 200, 400, 260)));
    ExpectShowsAsFresh(bar, fresh, "repainted");
    // Where the first box was, nothing shows.
    EXPECT_EQ(GrabWindow(bar.GetSafeHwnd()).AlphaAt(25, 25), 0);

    // Grown to the right and down: the new part shows nothing, not white.
    bar.MoveWindow(100, 100, 420, 90);
    Repaint(bar);
    ClockBar grownFresh;
    grownFresh.time = bar.time;
    grownFresh.box = bar.box;
    ASSERT_TRUE(Open(grownFresh, CRect(100, 300, 520, 390)));
    ExpectShowsAsFresh(bar, grownFresh, "grown");
    const UiImage grown = GrabWindow(bar.GetSafeHwnd());
    ASSERT_EQ(grown.width, 420);
    EXPECT_EQ(grown.AlphaAt(400, 80), 0);
    EXPECT_EQ(grown.AlphaAt(10, 80), 0);
}

} // namespace layered_repaint
