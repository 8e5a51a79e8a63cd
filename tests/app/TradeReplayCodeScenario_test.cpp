// A market replay of a day in another month: the contract the user picks in
// the quote list reads in the trade panel as the list writes its code, in the
// contract box, the position list and the messages; once the replay stops,
// the panel names the live month again. A bill replay leaves the market
// live: the panel keeps trading it under today's names.
#include "tests/app/BillReplaySteps.h"
#include "tests/app/ReplaySteps.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "include/ITickvault.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "replay/DlgTimeCenter.h"
#include "tests/app/TradePanelSteps.h"
#include "trade/TradeResources.h"

namespace {

using TradeReplayCodeScenario = TradePanelSteps<ReplaySteps>;
using TradeBillReplayScenario = TradePanelSteps<BillReplaySteps>;

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The code the contract trades under today, from the calendar: its month of
// the twelve that start with the current one, after its breed's letters.
std::string LiveCodeToday(const DC_Contract& contract)
{
    const std::string month(contract.Month, strnlen(contract.Month, sizeof(contract.Month)));
    if (!contract.Breed || month.size() < 2)
        return "";
    const int mm = std::atoi(month.substr(month.size() - 2).c_str());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const int year = today.tm_year + 1900 + (mm < today.tm_mon + 1 ? 1 : 0);
    char code[32];
    std::snprintf(code, sizeof(code), "%s%02d%02d", Upper(contract.Breed->Code).c_str(), year % 100, mm);
    return code;
}

TEST_F(TradeReplayCodeScenario, AReplayContractReadsAsItsCodeInThePanel)
{
    CDlgTradePanel* panel = nullptr;
    CQuoteGridCtrl* list = LoginAndOpenThePanel(panel);
    ASSERT_TRUE(list && panel);
    CQuoteGridCtrl& table = *list;
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2025, 10, 23, &bar));
    ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
    ASSERT_TRUE(WaitUntil([&] { return FirstRowDay(table) == 20251023; }, 120000)) << "the table never showed the day";

    // The user picks 沪银 in the quote list.
    int row = -1;
    for (int i = 0; i < table.RowCount() && row < 0; ++i)
        if (std::strstr(table.Rows[static_cast<size_t>(i)]->Contract.Key, "SHFE AG "))
            row = i;
    ASSERT_GE(row, 0) << "no 沪银 row";
    const DC_Contract contract = table.Rows[static_cast<size_t>(row)]->Contract;
    const std::string code = contract.Code;
    ASSERT_EQ(code.find(' '), std::string::npos) << "the list writes the code " << code;
    const int height = GetGridStyle().RowHeight;
    table.EnsureVisible(row);
    QTest::mouseClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                      QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    CWnd* contractBox = panel->GetDlgItem(IDC_CONTRACT_EDIT);
    EXPECT_TRUE(WaitUntil([&] { return Upper(TextOf(contractBox).GetString()) == Upper(code); }))
        << "合约 reads " << TextOf(contractBox).GetString() << ", the list " << code;

    // One lot at the counter price: it fills against the replay's offer.
    ASSERT_TRUE(WaitUntil([&] { return panel->Quote().Quote.AskPrice[0] > 1 && panel->Quote().Quote.AskVolume[0] > 0; },
                          120000))
        << "the panel has no offer of " << code;
    Click(panel, CRect(panel->Buttons()[0].m_rect).CenterPoint());
    auto* positions = dynamic_cast<CListCtrl*>(panel->GetDlgItem(IDC_POSITION_LIST));
    ASSERT_NE(positions, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return positions->GetItemCount() == 1; })) << "no position row";
    EXPECT_EQ(std::string(positions->GetItemText(0, 1).GetString()), code);
    auto* messages = static_cast<CListBox*>(panel->GetDlgItem(IDC_MESSAGE_LIST));
    ASSERT_GT(messages->GetCount(), 0);
    CString message;
    messages->GetText(0, message);
    EXPECT_EQ(std::string(message.GetString()).rfind("报单成功:" + code + " 价格:", 0), 0u) << message.GetString();

    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdStop]->m_rect.CenterPoint());
    // Once the replay has stopped, 合约 names the contract the panel trades
    // (the quote list may hand it the live main month) as it trades today:
    // its month of the twelve that start with the current one.
    std::string live;
    EXPECT_TRUE(WaitUntil([&] {
        live = LiveCodeToday(panel->Contract());
        return !live.empty() && Upper(TextOf(contractBox).GetString()) == live &&
               Upper(panel->Contract().Code) == live;
    })) << "合约 reads " << TextOf(contractBox).GetString() << " after the stop for " << panel->Contract().Key
        << ", today " << live;
}

TEST_F(TradeBillReplayScenario, ThePanelTradesTheLiveMarketDuringAndAfterABillReplay)
{
    CDlgTradePanel* panel = nullptr;
    ASSERT_TRUE(LoginAndOpenThePanel(panel) && panel);
    CWnd* contractBox = panel->GetDlgItem(IDC_CONTRACT_EDIT);
    ASSERT_TRUE(WaitUntil([&] { return panel->Contract().Breed != nullptr; })) << "the panel opened on no contract";
    const std::string live = LiveCodeToday(panel->Contract());
    auto namedForToday = [&] {
        return !live.empty() && Upper(TextOf(contractBox).GetString()) == live && Upper(panel->Contract().Code) == live;
    };
    ASSERT_TRUE(WaitUntil(namedForToday)) << "合约 reads " << TextOf(contractBox).GetString() << ", today " << live;

    // A bill of past trades replays in the bill market; the market stays live.
    CWndOrderBackPlay* replay = ReplayFromTheBillMarket();
    ASSERT_NE(replay, nullptr) << "the bill replay did not open";
    ASSERT_TRUE(WaitUntilPlaying(*replay));
    EXPECT_LE(std::llabs(GetTickvault()->GetServerTime(false) - GetTickvault()->GetServerTime(true)), 2)
        << "the market's clock follows the bill";
    EXPECT_TRUE(namedForToday()) << "合约 reads " << TextOf(contractBox).GetString() << " during the bill replay";

    // Back on the quote page the panel trades today's contract.
    ClickPageTab(0);
    EXPECT_TRUE(WaitUntil(namedForToday)) << "合约 reads " << TextOf(contractBox).GetString() << " after it";
}

} // namespace
