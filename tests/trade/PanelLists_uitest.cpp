// The panel's lists, message list and summary after orders and fills placed
// through its buttons, against hand-computed figures.
#include "tests/trade/TradePanelFixture.h"

namespace {

class PanelListsTest : public PanelFixture {
protected:
    // Buys 2 at the ask (3501), then sells 1 of them back at the bid (3499);
    // both fill at once against the quote last 3500, bid 3499, ask 3501.
    void OpenAndCloseOne()
    {
        OpenOnQuote();
        SetText(IDC_QUANTITY_EDIT, "2");
        ClickButton(0);
        Refresh();
        SetText(IDC_QUANTITY_EDIT, "1");
        ClickButton(2);
        Refresh();
    }
};

using Table = std::vector<std::vector<std::string>>;

TEST_F(PanelListsTest, OrderListShowsNewestFirstWithEveryColumn)
{
    OpenAndCloseOne();
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3000");
    ClickButton(0);
    Refresh();
    EXPECT_EQ(Rows(IDC_ORDER_LIST, 11),
              (Table{{"3", "10:00:00", "2018/12/03", "螺纹1901", "排队", "买入", "开仓", "3000", "1", "0", ""},
                    {"2", "10:00:00", "2018/12/03", "螺纹1901", "完全成交", "卖出", "平仓", "3499", "1", "1", "3499"},
                    {"1", "10:00:00", "2018/12/03", "螺纹1901", "完全成交", "买入", "开仓", "3501", "2", "2", "3501"}}));
    // Row data carries the order shown, newest first.
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemData(0), reinterpret_cast<DWORD_PTR>(Orders()[2]));
}

TEST_F(PanelListsTest, OrderStatusAndAveragePriceTexts)
{
    OpenOnQuote();
    ClickButton(0);
    Refresh();
    SimOrder* order = Orders()[0];
    struct Case {
        int status;
        int filled;
        double average;
        const char* statusText;
        const char* averageText;
    } cases[] = {
        {-1, 0, 0, "废单", ""},       {0, 0, 3450, "排队", ""},          {1, 1, 3450.5, "部分成交", "3450.5"},
        {2, 1, 3450.0, "完全成交", "3450"}, {3, 0, 0, "已撤单", ""},       {4, 1, 3451.26, "已撤余单", "3451.3"},
        {5, 1, 3400, "未知", "3400"},
    };
    for (const Case& c : cases) {
        {
            CScopeLock lock(panel->Account().Batch->Core().Lock());
            order->Status = c.status;
            order->Filled = c.filled;
            order->AvgFillPrice = c.average;
        }
        panel->RefreshOrderList();
        EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemText(0, 4), c.statusText) << c.status;
        EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemText(0, 10), c.averageText) << c.status;
    }
}

TEST_F(PanelListsTest, FillListAddsEachFillOnceOnTop)
{
    OpenAndCloseOne();
    Table expected{{"2", "10:00:00", "2018/12/03", "螺纹1901", "卖出", "平仓", "3499", "1", "3.50"},
                  {"1", "10:00:00", "2018/12/03", "螺纹1901", "买入", "开仓", "3501", "2", "7.00"}};
    EXPECT_EQ(Rows(IDC_FILL_LIST, 9), expected);
    Refresh();
    EXPECT_EQ(Rows(IDC_FILL_LIST, 9), expected) << "fills already shown stay as they are";
}

TEST_F(PanelListsTest, PositionListShowsEachSideWithFloatingProfit)
{
    OpenAndCloseOne();
    // Opening fees and margins come from the last price 3500 at entry.
    EXPECT_EQ(Rows(IDC_POSITION_LIST, 7), (Table{{"1", "rb1901", "多头", "3501", "1", "-10.00", "3500.00"}}));

    SetText(IDC_QUANTITY_EDIT, "3");
    ClickButton(1);
    centre.SetSnapshot(TradeCentre::Quote(contract, 3520, 3519, 5, 3521, 5, 1));
    Refresh();
    EXPECT_EQ(Rows(IDC_POSITION_LIST, 7), (Table{{"1", "rb1901", "多头", "3501", "1", "190.00", "3500.00"},
                                               {"2", "rb1901", "空头", "3499", "3", "-630.00", "10500.00"}}));

    // Without a snapshot the profit cell stays empty, the rest is filled.
    centre.ClearSnapshots();
    Refresh();
    EXPECT_EQ(Rows(IDC_POSITION_LIST, 7)[1], (std::vector<std::string>{"2", "rb1901", "空头", "3499", "3", "", "10500.00"}));
}

TEST_F(PanelListsTest, SummaryShowsTheAccountFigures)
{
    OpenOnQuote();
    EXPECT_EQ(panel->SummaryLines(), (std::vector<std::string>{"模拟账号A", "权益:1000000.00", "可用:1000000.00",
                                                              "保证金:0.00", "浮盈:0.00", "平盈:0.00", "手续费:0.00"}));
    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    Refresh();
    // Margin 2 x 3500 x 0.1 x 10, fee 2 x 3500 x 0.0001 x 10, marked at 3500.
    EXPECT_EQ(panel->SummaryLines(), (std::vector<std::string>{"模拟账号A", "权益:999973.00", "可用:992993.00",
                                                              "保证金:7000.00", "浮盈:-20.00", "平盈:0.00", "手续费:7.00"}));
    SetText(IDC_QUANTITY_EDIT, "1");
    ClickButton(2);
    Refresh();
    // One unit sold at 3499: 20 lost, 3.50 more fee, half the margin back.
    EXPECT_EQ(panel->SummaryLines(), (std::vector<std::string>{"模拟账号A", "权益:999959.50", "可用:996469.50",
                                                              "保证金:3500.00", "浮盈:-10.00", "平盈:-20.00", "手续费:10.50"}));
}

TEST_F(PanelListsTest, TinyNegativeMarginShowsAsZero)
{
    Open(false);
    {
        CScopeLock money(panel->Account().MoneyLock());
        panel->Account().FrozenMargin = -0.00001;
    }
    panel->RefreshSummary();
    EXPECT_EQ(panel->SummaryLines()[3], "保证金:0.00");
}

TEST_F(PanelListsTest, MessageListKeepsEveryMessageNewestFirst)
{
    OpenOnQuote();
    ClickButton(0);
    centre.tradingTime = false;
    ClickButton(1);
    ASSERT_TRUE(uitest::PumpUntil([this] { return MessageRows().size() == 2; }));
    EXPECT_EQ(MessageRows(), (std::vector<std::string>{"报单错误:不在交易时段", "报单成功:rb1901 价格:3501  数量:1 买入开仓"}));
}

TEST_F(PanelListsTest, ResetAccountEmptiesTheLists)
{
    OpenAndCloseOne();
    ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 2);
    itf->ResetAccount();
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 0);
    EXPECT_EQ(List(IDC_FILL_LIST)->GetItemCount(), 0);
    EXPECT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 0);
    // The cancel button finds no order row to act on.
    ClickAt(panel->CancelRect());
    EXPECT_EQ(notices, std::vector<std::string>{"请选择一条委托记录"});
}

TEST_F(PanelListsTest, TimerAndNotificationsRefreshTheLists)
{
    OpenOnQuote();
    ClickButton(0);
    // No direct refresh: the posted notification or the 500 ms timer does it.
    ASSERT_TRUE(uitest::PumpUntil([this] { return List(IDC_FILL_LIST)->GetItemCount() == 1; }));
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 1);
    EXPECT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 1);
}

}  // namespace
