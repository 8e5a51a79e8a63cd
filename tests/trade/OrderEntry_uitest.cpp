// Order entry through the panel's own controls: real clicks on the drawn
// buttons, toggles and presets, the spins and the list rows, and keys in the
// contract edit.
#include "tests/trade/TradePanelFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/ui/MessageBox.h"

namespace {

class OrderEntryTest : public PanelFixture {
protected:
    // The panel active on the quote, the user enters its price edit (which
    // writes the last price there) and types a price over it.
    void TypeAPriceOverTheLastOne(const char* typed)
    {
        OpenOnQuote();
        ClickAt(panel->CounterPriceRect());
        host.SetForegroundWindow();
        ASSERT_TRUE(uitest::WaitUntilActive(panel));
        SetText(IDC_PRICE_EDIT, "");
        Item(IDC_PRICE_EDIT)->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil([&] { return Text(IDC_PRICE_EDIT) == "3500"; }))
            << "entering wrote no last price";
        SetText(IDC_PRICE_EDIT, typed);
    }
};

TEST_F(OrderEntryTest, ButtonsShowTheBestPricesAndTradeAtTheOppositeSide)
{
    OpenOnQuote(false, 0, 0);
    // A zero bid volume prints nothing, a zero ask volume prints 0.
    EXPECT_EQ(panel->Buttons()[0].m_strPrice, "3501");
    EXPECT_EQ(panel->Buttons()[0].m_strVolume, "0");
    EXPECT_EQ(panel->Buttons()[1].m_strPrice, "3499");
    EXPECT_EQ(panel->Buttons()[1].m_strVolume, "");
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "对盘价");
    EXPECT_FALSE(Item(IDC_PRICE_EDIT)->IsWindowEnabled());

    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    ClickButton(1);
    std::vector<SimOrder*> orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]->Direction, SIM_BUY);
    EXPECT_EQ(orders[0]->Offset, SIM_OPEN);
    EXPECT_DOUBLE_EQ(orders[0]->Price, 3501);
    EXPECT_EQ(orders[0]->Volume, 2);
    EXPECT_EQ(orders[1]->Direction, SIM_SELL);
    EXPECT_DOUBLE_EQ(orders[1]->Price, 3499);
    ASSERT_TRUE(uitest::PumpUntil([this] { return MessageRows().size() == 2; }));
    EXPECT_EQ(MessageRows(), (std::vector<std::string>{"报单成功:rb1901 价格:3499  数量:2 卖出开仓",
                                                       "报单成功:rb1901 价格:3501  数量:2 买入开仓"}));
}

// Quoted prices are floats: on a step of 0.2 the opposite best price still
// goes out as its own step, without a rounding message.
TEST_F(OrderEntryTest, CounterPriceOnAFractionalStepIsTheQuotedStep)
{
    centre.breed.Tick = 0.2;
    centre.breed.Decimals = 1;
    centre.SetSnapshot(TradeCentre::Quote(contract, 5000.2, 5000.2, 5, 5000.4, 5, 1));
    Open(false);
    itf->SetContract("SHFE rb 1901");
    ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 0; }));
    ClickButton(0);
    ClickButton(1);
    std::vector<SimOrder*> orders = Orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_DOUBLE_EQ(orders[0]->Price, 5000.4);
    EXPECT_DOUBLE_EQ(orders[1]->Price, 5000.2);
    ASSERT_TRUE(uitest::PumpUntil([this] { return MessageRows().size() >= 2; }));
    EXPECT_EQ(MessageRows(), (std::vector<std::string>{"报单成功:rb1901 价格:5000.2  数量:1 卖出开仓",
                                                       "报单成功:rb1901 价格:5000.4  数量:1 买入开仓"}));
}

TEST_F(OrderEntryTest, TypedPriceIsUsedAndBadEntriesPlaceNothing)
{
    OpenOnQuote();
    ClickAt(panel->CounterPriceRect());
    EXPECT_FALSE(panel->IsCounterPrice());
    EXPECT_TRUE(Item(IDC_PRICE_EDIT)->IsWindowEnabled());
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3500") << "a typed price starts from the last price";

    SetText(IDC_PRICE_EDIT, "3400");
    ClickButton(0);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_DOUBLE_EQ(Orders()[0]->Price, 3400);

    struct Case {
        const char* quantity;
        const char* price;
    } cases[] = {{"1", "0.5"}, {"1", "abc"}, {"0", "3400"}, {"x", "3400"}};
    for (const Case& c : cases) {
        SetText(IDC_QUANTITY_EDIT, c.quantity);
        SetText(IDC_PRICE_EDIT, c.price);
        ClickButton(0);
        ClickButton(1);
        EXPECT_EQ(Orders().size(), 1u) << c.quantity << " at " << c.price;
    }

    ClickAt(panel->CounterPriceRect());
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "对盘价");
    EXPECT_FALSE(Item(IDC_PRICE_EDIT)->IsWindowEnabled());
}

TEST_F(OrderEntryTest, EnteringThePriceEditStartsFromTheLastPrice)
{
    OpenOnQuote();
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3400");
    Item(IDC_QUANTITY_EDIT)->SetFocus();
    uitest::Pump();
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3400");
    Item(IDC_PRICE_EDIT)->SetFocus();
    EXPECT_TRUE(uitest::PumpUntil([this] { return Text(IDC_PRICE_EDIT) == "3500"; }));
}

TEST_F(OrderEntryTest, RefusalsOfTheAccountReachTheMessageList)
{
    OpenOnQuote();
    centre.tradingTime = false;
    ClickButton(0);
    centre.tradingTime = true;
    SetText(IDC_QUANTITY_EDIT, "1000");
    ClickButton(0);
    ASSERT_TRUE(uitest::PumpUntil([this] { return MessageRows().size() == 2; }));
    EXPECT_EQ(MessageRows(), (std::vector<std::string>{"报单失败: 可用资金不足", "报单错误:不在交易时段"}));
    EXPECT_TRUE(Orders().empty());
}

TEST_F(OrderEntryTest, NothingIsPlacedWithoutAContractOrBeforeItsFirstSnapshot)
{
    Open(false);
    ClickButton(0);
    ClickButton(1);
    ClickAt(panel->Presets()[4].rect);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "1");

    // Switched, but the new contract's snapshot has not arrived.
    itf->SetContract("SHFE rb 1905");
    ClickButton(0);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(panel->Buttons()[0].m_strPrice, "");
}

TEST_F(OrderEntryTest, QuantitySpinCountsFromTheTextAndStopsAtOne)
{
    Open(false);
    ClickSpin(IDC_QUANTITY_SPIN, true);
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "2");
    ClickSpin(IDC_QUANTITY_SPIN, false);
    ClickSpin(IDC_QUANTITY_SPIN, false);
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "1");
    SetText(IDC_QUANTITY_EDIT, "many");
    ClickSpin(IDC_QUANTITY_SPIN, true);
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "1");
}

TEST_F(OrderEntryTest, PriceSpinMovesATypedPriceByTheTick)
{
    OpenOnQuote();
    ClickSpin(IDC_PRICE_SPIN, true);
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "对盘价") << "no typed price while the counter price is on";
    ClickAt(panel->CounterPriceRect());
    ClickSpin(IDC_PRICE_SPIN, true);
    ClickSpin(IDC_PRICE_SPIN, true);
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3502");
    ClickSpin(IDC_PRICE_SPIN, false);
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3501");
}

TEST_F(OrderEntryTest, PresetsShareTheAvailableMoney)
{
    OpenOnQuote();
    // 1000000 available; one unit holds 3500 x 0.1 x 10 = 3500 of margin.
    const std::pair<int, const char*> cases[] = {{4, "285"}, {2, "94"}, {0, "28"}, {3, "191"}};
    for (const auto& [preset, expected] : cases) {
        ClickAt(panel->Presets()[preset].rect);
        EXPECT_EQ(Text(IDC_QUANTITY_EDIT), expected) << panel->Presets()[preset].caption.GetString();
    }
}

TEST_F(OrderEntryTest, CloseNeedsAPositionRowAndSellsALongAtTheBid)
{
    OpenOnQuote();
    ClickButton(2);
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(notices.empty());

    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    ClickButton(1);
    Refresh();
    ASSERT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 2);
    ClickButton(2);
    EXPECT_EQ(notices, std::vector<std::string>{"请选择一条持仓记录"});
    EXPECT_EQ(Orders().size(), 2u);

    // The short row: closing buys at the ask.
    ClickRow(IDC_POSITION_LIST, 1);
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "2");
    SetText(IDC_QUANTITY_EDIT, "1");
    ClickButton(2);
    ASSERT_EQ(Orders().size(), 3u);
    EXPECT_EQ(Orders()[2]->Direction, SIM_BUY);
    EXPECT_EQ(Orders()[2]->Offset, SIM_CLOSE);
    EXPECT_DOUBLE_EQ(Orders()[2]->Price, 3501);
    EXPECT_EQ(Orders()[2]->Volume, 1);
}

// Another window may switch the panel after a row was chosen: the close still
// goes to the row's contract, at that contract's own opposite price.
TEST_F(OrderEntryTest, CloseIsForTheContractOfTheRow)
{
    OpenOnQuote();
    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    Refresh();
    ASSERT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 1);
    DC_Contract other = centre.Contract("1905");
    centre.SetSnapshot(TradeCentre::Quote(other, 3700, 3699, 5, 3701, 5, 1));
    itf->SetContract("SHFE rb 1905");
    ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 3600; }));

    SetText(IDC_QUANTITY_EDIT, "1");
    ClickButton(2);
    ASSERT_EQ(Orders().size(), 2u);
    EXPECT_STREQ(Orders()[1]->Contract.Key, "SHFE rb 1901");
    EXPECT_EQ(Orders()[1]->Direction, SIM_SELL);
    EXPECT_EQ(Orders()[1]->Offset, SIM_CLOSE);
    EXPECT_DOUBLE_EQ(Orders()[1]->Price, 3499);
    EXPECT_EQ(Orders()[1]->Status, SIM_FILLED);

    // A typed price is the shown contract's: the panel shows the row's
    // contract first, places nothing and says why.
    ClickAt(panel->CounterPriceRect());
    itf->SetContract("SHFE rb 1905");
    SetText(IDC_PRICE_EDIT, "3700");
    ClickButton(2);
    EXPECT_EQ(Orders().size(), 2u);
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1901");
    const std::string why = "平仓未报单:价格框中的价格属于rb1905,已切换到rb1901,请核对价格后再平仓";
    EXPECT_TRUE(uitest::PumpUntil([&] { return !MessageRows().empty() && MessageRows().front() == why; }))
        << (MessageRows().empty() ? "no message" : MessageRows().front());
}

// A fill adds a position row above the one the user picked: the selection
// stays on the picked position, and "平仓" closes that one and nothing else.
TEST_F(OrderEntryTest, CloseActsOnThePositionTheUserSelected)
{
    DC_Contract may = centre.Contract("1905");
    centre.SetSnapshot(TradeCentre::Quote(may, 3600, 3599, 5, 3601, 5, 1));
    OpenOnQuote();
    // A sell of rb1901 above the market waits.
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3502");
    SetText(IDC_QUANTITY_EDIT, "1");
    ClickButton(1);
    ClickAt(panel->CounterPriceRect());
    ASSERT_TRUE(panel->IsCounterPrice());
    itf->SetContract("SHFE rb 1905");
    ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 3550; }));
    SetText(IDC_QUANTITY_EDIT, "3");
    ClickButton(0);
    Refresh();
    ASSERT_EQ(Rows(IDC_POSITION_LIST, 3), (std::vector<std::vector<std::string>>{{"1", "rb1905", "多头"}}));
    ClickRow(IDC_POSITION_LIST, 0);

    // The market trades through the waiting sell: an rb1901 short comes in
    // above the rb1905 long.
    DC_ContractQuote through = TradeCentre::Quote(contract, 3503, 3502, 5, 3504, 5, 1);
    panel->Account().Batch->Core().OnQuote(0, &through);
    Refresh();
    ASSERT_EQ(Rows(IDC_POSITION_LIST, 3),
              (std::vector<std::vector<std::string>>{{"1", "rb1901", "空头"}, {"2", "rb1905", "多头"}}));
    EXPECT_EQ(List(IDC_POSITION_LIST)->GetNextItem(-1, LVNI_SELECTED), 1);

    const size_t placed = Orders().size();
    ClickButton(2);
    const std::vector<SimOrder*> orders = Orders();
    ASSERT_EQ(orders.size(), placed + 1);
    EXPECT_STREQ(orders.back()->Contract.Key, "SHFE rb 1905");
    EXPECT_EQ(orders.back()->Direction, SIM_SELL);
    EXPECT_EQ(orders.back()->Offset, SIM_CLOSE);
    EXPECT_EQ(orders.back()->Volume, 3);
    EXPECT_DOUBLE_EQ(orders.back()->Price, 3599);
    EXPECT_TRUE(notices.empty());
}

TEST_F(OrderEntryTest, CloseBeyondTheFreeVolumeCancelsWorkingCloses)
{
    OpenOnQuote();
    SetText(IDC_QUANTITY_EDIT, "2");
    ClickButton(0);
    Refresh();
    ASSERT_EQ(List(IDC_POSITION_LIST)->GetItemCount(), 1);
    // A close far above the market stays working.
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3900");
    ClickButton(2);
    ASSERT_EQ(Orders().size(), 2u);
    EXPECT_TRUE(Orders()[1]->IsWorking());

    // One more at the bid exceeds the two held: the working close goes first.
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_QUANTITY_EDIT, "1");
    ClickButton(2);
    ASSERT_EQ(Orders().size(), 3u);
    EXPECT_EQ(Orders()[1]->Status, SIM_CANCELLED);
    EXPECT_EQ(Orders()[2]->Direction, SIM_SELL);
    EXPECT_DOUBLE_EQ(Orders()[2]->Price, 3499);
    EXPECT_EQ(Orders()[2]->Status, SIM_FILLED);
}

TEST_F(OrderEntryTest, CancelNeedsASelectedOrderAndReportsFinishedOnes)
{
    OpenOnQuote();
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3000");
    ClickButton(0);
    Refresh();
    ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 1);
    ClickAt(panel->CancelRect());
    EXPECT_EQ(notices, std::vector<std::string>{"请选择一条委托记录"});
    EXPECT_TRUE(Orders()[0]->IsWorking());

    ClickRow(IDC_ORDER_LIST, 0);
    ClickAt(panel->CancelRect());
    EXPECT_EQ(Orders()[0]->Status, SIM_CANCELLED);
    // A double click on the finished order asks the core again.
    ClickRow(IDC_ORDER_LIST, 0, true);
    ASSERT_TRUE(uitest::PumpUntil([this] { return !MessageRows().empty() && MessageRows()[0] == "错误:撤单失败"; }));
    Refresh();
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemText(0, 4), "已撤单");
}

// New orders come in at the top of the list: the selection stays on the order
// the user picked, and "撤单" cancels that one.
TEST_F(OrderEntryTest, CancelActsOnTheOrderTheUserSelected)
{
    OpenOnQuote();
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3000");
    ClickButton(0);
    Refresh();
    ClickRow(IDC_ORDER_LIST, 0);
    for (const char* price : {"3001", "3002"}) {
        SetText(IDC_PRICE_EDIT, price);
        ClickButton(0);
        Refresh();
    }
    ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 3);
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemText(2, 7), "3000");
    ClickAt(panel->CancelRect());
    const std::vector<SimOrder*> orders = Orders();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0]->Status, SIM_CANCELLED);
    EXPECT_TRUE(orders[1]->IsWorking());
    EXPECT_TRUE(orders[2]->IsWorking());
    EXPECT_TRUE(notices.empty());
}

TEST_F(OrderEntryTest, PositionRowClickSwitchesToItsContract)
{
    DC_Contract may = centre.Contract("1905");
    centre.SetSnapshot(TradeCentre::Quote(may, 3600, 3599, 5, 3601, 5, 1));
    OpenOnQuote();
    itf->SetContract("SHFE rb 1905");
    ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 3550; }));
    SetText(IDC_QUANTITY_EDIT, "3");
    ClickButton(1);
    itf->SetContract("SHFE rb 1901");
    Refresh();
    ClickRow(IDC_POSITION_LIST, 0);
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1905");
    EXPECT_EQ(Text(IDC_CONTRACT_EDIT), "RB1905");
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "3");
}

TEST_F(OrderEntryTest, LockKeepsTheEditTextWhileTheContractFollows)
{
    OpenOnQuote();
    ClickAt(panel->LockRect());
    EXPECT_TRUE(panel->m_bLocked);
    EXPECT_FALSE(Item(IDC_CONTRACT_EDIT)->IsWindowEnabled());
    itf->SetContract("SHFE rb 1905");
    EXPECT_EQ(Text(IDC_CONTRACT_EDIT), "RB1901");
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1905");
    ClickAt(panel->LockRect());
    EXPECT_TRUE(Item(IDC_CONTRACT_EDIT)->IsWindowEnabled());
}

TEST_F(OrderEntryTest, SwitchWithTypedPriceTakesTheNextLastPrice)
{
    OpenOnQuote();
    ClickAt(panel->CounterPriceRect());
    SetText(IDC_PRICE_EDIT, "3333");
    SetText(IDC_QUANTITY_EDIT, "5");
    centre.SetSnapshot(TradeCentre::Quote(centre.Contract("1905"), 3600, 3599, 5, 3601, 5, 1));
    itf->SetContract("SHFE rb 1905");
    EXPECT_EQ(Text(IDC_QUANTITY_EDIT), "1");
    ASSERT_TRUE(uitest::PumpUntil([this] { return Text(IDC_PRICE_EDIT) == "3600"; }));
}

TEST_F(OrderEntryTest, TypingOpensTheContractListAndKeysPickFromIt)
{
    Open(false);
    CWnd* edit = Item(IDC_CONTRACT_EDIT);
    edit->SetFocus();
    uitest::TypeText(edit, "rb19");
    ASSERT_NE(panel->ContractList().m_hWnd, nullptr);
    EXPECT_EQ(panel->ContractList().Shown().size(), 2u);
    EXPECT_EQ(panel->Contract().Breed, nullptr) << "typing alone changes nothing";

    uitest::Key(edit, Qt::Key_Down);
    EXPECT_EQ(panel->ContractList().Selected(), 1);
    uitest::Key(edit, Qt::Key_Return);
    EXPECT_STREQ(panel->Contract().Key, "SHFE rb 1905");
    EXPECT_EQ(panel->ContractList().m_hWnd, nullptr);
    EXPECT_EQ(Text(IDC_CONTRACT_EDIT), "RB1905");

    // Enter and Escape never close the panel.
    uitest::Key(edit, Qt::Key_Escape);
    uitest::Key(Item(IDC_QUANTITY_EDIT), Qt::Key_Return);
    uitest::Pump(20);
    EXPECT_NE(panel->m_hWnd, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible());
}

TEST_F(OrderEntryTest, ContractEditTypesWithoutTheInputMethod)
{
    // A session with an input method lists two layouts; the plain one is used
    // while the contract edit has the focus.
    setenv("QT_IM_MODULE", "ibus", 1);
    HKL layouts[2] = {};
    ASSERT_EQ(GetKeyboardLayoutList(2, layouts), 2);
    ActivateKeyboardLayout(layouts[1], 0);
    Open(false);
    HKL before = GetKeyboardLayout(0);
    HKL plain = FindPlainKeyboardLayout();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(before, plain);
    Item(IDC_CONTRACT_EDIT)->SetFocus();
    uitest::Pump();
    EXPECT_EQ(GetKeyboardLayout(0), plain);
    Item(IDC_QUANTITY_EDIT)->SetFocus();
    uitest::Pump();
    EXPECT_EQ(GetKeyboardLayout(0), before);
    unsetenv("QT_IM_MODULE");
}

}  // namespace

namespace {

// A market replay of 2016-05-10 seen on 2026-12-14: the steel month 1810
// (series rb) traded then as 1610, and the contract list shows it so.
class ReplayDateEntryTest : public PanelFixture {
protected:
    ReplayDateEntryTest()
    {
        SetLocalTimeSource([] { return 1797220800LL; });  // 2026-12-14 10:00 in China
        centre.serverTime = 1797220800LL;                  // live: the same month
        october = centre.Contract("1810");
        std::snprintf(october.SeriesCode, sizeof(october.SeriesCode), "rb");
        centre.contracts["SHFE"].push_back(october);
        centre.SetSnapshot(TradeCentre::Quote(october, 3500, 3499, 5, 3501, 8, 1));
    }
    ~ReplayDateEntryTest() override { ResetLocalTimeSource(); }
    // The market replay starts at its date: the clock and the host's reset.
    void StartReplay()
    {
        centre.serverTime = 1462845600LL;  // 2016-05-10 10:00 in China
        itf->ResetAccount();
    }
    // The code the contract list shows for the month typed.
    std::string ListedCode(const char* typed)
    {
        CWnd* edit = Item(IDC_CONTRACT_EDIT);
        edit->SetFocus();
        edit->SetWindowText("");
        uitest::TypeText(edit, typed);
        std::string code;
        if (panel->ContractList().m_hWnd && panel->ContractList().Shown().size() == 1)
            code = panel->ContractList().Shown()[0].Code;
        uitest::Key(edit, Qt::Key_Escape);
        return code;
    }
    DC_Contract october;
};

TEST_F(ReplayDateEntryTest, ATradeInAReplayIsBookedUnderTheNameTheContractListShows)
{
    for (const bool chosenInTheReplay : {true, false}) {
        SCOPED_TRACE(chosenInTheReplay ? "contract chosen during the replay" : "contract chosen before it started");
        centre.serverTime = 1797220800LL;
        Open(false);
        if (chosenInTheReplay)
            StartReplay();
        itf->SetContract(october.Key);
        ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.LastPrice > 0; }));
        if (!chosenInTheReplay)
            StartReplay();
        // The code keeps its own form, without a blank (the edit writes in capitals).
        EXPECT_EQ(Text(IDC_CONTRACT_EDIT), "RB1610");

        ClickButton(0);
        ASSERT_EQ(Orders().size(), 1u);
        EXPECT_STREQ(Orders()[0]->Contract.Name, "螺纹1610");
        EXPECT_STREQ(Orders()[0]->Contract.Key, october.Key) << "the contract still names its own data";
        Refresh();
        ASSERT_EQ(List(IDC_ORDER_LIST)->GetItemCount(), 1);
        EXPECT_EQ(List(IDC_ORDER_LIST)->GetItemText(0, 3), "螺纹1610");
        EXPECT_EQ(Rows(IDC_POSITION_LIST, 3), (std::vector<std::vector<std::string>>{{"1", "rb1610", "多头"}}));
        ASSERT_TRUE(uitest::PumpUntil([this] { return !MessageRows().empty(); }));
        EXPECT_EQ(MessageRows()[0], "报单成功:rb1610 价格:3501  数量:1 买入开仓");
        EXPECT_EQ(ListedCode("rb16"), "rb1610") << "the contract list names the month otherwise";
        DeleteTradePanel(itf);
        itf = nullptr;
        host.DestroyWindow();
    }
}

// A market replay's stop tells the host, which resets the account, and the
// market-data centre, whose clock goes back to the live market before it
// tells its listeners of the reset; the stop sends them in that order, but
// the panel must not count on it. Once both have come, every name the panel
// shows for trading is the live one (the centre's own record of the
// contract): in the contract edit, in an open contract list and in the
// order placed; and no price of the replay is left (buttons, limits).
TEST_F(ReplayDateEntryTest, AfterAReplayStopsThePanelNamesTheLiveContractInEitherOrder)
{
    const std::string liveCode = october.Code;  // rb1810, the centre's live record
    centre.contracts["SHFE"].push_back(centre.Contract("2001"));  // not a month the user looks for
    for (const bool resetFirst : {true, false}) {
        SCOPED_TRACE(resetFirst ? "the account is reset before the clock goes back" : "the clock goes back first");
        centre.serverTime = 1797220800LL;
        Open(false);
        StartReplay();
        itf->SetContract(october.Key);
        DC_ContractQuote replayed = TradeCentre::Quote(october, 3500, 3499, 5, 3501, 8, 1);
        replayed.Quote.UpperLimit = 3700;
        replayed.Quote.LowerLimit = 3300;
        centre.SetSnapshot(replayed);
        std::thread([this] { panel->OnQuote(0, nullptr); }).join();
        ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Quote().Quote.UpperLimit > 1; }));
        ASSERT_EQ(Text(IDC_CONTRACT_EDIT), "RB1610");
        // The user is choosing another month in the contract list.
        CWnd* edit = Item(IDC_CONTRACT_EDIT);
        edit->SetFocus();
        edit->SetWindowText("");
        uitest::TypeText(edit, "rb1");
        auto listed = [this] {
            std::vector<std::string> codes;
            if (panel->ContractList().m_hWnd)
                for (const DC_Contract& c : panel->ContractList().Shown())
                    codes.push_back(c.Code);
            return codes;
        };
        ASSERT_EQ(listed(), (std::vector<std::string>{"rb1901", "rb1905", "rb1610"}));

        // The live market has sent no quote yet when the replay stops.
        centre.ClearSnapshots();
        auto clockBack = [this] {
            centre.serverTime = 1797220800LL;
            std::thread([this] { centre.BroadcastDataReset(); }).join();
        };
        if (resetFirst) {
            itf->ResetAccount();
            clockBack();
        } else {
            clockBack();
            itf->ResetAccount();
        }
        EXPECT_TRUE(uitest::PumpUntil([&] { return Text(IDC_CONTRACT_EDIT) == "RB1810"; }))
            << "合约 reads " << Text(IDC_CONTRACT_EDIT).GetString();
        EXPECT_EQ(std::string(panel->Contract().Code), liveCode);
        EXPECT_TRUE(uitest::PumpUntil([&] { return listed() == std::vector<std::string>{"rb1901", "rb1905", liveCode}; }))
            << "the open contract list still names the replay's months";
        EXPECT_EQ(panel->Quote().Quote.UpperLimit, 0) << "the replay's limits are still shown";
        EXPECT_EQ(panel->Quote().Quote.LastPrice, 0);
        EXPECT_TRUE(panel->Buttons()[0].m_strPrice.IsEmpty() && panel->Buttons()[1].m_strPrice.IsEmpty())
            << "the buttons show the replay's prices " << panel->Buttons()[0].m_strPrice.GetString();
        uitest::Key(edit, Qt::Key_Escape);

        // The live market's first quote: the order goes out under the live name.
        centre.SetSnapshot(TradeCentre::Quote(october, 3800, 3799, 5, 3801, 8, 1));
        std::thread([this] { panel->OnQuote(0, nullptr); }).join();
        ASSERT_TRUE(uitest::PumpUntil([this] { return panel->Buttons()[0].m_strPrice == "3801"; }));
        ClickButton(0);
        ASSERT_EQ(Orders().size(), 1u);
        EXPECT_STREQ(Orders()[0]->Contract.Name, "螺纹1810");
        ASSERT_TRUE(uitest::PumpUntil([this] { return !MessageRows().empty(); }));
        EXPECT_EQ(MessageRows()[0], "报单成功:" + liveCode + " 价格:3801  数量:1 买入开仓");
        DeleteTradePanel(itf);
        itf = nullptr;
        host.DestroyWindow();
    }
}

// The user types a price, and "撤单" with no order chosen brings up the box
// "请选择一条委托记录"; when it closes the focus comes back to the price edit:
// the typed price stays, and the order goes at it.
TEST_F(OrderEntryTest, ATypedPriceStaysWhenTheFocusComesBackFromTheBox)
{
    ASSERT_NO_FATAL_FAILURE(TypeAPriceOverTheLastOne("3600"));
    CWnd* price = Item(IDC_PRICE_EDIT);

    CDlgTradePanel::NoticeBox() = [this](const char* text) {
        notices.push_back(text);
        ::MessageBox(panel->m_hWnd, text, nullptr, MB_OK);
    };
    bool answered = false;
    uitest::Poll answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->defaultButton()) {
            answered = true;
            box->defaultButton()->click();
        }
    });
    ClickAt(panel->CancelRect());
    ASSERT_TRUE(answered);
    EXPECT_EQ(notices, std::vector<std::string>{"请选择一条委托记录"});
    // The window system gives the panel's window the activation back, and
    // with it the focus to the price edit (the offscreen one leaves it to us).
    host.SetForegroundWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return CWnd::GetFocus() == price; })) << "the focus did not come back";
    uitest::Pump();  // the messages the focus posted, handled
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3600") << "the typed price gave way to the last price";

    ClickButton(1);
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_DOUBLE_EQ(Orders()[0]->Price, 3600);
    EXPECT_TRUE(Orders()[0]->IsWorking()) << "the sell above the market filled at once";
}

// The user types a price, works in the main window (its quote table has the
// focus) and comes back to the panel: the focus the panel's window gives back
// to the price edit is no entry, and the typed price stays.
TEST_F(OrderEntryTest, ATypedPriceStaysWhenTheUserComesBackFromTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(TypeAPriceOverTheLastOne("3600"));
    CWnd* price = Item(IDC_PRICE_EDIT);

    CWnd mainWindow;
    mainWindow.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(200, 200, 600, 500), nullptr, 0);
    CEdit table;
    table.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 300, 40), &mainWindow, 1);
    mainWindow.SetForegroundWindow();
    ASSERT_TRUE(uitest::WaitUntilActive(&mainWindow));
    table.SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return CWnd::GetFocus() == &table; }));

    host.SetForegroundWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return CWnd::GetFocus() == price; })) << "the focus did not come back";
    uitest::Pump();  // the messages the focus posted, handled
    EXPECT_EQ(Text(IDC_PRICE_EDIT), "3600") << "the typed price gave way to the last price";
    mainWindow.DestroyWindow();
}

}  // namespace
