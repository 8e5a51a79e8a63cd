// After the quote link was lost while the market traded on, and after a
// market replay that was played and stopped while it traded on, the quote
// table shows what wqsim holds: each visible row's last price, change, bid
// and ask with their volumes, current volume, volume, open interest, open,
// high, low and pre-settlement are those of the snapshot wqsim gives a
// connection of its own, once the market stands still.
#include "tests/app/ReplaySteps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "include/ITickvault.h"
#include "quotes/ChartContainer.h"
#include "quotes/QuoteColumnIds.h"
#include "quotes/QuoteGridColumns.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "tests/app/WqsimQuoteProbe.h"

namespace {

constexpr int kRowsChecked = 12;

// A column, the field of wqsim's line it shows, and its name in a message.
struct ShownField {
    int column;
    int field;
    const char* name;
};

const ShownField kShown[] = {{QG_COL_LAST, 10, "last"},         {QG_COL_BID, 20, "bid"},
                             {QG_COL_ASK, 30, "ask"},          {QG_COL_BID_VOLUME, 25, "bid volume"},
                             {QG_COL_ASK_VOLUME, 35, "ask volume"},   {QG_COL_VOLUME, 15, "volume"},
                             {QG_COL_OPEN_INTEREST, 16, "open interest"}, {QG_COL_OPEN, 9, "open"},
                             {QG_COL_HIGH, 11, "high"},       {QG_COL_LOW, 12, "low"},
                             {QG_COL_PRE_SETTLEMENT, 7, "pre-settlement"}};

class QuoteRecoveryScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 10:40:00"};
    }
    CQuoteGridCtrl& LoginToTheList() { return LoginToTheQuoteList(kRowsChecked + 4)->GridView->Table; }
    // wqsim's subscription line of a contract; empty for the breeds whose
    // series carry a year letter, which the rows checked leave out.
    static std::string LineOf(const DC_Contract& c)
    {
        const std::string breed = c.Breed->Code;
        const std::string month = c.Month;
        if (breed == "A" || breed == "SR" || breed == "BU" || breed == "WS" || breed == "SC" || month == "MI")
            return {};
        return std::string(c.Breed->Exchange->Code) + "|" + breed + "|" +
               month.substr(month.size() > 2 ? month.size() - 2 : 0);
    }
    static std::vector<QG_RowItem*> CheckedRows(CQuoteGridCtrl& table)
    {
        std::vector<QG_RowItem*> rows;
        for (int i = 0; i < table.RowCount() && static_cast<int>(rows.size()) < kRowsChecked; ++i)
            if (!LineOf(table.Rows[static_cast<size_t>(i)]->Contract).empty())
                rows.push_back(table.Rows[static_cast<size_t>(i)]);
        return rows;
    }
    // What each of the first rows shows against wqsim's quote; empty when
    // every cell agrees.
    static std::string Differences(CQuoteGridCtrl& table, const WqsimQuotes& wqsim)
    {
        std::ostringstream out;
        int i = 0;
        for (QG_RowItem* item : CheckedRows(table)) {
            QG_RowItem& row = *item;
            ++i;
            auto it = wqsim.find(LineOf(row.Contract));
            if (it == wqsim.end()) {
                out << row.Contract.Key << ": wqsim gave no quote\n";
                continue;
            }
            const std::vector<std::string>& f = it->second;
            DC_Quote quote;
            std::map<int, COLORREF> flashes;
            row.GetSnapshot(quote, flashes);
            auto shown = [&](int column) {
                COLORREF colour = 0;
                return std::string(FormatGridCell(quote, column, colour, row.Contract, i - 1).GetString());
            };
            auto differs = [](const std::string& text, double expected) {
                return text == "--" ? expected != 0 : std::fabs(std::atof(text.c_str()) - expected) > 5e-4;
            };
            for (const ShownField& s : kShown) {
                const std::string text = shown(s.column);
                if (differs(text, std::atof(f[static_cast<size_t>(s.field)].c_str())))
                    out << row.Contract.Key << " " << s.name << " " << text << ", wqsim " << f[s.field] << "\n";
            }
            const double change = std::atof(f[10].c_str()) - std::atof(f[7].c_str());
            if (differs(shown(QG_COL_CHANGE), change))
                out << row.Contract.Key << " change " << shown(QG_COL_CHANGE) << ", wqsim " << change << "\n";
            // The last trade's volume, when wqsim's newest quote was a trade.
            if (std::atoi(f[19].c_str()) > 0 && shown(QG_COL_CURRENT_VOLUME) != f[19])
                out << row.Contract.Key << " current volume " << shown(QG_COL_CURRENT_VOLUME) << ", wqsim " << f[19] << "\n";
        }
        return out.str();
    }
    // With the market held, the table comes to show wqsim's quotes.
    void ExpectTableShowsWqsim(CQuoteGridCtrl& table, const char* when)
    {
        std::vector<std::string> lines;
        for (QG_RowItem* row : CheckedRows(table))
            lines.push_back(LineOf(row->Contract));
        const WqsimQuotes wqsim = ReadWqsimQuotes(Sim().Ports().quote, lines);
        ASSERT_EQ(wqsim.size(), lines.size()) << when << ": wqsim did not answer for every row";
        std::string differences;
        WaitUntil([&] { return (differences = Differences(table, wqsim)).empty(); }, 60000);
        EXPECT_EQ(differences, "") << when;
    }
};

TEST_F(QuoteRecoveryScenario, AfterALostLinkAndAfterAReplayTheTableShowsWqsimsQuotes)
{
    CQuoteGridCtrl& table = LoginToTheList();
    // The market trades while the program is connected, then stands still...
    Control("/_wqsim/clock?hold=1");
    ExpectTableShowsWqsim(table, "connected");

    // ...and while it is not: the link drops, three minutes of trading go by,
    // the program reconnects by itself.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+10:44:30"));
    ExpectTableShowsWqsim(table, "after the reconnection");

    // A replay of Friday is played while the market trades on, and stopped
    // once the market stands still again.
    Control("/_wqsim/clock?hold=0");
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2026, 12, 11, &bar));
    ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
    ASSERT_TRUE(WaitUntil([&] { return FirstRowDay(table) == 20261211; }, 120000))
        << "the table never showed Friday; the replay clock reads " << GetTickvault()->GetServerTime(false);
    // wqsim pushes nothing more from here on: after the stop the program
    // shows the market only as far as it asks for it again.
    Control("/_wqsim/fault?quote.hold=1");
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+10:46:00"));
    ExpectTableShowsWqsim(table, "after the replay");
}

}  // namespace
