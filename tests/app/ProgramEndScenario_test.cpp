// The end of the program through its close box, after a session that used
// every kind of window: a chart, the floating trade panel, a web page (the
// customer service), a bill replay and the market-replay bar. The program
// then ends as main() does: no window is left to a static object's
// destructor (under a real window system, scripts/xvfb-wm, that destructor
// reaches an X connection that is gone and the process dies at its end) and
// no worker of the program outlives it. The process's own exit code, which
// ctest checks, is the last word: the static objects' destructors run there.
#include "tests/app/AppScenario.h"
#include "tests/common/StubTickvault.h"
#include "tests/common/WaitUntil.h"

#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "replay/KLineCache.h"
#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/DlgPagelens.h"
#include "shell/MainFrame.h"
#include "widgets/MyMessageBox.h"
#include "shell/PageQuote.h"
#include "shell/WQClientApp.h"
#include "platform/ui/UiApp.h"

#include <QTest>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

class ProgramEndScenario : public AppScenario {
protected:
    // The strip's marks where it paints them.
    static void LayOutStrip(CWndTabBar& bar)
    {
        CRect client;
        bar.GetClientRect(&client);
        bar.LayoutRects(client);
    }
    // The account page's first two trades in a bill replay: its bars start
    // to load on a worker of their own. Null when the replay did not open.
    CWndOrderBackPlay* OpenBillReplayOfTheFirstTrades(CWndUserPageMain* page)
    {
        if (!page || page->m_list.CheckRects.size() < 2) {
            ADD_FAILURE() << "the account page listed no trades";
            return nullptr;
        }
        Click(page, page->m_list.CheckRects[0].CenterPoint());
        Click(page, page->m_list.CheckRects[1].CenterPoint());
        Click(page, page->m_replayButton.CenterPoint());
        auto* centre = dynamic_cast<CUserCenterView*>(MainView().m_pages[1].second);
        if (!centre) {
            ADD_FAILURE() << "no user centre";
            return nullptr;
        }
        CWndOrderBackPlay* replay = nullptr;
        if (!WaitUntil([&] {
                IBillReplayTab* tab = centre->BillReplay();
                replay = tab ? dynamic_cast<CWndOrderBackPlay*>(tab->Window()) : nullptr;
                return replay && replay->IsWindowVisible() && replay->Current == 0;
            }, 60000)) {
            ADD_FAILURE() << "the bill replay did not open";
            return nullptr;
        }
        return replay;
    }

    // The close box of the quote page's tab bar, and "确定": the program
    // asks to end.
    void CloseThroughTheCloseBox()
    {
        ClickPageTab(0);
        AnswerNextMessageBox(IDOK);
        CMultiSelWndTabBar& tabs = MainView().GetQuotePage()->m_tabBar;
        Click(&tabs, tabs.m_rcClose.CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return ExitCount() == 1; })) << "the program did not end";
    }
};

// A centre whose history loads do not answer until they are let go, or until
// a time set later: a bill replay's loader stays inside it for as long as
// the scenario wants. Every load it lets go fails, as a stopped load does.
class HeldHistoryCentre : public StubTickvault {
public:
    bool LoadHistoryBars(DC_Contract, int, int, int, std::vector<DC_KData>*) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_inside;
        m_changed.notify_all();
        while (!m_letGo && !(m_letGoAt && std::chrono::steady_clock::now() >= *m_letGoAt)) {
            if (m_letGoAt)
                m_changed.wait_until(guard, *m_letGoAt);
            else
                m_changed.wait(guard);
        }
        --m_inside;
        m_changed.notify_all();
        return false;
    }

    int Inside()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_inside;
    }
    void LetGoIn(std::chrono::milliseconds after)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_letGoAt = std::chrono::steady_clock::now() + after;
        m_changed.notify_all();
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_inside = 0;
    bool m_letGo = false;
    std::optional<std::chrono::steady_clock::time_point> m_letGoAt;
};

// The bill replay's loaders ask the held centre while this lives; at its end
// every held load is let go and they ask the program's own centre again.
class HeldBillReplayLoads {
public:
    HeldBillReplayLoads() { KLineCache::Centre = [] { return static_cast<ITickvault*>(&Centre()); }; }
    ~HeldBillReplayLoads()
    {
        Centre().LetGo();
        KLineCache::Centre = &GetTickvault;
    }
    HeldBillReplayLoads(const HeldBillReplayLoads&) = delete;
    HeldBillReplayLoads& operator=(const HeldBillReplayLoads&) = delete;

    // Never destroyed: a loader let go late may still be on its way out of it.
    static HeldHistoryCentre& Centre()
    {
        static auto* centre = new HeldHistoryCentre;
        return *centre;
    }
};

// The threads of this process: kernel id -> name.
std::map<long, std::string> Threads()
{
    std::map<long, std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        out[std::atol(entry.path().filename().c_str())] = name;
    }
    return out;
}

// The name of the process's main thread, which its workers inherit. (Its id
// is the process's; thread ids wrap around, so a thread started later may
// have a smaller one.)
std::string ProcessName()
{
    return Threads()[static_cast<long>(::getpid())];
}

// The program's own threads that were not there before: its workers carry
// the name of the thread that started them (the process's) or a "wq-" name
// of their own. The web engine and the toolkit's bus connection name theirs
// and keep them to the process's end by their own design.
std::string NewProgramThreads(const std::map<long, std::string>& before, const std::string& processName)
{
    std::ostringstream out;
    for (const auto& [tid, name] : Threads())
        if (!before.count(tid) && (name == processName || name.rfind("wq-", 0) == 0))
            out << " " << name << "(" << tid << ")";
    return out.str();
}

TEST_F(ProgramEndScenario, CloseBoxAfterEveryKindOfWindowLeavesNoWindowAndNoWorkerOfTheProgram)
{
    const std::map<long, std::string> before = Threads();
    LoginAsDemo();

    // A K-line chart from the quote list.
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 3;
    }));
    const int row = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&pane->GridView->Table), Qt::LeftButton, {},
                       QPoint(60, (1 - pane->GridView->Table.TopRow) * row + row + row / 2));
    ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && pane->ChartView; })) << "no chart";

    // The floating trade panel.
    ClickSideEntry(CChildView::kTrade);
    ASSERT_TRUE(WaitUntil([&] { return MainView().m_tradeHost.IsWindowVisible(); })) << "no trade panel";

    // "在线客服": the service's chat page in the web dialog.
    ClickSideEntry(CChildView::kService);
    CDlgPagelens& web = CDlgPagelens::Instance();
    ASSERT_TRUE(WaitUntil([&] { return web.GetSafeHwnd() && web.IsWindowVisible(); })) << "no web dialog";
    EXPECT_EQ(TextOf(&web), CString("在线客服"));
    // Its title "在线客服" and its send button.
    EXPECT_TRUE(WaitUntil([&] {
        return RunPageScript(&web.m_view,
                             "document.title == '\\u5728\\u7ebf\\u5ba2\\u670d' && !!document.getElementById('send')")
            .toBool();
    })) << "the service entry did not open the service's chat page";

    // A bill replay from the bill market (its history-bar cache loads on a
    // worker of its own).
    ClickPageTab(3);
    auto* market = dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second);
    ASSERT_NE(market, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return market->IsWindowVisible() && market->m_pWebView; }));
    ASSERT_TRUE(WaitUntil([&] {
        return RunPageScript(market->m_pWebView, "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                   .toInt() > 0;
    }));
    RunPageScript(market->m_pWebView, "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true");
    ASSERT_TRUE(WaitUntil([&] { return market->m_tabs.size() == 2 && !market->m_bLoading; }, 60000))
        << "the bill did not load";

    // A floating frame: the quote page's second workspace dragged off its strip.
    ClickPageTab(0);
    CPageQuote* quotes = MainView().GetQuotePage();
    CWndTabBar& strip = quotes->m_tabBar;
    LayOutStrip(strip);
    Click(&strip, strip.m_rcAdd.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return quotes->m_workspaces.size() == 2; })) << "no second workspace";
    LayOutStrip(strip);
    const CPoint tab = strip.m_tabRects.back().CenterPoint();
    uitest::MousePress(&strip, QPoint(tab.x, tab.y));
    uitest::MouseMove(&strip, QPoint(tab.x + 20, tab.y));
    uitest::MouseMove(&strip, QPoint(tab.x + 20, tab.y + 80));
    ASSERT_TRUE(WaitUntil([] { return FloatFrameSet().size() == 1; })) << "no floating frame";
    CDlgFloatFrame* frame = *FloatFrameSet().begin();
    uitest::MouseRelease(&frame->m_page.m_tabBar, QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return frame->IsWindowVisible(); })) << "the floating frame did not show";

    // The market-replay bar on the quote page.
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }))
        << "no replay bar";
    Screenshot("ProgramEndScenario.BeforeTheEnd");

    // The close box of the quote page's tab bar, and "确定".
    CString question;
    AnswerNextMessageBox(IDOK, &question);
    CMultiSelWndTabBar& tabs = MainView().GetQuotePage()->m_tabBar;
    Click(&tabs, tabs.m_rcClose.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return ExitCount() == 1; })) << "the program did not end";
    EXPECT_EQ(question, CString("您确实要退出系统吗?"));

    // The floating frame, the trade panel and the web dialog go with the
    // main window, before the program waits for its notes and stops the
    // centre their ends may still reach.
    App().CloseAllWindows();
    EXPECT_TRUE(GetTopLevelWindows().empty())
        << GetTopLevelWindows().size() << " windows were left to the centre's stop";
    const std::string processName = ProcessName();
    EndAsMainDoes();
    EXPECT_TRUE(GetTopLevelWindows().empty()) << GetTopLevelWindows().size() << " windows outlived the program";
    std::string strays;
    ::WaitUntil([&] { return (strays = NewProgramThreads(before, processName)).empty(); }, 30000);
    EXPECT_EQ(strays, "") << "workers of the program outlived it";
}

// Closed while the bars of a bill's first trade still come from a store that
// holds its answers back for minutes: the program ends without waiting for
// the store, the loader of those bars ends with it and no worker of the
// program is left (the exit code, which ctest checks, says that the static
// objects' end went well too).
TEST_F(ProgramEndScenario, ClosedWhileABillsBarsLoadTheProgramEndsWithoutWaitingForTheStore)
{
    const std::map<long, std::string> before = Threads();
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    Control("/_wqsim/fault?store.delay=600000");
    CWndOrderBackPlay* replay = OpenBillReplayOfTheFirstTrades(page);
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->ChartManager.IsCacheLoading()) << "the bars were not loading";
    Screenshot("ProgramEndScenario.BarsLoading");

    ASSERT_NO_FATAL_FAILURE(CloseThroughTheCloseBox());

    const std::string processName = ProcessName();
    // Once the end has waited for the bill replay's loaders, and before the
    // centre they load from goes, none may still be loading.
    // How long the end took is written down for the reader, not checked:
    // the store holds the bars back for minutes, the end must not wait for it.
    const auto began = std::chrono::steady_clock::now();
    App().CloseAllWindows();
    const bool loadersLeft = !KLineCache::WaitForWorkers(0);
    EndAsMainDoes();
    EXPECT_FALSE(loadersLeft) << "the end went on to the centre while the bill's bars still loaded";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    RecordProperty("end_ms", static_cast<int>(took.count()));
    std::printf("the program's end took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(KLineCache::WaitForWorkers(0)) << "the loader of the bill's bars outlived the program";
    std::string strays;
    ::WaitUntil([&] { return (strays = NewProgramThreads(before, processName)).empty(); }, 30000);
    EXPECT_EQ(strays, "") << "workers of the program outlived it";
}

// Closed while a bill replay's loader is inside the centre and stays there
// for seconds after the end begins, well within the time the end gives the
// replay's loaders and well past an end that does not wait for them: the
// program ends only once the loader has come back, so none is left inside
// the centre or running when the program is over (after it the process's
// static objects, the centre's among them, go).
TEST_F(ProgramEndScenario, ClosedWhileABillReplaysLoaderIsInsideTheCentreTheEndWaitsForIt)
{
    HeldBillReplayLoads held;
    HeldHistoryCentre& centre = HeldBillReplayLoads::Centre();
    LoginAsDemo();
    CWndOrderBackPlay* replay = OpenBillReplayOfTheFirstTrades(OpenAccountPage());
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return centre.Inside() > 0; })) << "the bars' loader did not reach the centre";
    ASSERT_NO_FATAL_FAILURE(CloseThroughTheCloseBox());

    centre.LetGoIn(std::chrono::seconds(5));
    EndAsMainDoes();
    const int stillInside = centre.Inside();
    const bool loadersLeft = !KLineCache::WaitForWorkers(0);
    centre.LetGo();
    EXPECT_EQ(stillInside, 0) << "the program ended while a bill replay's loader was inside the centre";
    EXPECT_FALSE(loadersLeft) << "a loader of the bill replay outlived the program";
    EXPECT_TRUE(KLineCache::WaitForWorkers(kWaitMs)) << "the bill replay's loader did not end once let go";
}

} // namespace
