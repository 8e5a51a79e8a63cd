// The main view's side-bar entry 加载账单 with the account page open: with no
// bill held it puts the account's ticked trades on the charts as trade
// marks; with a bill held it puts that bill away, and the charts show no
// marks until the next click loads the ticked trades again.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "include/IBillReplay.h"
#include "include/InstalledService.h"
#include "platform/base/CTime.h"
#include "platform/base/CodePage.h"
#include "platform/ui/Dialog.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/AccountPageSettled.h"
#include "tests/replay/GzipForTest.h"
#include "tests/replay/ReplayFakes.h"

namespace bill_entry {

std::string TradeList()
{
    const std::int64_t ms = CTime(2018, 9, 7, 10, 0, 0).GetTime() * 1000;
    const std::string lines[] = {
        std::to_string(201) + "|rb1810|20000101|" + std::to_string(ms) + "|buy|open|2|1.5|0|3500.5|x",
        std::to_string(202) + "|rb1810|20000101|" + std::to_string(ms + 60000) + "|sell|close|2|1.5|80|3510.5|x",
        std::to_string(203) + "|IF1809|20000101|" + std::to_string(ms + 120000) + "|sell|open|1|1.5|0|3300|x"};
    std::string json = "[";
    for (const std::string& line : lines)
        json += (json.size() > 1 ? ",\"" : "\"") + line + "\"";
    return PackText(json + "]");
}

// What a chart of rb1810 shows of the bill each time the bill changes: the
// trades it asks the bill replay for, as its marks.
class Rb1810Chart : public IOrderBackPlayNotify {
public:
    Rb1810Chart() { InstalledService<IBillReplay>::Required().AddListener(this); }
    ~Rb1810Chart() { InstalledService<IBillReplay>::Required().RemoveListener(this); }
    void OnBillChanged() override
    {
        std::vector<TradeDetail*> trades;
        InstalledService<IBillReplay>::Required().FindTrades("RB", "1810", trades);
        marks = trades.size();
        ++changes;
    }
    std::size_t marks = 0;
    int changes = 0;
};

// The main view with empty pages: only its side bar is used.
class SideBarView : public CChildView {
protected:
    CWnd* CreatePage(int) override
    {
        auto* page = new CWnd;
        page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, 1001);
        return page;
    }
};

class BillEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes.web.baseUrl = server.base().c_str();
        EnsureReplayResources();
        COrderBackPlayManager::GetInstance().Reset();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &frame, 0xE900));
        ASSERT_TRUE(parent.Create(IDD_GJ_FILTER, nullptr));
        parent.MoveWindow(0, 0, 1200, 800, FALSE);
        parent.ShowWindow(SW_SHOW);
        page = std::make_unique<CWndUserPageMain>();
        ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1200, 800)));
        ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_loaded; }));
        ASSERT_TRUE(AccountPageSettled(*page));
        ASSERT_EQ(AccountPageInstance, page.get());
        ASSERT_EQ(page->m_list.Checked.size(), 3u) << "the account's trades are not all ticked";
    }
    void TearDown() override
    {
        page.reset();
        parent.DestroyWindow();
        view.DestroyWindow();
        frame.DestroyWindow();
        COrderBackPlayManager::GetInstance().Reset();
    }
    void ClickBillEntry()
    {
        CRect client;
        view.GetClientRect(&client);
        view.LayoutSideBar(client.Width(), client.Height());
        const CRect entry = view.m_rcEntries[CChildView::kBill];
        ASSERT_FALSE(entry.IsRectEmpty());
        uitest::MousePress(&view, QPoint(entry.CenterPoint().x, entry.CenterPoint().y));
        uitest::MouseRelease(&view, QPoint(entry.CenterPoint().x, entry.CenterPoint().y));
        uitest::Pump();  // what the click queued is handled
    }
    LoopbackResponse Answer(const LoopbackRequest& r)
    {
        LoopbackResponse response;
        if (r.path == "/kvo/data/xuser!view.action")
            response.body = R"({"status":true,"data":{"productList":[{"ID":"12","NAME":"二号","ISMAIN":"1"}]}})";
        else if (r.path == "/kvo/data/xperformance!tradeDetail.action")
            response.body = R"({"status":true,"data":")" + TradeList() + "\"}";
        else
            response.body = R"({"status":true})";
        response.body = GbkToUtf8(response.body);
        return response;
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 10, 10, 0, 0).GetTime()};
    LoopbackHttpServer server{[this](const LoopbackRequest& r) { return Answer(r); }};
    CWnd frame;
    SideBarView view;
    CDialog parent{IDD_GJ_FILTER};
    std::unique_ptr<CWndUserPageMain> page;
};

TEST_F(BillEntry, LoadsTheTickedTradesAndPutsAHeldBillAway)
{
    Rb1810Chart chart;
    ClickBillEntry();
    uitest::PumpUntil([&] { return chart.marks == 2u; });
    EXPECT_EQ(chart.marks, 2u) << "no bill held: the account's ticked trades of rb1810 are not on its chart";

    const int changes = chart.changes;
    ClickBillEntry();
    uitest::PumpUntil([&] { return chart.changes > changes; });
    EXPECT_GT(chart.changes, changes) << "the chart was not told that the bill went";
    EXPECT_EQ(chart.marks, 0u) << "the held bill was loaded again at once: its marks stay on the chart";

    // Unticked rows stay off the next bill.
    page->m_list.Checked = {2};  // the oldest row, the first rb1810 trade
    ClickBillEntry();
    uitest::PumpUntil([&] { return chart.marks == 1u; });
    EXPECT_EQ(chart.marks, 1u);
}

} // namespace bill_entry
