// The account page against a scripted web service: reading the trade list,
// failed and malformed replies, the table's rows, checks, scrolling, the
// filter and album choices and the two starts of a bill replay.
#include "replay/WndUserPageMain.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "common/Base64.h"
#include "platform/base/CTime.h"
#include "platform/base/CodePage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Screenshot.h"
#include <QtTest/QTest>
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/GzipForTest.h"
#include "tests/replay/AccountPageSettled.h"
#include "tests/replay/ReplayFakes.h"
#include "tests/widgets/support/PopupAnswers.h"
#include "widgets/LocalTimeParts.h"

namespace {

// Milliseconds of a local time, the unit the fourth field of a packed trade record carries.
std::int64_t Ms(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime() * 1000;
}

// Builds one eleven-field record: Id, contract, a fixed day field, time in ms, direction, offset,
// volume, 1.5, close profit, price 3500.5 and a closing "x". The tests expect trading days worked
// out from the time, not the fixed 20000101. The non-empty "x" keeps the eleventh field, which an
// empty last field would lose.
std::string TradeLine(std::int64_t id, const char* contract, std::int64_t ms, const char* dir, const char* off, int vol,
                      double profit)
{
    char line[256];
    std::snprintf(line, sizeof line, "%lld|%s|20000101|%lld|%s|%s|%d|1.5|%g|3500.5|x", static_cast<long long>(id),
                  contract, static_cast<long long>(ms), dir, off, vol, profit);
    return line;
}

// Wraps the records as a JSON array of strings and packs it with PackText, the form the trade
// list's data member carries. The records are quoted without escaping, so they must hold no quote
// or backslash.
std::string PackedList(const std::vector<std::string>& lines)
{
    std::string json = "[";
    for (std::size_t i = 0; i < lines.size(); ++i)
        json += (i ? ",\"" : "\"") + lines[i] + "\"";
    json += "]";
    return PackText(json);
}

// Serves the page from a loopback HTTP server. Each request passes through Gate, which counts it
// and may hold it, then Answer, which picks its body by path from the scripted members below. All
// of that state is guarded by one mutex, because the server calls in from its own thread while the
// test changes the members.
class AccountPageTest : public ::testing::Test {
protected:
    // The four trades sit on either side of Friday 17:00 and Saturday 05:00, the bounds the page's
    // trading-day rule turns on.
    void SetUp() override
    {
        fakes.web.baseUrl = server.base().c_str();
        EnsureReplayResources();
        ASSERT_TRUE(parent.Create(IDD_GJ_FILTER, nullptr));
        parent.MoveWindow(0, 0, 1200, 800, FALSE);
        parent.ShowWindow(SW_SHOW);
        // Friday 2018-09-07 and the following Monday's night session.
        trades = {TradeLine(101, "rb1810", Ms(2018, 9, 7, 16, 59, 59), "buy", "open", 2, 0),
                  TradeLine(102, "rb1810", Ms(2018, 9, 7, 17, 0, 0), "sell", "close", 2, 120),
                  TradeLine(103, "IF1809", Ms(2018, 9, 8, 4, 59, 0), "sell", "open", 1, 0),
                  TradeLine(104, "SR809", Ms(2018, 9, 8, 5, 0, 0), "buy", "close", 1, -30)};
    }
    void TearDown() override
    {
        page.reset();
        parent.DestroyWindow();
        COrderBackPlayManager::GetInstance().Reset();
    }
    // Waits for the first load to finish, then for every request it sent to be answered. This
    // keeps a late reply of the load from landing in the middle of the test that follows.
    void Load()
    {
        page = std::make_unique<CWndUserPageMain>();
        ASSERT_TRUE(page->CreatePage(&parent, CRect(0, 0, 1200, 800)));
        ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_loaded; }));
        WaitForReplies();
    }
    void WaitForReplies() { ASSERT_TRUE(AccountPageSettled(*page)); }
    LoopbackResponse Answer(const LoopbackRequest& r)
    {
        std::lock_guard<std::mutex> g(lock);
        LoopbackResponse response;
        // The refused set is checked first, so a refused path gets the "not logged in" refusal
        // whatever it would otherwise return.
        if (refused.count(r.path))
            response.body = R"({"status":false,"msg":"not logged in"})";
        else if (r.path == "/kvo/data/xuser!view.action")
            response.body = userView;
        else if (r.path == "/kvo/data/xperformance!tradeDetail.action")
            response.body = brokenTrades ? R"({"status":true,"data":"@@@"})"
                                         : R"({"status":true,"data":")" + PackedList(trades) + "\"}";
        else if (r.path == "/kvo/data/xperformance!clientDetail.action")
            response.body = R"({"status":true,"data":{"sumary":{"ljsyl":0.125,"drqy":100000,"ljtjts":12},)"
                            R"("ljsylList":[{"ljsyl":0.01,"tradedate":"2018-09-03 00:00:00"},)"
                            R"({"ljsyl":-0.02,"tradedate":"2018-09-04 00:00:00"}]}})";
        else if (r.path == "/kvo/data/xAlbum!listAlbum.action")
            response.body = R"({"status":true,"data":[{"id":7,"name":"突破"}]})";
        else if (r.path == "/kvo/data/xAlbum!listAlbumDetail.action")
            response.body = albumDetail;
        else if (r.path == "/kvo/data/xAlbum!delAlbum.action")
            response.body = albumDeleteReply;
        else if (r.path == "/kvo/data/xContractNote!pidList.action")
            response.body = R"({"status":true,"data":{"list":[{"contractid":"103","id":5,"content":"e30="}]}})";
        else
            response.body = R"({"status":true})";
        // The service speaks UTF-8; this file's literals are GBK.
        response.body = GbkToUtf8(response.body);
        return response;
    }

    TestProgramDir dir;
    ScopedReplayFakes fakes{CTime(2018, 9, 10, 10, 0, 0).GetTime()};
    std::mutex lock;
    // Two accounts; only 12 is marked main and has an update time, so the page opens on 12.
    std::string userView =
        R"({"status":true,"data":{"productList":[{"ID":"11","NAME":"一号","ISMAIN":"0"},{"ID":"12","NAME":"二号","ISMAIN":"1","UPDATETIME":"2018-09-07 15:00:00"}]}})";
    bool brokenTrades = false;
    std::string albumDeleteReply = R"({"status":true})";
    // 999 is no trade of the account, so choosing album 7 can only show 102.
    std::string albumDetail = R"({"status":true,"data":[{"contractid":"102"},{"contractid":"999"}]})";
    std::vector<std::string> trades;
    // Requests to a path named here are refused.
    std::set<std::string> refused;
    void Refuse(std::set<std::string> paths)
    {
        std::lock_guard<std::mutex> g(lock);
        refused = std::move(paths);
    }
    // Requests to a path named here wait until it is taken out again.
    std::set<std::string> held;
    // Counted before a held request waits, so a test can see that a request reached the server
    // while its answer is still held back.
    std::map<std::string, int> seen;
    std::condition_variable heldChanged;
    // Runs on the server's thread. The scope ends the lock before Answer, which takes the same
    // non-recursive std::mutex and would deadlock otherwise.
    LoopbackResponse Gate(const LoopbackRequest& r)
    {
        {
            std::unique_lock<std::mutex> g(lock);
            ++seen[r.path];
            heldChanged.wait(g, [&] { return !held.count(r.path); });
        }
        return Answer(r);
    }
    void Hold(const std::string& path, bool hold)
    {
        std::lock_guard<std::mutex> g(lock);
        if (hold)
            held.insert(path);
        else
            held.erase(path);
        // Every held request wakes and rechecks its own path, so releasing one path leaves the
        // others waiting.
        heldChanged.notify_all();
    }
    int Seen(const std::string& path)
    {
        std::lock_guard<std::mutex> g(lock);
        return seen[path];
    }
    // Declared after the state its handler uses and before the page, so it is destroyed before
    // that state and after the page.
    LoopbackHttpServer server{[this](const LoopbackRequest& r) { return Gate(r); }};
    CDialog parent{IDD_GJ_FILTER};
    std::unique_ptr<CWndUserPageMain> page;
};

} // namespace

TEST_F(AccountPageTest, LoadsTheMainAccountAndReadsItsTrades)
{
    Load();
    ASSERT_EQ(page->m_accounts.size(), 2u);
    EXPECT_EQ(page->CurrentAccount()->Id, CString("12"));
    EXPECT_EQ(page->CurrentAccount()->UpdateTime, CTime(2018, 9, 7, 15, 0, 0).GetTime());
    ASSERT_EQ(page->m_trades.size(), 4u);
    const TradeDetail* t101 = page->m_trades.at(101);
    EXPECT_EQ(t101->TradingDay, 20180907) << "Friday 16:59:59 is Friday's day";
    EXPECT_EQ(page->m_trades.at(102)->TradingDay, 20180910) << "Friday 17:00 is Monday's";
    EXPECT_EQ(page->m_trades.at(103)->TradingDay, 20180910) << "Saturday 04:59 is Monday's";
    EXPECT_EQ(page->m_trades.at(104)->TradingDay, 20180908) << "Saturday 05:00 is Saturday";
    EXPECT_EQ(page->m_trades.at(103)->BreedCode, CString("IF"));
    EXPECT_EQ(page->m_trades.at(104)->Month, CString("809"));
    EXPECT_EQ(t101->Direction, 'B');
    EXPECT_EQ(page->m_trades.at(102)->Offset, 'C');
    EXPECT_DOUBLE_EQ(page->m_trades.at(102)->CloseProfit, 120);
    EXPECT_DOUBLE_EQ(t101->Price, 3500.5);
    // Breed codes are stored upper-cased and once each; rb1810 gives "RB".
    EXPECT_EQ(page->m_breedCodes, (std::set<std::string>{"IF", "RB", "SR"}));
    // Newest trade Id first, all checked.
    EXPECT_EQ(page->m_list.Rows, (std::vector<std::int64_t>{104, 103, 102, 101}));
    EXPECT_EQ(page->m_list.Checked.size(), 4u);
    // The summary, the curve and the notes came with the other replies.
    ASSERT_TRUE(uitest::PumpUntil([&] { return page->m_points.size() == 2 && !page->m_albums.empty(); }));
    EXPECT_DOUBLE_EQ(page->m_summary.CumReturn, 0.125);
    EXPECT_EQ(page->m_summary.TradeDays, 12);
    EXPECT_DOUBLE_EQ(page->m_curveMax, 0.01);
    EXPECT_DOUBLE_EQ(page->m_curveMin, -0.02);
    EXPECT_EQ(page->m_albums[0], (std::pair<CString, CString>{"7", "突破"}));
    EXPECT_TRUE(uitest::PumpUntil([&] { return page->m_trades.at(103)->GetNoteCount() == 1; }));
    // Every request named the main account.
    for (const LoopbackRequest& r : server.requests()) {
        if (r.path != "/kvo/data/xuser!view.action") {
            // at() throws for a request without pid, which the test reports as a failure rather
            // than a skipped check.
            EXPECT_EQ(r.params.at("pid"), "12") << r.target;
        }
    }
}

TEST_F(AccountPageTest, RepliesOfAnEarlierLoadAreMatchedToTheirRequestsAndDropped)
{
    const std::string tradePath = "/kvo/data/xperformance!tradeDetail.action";
    const std::string userPath = "/kvo/data/xuser!view.action";
    Load();
    ASSERT_EQ(page->CurrentAccount()->Id, CString("12"));
    // First refresh: its trade list is still under way ...
    Hold(tradePath, true);
    // The count is taken before the refresh, so the wait below sees this refresh's request, not
    // the load's.
    const int trades = Seen(tradePath);
    page->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Seen(tradePath) > trades; }));
    // ... when a second refresh asks for a changed account list.
    {
        std::lock_guard<std::mutex> g(lock);
        userView = R"({"status":true,"data":{"productList":[{"ID":"13","NAME":"三号","ISMAIN":"1"}]}})";
    }
    Hold(userPath, true);
    const int views = Seen(userPath);
    page->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Seen(userPath) > views; }));
    // The first refresh's trade list arrives while the second waits for its accounts.
    Hold(tradePath, false);
    // Looks under the page's request lock for any pending request of the trade-list kind.
    auto tradePending = [&] {
        CScopeLock g(page->m_requestLock);
        for (const auto& [url, request] : page->m_requests)
            if (request.kind == CWndUserPageMain::kTradeList)
                return true;
        return false;
    };
    // Once the first refresh's trade list is no longer pending, its reply has been taken. The page
    // stays busy, since the second refresh still waits for its accounts.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !tradePending(); }));
    EXPECT_TRUE(page->m_busy) << "the stale list ends nothing";
    Hold(userPath, false);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && !tradePending(); }));
    ASSERT_EQ(page->m_accounts.size(), 1u) << "the second refresh's account list is read";
    EXPECT_EQ(page->CurrentAccount()->Name, CString("三号"));
    std::vector<std::string> pids;
    for (const LoopbackRequest& r : server.requests())
        if (r.path == tradePath)
            pids.push_back(r.params.at("pid"));
    // The last trade list asked for names the new account 13. It has four trades because the
    // server answers the same list for any pid.
    EXPECT_EQ(pids.back(), "13");
    EXPECT_EQ(page->m_trades.size(), 4u);
}

TEST_F(AccountPageTest, ARecordWithoutElevenFieldsEmptiesTheTableAndLoadingStillEnds)
{
    // This record ends in "|", so it is cut into ten fields. The whole list is then refused, not
    // just this record.
    trades.push_back("105|rb1810|20180910|1536300000000|buy|open|1|1|0|3500|");
    Load();
    EXPECT_TRUE(page->m_trades.empty());
    EXPECT_TRUE(page->m_list.Rows.empty());
    EXPECT_FALSE(page->m_busy);
}

TEST_F(AccountPageTest, BadRepliesLeaveTheirDataAndNeverHangTheLoad)
{
    // "@@@" cannot be unpacked as a trade list, so the load ends with no trades.
    brokenTrades = true;
    Load();
    EXPECT_TRUE(page->m_trades.empty());
    EXPECT_FALSE(page->m_busy);
    // A failed user view leaves Loaded clear; a list without accounts asks
    // for a load the next time the page shows.
    userView = R"({"status":false})";
    // The refresh starts only once the first load's requests are all answered, so no reply of that
    // load is read as part of the refresh.
    WaitForReplies();  // the first load's last replies
    page->Refresh();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }));
    EXPECT_FALSE(page->m_loaded);
    EXPECT_EQ(page->m_accounts.size(), 2u) << "the earlier accounts stay";
    userView = R"({"status":true,"data":{"productList":[]}})";
    WaitForReplies();
    page->Refresh();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_accounts.empty(); }));
    WaitForReplies();
    EXPECT_TRUE(page->m_accounts.empty());
    // An empty account list is read as the page's data, yet leaves it waiting for a load on its
    // next showing.
    EXPECT_TRUE(page->m_needsRefresh);
}

TEST_F(AccountPageTest, RepliesOfOtherShapesAreReadAsFarAsTheyGo)
{
    Load();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }));
    // Entries that are not objects are skipped; the one account is read.
    userView = R"({"status":true,"data":{"productList":[1,"x",[2],{"NAME":"三号","ID":"9","ISMAIN":"1"}]}})";
    page->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy && page->m_accounts.size() == 1u; }));
    EXPECT_EQ(page->m_accounts[0].Name, CString("三号"));
    // A summary whose members are of other types fails like any bad reply.
    EXPECT_FALSE(page->ParseReplyOf(CWndUserPageMain::kSummary, R"({"status":true,"data":7})"));
    EXPECT_FALSE(page->ParseReplyOf(CWndUserPageMain::kNoteList, R"({"status":true,"data":{"list":[5]}})"));
    // An album's trades of other shapes (read on this thread) keep what they name.
    {
        std::lock_guard<std::mutex> g(lock);
        albumDetail = R"({"status":true,"data":[5,{"contractid":1e30},{"contractid":[1]},{"contractid":102}]})";
    }
    // LoadAlbumDetail reads the reply on the test's thread, so the album's trades are set when it
    // returns.
    page->LoadAlbumDetail("7");
    // The bare number 5, the out-of-range 1e30 and the array [1] name no trade; only 102 is kept.
    EXPECT_EQ(page->m_albumTrades["7"], (std::set<std::int64_t>{102}));
}

TEST_F(AccountPageTest, ChecksScrollingAndTheTwoBillReplayStarts)
{
    Load();
    // The check-all box clears every check when any is set, then sets all.
    page->m_list.Checked = {1};
    uitest::Click(page.get(), QPoint(page->m_checkAll.left + 5, page->m_checkAll.top + 5));
    EXPECT_TRUE(page->m_list.Checked.empty());
    uitest::Click(page.get(), QPoint(page->m_replayButton.left + 5, page->m_replayButton.top + 5));
    ASSERT_EQ(fakes.boxes.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages[0]), "请勾选要回放的账单");
    EXPECT_EQ(std::get<1>(fakes.boxes.messages[0]), "提示");
    // The main view's button with no row checked adds nothing and still notifies.
    StartAccountBillReplay();
    EXPECT_TRUE(COrderBackPlayManager::GetInstance().GetTradeList().empty());
    EXPECT_EQ(COrderBackPlayManager::GetInstance().GetStatusText(), CString("二号"));

    uitest::Click(page.get(), QPoint(page->m_checkAll.left + 5, page->m_checkAll.top + 5));
    EXPECT_EQ(page->m_list.Checked.size(), 4u);
    // A painted check box toggles its row.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_list.CheckRects.empty(); }));
    // Row 0 is the newest trade, 104, so the replay below holds the other three.
    uitest::Click(page.get(), QPoint(page->m_list.CheckRects[0].CenterPoint().x, page->m_list.CheckRects[0].CenterPoint().y));
    EXPECT_EQ(page->m_list.Checked.count(0), 0u);
    StartAccountBillReplay();
    std::vector<std::int64_t> ids;
    for (const TradeDetail* t : COrderBackPlayManager::GetInstance().GetTradeList())
        ids.push_back(t->Id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{101, 102, 103})) << "oldest first, the unchecked row left out";

    // 12 rows with 10 visible scroll from 0 to 7.
    page->m_list.Rows.assign(12, 101);
    page->m_list.VisibleRows = 10;
    EXPECT_EQ(page->ScrollRange(), 7);
}

// The check-all box shows a tick only while every row is ticked: with none
// or only some ticked it is an empty box, never a mark that reads as a choice.
TEST_F(AccountPageTest, TheCheckAllBoxIsTickedOnlyWithEveryRowTicked)
{
    Load();
    const COLORREF tick = RGB(240, 200, 40);
    auto marked = [&] {
        // Repaints at once, so the shot shows the check set just assigned.
        page->Invalidate(FALSE);
        page->UpdateWindow();
        const QImage shot = uitest::OnScreen(page.get());
        const CRect& box = page->m_checkAll;
        int count = 0;
        for (int y = box.top; y < box.top + 20; ++y)
            for (int x = box.left; x < box.left + 20; ++x)
                count += shot.pixel(x, y) == qRgb(GetRValue(tick), GetGValue(tick), GetBValue(tick));
        return count;
    };
    struct Row {
        const char* ticked;
        std::set<int> rows;
        bool mark;
    };
    const Row rows[] = {{"none", {}, false}, {"some", {1, 2}, false}, {"every", {0, 1, 2, 3}, true}};
    for (const Row& row : rows) {
        page->m_list.Checked = row.rows;
        EXPECT_EQ(marked() > 0, row.mark) << row.ticked << " ticked";
    }
}

TEST_F(AccountPageTest, DateRangeAlbumsAndFilterRebuildTheRows)
{
    Load();
    // A start after the end leaves nothing (the date pop-up refuses such a range).
    page->m_start = CTime(2018, 9, 9, 0, 0, 0).GetTime();
    page->m_end = CTime(2018, 9, 8, 0, 0, 0).GetTime();
    page->RebuildRows();
    EXPECT_TRUE(page->m_list.Rows.empty());
    // The date box's pop-up asks for two days without the time of day and
    // drops from the box's lower left corner.
    page->m_start = CTime(2018, 9, 1, 0, 0, 0).GetTime();
    page->m_end = CTime(2018, 9, 10, 10, 0, 0).GetTime();
    bool editorsShown = true, twoCalendars = false;
    CRect window;
    {
        // Runs while the pop-up is open: it records what is shown and where, picks September 7 and
        // 8, and confirms.
        DatePickerAnswers picker([&](CDlgStartEndTimeCtrl* d) {
            editorsShown = d->m_startEditor.IsShown() || d->m_endEditor.IsShown();
            twoCalendars = d->m_startCalendar.IsShown() && d->m_endCalendar.IsShown();
            d->GetWindowRect(&window);
            DatePickerAnswers::Press(d, d->m_startCalendar.dayCells.at(CTime(2018, 9, 7, 0, 0, 0).GetTime()));
            DatePickerAnswers::Press(d, d->m_endCalendar.dayCells.at(CTime(2018, 9, 8, 0, 0, 0).GetTime()));
            DatePickerAnswers::Press(d, d->m_rcOk);
        });
        uitest::Click(page.get(), QPoint(page->m_dateBox.left + 5, page->m_dateBox.top + 5));
        EXPECT_EQ(picker.shown, 1);
    }
    EXPECT_FALSE(editorsShown) << "the hour:minute:second editors show in the range filter";
    EXPECT_TRUE(twoCalendars);
    CRect dateBox = page->m_dateBox;
    page->ClientToScreen(&dateBox);
    // The pop-up may sit left of the box, but it must still cover the box's left edge.
    EXPECT_LE(window.left, dateBox.left) << "a picker that would leave the screen moves in";
    EXPECT_GT(window.right, dateBox.left);
    EXPECT_GE(window.top, dateBox.bottom);
    EXPECT_LE(window.top, dateBox.bottom + 5);
    EXPECT_EQ(LocalDayStart(page->m_start), CTime(2018, 9, 7, 0, 0, 0).GetTime());
    EXPECT_EQ(LocalDayStart(page->m_end), CTime(2018, 9, 8, 0, 0, 0).GetTime());
    // The range is matched on trading days, not on times. 101 (day 20180907) and 104 (day
    // 20180908) fall inside. 102 and 103 belong to Monday, although their times fall on September
    // 7 and 8.
    EXPECT_EQ(page->m_list.Rows, (std::vector<std::int64_t>{104, 101}));

    page->m_start = CTime(2010, 1, 1, 0, 0, 0).GetTime();
    page->m_end = CTime(2018, 9, 10, 10, 0, 0).GetTime();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_albums.empty(); }));
    PopupListAnswers list;
    list.choice = "7";
    ASSERT_TRUE(uitest::WaitUntilActive(page.get()));
    uitest::Click(page.get(), QPoint(page->m_albumBox.left + 5, page->m_albumBox.top + 5));
    ASSERT_EQ(list.entries.size(), 2u);
    // The first entry, key 9999, stands for all records and cannot be deleted.
    EXPECT_EQ(list.entries[0].key, CString("9999"));
    EXPECT_EQ(list.entries[0].text, CString("全部记录"));
    EXPECT_FALSE(list.entries[0].deletable);
    EXPECT_TRUE(list.entries[1].deletable);
    EXPECT_EQ(page->m_albumName, CString("突破"));
    EXPECT_EQ(page->m_list.Rows, (std::vector<std::int64_t>{102})) << "trades of other accounts are left out";
    list.choice = "9999";
    ASSERT_TRUE(uitest::WaitUntilActive(page.get()));
    uitest::Click(page.get(), QPoint(page->m_albumBox.left + 5, page->m_albumBox.top + 5));
    EXPECT_EQ(page->m_list.Rows.size(), 4u);

    // Closing trades at a profit bring the opening trades they closed.
    page->ApplyFilter(0, 0, 1, {"RB"});
    EXPECT_EQ(page->m_list.Rows, (std::vector<std::int64_t>{102, 101}));
    EXPECT_TRUE(page->m_filter.Active);

    // Deleting an album asks first.
    fakes.boxes.confirm = false;
    // Declining the confirmation returns false and leaves the album in the list.
    EXPECT_FALSE(page->OnDeleteItem("7", "突破"));
    fakes.boxes.confirm = true;
    {
        std::lock_guard<std::mutex> g(lock);
        albumDeleteReply = R"({"status":false,"msg":"删除失败"})";
    }
    EXPECT_FALSE(page->OnDeleteItem("7", "突破")) << "an album the service keeps stays in the list";
    EXPECT_EQ(page->m_albums.size(), 1u);
    EXPECT_EQ(std::get<0>(fakes.boxes.messages.back()), "删除专辑失败");
    {
        std::lock_guard<std::mutex> g(lock);
        albumDeleteReply = R"({"status":true})";
    }
    EXPECT_TRUE(page->OnDeleteItem("7", "突破"));
    EXPECT_TRUE(page->m_albums.empty());
    // The last message is the confirmation, so a successful deletion shows nothing after it.
    EXPECT_EQ(std::get<0>(fakes.boxes.messages.back()), "您确实要删除该专辑吗?");
}

TEST_F(AccountPageTest, NoteCellSelectsTheRowAndADoubleClickOpensItsNotes)
{
    Load();
    // Grabbing the window paints it, which fills the check and note-column rects the click needs.
    GrabWindow(page->GetSafeHwnd());
    ASSERT_GE(page->m_list.CheckRects.size(), 2u);
    // Row 1 is trade 103, the second newest.
    const QPoint cell(page->m_list.NoteColumn.CenterPoint().x, page->m_list.CheckRects[1].CenterPoint().y);
    uitest::Click(page.get(), cell);
    EXPECT_EQ(page->m_list.SelectedRow, 1);
    EXPECT_EQ(page->m_notes.GetSafeHwnd(), nullptr) << "a single click opens nothing";
    QTest::mouseDClick(uitest::WidgetOf(page.get()), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_NE(page->m_notes.GetSafeHwnd(), nullptr);
    EXPECT_EQ(page->m_notes.GetTrade(), page->m_trades.at(103));
    EXPECT_EQ(page->m_notes.m_pageIndex, 1);
    EXPECT_TRUE(page->m_notes.m_visible);
    CRect notes, list = page->m_listArea;
    page->m_notes.GetWindowRect(&notes);
    page->ClientToScreen(&list);
    // The notes window is placed 20 px in from the list's left edge and shares its bottom.
    EXPECT_EQ(notes.left, list.left + 20);
    EXPECT_EQ(notes.bottom, list.bottom);
}

// An album choice refused for the lapsed login is made again once logged
// in, on the account it was made on and only there: an account chosen
// meanwhile shows all its records and asks for no album, and the refused
// choice does not come back with the first account either. The notes window
// shows a trade of the account shown, or closes.
TEST_F(AccountPageTest, ARefusedAlbumChoiceIsMadeAgainOnlyOnItsOwnAccountAndTheNotesFollowTheAccount)
{
    CountingRenewal renewal;
    fakes.shell.page = 1;  // the user centre's page: the notes window may show
    Load();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_albums.empty(); }));
    ASSERT_EQ(page->CurrentAccount()->Id, CString("12"));
    const std::string detail = "/kvo/data/xAlbum!listAlbumDetail.action";
    // Every per-account path is refused. The user view is not among them, so the account list is
    // still answered.
    const std::set<std::string> everything = {detail, "/kvo/data/xperformance!tradeDetail.action",
                                              "/kvo/data/xperformance!clientDetail.action",
                                              "/kvo/data/xAlbum!listAlbum.action",
                                              "/kvo/data/xContractNote!pidList.action"};
    // Ends both refusals, counts a login, and waits until the page has asked again and every reply
    // is handled.
    const auto logIn = [&] {
        fakes.centre.webSession = nullptr;
        Refuse({});
        ++renewal.logins;
        ASSERT_TRUE(uitest::PumpUntil([&] { return page->m_refusal == Refusal::None && !page->m_busy; }, 15000))
            << "the page did not ask again once logged in";
        WaitForReplies();
    };

    // Road 1: refused, then logged in on the same account: made again there.
    fakes.centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
    Refuse(everything);
    page->ChooseAlbum("7");
    ASSERT_EQ(page->m_refusal, Refusal::LoginLapsed);
    logIn();
    EXPECT_EQ(page->CurrentAccount()->Id, CString("12"));
    EXPECT_EQ(page->m_albumId, CString("7")) << "the refused choice was not made again on its account";
    EXPECT_EQ(page->m_list.Rows, (std::vector<std::int64_t>{102}));

    // Road 2: refused, then another account chosen, refused as well, then
    // logged in; its notes window open on a trade of the first account.
    page->ChooseAlbum("9999");
    // Clearing the stored album trades makes choosing 7 send a new request, which the request
    // count below relies on.
    page->m_albumTrades.clear();  // the album is asked for again
    page->OpenNotes(0);
    ASSERT_NE(page->m_notes.GetSafeHwnd(), nullptr);
    ASSERT_NE(page->m_notes.GetTrade(), nullptr);
    fakes.centre.webSession = [](bool) { return DC_SESSION_NO_ANSWER; };
    Refuse(everything);
    page->ChooseAlbum("7");
    ASSERT_EQ(page->m_refusal, Refusal::LoginLapsed);
    const int asked = Seen(detail);
    // Choosing another account empties the notes window of the left account's trade and hides it,
    // before any reply.
    page->ChooseAccount("11");
    EXPECT_EQ(page->m_notes.GetTrade(), nullptr) << "the notes window kept the trade of the account left";
    EXPECT_FALSE(page->m_notes.IsWindowVisible());
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }, 15000));
    WaitForReplies();
    logIn();
    ASSERT_EQ(page->CurrentAccount()->Id, CString("11"));
    ASSERT_EQ(page->m_list.Rows.size(), 4u);
    EXPECT_TRUE(page->m_albumId.IsEmpty()) << "the choice made on account 12 went to account 11";
    EXPECT_EQ(Seen(detail), asked) << "the album was asked for on the other account";
    page->ChooseAccount("12");
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }, 15000));
    WaitForReplies();
    EXPECT_TRUE(page->m_albumId.IsEmpty()) << "a choice left behind with its account came back";
    EXPECT_EQ(page->m_list.Rows.size(), 4u);

    // A new list without the trade the notes show closes them; one that
    // keeps it leaves them open.
    page->OpenNotes(0);
    ASSERT_EQ(page->m_notes.GetTrade(), page->m_trades.at(104));
    page->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }, 15000));
    WaitForReplies();
    EXPECT_EQ(page->m_notes.GetTrade(), page->m_trades.at(104));
    EXPECT_TRUE(page->m_notes.IsWindowVisible());
    {
        std::lock_guard<std::mutex> g(lock);
        // The locked pop_back removes 104, the last record pushed, while the server may be reading
        // the list.
        trades.pop_back();  // 104
    }
    page->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_busy; }, 15000));
    WaitForReplies();
    EXPECT_EQ(page->m_notes.GetTrade(), nullptr) << "the notes window shows a trade the account no longer lists";
}

TEST_F(AccountPageTest, NoAccountViewOffersToAddOne)
{
    // Records each web tab the page asks to open; the bill replay calls are not used here.
    struct Host : IUserCenterHost {
        void OpenWebTab(const CString& caption, const CString& url) override { opened.emplace_back(caption, url); }
        void AddBillTrade(TradeDetail*, bool, bool) override {}
        void ShowBillReplayTab() override {}
        std::vector<std::pair<CString, CString>> opened;
    } host;
    userView = R"({"status":true,"data":{"productList":[]}})";
    Load();
    page->SetOwnerHost(&host);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !page->m_addButton.IsRectEmpty(); }));
    uitest::Click(page.get(), QPoint(page->m_addButton.CenterPoint().x, page->m_addButton.CenterPoint().y));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].first, CString("实盘账户管理"));
    // The tab's address is built on the web service's base address.
    EXPECT_EQ(host.opened[0].second, CString(server.base().c_str()) + "/kvo/nuvora/nuvora.html#/product?param=BindBond");
}
