// The bill market page: page commands read from their addresses, a bill
// fetched over HTTP and handed to the bill replay manager and the replay
// tab, the failure message for bad replies, the tabs, and the whole road
// from a wqsim market page to the manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/ZolvaHttpClient.h"
#include "include/IPagelensView.h"
#include "platform/base/CTime.h"
#include "replay/BillReplayTab.h"
#include "replay/KLineCache.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "replay/ProtocolCommand.h"
#include "widgets/WndPagelens.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/GzipForTest.h"
#include "tests/replay/ReplayFakes.h"

namespace {

// The engine takes its schemes only before the application object exists.
[[maybe_unused]] const bool g_schemes = (RegisterPagelensSchemes(), true);

constexpr int kLoadMs = 30000;

// Stands in for the bill replay window: writes down what it is given.
struct ReplayTabLog {
    int made = 0;
    int destroyed = 0;
    std::vector<std::pair<std::int64_t, bool>> cards;
    std::vector<std::pair<int, int>> grids;
};

class RecordingReplayTab : public CWnd, public IBillReplayTab {
public:
    explicit RecordingReplayTab(ReplayTabLog* log) : m_log(log) { ++m_log->made; }
    CWnd* Window() override { return this; }
    void ClearCards() override { m_log->cards.clear(); }
    void AddCard(TradeDetail* trade, bool last) override { m_log->cards.emplace_back(trade ? trade->Id : 0, last); }
    void OnSplitLayout(int rows, int cols) override { m_log->grids.emplace_back(rows, cols); }
    void OnTabShown(bool) override {}

protected:
    void OnDestroy() override
    {
        ++m_log->destroyed;
        COrderBackPlayManager::GetInstance().Reset();
        CWnd::OnDestroy();
    }

private:
    ReplayTabLog* m_log;
};

void InstallRecordingReplayTab(ReplayTabLog* log)
{
    GetBillReplayTabFactory() = [log](CWnd* parent, UINT id, CloseReplayTabFn) -> IBillReplayTab* {
        auto* tab = new RecordingReplayTab(log);
        tab->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
        return tab;
    };
}

std::string BillReply(const std::string& inner)
{
    return R"({"status":true,"data":")" + PackText(inner) + "\"}";
}

const std::string kGoodBill =
    "{\"bill\":{\"name\":\"\xE8\xB6\x8B\xE5\x8A\xBF\xE7\xAC\xAC" "3\xE6\x9C\x9F\",\"id\":42},\"tradeDetailList\":["
    "\"501|rb1810|0|1536000000000|buy|open|2|1|0|3600\",\"too|short\","
    "\"502|rb1810|0|1536003600000|sell|close|2|1|80|3640\"]}";

TEST(ProtocolCommand, CommandAndQueryAreReadFromTheAddress)
{
    struct Case {
        const char* url;
        const char* command;
        std::map<std::string, std::string> query;
    } cases[] = {
        {"wqprotocol://playorder?id=42", "playorder", {{"id", "42"}}},
        {"wqprotocol://playorder/?id=42&x=1", "playorder", {{"id", "42"}, {"x", "1"}}},
        {"wqprotocol:///playorder?id=7", "playorder", {{"id", "7"}}},
        {"wqprotocol://regok?username=a%26b&bad&two=a=b&=v", "regok", {{"username", "a%26b"}, {"", "v"}}},
        {"wqprotocol://fwtk", "fwtk", {}},
        {"no command", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetProtocolCommand(c.url), CString(c.command)) << c.url;
        std::map<std::string, std::string> query;
        ParseUrlQuery(c.url, &query);
        EXPECT_EQ(query, c.query) << c.url;
    }
    EXPECT_EQ(EncodeQueryValue("Ab9-._~"), CString("Ab9-._~"));
    EXPECT_EQ(EncodeQueryValue("1 2&x=#/"), CString("1%202%26x%3D%23%2F"));
}

class OrderMarket : public ::testing::Test {
protected:
    void SetUp() override
    {
        COrderBackPlayManager::GetInstance().Reset();
        InstallRecordingReplayTab(&log);
        fakes.web.baseUrl = Server().base().c_str();
        ZolvaHttpClient::Instance()->SetTimeouts(2000, 5000);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &host, 1001));
        view.m_nFailureDelayMs = 0;
    }
    void TearDown() override
    {
        view.DestroyWindow();
        host.DestroyWindow();
        GetBillReplayTabFactory() = nullptr;
        COrderBackPlayManager::GetInstance().Reset();
        uitest::Pump(20);
    }
    // Answers every bill request with the reply of the moment.
    static LoopbackHttpServer& Server()
    {
        static LoopbackHttpServer* server = new LoopbackHttpServer([](const LoopbackRequest& req) {
            LoopbackResponse res;
            if (req.path != "/kvo/data/xbill!replay.action") {
                res.status = 404;
                return res;
            }
            std::lock_guard<std::mutex> lock(ReplyLock());
            res.body = Reply();
            return res;
        });
        return *server;
    }
    static std::mutex& ReplyLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::string& Reply()
    {
        static std::string reply;
        return reply;
    }
    void SetReply(const std::string& reply)
    {
        std::lock_guard<std::mutex> lock(ReplyLock());
        Reply() = reply;
    }
    bool Play(const char* command)
    {
        view.OnProtocolCommand(command);
        const bool started = view.m_bLoading;
        return started && uitest::PumpUntil([&] { return !view.m_bLoading; }, 10000);
    }
    std::string LastBillTarget()
    {
        std::string target;
        for (const auto& r : Server().requests())
            if (r.path == "/kvo/data/xbill!replay.action")
                target = r.target;
        return target;
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 5, 10, 0, 0).GetTime()};
    ReplayTabLog log;
    CWnd host;
    COrderMarketView view;
};

TEST_F(OrderMarket, BillFromTheReplyGoesToTheManagerAndTheReplayTab)
{
    EXPECT_EQ(view.m_tabBar.GetTabCount(), 1);
    EXPECT_EQ(view.m_tabBar.GetTabCaption(0), CString("账单市场"));
    EXPECT_EQ(view.m_pWebView->GetDlgCtrlID(), 301);
    EXPECT_EQ(view.m_pWebView->m_pSink, static_cast<IBrowserNotify*>(&view));

    SetReply(BillReply(kGoodBill));
    view.OnProtocolCommand("wqprotocol://playorder?id=42");
    // While loading, the tabs give way to the busy dots.
    EXPECT_TRUE(view.m_bLoading);
    EXPECT_FALSE(view.m_tabBar.IsWindowVisible());
    EXPECT_FALSE(view.m_pWebView->IsWindowVisible());
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view.m_bLoading; }, 10000));

    EXPECT_EQ(LastBillTarget(), "/kvo/data/xbill!replay.action?billid=42");
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    EXPECT_EQ(manager.GetStatusText(), CString("趋势第3期"));
    ASSERT_EQ(manager.GetTradeList().size(), 2u);
    EXPECT_EQ(manager.GetTradeList()[1]->Id, 502);
    EXPECT_DOUBLE_EQ(manager.FindTradeRecord(502)->CloseProfit, 80);
    EXPECT_EQ(log.cards, (std::vector<std::pair<std::int64_t, bool>>{{501, false}, {502, true}}));
    EXPECT_TRUE(fakes.boxes.messages.empty());

    // The first bill opened the replay tab and made it current.
    ASSERT_EQ(log.made, 1);
    EXPECT_EQ(view.m_tabBar.GetTabCount(), 2);
    EXPECT_EQ(view.m_tabBar.GetTabCaption(1), CString("账单回放"));
    EXPECT_EQ(view.m_tabBar.GetCurrentTab(), 1);
    EXPECT_TRUE(view.m_bReplayTabCurrent);
    EXPECT_TRUE(view.m_tabs[1]->IsWindowVisible());
    EXPECT_FALSE(view.m_pWebView->IsWindowVisible());
    view.OnSplitLayout(2, 3);
    EXPECT_EQ(log.grids, (std::vector<std::pair<int, int>>{{2, 3}}));

    // A bill without trades begins a bill with its title and no cards; the
    // window stays the same.
    SetReply(BillReply(R"({"bill":{"name":"empty"},"tradeDetailList":[]})"));
    ASSERT_TRUE(Play("wqprotocol://playorder?id=43"));
    EXPECT_EQ(manager.GetStatusText(), CString("empty"));
    EXPECT_TRUE(manager.GetTradeList().empty());
    EXPECT_TRUE(log.cards.empty());
    EXPECT_EQ(log.made, 1);
}

TEST_F(OrderMarket, BadRepliesShowTheFailureAndKeepThePreviousBill)
{
    SetReply(BillReply(kGoodBill));
    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    const std::vector<std::pair<std::int64_t, bool>> cards = log.cards;

    const std::string bad[] = {
        R"({"status":false,"msg":"账单不存在"})",
        "<html>not json</html>",
        R"({"status":true,"data":"bm90IGd6aXA="})",
        R"({"status":true})",
        "{\"status\":true,\"data\":\"" + PackText("not json") + "\"}",
        "",
    };
    for (const std::string& reply : bad) {
        fakes.boxes.messages.clear();
        SetReply(reply);
        ASSERT_TRUE(Play("wqprotocol://playorder?id=9")) << reply;
        ASSERT_EQ(fakes.boxes.messages.size(), 1u) << reply;
        EXPECT_EQ(fakes.boxes.messages[0], std::make_tuple(std::string("加载账单失败"), std::string("错误"), 0));
        EXPECT_EQ(COrderBackPlayManager::GetInstance().GetTradeList().size(), 2u);
        EXPECT_EQ(log.cards, cards);
        EXPECT_TRUE(view.m_tabBar.IsWindowVisible());
    }
}

// A bill refused because the service forgot the login: no failure box, the
// login is offered. The user declines: the bill is not asked for again, and
// the login not offered again, however long the page waits. Once the user
// logged in again the bill is asked for again, without another click, and
// plays.
TEST_F(OrderMarket, ABillRefusedForTheLapsedLoginOffersTheLoginAndLoadsOnceLoggedIn)
{
    CountingRenewal renewal;
    fakes.centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
    SetReply(R"({"status":0,"code":"1001","msg":"not logged in"})");
    // The server answers every test of this program: only the requests from
    // here on count.
    const auto allBillRequests = [&] {
        int count = 0;
        for (const auto& r : Server().requests())
            count += r.path == "/kvo/data/xbill!replay.action";
        return count;
    };
    const int before = allBillRequests();
    const auto billRequests = [&] { return allBillRequests() - before; };
    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    EXPECT_TRUE(fakes.boxes.messages.empty()) << "the refusal was told as a failed bill";
    EXPECT_EQ(renewal.offers.load(), 1) << "the lapsed login was not offered";
    ASSERT_EQ(billRequests(), 1);

    // Declined; the page looks for a new login every half second: several
    // looks pass.
    ++renewal.answers;
    const unsigned looked = renewal.loginQueries;
    ASSERT_TRUE(uitest::PumpUntil([&] { return renewal.loginQueries >= looked + 4; }, 30000))
        << "the page does not wait for the login";
    uitest::Pump();
    EXPECT_EQ(billRequests(), 1) << "the refused bill was asked for again without a login";
    EXPECT_EQ(renewal.offers.load(), 1) << "the declined login was offered again";
    EXPECT_FALSE(view.m_bLoading);
    fakes.centre.webSession = nullptr;

    SetReply(BillReply(kGoodBill));
    ++renewal.logins;
    ++renewal.answers;
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view.m_bLoading && manager.GetTradeList().size() == 2; }, 10000))
        << "the bill was not asked for again once logged in";
    EXPECT_EQ(LastBillTarget(), "/kvo/data/xbill!replay.action?billid=42");
    EXPECT_EQ(renewal.offers.load(), 1);
}

TEST_F(OrderMarket, OnlyPlayorderWithAnIdLoadsAndOneBillAtATime)
{
    SetReply(BillReply(kGoodBill));
    const int before = static_cast<int>(Server().requests().size());
    for (const char* ignored : {"wqprotocol://playorder", "wqprotocol://playorder?bill=3", "wqprotocol://other?id=3"}) {
        view.OnProtocolCommand(ignored);
        EXPECT_FALSE(view.m_bLoading) << ignored;
    }
    EXPECT_EQ(log.made, 0);

    // The id goes into the request as one query value, whatever it holds.
    view.LoadBill("4 2#x/y");
    view.LoadBill("77");  // refused while the first loads
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view.m_bLoading; }, 10000));
    uitest::Pump(100);
    EXPECT_EQ(static_cast<int>(Server().requests().size()), before + 1);
    EXPECT_EQ(LastBillTarget(), "/kvo/data/xbill!replay.action?billid=4%202%23x%2Fy");
}

TEST_F(OrderMarket, ReplayTabClosesAndComesBackButTheMarketTabStays)
{
    SetReply(BillReply(kGoodBill));
    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    view.OnTabClose(0);
    EXPECT_EQ(view.m_tabBar.GetTabCount(), 2);

    view.OnTabClose(1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(view.m_tabBar.GetTabCount(), 1);
    EXPECT_EQ(view.m_pReplay, nullptr);
    EXPECT_FALSE(view.m_bReplayTabCurrent);
    EXPECT_TRUE(view.m_pWebView->IsWindowVisible());
    EXPECT_FALSE(COrderBackPlayManager::GetInstance().HasBillTrades());

    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(view.m_tabBar.GetTabCount(), 2);
    EXPECT_EQ(COrderBackPlayManager::GetInstance().GetTradeList().size(), 2u);
}

// The real bill replay window, opened and closed as the user does (both from
// the event loop): each close gives back every window and listener the tab
// made, so a second round leaves the same count as the first.
TEST_F(OrderMarket, ClosedReplayTabLeavesNoWindowOrListenerBehind)
{
    GetBillReplayTabFactory() = nullptr;
    SetReply(BillReply(kGoodBill));
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    const std::size_t listeners = manager.ListenerCount();
    const qsizetype widgets = QApplication::allWidgets().size();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        uitest::RunSoon([this] { view.OnProtocolCommand("wqprotocol://playorder?id=42"); });
        ASSERT_TRUE(uitest::PumpUntil([&] { return view.m_pReplay && !view.m_bLoading; }, 10000));
        ASSERT_TRUE(manager.HasBillTrades());
        EXPECT_GT(QApplication::allWidgets().size(), widgets);

        uitest::RunSoon([this] { view.OnTabClose(1); });
        ASSERT_TRUE(uitest::PumpUntil([&] { return QApplication::allWidgets().size() == widgets; }, 10000))
            << QApplication::allWidgets().size() - widgets << " widgets left";
        EXPECT_EQ(view.m_pReplay, nullptr);
        EXPECT_EQ(manager.ListenerCount(), listeners);
        EXPECT_FALSE(manager.HasBillTrades());
    }
}

// A centre that makes rebar contracts with empty bars, so that a bill's
// trades become cards of the real replay window.
class RebarCentre : public FakeReplayCentre {
public:
    RebarCentre()
    {
        std::strcpy(breed.Code, "RB");
        std::strcpy(breed.Name, "螺纹钢");
        breed.Sessions = {{90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    }
    bool MakeContract(const char* code, const char* month, DC_Contract* out) override
    {
        if (std::strcmp(code, "RB") != 0 && std::strcmp(code, "rb") != 0)
            return false;
        *out = DC_Contract{};
        out->Breed = &breed;
        std::strncpy(out->Month, month, sizeof out->Month - 1);
        return true;
    }
    bool LoadHistoryBars(DC_Contract, int, int, int, std::vector<DC_KData>* out) override
    {
        out->clear();
        return true;
    }
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>* out) override
    {
        out->clear();
        return true;
    }
    DC_Breed breed;
};

// Nothing of a bill plays where the user cannot see it: "回放" pressed on the
// market's tab shows the replay it starts, and a bill that arrives while the
// page is left waits at its lead-in until the page shows again.
TEST_F(OrderMarket, ABillBeginsOnlyWhereItsReplayIsSeen)
{
    GetBillReplayTabFactory() = nullptr;
    RebarCentre rebar;
    rebar.serverTime = fakes.centre.serverTime;
    CurrentTestCentre() = &rebar;
    SetReply(BillReply(kGoodBill));
    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    auto* replay = dynamic_cast<CWndOrderBackPlay*>(view.m_pReplay ? view.m_pReplay->Window() : nullptr);
    ASSERT_NE(replay, nullptr);
    auto begun = [replay] { return replay->Current == 0 && (replay->TitleState != 0 || replay->TimeShown); };
    ASSERT_TRUE(uitest::PumpUntil(begun)) << "the first bill did not begin in its shown tab";

    // The market's tab is current when the user presses "回放" again.
    view.SelectTab(0);
    ASSERT_TRUE(Play("wqprotocol://playorder?id=42"));
    uitest::Pump();
    EXPECT_EQ(view.m_tabBar.GetCurrentTab(), 1) << "the replay stayed behind the market's tab";
    EXPECT_TRUE(replay->IsWindowVisible());
    EXPECT_TRUE(uitest::PumpUntil(begun)) << "the shown replay did not begin";

    // The user leaves the page while the next bill loads.
    view.SelectTab(0);
    view.OnProtocolCommand("wqprotocol://playorder?id=42");
    view.OnPageHide();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view.m_bLoading; }));
    uitest::Pump();
    EXPECT_EQ(replay->Current, -1) << "the bill began on a page the user left";
    EXPECT_EQ(replay->TitleState, 0);
    EXPECT_FALSE(replay->TimeShown);
    view.OnPageShow();
    EXPECT_TRUE(begun()) << "the bill did not begin when its page showed again";
    EXPECT_EQ(replay->WindowStart, replay->Cards.front()->Trades.front()->Time - 15);

    // Once its play began in sight, the bill stays where it was each time it
    // is shown again, by its page and by its tab: paused, without its title
    // card.
    ASSERT_TRUE(uitest::PumpUntil([&] { return replay->TimeShown && replay->TitleState == 0; }, 30000))
        << "the bill did not play";
    for (const bool byTab : {false, true, false}) {
        SCOPED_TRACE(byTab ? "its tab shown again" : "its page shown again");
        if (byTab)
            view.SelectTab(0);
        else
            view.OnPageHide();
        uitest::Pump();
        const std::int64_t time = replay->Time;
        const int current = replay->Current;
        if (byTab)
            view.SelectTab(1);
        else
            view.OnPageShow();
        uitest::Pump();
        EXPECT_EQ(replay->TitleState, 0) << "the bill started again from its title card";
        EXPECT_TRUE(replay->TimeShown);
        EXPECT_TRUE(replay->Paused);
        EXPECT_EQ(replay->Current, current);
        EXPECT_EQ(replay->Time, time);
    }

    view.OnTabClose(1);
    EXPECT_TRUE(KLineCache::WaitForWorkers(60000));
    CurrentTestCentre() = &fakes.centre;
}

// The market page of wqsim in the page's own browser: its replay link sends
// the command, and the bill comes from wqsim's web service.
class OrderMarketWqsim : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(11, "2018-09-05 10:00:00"); }
};

TEST_F(OrderMarketWqsim, ReplayLinkOfTheMarketPageLoadsTheBill)
{
    ASSERT_TRUE(started);
    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 5, 10, 0, 0).GetTime()};
    fakes.web.baseUrl = CString("http://") + sim->WebAddress().c_str();
    ZolvaHttpClient::Instance()->SetTimeouts(2000, 10000);
    ZolvaHttpClient::Instance()->OpenUrl(fakes.web.baseUrl + "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo");
    ReplayTabLog log;
    InstallRecordingReplayTab(&log);
    COrderBackPlayManager::GetInstance().Reset();

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    // Made as the main view makes it: hidden, pointed at the market page.
    auto* page = new COrderMarketView;
    ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), &host, 1001));
    page->Navigate(fakes.web.baseUrl + "/kvo/nuvora/nuvora.html");
    page->MoveWindow(0, 0, 900, 600);
    page->ShowWindow(SW_SHOW);

    // The page was made hidden: its view starts once the page is shown.
    QWebEngineView* engine = nullptr;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return (engine = uitest::WidgetOf(page->m_pWebView)->findChild<QWebEngineView*>()) != nullptr; },
        kLoadMs));
    ASSERT_TRUE(uitest::PumpUntil([&] { return engine->url().path() == "/kvo/nuvora/nuvora.html"; }, kLoadMs));
    // The list arrives by script after the page loaded; click the first
    // replay link once it is there.
    bool clicked = false;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            engine->page()->runJavaScript(
                "(function(){var a=document.querySelector('a[href^=\"wqprotocol://playorder\"]');"
                "if(a){a.click();return true;}return false;})()",
                [&](const QVariant& v) { clicked = clicked || v.toBool(); });
            uitest::Pump(100);
            return clicked;
        },
        kLoadMs));
    ASSERT_TRUE(uitest::PumpUntil([&] { return log.made == 1 && !page->m_bLoading; }, kLoadMs));

    EXPECT_TRUE(fakes.boxes.messages.empty());
    COrderBackPlayManager& manager = COrderBackPlayManager::GetInstance();
    // The service's UTF-8 title arrives as the program's own text.
    EXPECT_NE(manager.GetStatusText().Find("期"), -1) << manager.GetStatusText().GetString();
    ASSERT_FALSE(manager.GetTradeList().empty());
    EXPECT_EQ(log.cards.size(), manager.GetTradeList().size());
    EXPECT_TRUE(log.cards.back().second);
    EXPECT_TRUE(engine->url().path() == "/kvo/nuvora/nuvora.html") << "the market page stays";

    page->DestroyWindow();
    delete page;
    host.DestroyWindow();
    GetBillReplayTabFactory() = nullptr;
    manager.Reset();
}

}  // namespace
