// The info-panel host: live feeding from the centre, bill-replay feeding
// from its replay source, favourites and the collapse marker.
#include <gtest/gtest.h>

#include "quotes/CXGlancerCtrl.h"
#include "quotes/QuoteMessages.h"
#include "tests/common/ServiceStandIns.h"
#include "tests/quotes/FakeGlancer.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// A market whose trace rows are looked up by contract key. A contract with no entry returns -1 and
// leaves `out` untouched, which is how the unknown-contract test gets a feed without rows.
// `contract` must not be null.
class TraceMarket : public QuoteMarket {
public:
    int GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out, const DC_Contract* contract) override
    {
        // Only calls that pass a listener are counted, so `traceRequests` counts the host's
        // subscribing reads and not plain reads.
        if (listener)
            ++traceRequests;
        const auto it = traces.find(contract->Key);
        if (it == traces.end())
            return -1;
        *out = it->second;
        return 0;
    }
    std::map<std::string, std::vector<DC_TraceData>> traces;
    int traceRequests = 0;
};

// Gives the rows consecutive times starting at 1000, so a feed's first and last Time show which
// slice was passed on. For example, Rows(45) runs from 1000 to 1044.
std::vector<DC_TraceData> Rows(int count)
{
    std::vector<DC_TraceData> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[static_cast<size_t>(i)].Time = 1000 + i;
    return rows;
}

class ReplaySource : public StaticQuoteSource {};

// The host's parent: records the size messages the collapse marker posts.
class HostParent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> sizes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Size messages with any other wParam value are left out of `sizes`. Without that filter,
        // the collapse test's wait for two entries would not count only the marker's messages.
        if (message == WM_SIZE && wParam == 3)
            sizes.emplace_back(wParam, lParam);
        // Every message still reaches default processing, so the parent behaves as an ordinary
        // window.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CXGlancerCtrlTest : public ::testing::Test {
protected:
    // The panel factory hooks are swapped before the host is created, so Create builds a
    // FakeGlancer. FakeGlancer::Last() then reaches that panel.
    void SetUp() override
    {
        // The stand-in of the replay bar, as the program's tests install it.
        InstallServiceStandIns();
        CCXGlancerCtrl::CreatePanel = &FakeGlancer::Make;
        CCXGlancerCtrl::DeletePanel = &FakeGlancer::Delete;
        // Empties the user block so the favourite test starts with M2505 absent.
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        // The 600x400 client size here is what the collapse test expects to find in the size
        // message's lParam.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
        parent.ShowWindow(SW_SHOW);
        host = std::make_unique<CCXGlancerCtrl>();
        ASSERT_TRUE(host->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &parent, 103));
        panel = FakeGlancer::Last();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The host goes first, while DeletePanel still points at FakeGlancer::Delete, so its fake
        // panel is freed by the fake. Only then are the library functions put back.
        host.reset();
        parent.DestroyWindow();
        CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
        CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;
    }

    TestProgramDir dir;
    TraceMarket market;
    HostParent parent;
    std::unique_ptr<CCXGlancerCtrl> host;
    FakeGlancer* panel = nullptr;
};

TEST_F(CXGlancerCtrlTest, CreationSetsUpThePanel)
{
    EXPECT_EQ(panel->parent, host->GetSafeHwnd());
    EXPECT_TRUE(panel->hostFlag);
    // Without the program's settings: the newest tick at the top.
    EXPECT_EQ(panel->tickOrder, 1);
}

TEST_F(CXGlancerCtrlTest, LiveContractGetsSnapshotTicksAndFollowsQuotes)
{
    market.Hold("CU2501", MakeQuote(70000, 69000));
    market.traces[market.Contract("CU2501").Key] = Rows(5);
    host->SetContract(&market.Contract("CU2501"), true);

    // One subscription on the market, and at least one trace read made with a listener.
    EXPECT_EQ(market.ListenerCount("CU2501"), 1u);
    EXPECT_GE(market.traceRequests, 1);
    ASSERT_EQ(panel->contracts.size(), 1u);
    EXPECT_STREQ(panel->contracts[0].Code, "CU2501");
    ASSERT_EQ(panel->feeds.size(), 1u);
    EXPECT_FLOAT_EQ(panel->feeds[0].snapshot.Quote.LastPrice, 70000);
    EXPECT_EQ(panel->feeds[0].rows.size(), 5u);
    EXPECT_TRUE(panel->feeds[0].redraw);
    CString caption;
    parent.GetWindowText(caption);
    // The host puts a caption for the contract on its parent window.
    EXPECT_EQ(caption, CString("2501 - 沪铜2501"));

    // New rows are stored before the pushed quote, so the second feed shows that the host reads
    // the traces again on each quote: 8 rows instead of 5.
    market.traces[market.Contract("CU2501").Key] = Rows(8);
    market.PushFromThread("CU2501", MakeQuote(70100, 69000));
    // The quote comes from another thread, so the feed appears only once messages have been
    // pumped.
    ASSERT_TRUE(uitest::PumpUntil([&] { return panel->feeds.size() >= 2; }));
    EXPECT_FLOAT_EQ(panel->feeds.back().snapshot.Quote.LastPrice, 70100);
    EXPECT_EQ(panel->feeds.back().rows.size(), 8u);
}

TEST_F(CXGlancerCtrlTest, ContractWithoutBreedChangesNothing)
{
    market.Hold("CU2501", MakeQuote(70000, 69000));
    host->SetContract(&market.Contract("CU2501"), true);
    DC_Contract empty;
    // A contract with no code is ignored: the previous contract, its single listener and the
    // panel's single contract are all kept.
    host->SetContract(&empty, true);
    EXPECT_STREQ(host->Contract.Code, "CU2501");
    EXPECT_EQ(market.ListenerCount("CU2501"), 1u);
    EXPECT_EQ(panel->contracts.size(), 1u);
}

TEST_F(CXGlancerCtrlTest, WithoutSubscribeThePanelGetsOnlyTheContract)
{
    market.Hold("CU2501", MakeQuote(70000, 69000));
    host->SetContract(&market.Contract("CU2501"), false);
    EXPECT_EQ(panel->contracts.size(), 1u);
    EXPECT_EQ(panel->favourite.size(), 1u);
    EXPECT_TRUE(panel->feeds.empty());
    EXPECT_EQ(market.ListenerCount("CU2501"), 0u);
}

TEST_F(CXGlancerCtrlTest, UnknownContractFeedsAnEmptySnapshotWithoutRows)
{
    // AG2502 is not held by the market, so the feed carries the contract code with an empty quote
    // (UpdateTime 0) and no rows.
    host->SetContract(&market.Contract("AG2502"), true);
    ASSERT_EQ(panel->feeds.size(), 1u);
    EXPECT_TRUE(panel->feeds[0].rows.empty());
    EXPECT_EQ(panel->feeds[0].snapshot.Quote.UpdateTime, 0);
    EXPECT_STREQ(panel->feeds[0].snapshot.Contract.Code, "AG2502");
}

TEST_F(CXGlancerCtrlTest, BillReplayFeedsAtMostThe30NewestRows)
{
    ReplaySource source;
    host->SetReplaySource(&source);
    host->SetContract(&market.Contract("CU2501"), true);
    // Setting the same contract twice still leaves one listener on the replay source. While a
    // replay source is set, nothing subscribes to the live market and nothing is fed until the
    // source notifies.
    host->SetContract(&market.Contract("CU2501"), true);
    EXPECT_EQ(source.Listeners.size(), 1u);
    EXPECT_EQ(market.ListenerCount("CU2501"), 0u);
    EXPECT_TRUE(panel->feeds.empty());

    const DC_Quote quote = MakeQuote(70000, 69000);
    struct Case {
        int given;
        size_t fed;
        int firstTime;
    };
    // Only the newest 30 rows go through. For 45 given rows the feed runs from time 1015 (1000 +
    // 45 − 30) to 1044. With 12 or 30 rows everything passes, from 1000.
    for (const Case& c : {Case{45, 30, 1015}, Case{12, 12, 1000}, Case{30, 30, 1000}}) {
        source.NotifyStaticQuote(&quote, Rows(c.given));
        ASSERT_EQ(panel->feeds.back().rows.size(), c.fed) << c.given;
        EXPECT_EQ(panel->feeds.back().rows.front().Time, c.firstTime) << c.given;
        EXPECT_EQ(panel->feeds.back().rows.back().Time, 1000 + c.given - 1) << c.given;
        EXPECT_FLOAT_EQ(panel->feeds.back().snapshot.Quote.LastPrice, 70000);
    }
    // Destroying the host removes its listener from the replay source.
    host.reset();
    EXPECT_TRUE(source.Listeners.empty());
}

TEST_F(CXGlancerCtrlTest, FeedsPaintAtOnceOnlyWhileMarketReplayPlays)
{
    market.Hold("CU2501", MakeQuote(70000, 69000));
    StandInMarketReplay& replay = MarketReplayStandIn();
    // Only while replay plays does a feed paint at once: redraw is false and exactly one paint
    // happens. When paused or stopped, the feed asks for a redraw and nothing is painted directly.
    for (int state : {IMarketReplay::Playing, IMarketReplay::Paused, IMarketReplay::Stopped}) {
        replay.State = state;
        const int paints = panel->paints;
        host->SetContract(&market.Contract("CU2501"), true);
        const bool playing = state == IMarketReplay::Playing;
        EXPECT_EQ(panel->feeds.back().redraw, !playing) << state;
        EXPECT_EQ(panel->paints - paints, playing ? 1 : 0) << state;
    }
    replay.State = IMarketReplay::Stopped;
}

TEST_F(CXGlancerCtrlTest, FavouriteClickTogglesTheUserBlock)
{
    host->SetContract(&market.Contract("M2505"), false);
    // Each favourite message flips the contract's membership in the user block, and the panel's
    // favourite flag follows the new state.
    host->SendMessage(UM_GLANCER_FAVOURITE, 0, 0);
    EXPECT_TRUE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));
    EXPECT_TRUE(panel->favourite.back());
    host->SendMessage(UM_GLANCER_FAVOURITE, 1, 0);
    EXPECT_FALSE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));
    EXPECT_FALSE(panel->favourite.back());
}

TEST_F(CXGlancerCtrlTest, CollapseMarkerTogglesAndAsksTheParentToLayOut)
{
    // Each close message flips Collapsed between 1 and 0. Both toggles post a size message to the
    // parent, whose lParam carries the parent's 600x400 client size.
    host->SendMessage(UM_GLANCER_CLOSE, 0, 0);
    EXPECT_EQ(host->Collapsed, 1);
    host->SendMessage(UM_GLANCER_CLOSE, 0, 0);
    EXPECT_EQ(host->Collapsed, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return parent.sizes.size() >= 2; }));
    EXPECT_EQ(parent.sizes[0].second, MAKELPARAM(600, 400));
}

TEST_F(CXGlancerCtrlTest, DestroyingTheWindowReleasesPanelAndSubscriptions)
{
    market.Hold("CU2501", MakeQuote(70000, 69000));
    host->SetContract(&market.Contract("CU2501"), true);
    // DestroyWindow alone, without deleting the host, frees the panel and drops the market
    // subscription.
    host->DestroyWindow();
    EXPECT_EQ(host->Panel, nullptr);
    EXPECT_EQ(market.ListenerCount("CU2501"), 0u);
}

}  // namespace
