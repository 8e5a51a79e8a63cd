// A window's pixels are made and painted only where and when they show: a
// hidden window gets none, a window under its children paints only what
// shows. Checked by what reaches the screen's buffer and what a client
// context reads: every part shows what its window paints there, and what no
// window ever painted is white, whatever pixels were there before.
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kParentColour = RGB(20, 120, 60);
const COLORREF kChildColour = RGB(200, 30, 40);
const COLORREF kWhite = RGB(255, 255, 255);

// Paints the left part of its client (all of it by default) in its colour
// and leaves the rest as it is; no background erase.
class ColourWindow : public CWnd {
public:
    explicit ColourWindow(COLORREF colour) : colour(colour) {}
    COLORREF colour;
    int paintedWidth = -1;
    int paints = 0;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        if (paintedWidth >= 0)
            client.right = paintedWidth;
        dc.FillSolidRect(&client, colour);
        ++paints;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

COLORREF ScreenPixel(const CWnd* wnd, int x, int y)
{
    const QImage screen = uitest::OnScreen(wnd);
    if (screen.isNull() || !screen.rect().contains(x, y))
        return 0xFFFFFFFF;
    const QRgb c = screen.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

COLORREF OwnPixel(CWnd* wnd, int x, int y)
{
    CClientDC dc(wnd);
    return dc.GetPixel(x, y);
}

} // namespace

TEST(WindowPixels, WhatAChildCoveredShowsTheParentsPaintOnceUncoveredOrRead)
{
    ColourWindow parent(kParentColour), child(kChildColour);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(30, 30, 630, 430), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &parent, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return parent.paints > 0 && child.paints > 0; }));
    EXPECT_EQ(ScreenPixel(&parent, 10, 10), kChildColour);
    EXPECT_EQ(ScreenPixel(&parent, 10, 350), kParentColour);

    // The parent's own pixels under the child are its painting, not blank.
    EXPECT_EQ(OwnPixel(&parent, 300, 150), kParentColour);

    // Moved away, the child uncovers a part the parent paints then.
    child.MoveWindow(300, 0, 300, 300);
    uitest::Pump();
    EXPECT_EQ(ScreenPixel(&parent, 10, 10), kParentColour);
    EXPECT_EQ(ScreenPixel(&parent, 310, 10), kChildColour);

    // Hidden, then made larger and shown again: all of it is painted.
    child.ShowWindow(SW_HIDE);
    uitest::Pump();
    EXPECT_EQ(ScreenPixel(&parent, 310, 10), kParentColour);
    child.MoveWindow(0, 0, 600, 400);
    child.colour = RGB(40, 40, 200);
    child.ShowWindow(SW_SHOW);
    uitest::Pump();
    EXPECT_EQ(ScreenPixel(&parent, 5, 5), RGB(40, 40, 200));
    EXPECT_EQ(ScreenPixel(&parent, 595, 395), RGB(40, 40, 200));
    EXPECT_EQ(OwnPixel(&child, 595, 395), RGB(40, 40, 200));
    child.DestroyWindow();
    parent.DestroyWindow();
}

TEST(WindowPixels, WhatNoWindowPaintedIsWhiteNotAFormerWindowsPixels)
{
    // Large windows, whose pixels come from blocks that a window gone gives
    // back to the next one.
    const CRect place(20, 20, 620, 420);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ColourWindow full(kChildColour);
        ASSERT_TRUE(full.CreateEx(0, nullptr, "full", WS_POPUP | WS_VISIBLE, place, nullptr, 0));
        ASSERT_TRUE(uitest::PumpUntil([&] { return full.paints > 0; }));
        EXPECT_EQ(ScreenPixel(&full, 500, 300), kChildColour);
        full.DestroyWindow();
        uitest::Pump();

        ColourWindow half(kParentColour);
        half.paintedWidth = 300;
        ASSERT_TRUE(half.CreateEx(0, nullptr, "half", WS_POPUP | WS_VISIBLE, place, nullptr, 0));
        ASSERT_TRUE(uitest::PumpUntil([&] { return half.paints > 0; }));
        EXPECT_EQ(ScreenPixel(&half, 100, 100), kParentColour);
        EXPECT_EQ(ScreenPixel(&half, 500, 300), kWhite);
        EXPECT_EQ(OwnPixel(&half, 500, 300), kWhite);
        EXPECT_EQ(OwnPixel(&half, 599, 399), kWhite);
        half.DestroyWindow();
        uitest::Pump();
    }
}
