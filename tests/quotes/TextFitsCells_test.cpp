// The quote windows the user reads, drawn with the market's extreme values
// (six-digit prices, three-decimal contracts, falls of every size, volumes
// above 10^9, the longest names): through the window layer's text check, no
// line of text may reach beyond the rectangle it is drawn in, and a number is
// never shortened (a name may end in an ellipsis).
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Screenshot.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TextDrawCheck.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/DlgSelContract.h"
#include "quotes/GridStyle.h"
#include "quotes/WndQuoteGird.h"
#include "quotes/WndSimpleQuote.h"
#include "tests/quotes/ChartCtrlFixture.h"
#include "tests/quotes/QuoteViewFakes.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// A number as the windows show one: digits with sign, point, percent, time
// colons and the units 万, 亿 and 元/手; anything else is a name or caption.
bool IsNumberText(CString text)
{
    for (const char* unit : {"万", "亿", "元/手"})
        text.Replace(unit, "");
    bool digit = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr("+-.%:e", c))
            return false;
    }
    return digit;
}

// Collects every line drawn beyond its rectangle, and every number drawn
// shortened, while it lives.
class TextFitCheck {
public:
    TextFitCheck()
    {
        SetTextDrawObserver([this](const TextDrawRecord& r) {
            ++lines;
            const bool shortenedNumber = r.Elided && IsNumberText(r.Text);
            if ((r.Overflows() && !(r.Format & DT_NOCLIP)) || shortenedNumber)
                faults.push_back(r);
        });
    }
    ~TextFitCheck() { SetTextDrawObserver(nullptr); }
    std::string Report() const
    {
        std::ostringstream out;
        for (const TextDrawRecord& r : faults)
            out << "\"" << static_cast<const char*>(r.Text) << "\" drawn as \"" << static_cast<const char*>(r.Drawn)
                << "\": " << r.Width << " px in " << r.RectWidth() << " px\n";
        return out.str();
    }
    int lines = 0;
    std::vector<TextDrawRecord> faults;
};

class TextFitsCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        // Treasury futures move by thousandths; gold and index futures fall
        // by tens and hundreds; tin trades at six digits.
        Extreme("SHFE", "SN", "沪锡", 0, "2506", 265430, 289000);
        Extreme("SHFE", "AU", "沪金", 2, "2506", 598.12f, 612.50f);
        Extreme("SHFE", "LU", "低硫燃料油", 0, "2506", 3852, 3921);
        Extreme("CFFEX", "TS", "二年期国债", 3, "2506", 105.835f, 105.870f);
        Extreme("CFFEX", "IM", "中证1000", 1, "2506", 6123.4f, 6300.0f);
        Extreme("CFFEX", "IM", "中证1000", 1, "主连", 6123.4f, 6300.0f);
        Extreme("DCE", "TA", "精对苯二甲酸", 0, "2509", 4812, 4990);
        // A neutral move and a gain, beside the falls.
        Extreme("DCE", "EG", "乙二醇", 0, "2509", 4500, 4500);
        Extreme("DCE", "JM", "焦煤", 1, "2509", 1288.5f, 1201.0f);
        market.hot.clear();
        for (const DC_Contract& c : added)
            market.hot.push_back(c);
    }
    // A commodity of the exchange with one contract and its snapshot: a
    // volume above 10^9 and an open interest near the 32-bit limit.
    void Extreme(const char* exchange, const char* code, const char* name, int decimals, const char* month,
                 float last, float settlement)
    {
        const DC_Exchange* owner = nullptr;
        for (const DC_Exchange& e : market.exchanges)
            if (std::strcmp(e.Code, exchange) == 0)
                owner = &e;
        ASSERT_NE(owner, nullptr);
        const DC_Breed* breed = nullptr;
        for (const DC_Breed& b : market.breeds)
            if (std::strcmp(b.Code, code) == 0)
                breed = &b;
        if (!breed) {
            DC_Breed b;
            b.Exchange = owner;
            std::strncpy(b.Code, code, sizeof b.Code - 1);
            std::strncpy(b.Name, name, sizeof b.Name - 1);
            b.Decimals = decimals;
            b.Unit = 10;
            b.Fee = 0.0001;
            b.FeeType = 1;
            b.MarginRate = 0.12;
            market.breeds.push_back(b);
            breed = &market.breeds.back();
        }
        DC_Contract c;
        c.Breed = breed;
        std::strncpy(c.Month, month, sizeof c.Month - 1);
        std::snprintf(c.Name, sizeof c.Name, "%s%s", name, month);
        std::snprintf(c.Code, sizeof c.Code, "%s%s", code, month);
        std::strncpy(c.SeriesCode, code, sizeof c.SeriesCode - 1);
        GetContractKey(c);
        market.contracts.push_back(c);
        added.push_back(c);
        DC_Quote q = MakeQuote(last, settlement, 1234567890, 2100000000);
        const float tick = decimals == 3 ? 0.005f : decimals == 2 ? 0.02f : decimals == 1 ? 0.2f : 10.0f;
        q.BidPrice[0] = last - tick;
        q.AskPrice[0] = last + tick;
        q.High = std::max(last, settlement) + tick;
        q.Low = std::min(last, settlement) - tick;
        q.BidVolume[0] = 123456;
        q.AskVolume[0] = 98765;
        q.CurrentVolume = 88888;
        q.PreOpenInterest = 2099000000;
        q.TickVolume = 999999;
        q.Turnover = 9.87e11f;
        q.AveragePrice = (last + settlement) / 2;
        q.InnerVolume = 612345678;
        q.OuterVolume = 622222212;
        for (int i = 1; i < 5; ++i) {
            q.BidPrice[i] = last - tick * static_cast<float>(i + 1);
            q.AskPrice[i] = last + tick * static_cast<float>(i + 1);
            q.BidVolume[i] = 54321 * i;
            q.AskVolume[i] = 43210 * i;
        }
        market.Hold(c.Code, q);
    }

    // The quote grid window of the given width listing the main contracts
    // (every contract added), in a pane of its own.
    void ShowMainContracts(FakePane& pane, CWndQuoteGird& view, int width)
    {
        bars.emplace([] { return std::make_unique<FakeBar>(); });
        ASSERT_TRUE(pane.CreateTop(width, 400));
        pane.ShowWindow(SW_SHOW);
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 400), &pane, 1));
        view.SelectBlock("HOT", true);
        ASSERT_EQ(view.Table.RowCount(), static_cast<int>(added.size()));
    }

    TestProgramDir dir;
    QuoteMarket market;
    std::vector<DC_Contract> added;
    std::optional<QuoteBarStandIn> bars;
};

TEST_F(TextFitsCellsTest, QuoteTableDrawsEveryNumberWhole)
{
    FakePane pane;
    CWndQuoteGird view;
    ShowMainContracts(pane, view, 1600);
    // Every column of the vocabulary once, at its default width, wider
    // than the window so that the table scrolls through them all.
    for (int first = 2; first <= QG_COL_LAST_ID; first += 12) {
        view.Table.Columns.resize(2);
        for (int id = first; id < first + 12 && id <= QG_COL_LAST_ID; ++id)
            view.Table.Columns.push_back(QG_ColInfo{id, GetDefaultColumnWidth(id), {}});
        view.Table.Invalidate();
        TextFitCheck check;
        GrabWindow(view.Table.m_hWnd);
        EXPECT_GT(check.lines, 10);
        EXPECT_TRUE(check.faults.empty()) << "columns from " << first << ":\n" << check.Report();
    }
    view.DestroyWindow();
}

TEST_F(TextFitsCellsTest, CompactListCardsFitTheirThirds)
{
    FakePane workspace;
    ASSERT_TRUE(workspace.CreateTop(250, 700));
    workspace.ShowWindow(SW_SHOW);
    CWndSimpleQuote list;
    ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 700), &workspace, 5));
    list.Collapsed = false;
    list.SubscribeAll();
    TextFitCheck check;
    GrabWindow(list.m_hWnd);
    EXPECT_GT(check.lines, 20);
    EXPECT_TRUE(check.faults.empty()) << check.Report();
    list.DestroyWindow();
}

// The cards follow the quote table's rule for a ratio that rounds to zero:
// "0.00%" in the neutral grey, never "-0.00%" in the falling green.
TEST_F(TextFitsCellsTest, CompactListShowsARatioRoundingToZeroAsNeutral)
{
    DC_Quote q = MakeQuote(49999, 50000);
    market.Hold("EG2509", q);
    FakePane workspace;
    ASSERT_TRUE(workspace.CreateTop(250, 700));
    workspace.ShowWindow(SW_SHOW);
    CWndSimpleQuote list;
    ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 700), &workspace, 5));
    list.Collapsed = false;
    std::vector<TextDrawRecord> ratios;
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        if (r.Text.Find('%') >= 0)
            ratios.push_back(r);
    });
    GrabWindow(list.m_hWnd);
    SetTextDrawObserver(nullptr);
    int zeros = 0;
    for (const TextDrawRecord& r : ratios) {
        EXPECT_NE(r.Text, CString("-0.00%"));
        if (r.Text == "0.00%") {
            ++zeros;
            EXPECT_EQ(r.Colour, RGB(100, 100, 100));
        }
    }
    EXPECT_GE(zeros, 1);
    list.DestroyWindow();
}

TEST_F(TextFitsCellsTest, InfoPanelFitsEveryField)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 240, 600), nullptr, 0));
    parent.ShowWindow(SW_SHOW);
    for (const DC_Contract& contract : added) {
        CCXGlancerCtrl host;
        ASSERT_TRUE(host.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 600), &parent, 103));
        host.SetContract(&contract, true);
        // The panel paints once its snapshot arrived; every paint is checked.
        TextFitCheck check;
        EXPECT_TRUE(uitest::PumpUntil([&] {
            host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            GrabWindow(host.m_hWnd);
            return check.lines > 10;
        })) << contract.Code;
        EXPECT_TRUE(check.faults.empty()) << contract.Code << ":\n" << check.Report();
        host.DestroyWindow();
    }
    parent.DestroyWindow();
}

// A name too long for its cell keeps its month: the rows of one commodity
// still read apart ("精对苯…2509", never "精对苯二甲酸…").
TEST_F(TextFitsCellsTest, QuoteTableNamesKeepTheirMonth)
{
    Extreme("DCE", "TA", "精对苯二甲酸", 0, "2601", 4800, 4990);
    market.hot.push_back(added.back());
    FakePane pane;
    CWndQuoteGird view;
    ShowMainContracts(pane, view, 900);
    CQuoteGridCtrl& table = view.Table;
    const int rowHeight = GetGridStyle().RowHeight;
    for (const int width : {100, 80, 56}) {
        table.Columns[1].Width = width;
        table.Invalidate();
        std::vector<TextDrawRecord> names;
        const int nameLeft = table.Columns[0].Width + 8;
        SetTextDrawObserver([&](const TextDrawRecord& r) {
            if (r.Rect.left == nameLeft && r.Rect.top >= rowHeight)
                names.push_back(r);
        });
        GrabWindow(table.m_hWnd);
        SetTextDrawObserver(nullptr);
        ASSERT_EQ(names.size(), added.size()) << width;
        int shortened = 0;
        for (const TextDrawRecord& r : names) {
            const DC_Contract& c = table.Rows[static_cast<size_t>(r.Rect.top / rowHeight - 1)]->Contract;
            const std::string drawn = static_cast<const char*>(r.Drawn);
            shortened += drawn != c.Name;
            EXPECT_LE(r.Width, r.RectWidth()) << c.Name << " drawn as " << drawn << " in " << width;
            // The month: the digits the row's name ends in.
            const std::string name = c.Name;
            std::size_t digits = name.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
                --digits;
            const std::string month = name.substr(digits);
            if (!month.empty()) {
                EXPECT_EQ(drawn.substr(drawn.size() - std::min(drawn.size(), month.size())), month)
                    << name << " drawn as " << drawn << " in " << width;
            }
        }
        // Both months of 精对苯二甲酸 at least.
        EXPECT_GE(shortened, 2) << width;
    }
    view.DestroyWindow();
}

// Every tab of the picker shows its whole caption once it is in view, with
// the five exchanges of the market; a tab row wider than the work area (this
// screen is 800 pixels wide) scrolls, and choosing a tab brings it into view.
TEST_F(TextFitsCellsTest, PickerTabsShowWholeCaptions)
{
    market.AddRemainingExchanges();
    std::vector<CString> captions;
    for (const DC_Exchange& exchange : market.exchanges)
        captions.emplace_back(exchange.Name);
    for (const char* block : {"主力合约", "主力连续", "自选合约"})
        captions.emplace_back(block);
    CDlgSelContract dialog;
    TextFitCheck check;
    std::string cut;
    int seen = 0;
    uitest::RunSoon(
        [&] {
            CTabCtrl* tabs = dialog.Tabs();
            for (int i = 0; i < tabs->GetItemCount() && i < static_cast<int>(captions.size()); ++i) {
                tabs->SetCurSel(i);
                check.faults.clear();
                GrabWindow(dialog.m_hWnd);
                for (const TextDrawRecord& r : check.faults)
                    if (r.Text == captions[static_cast<std::size_t>(i)])
                        cut += check.Report();
                ++seen;
            }
            dialog.EndDialog(IDCANCEL);
        },
        50);
    dialog.DoModal();
    EXPECT_GE(check.lines, 8);
    EXPECT_EQ(seen, 8);
    EXPECT_EQ(cut, "");
}

// The chart's information box beside the crosshair, over bars of six-digit
// prices and volumes above 10^9: every value in it is drawn whole.
TEST(TextFitsChart, InformationBoxShowsWholeValues)
{
    TestProgramDir programDir;
    BarMarket market;
    market.MakeDailyBars(120);
    for (DC_KData& bar : market.bars) {
        bar.Open *= 4;
        bar.High *= 4;
        bar.Low *= 4;
        bar.Close *= 4;
        bar.Volume = 1200000000 + bar.Volume;
    }
    CCChartCtrl::SetChartFactory(nullptr, nullptr);
    CCChartCtrl::RememberedIndicators() = {{0, "MA"}, {1, "VOL"}};
    ChartHost host;
    ASSERT_TRUE(host.CreateTop(900, 500));
    host.ShowWindow(SW_SHOW);
    {
        CCChartCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 500), &host, 101));
        ctrl.SetContract(&market.Contract("CU2501"));
        ctrl.RecreateChart();
        ASSERT_TRUE(uitest::PumpUntil([&] { return ctrl.Chart()->GetBarCount() == 120; }));
        // What the box adds: the lines drawn with the crosshair that are not
        // drawn without it (the axes have checks of their own).
        std::set<std::string> plain;
        for (const bool crosshair : {false, true}) {
            ctrl.Chart()->ShowCrosshair(crosshair);
            ctrl.Chart()->Redraw();
            TextFitCheck check;
            GrabWindow(host.GetSafeHwnd());
            EXPECT_GT(check.lines, 10);
            std::string boxFaults;
            for (const TextDrawRecord& r : check.faults) {
                const std::string key = std::string(r.Text.GetString()) + "@" + std::to_string(r.Rect.left) + "," +
                                        std::to_string(r.Rect.top);
                if (!crosshair)
                    plain.insert(key);
                else if (!plain.count(key))
                    boxFaults += key + " " + std::to_string(r.Width) + " px in " + std::to_string(r.RectWidth()) + "\n";
            }
            if (crosshair) {
                EXPECT_EQ(boxFaults, "");
            }
        }
        ctrl.DestroyWindow();
    }
    host.DestroyWindow();
    CCChartCtrl::RememberedIndicators().clear();
}

}  // namespace
