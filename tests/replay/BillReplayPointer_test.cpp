// The pointer over the bill replay window: a press in a chart cell makes it
// the active cell before the chart sees it, and a card is raised only while
// the pointer rests on it, whatever moved (the pointer, the strip, the bill,
// the page).
#include <gtest/gtest.h>

#include <QTest>

#include <set>
#include <string>

#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"
#include "replay/ReplayChartLayout.h"
#include "widgets/ShellMessages.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/BillWindowFixture.h"

namespace {

std::int64_t PointerTime(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime();
}

constexpr COLORREF kActiveFrame = RGB(220, 220, 0);

class BillReplayPointer : public BillWindowFixture<> {
protected:
    // The grid's periods are the program's layout, which a period button changes.
    void SetUp() override
    {
        ReplayChartLayout::Get() = ReplayChartLayout{};
        BillWindowFixture<>::SetUp();
    }
    void TearDown() override
    {
        BillWindowFixture<>::TearDown();
        ReplayChartLayout::Get() = ReplayChartLayout{};
        uitest::PointerAway();
    }
    // A bill of `count` rebar trades a minute apart from 9:10, its first
    // card playing and paused.
    void PlayABill(int count, std::int64_t firstId = 10)
    {
        for (int i = 0; i < count; ++i)
            window->AddCard(Trade(firstId + i, "RB", PointerTime(2018, 9, 4, 9, 10 + i, 0)), i == count - 1);
        PlayFirstCard();
        window->SetPaused(true);
    }
    // The frame colour the window shows on the cell's rectangle.
    COLORREF FrameOf(int cell)
    {
        const CRect r = window->ChartManager.Holders[static_cast<std::size_t>(cell)]->Rect;
        const UiImage shot = GrabWindow(window->GetSafeHwnd());
        return shot.ColorAt(r.left, r.top + r.Height() / 2);
    }
    // The cards drawn raised, as painted.
    std::set<int> Raised()
    {
        CRect client;
        window->GetClientRect(&client);
        const int top = client.bottom - CWndOrderBackPlay::kStripHeight + 60;
        window->Invalidate(FALSE);
        window->UpdateWindow();
        std::set<int> raised;
        for (const CardSlot& slot : window->Slots)
            if (slot.Card.top < top)
                raised.insert(slot.Index);
        return raised;
    }
    // The card whose place (not raised) holds the point.
    int CardUnder(QPoint p)
    {
        CRect client;
        window->GetClientRect(&client);
        const int top = client.bottom - CWndOrderBackPlay::kStripHeight + 60;
        for (const CardSlot& slot : window->Slots) {
            CRect place(slot.Card.left, top, slot.Card.right, client.bottom - 10);
            if (place.PtInRect(CPoint(p.x(), p.y())))
                return slot.Index;
        }
        return -1;
    }
};

// A press in a cell's chart, by any button, single or double, makes that cell
// the active one, framed, before the chart handles the press; the period
// buttons then act on it.
TEST_F(BillReplayPointer, APressInACellsChartMakesItTheActiveCell)
{
    PlayABill(1);
    CBackPlayChartManager& grid = window->ChartManager;
    ASSERT_EQ(grid.Holders.size(), 4u);
    const struct Case {
        const char* name;
        int cell;
        Qt::MouseButton button;
        bool twice;
    } cases[] = {{"left press", 3, Qt::LeftButton, false},
                 {"right press", 1, Qt::RightButton, false},
                 {"left double click", 2, Qt::LeftButton, true},
                 {"right double click", 3, Qt::RightButton, true},
                 {"left press back on the first", 0, Qt::LeftButton, false},
                 {"left press", 2, Qt::LeftButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in cell " + std::to_string(c.cell));
        CWnd* chart = grid.Holders[static_cast<std::size_t>(c.cell)]->Chart();
        CRect inside;
        chart->GetClientRect(&inside);
        const QPoint p(inside.Width() / 2, inside.Height() / 2);
        if (c.twice) {
            QTest::mouseDClick(uitest::WidgetOf(chart), c.button, Qt::NoModifier, p);
        } else {
            uitest::MousePress(chart, p, c.button);
        }
        // (The release ends the double click too: the test tool keeps the
        // button down after its double click until a release.)
        uitest::MouseRelease(chart, p, c.button);
        EXPECT_EQ(grid.Active, c.cell);
        EXPECT_EQ(FrameOf(c.cell), kActiveFrame);
        for (int other = 0; other < 4; ++other) {
            if (other != c.cell) {
                EXPECT_NE(FrameOf(other), kActiveFrame) << "cell " << other;
            }
        }
    }
    // The 1-minute button acts on the cell pressed last.
    window->SendMessage(UM_TOOLBAR_CLICK, 0, 1004);
    EXPECT_EQ(grid.Holders[2]->Kind * 1000 + grid.Holders[2]->Count, 3001);
    EXPECT_EQ(grid.Holders[0]->Kind * 1000 + grid.Holders[0]->Count, 5001);
}

// The raised card follows the pointer on every road: the pointer moving over
// the strip and away, the strip scrolling under a resting pointer, a new
// bill, the page hidden and shown again.
TEST_F(BillReplayPointer, TheRaisedCardIsTheOneUnderThePointer)
{
    PlayABill(14);
    ASSERT_GT(window->Cards.size() * CWndOrderBackPlay::kCardWidth, 1000u) << "the strip must scroll";
    const QPoint resting = CentreOf(CardOf(2));
    uitest::MouseMove(window.get(), resting);
    EXPECT_EQ(Raised(), std::set<int>{2});
    uitest::MouseMove(window.get(), QPoint(500, 100));  // over the charts
    EXPECT_EQ(Raised(), std::set<int>{});
    uitest::MouseMove(window.get(), resting);
    EXPECT_EQ(Raised(), std::set<int>{2});
    uitest::PointerAway();
    EXPECT_TRUE(uitest::PumpUntil([&] { return Raised().empty(); })) << "the card stayed raised with the pointer gone";

    // The strip scrolls to a far card under the resting pointer.
    uitest::MouseMove(window.get(), resting);
    window->GoToCard(12);
    ASSERT_TRUE(uitest::PumpUntil([&] { return window->ScrollOffset > 0 && CardUnder(resting) != 2; }))
        << "the strip did not scroll";
    ASSERT_TRUE(uitest::PumpUntil([&] { return Raised() == std::set<int>{CardUnder(resting)}; }))
        << "raised: " << (Raised().empty() ? -1 : *Raised().begin()) << ", under the pointer: " << CardUnder(resting);
    WaitForLoad();

    // A new bill while the pointer is elsewhere: no card comes up raised.
    uitest::PointerAway();
    window->ClearCards();
    PlayABill(3, 100);
    EXPECT_EQ(Raised(), std::set<int>{});
    // One with the pointer resting on the strip: the card under it is.
    uitest::MouseMove(window.get(), CentreOf(CardOf(1)));
    window->ClearCards();
    PlayABill(3, 200);
    EXPECT_EQ(Raised(), std::set<int>{1});

    // Another page: the window is unseen and hidden, with the pointer still
    // on the card's place; seen again, the card under the pointer is raised.
    window->SetSeen(false);
    EXPECT_EQ(Raised(), std::set<int>{});
    window->SetSeen(true);
    EXPECT_EQ(Raised(), std::set<int>{1});
    window->ShowWindow(SW_HIDE);
    EXPECT_EQ(window->HoverCard, -1);
}

}  // namespace
