// The compact quote list: collapsing, tabs, search, the favourites button on
// the cards, wheel limits and the stored collapsed state.
#include <gtest/gtest.h>

#include "platform/base/CArchive.h"
#include "platform/ui/Screenshot.h"
#include "quotes/WndSimpleQuote.h"
#include "tests/quotes/QuoteViewFakes.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// Each test places a CWndSimpleQuote with id 5 in a 250x400 FakePane top window, after fixing the
// server time and emptying the shared favourites. The list starts collapsed on the four hot
// contracts; Expand() clicks its right edge and asserts it opened, CardButton() turns a card's
// favourites-button rect into a click point, and Shown() lists the codes the list holds. Tests
// click, type, scroll or load records and check the list's contracts, its subscriptions, the
// favourites store and what the workspace and trade host recorded.
class WndSimpleQuoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        ASSERT_TRUE(workspace.CreateTop(250, 400));
        workspace.ShowWindow(SW_SHOW);
        ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 400), &workspace, 5));
        GrabWindow(list.m_hWnd);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        workspace.DestroyWindow();
    }
    void Expand()
    {
        // A failed ASSERT here only returns from Expand; the calling test goes on.
        uitest::Click(&list, QPoint(245, 200));
        ASSERT_FALSE(list.Collapsed);
        GrabWindow(list.m_hWnd);
    }
    QPoint CardButton(int index)
    {
        const CPoint c = list.FavouriteButton(list.CardRect(index)).CenterPoint();
        return QPoint(c.x, c.y);
    }
    std::vector<std::string> Shown() { return Codes(list.Contracts); }

    TestProgramDir dir;
    QuoteMarket market;
    FakeTradeHost trade;
    FakePane workspace;
    CWndSimpleQuote list;
};

TEST_F(WndSimpleQuoteTest, MainContractsAreSubscribedOnlyWhileExpanded)
{
    EXPECT_TRUE(list.Collapsed);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"CU2501", "M2505", "MA2509", "IF2503"}));
    // Collapsed, the list holds the hot contracts but subscribes none; expanding subscribes all
    // four and tells the workspace once.
    EXPECT_TRUE(list.SubscribedContracts().empty());
    Expand();
    EXPECT_EQ(list.SubscribedContracts().size(), 4u);
    EXPECT_EQ(workspace.toggles, 1);
    // The collapse button of the expanded list sits at the middle right.
    uitest::Click(&list, QPoint(240, 200));
    EXPECT_TRUE(list.Collapsed);
    EXPECT_TRUE(list.SubscribedContracts().empty());
}

TEST_F(WndSimpleQuoteTest, QuotesOfListedContractsRepaintThroughMessage7652)
{
    Expand();
    const CRect card = list.CardRect(0);
    auto redPixels = [&] {
        const UiImage image = GrabWindow(list.m_hWnd);
        int n = 0;
        for (int y = card.top; y < card.bottom; ++y)
            for (int x = card.left + card.Width() / 3; x < card.left + 2 * card.Width() / 3; ++x) {
                const COLORREF c = image.ColorAt(x, y);
                n += GetRValue(c) > 200 && GetGValue(c) < 110 && GetBValue(c) < 110;
            }
        return n;
    };
    // No snapshot yet: the card shows only the name and the code.
    EXPECT_EQ(redPixels(), 0);
    // The repaint arrives through the message queue, so the test pumps until more than ten red
    // pixels show.
    market.PushFromThread("CU2501", MakeQuote(75100, 74000));
    EXPECT_TRUE(uitest::PumpUntil([&] { return redPixels() > 10; }));
}

TEST_F(WndSimpleQuoteTest, SearchListsTheMatchingContractsAndAnEmptyTextNothing)
{
    Expand();
    // CU matches only CU2501, which becomes the sole subscription under list kind 2; text of
    // spaces alone empties both the list and the subscriptions.
    list.SearchEdit.SetWindowText("CU");
    list.Search();
    EXPECT_EQ(list.ListKind, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"CU2501"});
    EXPECT_EQ(list.SubscribedContracts().size(), 1u);
    list.SearchEdit.SetWindowText("  ");
    list.Search();
    EXPECT_TRUE(list.Contracts.empty());
    EXPECT_TRUE(list.SubscribedContracts().empty());
}

TEST_F(WndSimpleQuoteTest, CardButtonAddsToTheFavouritesAndRemovesThemInTheFavouritesTab)
{
    Expand();
    // Card 1 is M2505; its button adds it to the favourites and a second click removes it.
    uitest::Click(&list, CardButton(1));
    EXPECT_TRUE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));
    uitest::Click(&list, CardButton(1));
    EXPECT_FALSE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));

    UserBlockStore::Instance().SetContracts({market.Contract("IF2503"), market.Contract("M2505")}, USER_BLOCK_NAME);
    // The favourites tab, list kind 1, shows the store's order, IF2503 then M2505.
    uitest::Click(&list, QPoint(list.UserTabRect.CenterPoint().x, list.UserTabRect.CenterPoint().y));
    EXPECT_EQ(list.ListKind, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"IF2503", "M2505"}));
    uitest::Click(&list, CardButton(0));
    // The store's notice reloads the list.
    EXPECT_EQ(Shown(), std::vector<std::string>{"M2505"});
}

TEST_F(WndSimpleQuoteTest, ACardClickOpensTheContractInTheActivePaneAndTheTradePanel)
{
    Expand();
    // Card 2 is MA2509; clicking at x 40 opens it in the workspace, broadcasts it and hands its
    // key to the trade host.
    uitest::Click(&list, QPoint(40, list.CardRect(2).CenterPoint().y));
    EXPECT_EQ(workspace.contracts, std::vector<std::string>{"MA2509"});
    EXPECT_EQ(workspace.broadcasts, std::vector<std::string>{"MA2509"});
    EXPECT_EQ(trade.keys, std::vector<std::string>{market.Contract("MA2509").Key});
}

TEST_F(WndSimpleQuoteTest, WheelKeepsAtLeastNMinusThreeCardsAndNeverTopsTheLastThree)
{
    list.MoveWindow(0, 0, 250, 60 + 56 * 2);  // n = 2
    list.Contracts = market.contracts;           // seven entries
    // Seven entries with room for two: ten notches down stop at TopIndex 3, leaving indices 3..6,
    // and one notch up goes back to 2, so each notch moves one card.
    for (int i = 0; i < 10; ++i)
        list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.TopIndex, 3);  // 4 would leave only the last three
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(list.TopIndex, 2);

    list.MoveWindow(0, 0, 250, 60 + 56 * 8);  // n = 8: more room than entries
    // With room for eight cards and only seven entries, a notch down is refused and TopIndex stays
    // 2.
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.TopIndex, 2);
}

TEST_F(WndSimpleQuoteTest, AStoredExpandedListSubscribesWhenLoaded)
{
    const std::string path = dir.path() + "/list.lyt";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        // Collapsed is set directly so only the stored flag differs; the load must both clear
        // Collapsed and subscribe the four hot contracts.
        list.Collapsed = false;
        list.Serialize(ar);
    }
    list.Collapsed = true;
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    list.Serialize(ar);
    EXPECT_FALSE(list.Collapsed);
    EXPECT_EQ(list.SubscribedContracts().size(), 4u);
}

}  // namespace
