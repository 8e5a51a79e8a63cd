// The contract picker: its tabs, the product and contract lists, the
// multiple-choice selection with its check marks, and single-choice OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QTabBar>
#include <QToolButton>

#include "platform/ui/Screen.h"

#include "platform/ui/ListCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "quotes/DlgSelContract.h"
#include "widgets/MyMessageBox.h"
#include "tests/common/FixedText.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// Each test starts from the same server time and a user block holding only IF2503.
class DlgSelContractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        UserBlockStore::Instance().SetContracts({market.Contract("IF2503")}, USER_BLOCK_NAME);
    }
    // Opens the dialog, runs the steps inside its modal loop, then closes it
    // with the given code unless the steps closed it.
    INT_PTR Run(std::function<void()> steps, int closeWith = IDCANCEL)
    {
        // The steps run inside DoModal's loop. References to `closeWith` and `this` stay valid
        // because DoModal blocks until the lambda has run.
        uitest::RunSoon(
            [&, steps] {
                steps();
                // The dialog is ended only if the steps have not closed it.
                if (dialog.GetSafeHwnd() && dialog.IsWindowVisible())
                    dialog.EndDialog(closeWith);
            },
            50);
        return dialog.DoModal();
    }
    // Returns -1 when the code is not among the products.
    int ProductIndex(const char* code)
    {
        for (size_t i = 0; i < dialog.Breeds.size(); ++i)
            if (std::strcmp(dialog.Breeds[i].Code, code) == 0)
                return static_cast<int>(i);
        return -1;
    }
    int RowOf(const char* code)
    {
        for (size_t i = 0; i < dialog.ShownContracts.size(); ++i)
            if (std::strcmp(dialog.ShownContracts[i].Code, code) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // The CStrings are converted to std::string so a whole vector can be compared at once.
    std::vector<std::string> TabKeys()
    {
        std::vector<std::string> out;
        for (const CString& key : dialog.TabKeys)
            out.push_back(static_cast<const char*>(key));
        return out;
    }

    TestProgramDir dir;
    QuoteMarket market;
    CDlgSelContract dialog;
};

TEST_F(DlgSelContractTest, MultipleChoiceKeepsOneCopyOfEachContractAndMarksItEverywhere)
{
    dialog.PickMode = 1;
    dialog.ShowUserTab = 0;
    dialog.SelectedContracts = {market.Contract("M2505")};
    const INT_PTR result = Run(
        [&] {
            // The exchanges come first, then HOT and MI. There is no USER tab because ShowUserTab
            // is 0.
            EXPECT_EQ(TabKeys(), (std::vector<std::string>{"SHFE", "DCE", "CFFEX", "HOT", "MI"}));
            EXPECT_EQ(dialog.ChosenList()->GetItemCount(), 1);
            EXPECT_EQ(dialog.ChosenList()->GetItemText(0, 0), "豆粕2505");
            // SHFE's products, the contract list empty until one is chosen.
            EXPECT_EQ(dialog.ProductList()->GetItemText(0, 0), "CU 沪铜");
            EXPECT_EQ(dialog.ContractList()->GetItemCount(), 0);

            // One call moves the tab bar and the other fills the lists for tab 3, the main
            // contracts.
            dialog.Tabs()->SetCurSel(3);
            dialog.SelectTab(3);  // main contracts: M2505 is marked
            ASSERT_EQ(dialog.ShownContracts.size(), 4u);
            EXPECT_TRUE(dialog.ShownChecks[static_cast<size_t>(RowOf("M2505"))]);
            // A real check box, the name left as it is; tabs 24 high, at
            // least 60 wide and as wide as their captions need.
            EXPECT_TRUE(dialog.ContractList()->GetCheck(RowOf("M2505")));
            EXPECT_FALSE(dialog.ContractList()->GetCheck(RowOf("CU2501")));
            EXPECT_EQ(dialog.ContractList()->GetItemText(RowOf("M2505"), 0), "豆粕2505");
            CRect tab;
            ASSERT_TRUE(dialog.Tabs()->GetItemRect(0, &tab));
            EXPECT_GE(tab.Width(), 60);
            EXPECT_EQ(tab.Height(), 24);
            EXPECT_FALSE(dialog.ProductList()->IsWindowVisible());

            // Each click on an unchecked row appends its contract in click order.
            dialog.ClickContract(RowOf("CU2501"));
            dialog.ClickContract(RowOf("IF2503"));
            EXPECT_EQ(Codes(dialog.SelectedContracts), (std::vector<std::string>{"M2505", "CU2501", "IF2503"}));
            EXPECT_TRUE(dialog.ContractList()->GetCheck(RowOf("CU2501")));
            dialog.ClickContract(RowOf("CU2501"));  // unchecking removes it
            EXPECT_FALSE(dialog.ContractList()->GetCheck(RowOf("CU2501")));
            EXPECT_EQ(Codes(dialog.SelectedContracts), (std::vector<std::string>{"M2505", "IF2503"}));
            EXPECT_EQ(dialog.ChosenList()->GetItemCount(), 2);

            // M2505 appears again under DCE and is marked there too, because the selection keeps
            // one copy per contract.
            dialog.SelectTab(1);  // DCE: M2505 again
            dialog.ChooseProduct(ProductIndex("M"));
            EXPECT_EQ(Codes(dialog.ShownContracts), std::vector<std::string>{"M2505"});
            EXPECT_TRUE(dialog.ShownChecks[0]);

            // ClearChosen leaves ShownChecks untouched. The first click below only clears that
            // stale mark; the next adds M2505 and the one after removes it.
            dialog.ClearChosen();
            EXPECT_TRUE(dialog.SelectedContracts.empty());
            EXPECT_TRUE(dialog.ShownChecks[0]);  // the mark stays until the next fill
            dialog.ClickContract(0);               // clears the stale mark, removes nothing
            EXPECT_FALSE(dialog.ShownChecks[0]);
            dialog.ClickContract(0);
            dialog.ClickContract(0);
            EXPECT_TRUE(dialog.SelectedContracts.empty());
            // This click adds M2505. RemoveChosen then drops it through the chosen list's selected
            // row, which leaves a stale mark again.
            dialog.ClickContract(0);
            dialog.ChosenList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            dialog.RemoveChosen();
            EXPECT_TRUE(dialog.SelectedContracts.empty());
            dialog.ClickContract(0);  // the stale mark again
            // After the stale mark is cleared, this click adds M2505, which OK returns.
            dialog.ClickContract(0);
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Codes(dialog.SelectedContracts), std::vector<std::string>{"M2505"});
}

// Single choice is the default here. OK with no row selected opens a message box and keeps the
// picker open.
TEST_F(DlgSelContractTest, SingleChoiceAsksForARowBeforeOk)
{
    bool sawMessage = false;
    const INT_PTR result = Run([&] {
        EXPECT_EQ(TabKeys().back(), "USER");
        EXPECT_FALSE(dialog.ChosenList()->IsWindowVisible());
        dialog.ChooseProduct(ProductIndex("AG"));
        // SendMessage blocks inside the message box's own loop, so this queued step is what closes
        // the box.
        uitest::RunSoon(
            [&] {
                if (auto* box = uitest::FindVisible<CMyMessageBox>()) {
                    sawMessage = box->m_strText == "请选择一个合约";
                    box->EndDialog(IDOK);
                }
            },
            150);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(dialog.IsWindowVisible());
        dialog.ContractList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // With row 0 selected, OK chooses AG2502 and ends the dialog, so Run does not end it
        // again.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(sawMessage);
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(dialog.ChosenContract.Code, "AG2502");
}

TEST_F(DlgSelContractTest, AtMostThirtyExchangeTabsAndBlockTabsAlone)
{
    for (int i = 0; i < 30; ++i) {
        DC_Exchange extra;
        std::snprintf(extra.Code, sizeof extra.Code, "X%d", i);
        std::snprintf(extra.Name, sizeof extra.Name, "交易所%d", i);
        market.exchanges.push_back(extra);
    }
    // There are 5 known exchanges plus 30 added, yet only 33 tabs: at most 30 exchange tabs, plus
    // HOT, MI and USER.
    Run([&] { EXPECT_EQ(dialog.TabKeys.size(), 33u); });

    // With no exchanges and the main tabs off, only the user block's tab is left, and it lists
    // IF2503 from SetUp.
    market.exchanges.clear();
    CDlgSelContract bare;
    bare.ShowMainTabs = 0;
    uitest::RunSoon(
        [&] {
            EXPECT_EQ(bare.TabKeys.size(), 1u);
            EXPECT_EQ(Codes(bare.ShownContracts), std::vector<std::string>{"IF2503"});
            bare.EndDialog(IDCANCEL);
        },
        50);
    EXPECT_EQ(bare.DoModal(), IDCANCEL);
}

// However many exchanges the centre lists, the picker lies inside the work
// area and every tab can be brought into view and picked: the tabs that the
// work area's width leaves out are reached with the tab row's arrows.
TEST_F(DlgSelContractTest, EveryTabIsReachableInsideTheWorkArea)
{
    struct Row {
        int exchanges;
        bool allAtOnce;  // every tab in view without scrolling
    };
    // The known exchanges are restored each round, so the total is exactly row.exchanges. With 5,
    // nothing is added.
    const auto known = market.exchanges;
    for (const Row row : {Row{5, true}, Row{30, false}}) {
        SCOPED_TRACE(row.exchanges);
        market.exchanges = known;
        for (int i = static_cast<int>(known.size()); i < row.exchanges; ++i) {
            DC_Exchange extra;
            FormatInto(extra.Code, "X%d", i);
            FormatInto(extra.Name, "交易所%d", i);
            market.exchanges.push_back(extra);
        }
        CDlgSelContract picker;
        auto check = [&] {
            CRect window, work;
            picker.GetWindowRect(&window);
            MONITORINFO monitor{};
            ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(picker.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
            work = monitor.rcWork;
            EXPECT_GE(window.left, work.left);
            EXPECT_GE(window.top, work.top);
            EXPECT_LE(window.right, work.right) << "the picker is " << window.Width() << " wide";
            EXPECT_LE(window.bottom, work.bottom);
            CRect okButton;
            picker.GetDlgItem(IDOK)->GetWindowRect(&okButton);
            EXPECT_LE(okButton.right, window.right);

            CTabCtrl* tabs = picker.Tabs();
            auto* bar = qobject_cast<QTabBar*>(uitest::WidgetOf(tabs));
            ASSERT_NE(bar, nullptr);
            CRect barRect;
            tabs->GetWindowRect(&barRect);
            EXPECT_LE(barRect.right, window.right);
            const int last = tabs->GetItemCount() - 1;
            ASSERT_EQ(last + 1, static_cast<int>(picker.TabKeys.size()));
            // The room the tabs show in: the bar less its visible arrows
            // (at its ends, or both at its right end).
            auto inView = [&](int index) {
                int left = 0, right = bar->width();
                for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
                    if (!arrow->isVisible())
                        continue;
                    // An arrow on the bar's left half narrows the left bound; one on the right
                    // half narrows the right bound.
                    if (arrow->geometry().center().x() < bar->width() / 2)
                        left = std::max(left, arrow->geometry().right() + 1);
                    else
                        right = std::min(right, arrow->geometry().left());
                }
                const QRect tab = bar->tabRect(index);
                // QRect::right() is inclusive, hence the strict comparison with the exclusive
                // right bound.
                return tab.left() >= left && tab.right() < right;
            };
            EXPECT_TRUE(inView(0));
            EXPECT_EQ(inView(last), row.allAtOnce);
            // The user clicks the right arrow until the last tab shows, then picks it.
            for (int clicks = 0; clicks <= last && !inView(last); ++clicks) {
                QToolButton* right = nullptr;
                for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                    if (arrow->isVisible() && arrow->isEnabled() && arrow->arrowType() == Qt::RightArrow)
                        right = arrow;
                if (!right)
                    break;
                right->click();
                uitest::Pump();
            }
            ASSERT_TRUE(inView(last)) << "the last tab cannot be brought into view";
            // Clicking the last tab's centre has to select it through the bar itself.
            uitest::Click(tabs, bar->tabRect(last).center());
            EXPECT_EQ(tabs->GetCurSel(), last);
        };
        uitest::RunSoon(
            [&] {
                check();
                picker.EndDialog(IDCANCEL);
            },
            50);
        EXPECT_EQ(picker.DoModal(), IDCANCEL);
    }
}

}  // namespace
