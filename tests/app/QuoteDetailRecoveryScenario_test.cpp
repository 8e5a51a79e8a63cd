// The quote-detail panel beside a chart, opened as the user opens it (a
// double-click on a row shows the chart with the panel), shows what wqsim
// holds while connected, after the quote link was lost while the market
// traded on, and after a market replay was played and stopped: its quote
// fields and level-one book against the snapshot wqsim gives a connection
// of its own, its tick rows against wqsim's day ticks read the same way.
#include "tests/app/ReplaySteps.h"

#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "glancer/Glancer.h"
#include "glancer/QuoteFields.h"
#include "glancer/TickClassify.h"
#include "include/ITickvault.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"
#include "tests/app/WqsimDayTicks.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/PrintedSides.h"

namespace {

using Fields = std::vector<std::string>;

double Num(const Fields& f, int i)
{
    return std::atof(f[static_cast<size_t>(i)].c_str());
}

// The trades among wqsim's day quotes (the cumulative volume grew), each as
// a tick row with its volume the growth.
std::vector<DC_TraceData> Trades(const std::vector<Fields>& day)
{
    std::vector<DC_TraceData> trades;
    long long volume = 0;
    for (const Fields& f : day) {
        const long long v = std::atoll(f[15].c_str());
        if (v <= volume)
            continue;
        DC_TraceData t;
        t.Time = std::atoi(f[4].c_str());
        t.TickVolume = static_cast<int>(v - volume);
        t.LastPrice = Num(f, 10);
        t.BidPrice = Num(f, 20);
        t.AskPrice = Num(f, 30);
        t.OpenInterest = std::atoll(f[16].c_str());
        t.Volume = v;
        trades.push_back(t);
        volume = v;
    }
    return trades;
}

std::string Clock(int time, const char* format)
{
    const std::time_t t = time;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

class QuoteDetailRecoveryScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 10:40:00"};
    }
    // wqsim's subscription line of a contract; empty for the breeds whose
    // series carry a year letter.
    static std::string LineOf(const DC_Contract& c)
    {
        const std::string breed = c.Breed->Code;
        const std::string month = c.Month;
        if (breed == "A" || breed == "SR" || breed == "BU" || breed == "WS" || breed == "SC" || month == "MI")
            return {};
        return std::string(c.Breed->Exchange->Code) + "|" + breed + "|" +
               month.substr(month.size() > 2 ? month.size() - 2 : 0);
    }
    // Logs in, opens the chart of the first row wqsim can be asked about
    // with the panel beside it as the user does.
    CChartContainer& OpenPanel()
    {
        LoginAsDemo();
        CChartContainer* pane = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            pane = Workspace().ActivePane();
            return pane && pane->GridView && pane->GridView->Table.RowCount() > 3;
        }));
        CQuoteGridCtrl& table = pane->GridView->Table;
        int row = 0;
        while (row + 1 < table.RowCount() && LineOf(table.Rows[static_cast<size_t>(row)]->Contract).empty())
            ++row;
        const DC_Contract wanted = table.Rows.at(static_cast<size_t>(row))->Contract;
        const int height = GetGridStyle().RowHeight;
        QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                           QPoint(60, (row - table.TopRow + 1) * height + height / 2));
        EXPECT_TRUE(WaitUntil([&] {
            return pane->ViewKind == 1 && pane->ChartView && std::strcmp(pane->Contract.Key, wanted.Key) == 0;
        })) << wanted.Key;
        EXPECT_TRUE(WaitUntil([&] { return pane->Glancer && pane->Glancer->Panel; })) << "no panel";
        return *pane;
    }
    static CStkGlancer& Painter(CChartContainer& pane)
    {
        return static_cast<CGlancer*>(pane.Glancer->Panel)->Painter();
    }
    // The text a field's value cell draws: nothing for a number of 0.
    static std::string Drawn(const CStkGlancer& painter, int id)
    {
        const DC_Quote& q = painter.Snapshot().Quote;
        const FieldValue v = GetFieldValue(id, q);
        if (v.Kind != FK_TEXT && FieldValueToDouble(v) == 0)
            return {};
        return FormatField(id, q, painter.Decimals()).GetString();
    }
    // What the panel shows against wqsim's quote and day ticks; empty when
    // all agrees.
    static std::string Differences(const CStkGlancer& painter, const Fields& f, const std::vector<DC_TraceData>& trades)
    {
        std::ostringstream out;
        const double unit = std::pow(10.0, -painter.Decimals());
        auto check = [&](int id, const char* name, double expected, double tolerance) {
            const std::string text = Drawn(painter, id);
            const bool same = text.empty() ? std::fabs(expected) < tolerance
                                           : std::fabs(std::atof(text.c_str()) - expected) < tolerance;
            if (!same)
                out << name << " shows \"" << text << "\", wqsim " << expected << "\n";
        };
        const double change = Num(f, 10) - Num(f, 7);
        const double price = unit / 2 + 1e-6;
        check(7, "last", Num(f, 10), price);
        check(15, "average", Num(f, 18), price);
        check(42, "change", change, price);
        check(4, "pre-settlement", Num(f, 7), price);
        check(41, "change %", change / Num(f, 7) * 100.0, 0.005 + 1e-6);
        check(6, "open", Num(f, 9), price);
        check(8, "high", Num(f, 11), price);
        check(9, "low", Num(f, 12), price);
        check(10, "upper limit", Num(f, 13), price);
        check(11, "lower limit", Num(f, 14), price);
        check(12, "volume", Num(f, 15), 0.5);
        check(14, "open interest", Num(f, 16), 0.5);
        check(47, "interest change", Num(f, 16) - Num(f, 8), 0.5);
        if (Num(f, 19) > 0)
            check(18, "current volume", Num(f, 19), 0.5);
        check(19, "bid", Num(f, 20), price);
        check(24, "bid volume", Num(f, 25), 0.5);
        check(29, "ask", Num(f, 30), price);
        check(34, "ask volume", Num(f, 35), 0.5);
        const DC_Quote& q = painter.Snapshot().Quote;
        if (q.InnerVolume < 0 || q.OuterVolume < 0 || q.InnerVolume + q.OuterVolume > Num(f, 15))
            out << "inner " << q.InnerVolume << " and outer " << q.OuterVolume << " against volume " << f[15] << "\n";

        const std::vector<TickRowView> rows = painter.BuildTickRows();
        const int n = static_cast<int>(painter.Ticks().size());
        if (rows.empty())
            out << "no tick rows\n";
        for (const TickRowView& row : rows) {
            const int j = static_cast<int>(trades.size()) - (n - row.Index);
            if (j < 1) {
                out << "tick row " << row.Index << " has no trade of wqsim's day\n";
                continue;
            }
            const DC_TraceData& t = trades[static_cast<size_t>(j)];
            const DC_TraceData& p = trades[static_cast<size_t>(j - 1)];
            const bool newest = row.Index == n - 1;
            const bool minuteStarts = row.Index == n - static_cast<int>(rows.size()) || t.Time / 60 != p.Time / 60;
            const std::string time = newest && painter.TickOrder() == 1 ? Clock(t.Time, "%H:%M:%S")
                                     : minuteStarts                     ? Clock(t.Time, "%H:%M")
                                                                        : Clock(t.Time, ": %S");
            CString volume;
            volume.Format("%d", t.TickVolume);
            CString interest;
            interest.Format("%lld", static_cast<long long>(t.OpenInterest - p.OpenInterest));
            const TickMark mark = DeriveOpenClose(p, t);
            if (row.Time != time.c_str() || row.Price != FormatTickPrice(t.LastPrice, painter.Decimals()) ||
                row.Volume != volume || row.InterestChange != interest || row.Mark.Text != mark.Text)
                out << "tick row " << row.Index << ": " << row.Time << " " << row.Price << " " << row.Volume << " "
                    << row.InterestChange << " " << row.Mark.Text << ", wqsim " << time << " "
                    << FormatTickPrice(t.LastPrice, painter.Decimals()) << " " << volume << " " << interest << " "
                    << mark.Text << "\n";
        }
        return out.str();
    }
    // With the market held, the panel comes to show wqsim's quote and ticks.
    void ExpectPanelShowsWqsim(CChartContainer& pane, const char* when)
    {
        const std::string line = LineOf(pane.Contract);
        const WqsimQuotes quotes = ReadWqsimQuotes(Sim().Ports().quote, {line});
        const WqsimDayTicks day = ReadWqsimDayTicks(Sim().Ports().quote, line);
        ASSERT_TRUE(day.answered) << when << ": no answer from wqsim to the day ticks of " << line;
        const std::vector<DC_TraceData> trades = Trades(day.ticks);
        ASSERT_EQ(quotes.size(), 1u) << when << ": wqsim gave no quote of " << line;
        ASSERT_GT(trades.size(), 20u) << when << ": wqsim gave no day ticks of " << line;
        std::string differences;
        WaitUntil([&] {
            return pane.Glancer && pane.Glancer->Panel &&
                   (differences = Differences(Painter(pane), quotes.begin()->second, trades)).empty();
        }, 60000);
        EXPECT_EQ(differences, "") << when << " (" << line << ")";
    }
    // The day's outer and inner volume as a centre started now gives them:
    // each trade of wqsim's day at or above the offer is outer, at or below
    // the bid inner.
    static std::pair<int, int> OuterInner(const std::vector<Fields>& day)
    {
        tickfold::Sides sides;
        long long volume = 0;
        for (const Fields& f : day) {
            const long long v = std::atoll(f[15].c_str());
            const double bid = Num(f, 20), ask = Num(f, 30), last = Num(f, 10);
            if ((bid < 1.0 && ask < 1.0) || v <= volume)
                continue;
            sides.Add(tickfold::PrintedSide(last, bid, ask), static_cast<int>(v - volume));
            volume = v;
        }
        return {sides.outer, sides.inner};
    }
    void ExpectSidesOfWqsim(CChartContainer& pane, const char* when)
    {
        const WqsimDayTicks day = ReadWqsimDayTicks(Sim().Ports().quote, LineOf(pane.Contract));
        ASSERT_TRUE(day.answered) << when;
        const std::pair<int, int> expected = OuterInner(day.ticks);
        std::pair<int, int> shown;
        WaitUntil([&] {
            const DC_Quote& q = Painter(pane).Snapshot().Quote;
            shown = {q.OuterVolume, q.InnerVolume};
            return shown == expected;
        }, 60000);
        EXPECT_EQ(shown.first, expected.first) << when << ": outer volume";
        EXPECT_EQ(shown.second, expected.second) << when << ": inner volume";
    }
};

class KeyWizardTickListScenario : public QuoteDetailRecoveryScenario {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "17", "--clock", "2026-12-14 10:40:35"};
    }
};

// A contract chosen with the key wizard in a second workspace (the first
// holds a panel opened with a double click): its panel holds its tick list
// through two outages of three minutes each, and after each shows the
// outage's trades and the day's sides as wqsim has them.
TEST_F(KeyWizardTickListScenario, ContractInASecondWorkspaceKeepsItsTickListThroughTwoOutages)
{
    // The first workspace holds a panel opened with a double click.
    OpenPanel();
    CPageQuote* page = MainView().GetQuotePage();
    ASSERT_NE(page, nullptr);
    CRect bar;
    page->m_tabBar.GetClientRect(&bar);
    page->m_tabBar.LayoutRects(bar);
    Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return page->m_workspaces.size() == 2 && page->GetCurrentIndex() == 1; }));
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (pane = Workspace().ActivePane()) != nullptr; }));

    // Copper's nearest month (not its index), typed as the user types it.
    DC_Contract copper[64];
    const int count = GetTickvault()->GetContracts(copper, 64, "SHFE", "CU");
    int nearest = 0;
    while (nearest < count && LineOf(copper[nearest]).empty())
        ++nearest;
    ASSERT_LT(nearest, count);
    const DC_Contract wanted = copper[nearest];
    CString code(wanted.Code);
    code.MakeLower();
    Key(page->m_workspaces[1].second, Qt::Key_C, "c");
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance && KeyWizardInstance->IsWindowVisible(); }));
    TypeText(&KeyWizardInstance->Edit, QString::fromLatin1(code.GetString() + 1));
    Key(&KeyWizardInstance->Edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] {
        return pane->ViewKind == 1 && pane->ChartView && std::strcmp(pane->Contract.Key, wanted.Key) == 0;
    })) << wanted.Key;
    ASSERT_TRUE(WaitUntil([&] { return pane->Glancer && pane->Glancer->Panel; })) << "no panel";
    auto newest = [&] {
        const std::vector<DC_TraceData>& ticks = Painter(*pane).Ticks();
        return ticks.empty() ? 0 : ticks.back().Time;
    };
    ASSERT_TRUE(WaitUntil([&] { return newest() > 0; })) << "the panel shows no ticks";
    Control("/_wqsim/clock?hold=1");
    ExpectPanelShowsWqsim(*pane, "connected");

    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+10:43:40"));
    ExpectPanelShowsWqsim(*pane, "after the first outage");
    ExpectSidesOfWqsim(*pane, "after the first outage");
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+10:47:00"));
    ExpectPanelShowsWqsim(*pane, "after the second outage");
    ExpectSidesOfWqsim(*pane, "after the second outage");
}

TEST_F(QuoteDetailRecoveryScenario, AfterALostLinkAndAfterAReplayThePanelShowsWqsimsQuoteAndTicks)
{
    CChartContainer& pane = OpenPanel();
    ASSERT_TRUE(pane.Glancer && pane.Glancer->Panel);
    // The market trades while the program is connected, rows arrive as they
    // trade, then it stands still...
    auto newest = [&] {
        const std::vector<DC_TraceData>& ticks = Painter(pane).Ticks();
        return ticks.empty() ? 0 : ticks.back().Time;
    };
    ASSERT_TRUE(WaitUntil([&] { return newest() > 0; })) << "the panel shows no ticks";
    const int opened = newest();
    ASSERT_TRUE(WaitUntil([&] { return newest() >= opened + 3; })) << "no trade reached the panel live";
    Control("/_wqsim/clock?hold=1");
    ExpectPanelShowsWqsim(pane, "connected");

    // ...and while it is not: the link drops, three minutes of trading go by,
    // the program reconnects by itself.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+10:44:30"));
    ExpectPanelShowsWqsim(pane, "after the reconnection");

    // A replay of Friday is played while the market trades on, and stopped
    // once the market stands still again, with wqsim pushing nothing more.
    Control("/_wqsim/clock?hold=0");
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2026, 12, 11, &bar));
    ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
    ASSERT_TRUE(WaitUntil([&] {
        return pane.Glancer && pane.Glancer->Panel && Painter(pane).Snapshot().Quote.TradingDay == 20261211;
    }, 120000)) << "the panel never showed Friday";
    Control("/_wqsim/fault?quote.hold=1");
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+10:46:00"));
    ExpectPanelShowsWqsim(pane, "after the replay");
}

}  // namespace
