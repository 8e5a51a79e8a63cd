// Renders the quote grid with a realistic market and the compact quote list
// into PNG files for review (build/screens/).
#include <gtest/gtest.h>

#include <QDir>

#include <cstring>

#include "platform/ui/Screen.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TabCtrl.h"
#include "quotes/DlgSelContract.h"
#include "quotes/WndQuoteGird.h"
#include "quotes/WndSimpleQuote.h"
#include "tests/quotes/QuoteViewFakes.h"
#include "tests/quotes/QuoteWindowFixture.h"
#include "tests/platform/ui/ReviewPicture.h"

namespace {

// Makes the screens directory on every call, which does nothing when it already exists, then joins
// the file name to it.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

class QuoteScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        // The user block store is one process-wide instance, so it is emptied here; the grid test
        // below puts M2505 into it.
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        // Adds later months beside the market's own contracts, e.g. CU2502 to CU2504, before any
        // prices are held for them.
        AddMonths("CU", {"2502", "2503", "2504"});
        AddMonths("M", {"2509", "2601"});
        AddMonths("IF", {"2504", "2506"});
        struct Price {
            const char* Code;
            float Last, Settlement;
            int Volume, OpenInterest;
        };
        const Price prices[] = {
            {"CU2501", 75120, 74800, 58213, 186420}, {"CU2502", 75260, 74980, 31877, 142310},
            {"CU2503", 75330, 75400, 9120, 88730},   {"CU2504", 75410, 75410, 2210, 40120},
            {"AG2502", 7685, 7712, 402118, 512004},   {"AMI", 4102, 4088, 120331, 220310},
            {"A2505", 4116, 4093, 98120, 176220},     {"M2505", 2874, 2901, 1320440, 3012550},
            {"M2509", 2951, 2940, 402211, 1022010},   {"M2601", 2988, 2988, 30211, 120440},
            {"MA2509", 2614, 2593, 612008, 880210},   {"IF2503", 3912.4f, 3890.2f, 81220, 162330},
            {"IF2504", 3905.8f, 3886.0f, 12008, 40211}, {"IF2506", 3890.2f, 3876.6f, 22150, 80430},
        };
        // Depths come from the volume so rows differ yet never show zero: for CU2501, 58213 gives
        // bid volume 13+3=16, ask 19+2=21 and current 5+1=6.
        for (const Price& p : prices) {
            DC_Quote q = MakeQuote(p.Last, p.Settlement, p.Volume, p.OpenInterest);
            q.BidVolume[0] = p.Volume % 97 + 3;
            q.AskVolume[0] = p.Volume % 53 + 2;
            q.CurrentVolume = p.Volume % 17 + 1;
            // Hold only stores the snapshot, with no lock and no notification; a view gets it
            // through the out record when it subscribes.
            market.Hold(p.Code, q);
        }
        // Replaces the four contracts the market starts with by all fourteen priced ones, in this
        // order.
        market.hot.clear();
        for (const char* code : {"CU2501", "CU2502", "CU2503", "CU2504", "AG2502", "AMI", "A2505", "M2505", "M2509",
                                 "M2601", "MA2509", "IF2503", "IF2504", "IF2506"})
            market.hot.push_back(market.Contract(code));
    }
    // The loop keeps the breed of the last listed contract whose breed code matches, so the first
    // lookup stands only when none does. Each month yields code and name as breed plus month, e.g.
    // CU and 2502 give CU2502.
    void AddMonths(const char* breedCode, std::initializer_list<const char*> months)
    {
        const DC_Breed* breed = market.Contract(std::string(breedCode) + "2501").Breed;
        for (const DC_Contract& c : market.contracts)
            if (std::strcmp(c.Breed->Code, breedCode) == 0)
                breed = c.Breed;
        for (const char* month : months) {
            DC_Contract c{};
            c.Breed = breed;
            std::strcpy(c.Month, month);
            std::snprintf(c.Name, sizeof c.Name, "%s%s", breed->Name, month);
            std::snprintf(c.Code, sizeof c.Code, "%s%s", breed->Code, month);
            std::strcpy(c.SeriesCode, breed->Code);
            GetContractKey(c);
            market.contracts.push_back(c);
        }
    }

    TestProgramDir dir;
    QuoteMarket market;
};

TEST_F(QuoteScreensTest, QuoteGridWithMainContracts)
{
    // The lambda hands out a new FakeBar on each call; bars lives until the test ends.
    QuoteBarStandIn bars([] { return std::make_unique<FakeBar>(); });
    UserBlockStore::Instance().SetContracts({market.Contract("M2505")}, USER_BLOCK_NAME);
    FakePane pane;
    // The pane is a top-level popup and the grid a child filling it, both 1280 by 520.
    ASSERT_TRUE(pane.CreateTop(1280, 520));
    pane.ShowWindow(SW_SHOW);
    CWndQuoteGird view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 520), &pane, 1));
    view.SelectBlock("HOT", true);
    // A price at its upper limit, and two fresh changes that flash.
    DC_Quote limit = market.snapshots[market.Contract("MA2509").Key];
    limit.LastPrice = limit.UpperLimit = 2748;
    market.PushFromThread("MA2509", limit);
    // CU2502 goes from 75260 to 75270, above its 74980 settlement; M2505 goes from 2874 to 2873
    // with bid 2873 to 2872, below 2901. Each push reaches listeners on a worker thread.
    DC_Quote up = market.snapshots[market.Contract("CU2502").Key];
    up.LastPrice += 10;
    market.PushFromThread("CU2502", up);
    DC_Quote down = market.snapshots[market.Contract("M2505").Key];
    down.LastPrice -= 1;
    down.BidPrice[0] -= 1;
    market.PushFromThread("M2505", down);
    // M2509 got no push, so the selected row and the flashing rows are different rows in the
    // picture.
    view.Table.SelectContract(&market.Contract("M2509"));
    // Lets what the pushes caused reach the window before the capture; 50 ms is well inside the
    // one-second flash.
    uitest::Pump(50);
    EXPECT_TRUE(SaveWindowPng(view.Table.m_hWnd, ScreenPath("quote_grid.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("quote_grid.png").c_str());
    view.DestroyWindow();
}

// The contract picker over the five exchanges of the market, its main,
// continuous and favourites tabs beside them, on this 800-pixel screen: as
// wide as the work area lets it be, its tab row scrolls to the tabs left over.
TEST_F(QuoteScreensTest, ContractPickerWithTheFiveExchanges)
{
    market.AddRemainingExchanges();
    CDlgSelContract dialog;
    bool shown = false;
    // The lambda is set to run 50 ms on, after DoModal below has started; it ends the dialog
    // itself, and shown proves it ran.
    uitest::RunSoon(
        [&] {
            CTabCtrl* tabs = dialog.Tabs();
            // Five exchange tabs plus main, continuous and favourites make 8.
            ASSERT_EQ(tabs->GetItemCount(), 8);
            CRect window, bar;
            dialog.GetWindowRect(&window);
            tabs->GetWindowRect(&bar);
            EXPECT_LE(bar.right, window.right);
            EXPECT_LE(window.right, GetSystemMetrics(SM_CXFULLSCREEN)) << "the picker reaches past the screen";
            // SetCurSel on a tab control sends no selection-change notification, so SelectTab
            // loads the second tab's contents by hand.
            dialog.Tabs()->SetCurSel(1);
            dialog.SelectTab(1);
            dialog.ChooseProduct(0);
            EXPECT_TRUE(SaveWindowPng(dialog.m_hWnd, ScreenPath("contract_picker.png").c_str()));
            uitest::ExpectReferencePicture(ScreenPath("contract_picker.png").c_str());
            shown = true;
            dialog.EndDialog(IDCANCEL);
        },
        50);
    dialog.DoModal();
    EXPECT_TRUE(shown);
}

TEST_F(QuoteScreensTest, CompactQuoteListExpanded)
{
    uitest::PointerAway();
    FakePane workspace;
    ASSERT_TRUE(workspace.CreateTop(250, 560));
    workspace.ShowWindow(SW_SHOW);
    CWndSimpleQuote list;
    ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 560), &workspace, 5));
    // Expanded, with every contract subscribed; 30 ms of pumping comes before the capture.
    list.Collapsed = false;
    list.SubscribeAll();
    uitest::Pump(30);
    EXPECT_TRUE(SaveWindowPng(list.m_hWnd, ScreenPath("compact_quote_list.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("compact_quote_list.png").c_str());
    // Then the same list is captured collapsed, squeezed to a 40-pixel strip of the same height.
    list.Collapsed = true;
    list.MoveWindow(0, 0, 40, 560);
    list.Invalidate();
    EXPECT_TRUE(SaveWindowPng(list.m_hWnd, ScreenPath("compact_quote_list_collapsed.png").c_str()));
    uitest::ExpectReferencePicture(ScreenPath("compact_quote_list_collapsed.png").c_str());
    list.DestroyWindow();
}

}  // namespace
