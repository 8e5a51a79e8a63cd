// The panel's lists filled with the market's widest rows (five-character
// names with their month, six-digit prices, three-decimal bonds, fees in the
// ten thousands, losses in the millions), drawn at their default widths
// through the window layer's text check: no cell or caption may be cut or
// shortened, a contract without its month being another contract.
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/base/CodePage.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/TextDrawCheck.h"
#include "tests/trade/TradePanelFixture.h"

namespace {

class PanelListsFitTest : public PanelFixture {
protected:
    PanelListsFitTest()
    {
        Breed(fuelOil, "lu", "低硫燃料油", 0, 10, 0.0001, 0.15);
        Breed(tin, "sn", "沪锡", 0, 1, 0.0003, 0.12);
        Breed(bond, "TS", "二年期国债", 3, 20000, 0.00005, 0.005);
        lu2705 = Contract(fuelOil, "2705");
        sn2705 = Contract(tin, "2705");
        ts2706 = Contract(bond, "2706");
        centre.contracts["SHFE"] = {lu2705, sn2705, ts2706};
    }

    static void Breed(DC_Breed& b, const char* code, const char* name, int decimals, int unit, double fee,
                      double margin)
    {
        std::snprintf(b.Code, sizeof(b.Code), "%s", code);
        std::snprintf(b.Name, sizeof(b.Name), "%s", name);
        b.Decimals = decimals;
        b.Unit = unit;
        b.Tick = decimals ? 0.005 : 1;
        b.FeeType = 1;
        b.Fee = fee;
        b.MarginRate = margin;
    }
    DC_Contract Contract(DC_Breed& b, const char* month)
    {
        b.Exchange = &centre.exchange;
        DC_Contract c;
        c.Breed = &b;
        std::snprintf(c.Month, sizeof(c.Month), "%s", month);
        std::snprintf(c.Code, sizeof(c.Code), "%s%s", b.Code, month);
        std::snprintf(c.Name, sizeof(c.Name), "%s", (std::string(b.Name) + month).c_str());
        GetContractKey(c);
        return c;
    }

    // Trades the contract at its ask (a buy) or bid (a sell) for the volume.
    void Trade(const DC_Contract& c, double last, double step, int volume, bool buy)
    {
        centre.SetSnapshot(TradeCentre::Quote(c, last, last - step, 100000, last + step, 100000, 1));
        itf->SetContract(c.Key);
        ASSERT_TRUE(uitest::PumpUntil([&] { return panel->Quote().Quote.LastPrice == static_cast<float>(last); }));
        SetText(IDC_QUANTITY_EDIT, std::to_string(volume).c_str());
        ClickButton(buy ? 0 : 1);
        Refresh();
    }

    DC_Breed fuelOil, tin, bond;
    DC_Contract lu2705, sn2705, ts2706;
};

// Every cell and caption that the list draws cut or shortened, the list
// scrolled from its first column to its last as the user scrolls it; the
// texts drawn go to `seen` as they are given.
std::string CutTexts(CWnd* list, std::set<std::string>& seen)
{
    std::ostringstream out;
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        seen.insert(r.Text.GetString());
        if (r.Overflows() || r.Elided)
            out << "\"" << GbkToUtf8(r.Text.GetString()) << "\" drawn as \"" << GbkToUtf8(r.Drawn.GetString())
                << "\": " << r.Width << " px in " << r.RectWidth() << " px\n";
    });
    auto* view = qobject_cast<QAbstractScrollArea*>(uitest::WidgetOf(list));
    QScrollBar* bar = view->horizontalScrollBar();
    for (int x = 0;; x += std::max(1, bar->pageStep() / 2)) {
        bar->setValue(std::min(x, bar->maximum()));
        GrabWindow(list->m_hWnd);
        if (x >= bar->maximum())
            break;
    }
    bar->setValue(0);
    SetTextDrawObserver(nullptr);
    return out.str();
}

TEST_F(PanelListsFitTest, EveryCellAndCaptionIsDrawnWhole)
{
    Open(false);
    {
        CScopeLock money(panel->Account().MoneyLock());
        panel->Account().Available = panel->Account().Equity = 50000000;
    }
    Trade(sn2705, 265430, 10, 300, true);  // at 265440: fee 23888.70, margin 9555480.00
    Trade(lu2705, 3852, 1, 2000, false);
    Trade(ts2706, 105.835, 0.005, 150, true);
    Trade(sn2705, 265430, 10, 120, false);
    {
        // An average between two prices: one decimal more than the contract's.
        CScopeLock lock(panel->Account().Batch->Core().Lock());
        Orders()[0]->AvgFillPrice = 265437.5;
    }
    // Tin falls by 10000: the long side loses three millions.
    centre.SetSnapshot(TradeCentre::Quote(sn2705, 255430, 255420, 5, 255440, 5, 1));
    Refresh();
    ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 4);
    ASSERT_EQ(List(IDC_FILL_LIST)->GetItemCount(), 4);
    ASSERT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 4);

    // Each list with the widest texts of its columns that it must have drawn.
    struct Case {
        UINT id;
        std::vector<std::string> widest;
    } cases[] = {
        {IDC_ORDER_LIST, {"低硫燃料油2705", "二年期国债2706", "265437.5", "2018/12/03", "成交均价", "完全成交"}},
        {IDC_POSITION_LIST, {"sn2705", "-3003000.00", "11556000.00", "1587524.99", "浮动盈亏", "保证金"}},
        {IDC_MESSAGE_LIST, {"报单成功:sn2705 价格:265440  数量:300 买入开仓"}},
        {IDC_FILL_LIST, {"低硫燃料油2705", "23888.70", "15875.25", "手续费", "成交时间", "2018/12/03"}},
    };
    auto* tabs = qobject_cast<QTabBar*>(uitest::WidgetOf(Item(IDC_SIDE_TAB)));
    ASSERT_NE(tabs, nullptr);
    for (const Case& c : cases) {
        if (c.id == IDC_FILL_LIST) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            ASSERT_TRUE(List(IDC_FILL_LIST)->IsWindowVisible());
        }
        std::set<std::string> seen;
        EXPECT_EQ(CutTexts(Item(c.id), seen), "") << "list " << c.id;
        for (const std::string& text : c.widest)
            EXPECT_TRUE(seen.count(text)) << "list " << c.id << " did not draw " << GbkToUtf8(text);
    }
}

}  // namespace
