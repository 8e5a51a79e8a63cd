/*
 * Tests the trade panel through its ITradePanel interface: CreateTradePanel builds it, Create puts
 * its dialog inside a PanelHostWnd, and the tests cast it to CDlgTradePanel to read its state. The
 * host is a top-level popup for a floating panel, or a child of an outer frame for a docked one,
 * and it records what the panel sends it. TradeFixture provides the temporary program directory
 * and the fake market-data centre, which each test uses to set snapshots and count subscriptions.
 * The tests cover creating and moving the panel, contract changes, account reset, and closing
 * while quotes are still being delivered.
 */
#include "trade/DlgTradePanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "include/ITradePanel.h"
#include "platform/ui/Messaging.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/trade/TradeCentre.h"
#include "tests/trade/TradePanelFixture.h"
#include "trade/OrderBatch.h"
#include "trade/TradeResources.h"

namespace {

// The fixture frees the panel itself, so tests that call Open must not call DeleteTradePanel.
class TradePanelTest : public ::testing::Test, public TradeFixture {
protected:
    // The centre gets one exchange, SHFE, with contracts 1901 and 1905. Keys such as "SHFE rb
    // 1901" resolve only against these, so "SHFE rb 1999" stays unknown.
    TradePanelTest()
    {
        DC_Exchange shfe;
        std::snprintf(shfe.Code, sizeof(shfe.Code), "SHFE");
        centre.exchanges = {shfe};
        centre.contracts["SHFE"] = {centre.Contract("1901"), centre.Contract("1905")};
    }
    // Teardown runs in the reverse of Open: the panel is freed while its host window still exists,
    // and the host is destroyed before the outer frame that may own it.
    ~TradePanelTest() override
    {
        if (m_panel)
            DeleteTradePanel(m_panel);
        if (host.m_hWnd)
            host.DestroyWindow();
        if (outer.m_hWnd)
            outer.DestroyWindow();
    }
    // With docked true the host is a WS_CHILD of a popup frame, and IsFloating then reports false.
    // Without it the host is a top-level popup and the panel floats. The static_cast assumes
    // CreateTradePanel returns a CDlgTradePanel. m_panel keeps the interface pointer for the
    // destructor.
    CDlgTradePanel* Open(bool docked)
    {
        if (docked) {
            outer.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 400), nullptr, 0);
            host.CreateEx(0, nullptr, "host", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 380), &outer, 1);
        } else {
            host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 880, 380), nullptr, 0);
        }
        m_panel = CreateTradePanel();
        m_panel->Create(host.m_hWnd);
        return static_cast<CDlgTradePanel*>(m_panel);
    }
    CString EditText(CDlgTradePanel* panel)
    {
        CString text;
        panel->GetDlgItem(IDC_CONTRACT_EDIT)->GetWindowText(text);
        return text;
    }

    CWnd outer;
    PanelHostWnd host;
    ITradePanel* m_panel = nullptr;
};

// Create is never called here, so Move and SetContract(nullptr) must be harmless before the panel
// has a window. Construction alone creates the simtrade directory under the fixture's program
// directory.
TEST_F(TradePanelTest, PanelWithoutWindowIsFreedCleanly)
{
    ITradePanel* panel = CreateTradePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "user" / "simtrade" / "simtrade"));
    panel->Move(0, 0, 100, 100);
    panel->SetContract(nullptr);
    DeleteTradePanel(panel);
}

TEST_F(TradePanelTest, CreateShowsTheDialogInTheHostAndStartsABatch)
{
    CDlgTradePanel* panel = Open(false);
    ASSERT_NE(panel->m_hWnd, nullptr);
    EXPECT_EQ(panel->GetParent()->GetSafeHwnd(), host.m_hWnd);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_NE(panel->Account().Batch, nullptr);
    // Move takes x, y, width and height, so (10, 20, 600, 250) gives the host-client rect (10, 20,
    // 610, 270).
    m_panel->Move(10, 20, 600, 250);
    CRect r;
    panel->GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(10, 20, 610, 270));
}

TEST_F(TradePanelTest, PopOutAndCloseGlyphTalkToTheHost)
{
    CDlgTradePanel* panel = Open(false);
    EXPECT_TRUE(panel->IsFloating());
    panel->OnPopOutClicked();
    panel->OnCloseGlyphClicked();
    // The host adds to seen only as it handles the messages, so the test pumps until both arrive.
    // The floating pop-out carries wParam 1, and close ends in WM_CLOSE.
    uitest::PumpUntil([this] { return host.seen.size() == 2; });
    EXPECT_EQ(host.seen, (std::vector<std::pair<UINT, WPARAM>>{{7123u, 1}, {WM_CLOSE, 0}}));
}

TEST_F(TradePanelTest, DockedPanelAsksToFloat)
{
    CDlgTradePanel* panel = Open(true);
    ASSERT_NE(host.m_hWnd, nullptr);
    ASSERT_NE(panel->GetParent(), nullptr);
    EXPECT_EQ(panel->GetParent()->GetSafeHwnd(), host.m_hWnd);
    ASSERT_NE(host.GetParent(), nullptr);
    EXPECT_FALSE(panel->IsFloating());
    panel->OnPopOutClicked();
    // A docked panel asks with the same message but wParam 2, and the host has seen it as soon as
    // the call returns, without pumping.
    EXPECT_EQ(host.seen, (std::vector<std::pair<UINT, WPARAM>>{{7123u, 2}}));
}

TEST_F(TradePanelTest, SetContractFollowsKnownKeysOnly)
{
    CDlgTradePanel* panel = Open(false);
    // The snapshot is set before any SetContract call, so subscribing to the known contract
    // returns a quote with a last price.
    centre.SetSnapshot(TradeCentre::Quote(contract, 3600, 3599, 7, 3601, 8, 1));
    m_panel->SetContract("SHFE rb 1999");
    EXPECT_EQ(panel->Contract().Breed, nullptr);
    EXPECT_EQ(EditText(panel), "");

    m_panel->SetContract("SHFE rb 1901");
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1901");
    // The edit shows the upper-cased breed followed by the month, so "rb" with 1901 becomes
    // "RB1901".
    EXPECT_EQ(EditText(panel), "RB1901");
    EXPECT_TRUE(panel->IsSubscribed(&contract));
    // The quote reaches the panel asynchronously, so the test pumps until a positive last price
    // appears.
    EXPECT_TRUE(uitest::PumpUntil([panel] { return panel->Quote().Quote.LastPrice > 0; }));
    EXPECT_FLOAT_EQ(panel->Quote().Quote.AskPrice[0], 3601);

    // The same key only rewrites the edit.
    panel->GetDlgItem(IDC_CONTRACT_EDIT)->SetWindowText("rb19");
    // The subscribe counter is captured so the test can show that repeating the current key does
    // not subscribe again.
    int subscribes = centre.subscribes;
    m_panel->SetContract("SHFE rb 1901");
    EXPECT_EQ(EditText(panel), "RB1901");
    EXPECT_EQ(centre.subscribes, subscribes);

    // Locked: the edit keeps its text, the panel follows the contract.
    panel->m_bLocked = true;
    m_panel->SetContract("SHFE rb 1905");
    EXPECT_EQ(EditText(panel), "RB1901");
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1905");
    // Moving to 1905 drops the subscription to the 1901 contract.
    EXPECT_FALSE(panel->IsSubscribed(&contract));
    EXPECT_EQ(panel->Quote().Quote.LastPrice, 0) << "no snapshot of the new contract yet";
}

TEST_F(TradePanelTest, ResetAccountClosesPositionsAndStartsFromTheEquity)
{
    CDlgTradePanel* panel = Open(false);
    CSimAccount& account = panel->Account();
    // An immediate buy of two lots at 3500, filled when the quote below is passed straight to the
    // core on this thread.
    account.PlaceOrder(SIM_BUY, SIM_OPEN, 2, SIM_IMMEDIATE, contract, 3500);
    DC_ContractQuote q = TradeCentre::Quote(contract, 3550, 3549, 5, 3551, 5, 1);
    account.Batch->Core().OnQuote(0, &q);
    m_panel->ResetAccount();
    ASSERT_NE(account.Batch, nullptr);
    std::vector<SimPosition> positions;
    account.Batch->GetPositions(positions);
    EXPECT_TRUE(positions.empty());
    // Open fees 2 x 3.5, close fees 2 x 3.55, profit 2 x 50 x 10.
    EXPECT_NEAR(account.Available, 1000000 - 7 - 7.1 + 1000, 1e-6);
    EXPECT_DOUBLE_EQ(account.Available, account.Equity);
    QueryResult rows;
    // Two match rows are expected: the opening fill and the closing fill made by the reset.
    account.Database().Query("select count(*) n from match", rows);
    EXPECT_EQ(rows["n"], std::vector<std::string>{"2"});
}

TEST_F(TradePanelTest, CloseStopsNotificationsAndDestroysTheWindow)
{
    CDlgTradePanel* panel = Open(false);
    // No snapshot is set in this test, so the limit order is refused with exactly one message.
    panel->Account().PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_LIMIT, contract, 3500);
    ASSERT_EQ(panel->MessageTexts().size(), 1u);
    EXPECT_EQ(panel->MessageTexts().front(), "报单失败: 行情价格未知");
    m_panel->Close();
    EXPECT_EQ(panel->m_hWnd, nullptr);
    EXPECT_EQ(panel->Account().Batch, nullptr);
    // After Close the account no longer delivers messages to the panel's list, so the late text is
    // not added.
    panel->Account().NotifyMessage("late");
    EXPECT_EQ(panel->MessageTexts().size(), 1u);
    // Move on a closed panel, which has no window, must simply return.
    m_panel->Move(0, 0, 10, 10);
}

TEST_F(TradePanelTest, CloseWhileTheDispatchThreadFillsOrders)
{
    CDlgTradePanel* panel = Open(false);
    CSimAccount& account = panel->Account();
    centre.SetSnapshot(TradeCentre::Quote(contract, 3510, 3509, 10, 3511, 10, 1));
    // Sixty limit buys of 1 to 3 lots at prices from 3495 to 3504, giving the dispatch thread
    // orders to fill against quotes between 3500 and 3506.
    for (int i = 0; i < 60; ++i)
        account.PlaceOrder(SIM_BUY, SIM_OPEN, 1 + i % 3, SIM_LIMIT, contract, 3495 + i % 10);
    CSimTradeCore* core = &account.Batch->Core();
    // The dispatch loop stops once this counter changes, which Close causes when the core drops
    // its subscriptions.
    const int unsubscribed = centre.unsubscribes;
    std::atomic<int> delivered{0};
    // Quotes stop once the core has dropped its subscriptions, as the centre's do.
    std::thread dispatch([&] {
        for (int i = 0;; ++i) {
            std::lock_guard<std::recursive_mutex> store(centre.storeLock);
            if (centre.unsubscribes != unsubscribed)
                break;
            double last = 3500 + i % 7;
            DC_ContractQuote q = TradeCentre::Quote(contract, last, last - 1, 2, last + 1, 2, 1);
            core->OnQuote(0, &q);
            ++delivered;
        }
    });
    // Waiting for 20 delivered quotes makes Close run while fills are still under way.
    while (delivered.load() < 20)
        std::this_thread::yield();
    m_panel->Close();
    dispatch.join();
    EXPECT_EQ(panel->m_hWnd, nullptr);
    EXPECT_EQ(account.Batch, nullptr);
    QueryResult rows;
    // Exactly one batch row remains: the batch opened by Open is stored, and Close does not add
    // another.
    account.Database().Query("select count(*) n from batch", rows);
    EXPECT_EQ(rows["n"], std::vector<std::string>{"1"});
}

}  // namespace
