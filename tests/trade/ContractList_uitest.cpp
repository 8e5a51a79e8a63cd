/*
 * Tests the contract picker dialog against a fake trade centre holding 43 contracts on two
 * exchanges. Each test opens the dialog with Open and then drives it through Filter calls,
 * synthesized key-down messages or mouse presses. It then checks the shown codes, the selection,
 * the first visible row and the keys the recording panel received. Choosing a row passes its key
 * to the panel and destroys the window. Escape, or Enter on an empty list, only destroys it.
 */
#include "trade/DlgContractList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/draw/FontCache.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/trade/TradeCentre.h"
#include "trade/TradeResources.h"

namespace {

// Stands in for the trade panel: only SetContract acts, appending each key it gets, with a null
// key stored as "(null)".
class RecordingPanel : public ITradePanel {
public:
    void Move(int, int, int, int) override {}
    void Create(HWND) override {}
    void Close() override {}
    void SetContract(const char* key) override { keys.push_back(key ? key : "(null)"); }
    void ResetAccount() override {}
    std::vector<std::string> keys;
};

// Row height the tests assume: the pixel width of the sample text in the app font. The click and
// paint tests place points by it.
int RowHeight()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(GetAppFont(105, 600));
    return dc.GetTextExtent("螺纹", 4).cx;
}

class ContractListTest : public ::testing::Test, public TradeFixture {
protected:
    ContractListTest()
    {
        DC_Exchange shfe;
        std::snprintf(shfe.Code, sizeof(shfe.Code), "SHFE");
        DC_Exchange dce;
        std::snprintf(dce.Code, sizeof(dce.Code), "DCE");
        centre.exchanges = {shfe, dce};
        // SHFE gets "MI", months 1901 to 1940 and ru1905, 42 contracts; DCE adds i1909, making the
        // 43 AllContracts reports.
        std::vector<DC_Contract>& shfeList = centre.contracts["SHFE"];
        shfeList.push_back(centre.Contract("MI"));
        for (int i = 1; i <= 40; ++i) {
            char month[8];
            std::snprintf(month, sizeof(month), "%d", 1900 + i);
            shfeList.push_back(centre.Contract(month));
        }
        DC_Contract ru = centre.Contract("1905");
        std::snprintf(ru.Code, sizeof(ru.Code), "ru1905");
        shfeList.push_back(ru);
        DC_Contract iron = centre.Contract("1909");
        std::snprintf(iron.Code, sizeof(iron.Code), "i1909");
        std::snprintf(iron.Key, sizeof(iron.Key), "DCE i 1909");
        centre.contracts["DCE"] = {iron};
        list.m_pPanel = &panel;
    }
    ~ContractListTest() override
    {
        // Tests that choose or escape end with the window already destroyed, so only an open one
        // is destroyed here.
        if (list.m_hWnd)
            list.DestroyWindow();
    }
    void Open()
    {
        ASSERT_TRUE(list.Create(IDD_CONTRACT_LIST, nullptr));
        list.KillTimer(1);  // the tests hold no keyboard focus
    }
    // Feeds WM_KEYDOWN straight to PreTranslateMessage without a message loop. TRUE means the list
    // took the key; FALSE means it goes on to the dialog.
    BOOL Key(UINT key)
    {
        MSG msg{};
        msg.hwnd = list.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return list.PreTranslateMessage(&msg);
    }
    std::vector<std::string> ShownCodes()
    {
        std::vector<std::string> codes;
        for (const DC_Contract& c : list.Shown())
            codes.push_back(c.Code);
        return codes;
    }

    RecordingPanel panel;
    CDlgContractList list;
};

TEST_F(ContractListTest, LoadsEveryExchangeAndFiltersByCodePrefix)
{
    Open();
    EXPECT_EQ(list.AllContracts().size(), 43u);
    list.Filter("RB");
    std::vector<std::string> codes = ShownCodes();
    // "RB" matches the lowercase rb codes, so the prefix test ignores case; 41 codes match but
    // only 31 are shown.
    ASSERT_EQ(codes.size(), 31u) << "one more than thirty";
    EXPECT_EQ(codes[0], "rbMI");
    EXPECT_EQ(codes[1], "rb1901");
    EXPECT_EQ(codes[30], "rb1930");
    list.Filter("i");
    EXPECT_EQ(ShownCodes(), std::vector<std::string>{"i1909"});
    // "r" matches 42 codes and "" all 43, both capped at 31.
    list.Filter("r");
    EXPECT_EQ(ShownCodes().size(), 31u);
    list.Filter("ru");
    EXPECT_EQ(ShownCodes(), std::vector<std::string>{"ru1905"});
    list.Filter("");
    EXPECT_EQ(ShownCodes().size(), 31u);
}

TEST_F(ContractListTest, ArrowKeysMoveTheSelectionAndScroll)
{
    Open();
    list.Filter("rb");
    // The first row moves only to keep the selection visible. With five rows, the fifth Down gives
    // first row 1. Down stops at row 30 with first row 30 - 5 + 1 = 26. Up to row 25 makes 25 the
    // first row.
    list.SetVisibleRows(5);
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.FirstRow(), 0);
    for (int i = 0; i < 4; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(list.Selected(), 4);
    EXPECT_EQ(list.FirstRow(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(list.Selected(), 5);
    EXPECT_EQ(list.FirstRow(), 1);
    for (int i = 0; i < 40; ++i)
        list.MoveDown();
    EXPECT_EQ(list.Selected(), 30);
    EXPECT_EQ(list.FirstRow(), 26);
    for (int i = 0; i < 5; ++i)
        list.MoveUp();
    EXPECT_EQ(list.Selected(), 25);
    EXPECT_EQ(list.FirstRow(), 25);

    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(panel.keys, std::vector<std::string>{list.Shown()[25].Key});
    EXPECT_EQ(list.m_hWnd, nullptr);
}

TEST_F(ContractListTest, EmptyListEnterOnlyClosesAndEscapeCloses)
{
    Open();
    // "zz" matches nothing, so the selection stays -1 and Enter calls no panel.
    list.Filter("zz");
    Key(VK_DOWN);
    EXPECT_EQ(list.Selected(), -1);
    Key(VK_RETURN);
    EXPECT_TRUE(panel.keys.empty());
    EXPECT_EQ(list.m_hWnd, nullptr);

    Open();
    list.Filter("rb");
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_TRUE(panel.keys.empty());
    EXPECT_EQ(list.m_hWnd, nullptr);
    EXPECT_FALSE(Key('A')) << "other keys go on to the dialog";
}

TEST_F(ContractListTest, ClickOnARowChoosesItAndBelowTheRowsDoesNothing)
{
    Open();
    list.MoveWindow(0, 0, 160, 200, FALSE);
    list.ShowWindow(SW_SHOWNOACTIVATE);
    list.Filter("rb");
    list.UpdateWindow();
    // Visible rows are counted only after the sized window has painted, so messages are pumped
    // until more than two fit.
    ASSERT_TRUE(uitest::PumpUntil([&] { return list.VisibleRows() > 2; }));
    list.Filter("ru");
    list.UpdateWindow();
    uitest::Pump(50);
    // With only ru1905 shown, y 190 falls below the rows: the press chooses nothing and the list
    // stays open.
    uitest::MousePress(&list, QPoint(40, 190));
    uitest::Pump(20);
    EXPECT_TRUE(panel.keys.empty());
    ASSERT_NE(list.m_hWnd, nullptr);

    list.Filter("rb");
    list.UpdateWindow();
    uitest::Pump(50);
    int h = RowHeight();
    // The press chooses and destroys the list; no release follows.
    uitest::MousePress(&list, QPoint(40, h + h / 2));
    EXPECT_TRUE(uitest::PumpUntil([this] { return !panel.keys.empty(); }));
    EXPECT_EQ(panel.keys, std::vector<std::string>{"SHFE rb 1901"});
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(list.m_hWnd, nullptr);
}

TEST_F(ContractListTest, PaintsTheSelectionAndRowSeparators)
{
    Open();
    list.MoveWindow(0, 0, 160, 200, FALSE);
    list.ShowWindow(SW_SHOWNOACTIVATE);
    list.Filter("rb");
    UiImage image = GrabWindow(list.m_hWnd);
    ASSERT_GT(image.width, 0);
    int rows = list.VisibleRows();
    ASSERT_GT(rows, 2);
    CRect window, client;
    list.GetWindowRect(&window);
    list.GetClientRect(&client);
    list.ClientToScreen(&client);
    // The grab covers the whole window, so client points are shifted by dx and dy.
    int dx = client.left - window.left, dy = client.top - window.top;
    int h = RowHeight();
    EXPECT_EQ(image.ColorAt(dx + 150, dy + h / 2), RGB(200, 200, 255)) << "selected row 0";
    EXPECT_EQ(image.ColorAt(dx + 150, dy + h + h / 2), RGB(255, 255, 255));
    // y 2 * h - 1 is the last pixel of row 1, where its separator is drawn.
    EXPECT_EQ(image.ColorAt(dx + 10, dy + 2 * h - 1), RGB(200, 200, 255)) << "separator under row 1";
    EXPECT_EQ(image.ColorAt(dx + 2, dy + 2 * h - 1), RGB(255, 255, 255)) << "separators start at x 4";
}

TEST_F(ContractListTest, ClosesWhenTheFocusIsElsewhere)
{
    // Unlike Open, this leaves timer 1 running, so the unfocused list destroys itself.
    ASSERT_TRUE(list.Create(IDD_CONTRACT_LIST, nullptr));
    EXPECT_TRUE(uitest::PumpUntil([this] { return list.m_hWnd == nullptr; }));
}

}  // namespace
