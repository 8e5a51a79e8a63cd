// Quote windows and workspace tabs as the user meets them: grid fonts chosen
// in the settings change every quote table at once, clicking into the compact
// list's search box keeps the list, Delete drops a favourite only in the
// favourites, a renamed workspace is stored under its new name, and "是"
// followed by a cancelled save keeps the workspace.
#include "tests/app/AppScenario.h"

#include "platform/base/Profile.h"
#include "quotes/ChartContainer.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/GridStyle.h"
#include "quotes/UserBlockStore.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "quotes/WndSimpleQuote.h"
#include "shell/AppResources.h"
#include "shell/AppSettings.h"
#include "shell/ChildView.h"
#include "widgets/CustomToolbar.h"
#include "widgets/DlgInput.h"
#include "widgets/DlgSaveLayout.h"
#include "shell/DlgSetting.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "widgets/ShellResources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class QuoteShellScenario : public AppScenario {
protected:
    CPageQuote& QuotePage() { return *MainView().GetQuotePage(); }
    CWndChartContainer& Workspace(int index)
    {
        return *dynamic_cast<CWndChartContainer*>(QuotePage().m_workspaces[static_cast<size_t>(index)].second);
    }
    // The quote grid of the first workspace's first pane.
    CWndQuoteGird& Grid()
    {
        CChartContainer* pane = Workspace(0).Panes().front();
        return *pane->GridView;
    }
    bool GridHasRows()
    {
        CChartContainer* pane = Workspace(0).Panes().empty() ? nullptr : Workspace(0).Panes().front();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 0;
    }
    // The tab bar's rectangles as its last paint left them.
    CWndTabBar& Tabs()
    {
        CWndTabBar& tabs = QuotePage().m_tabBar;
        CRect client;
        tabs.GetClientRect(&client);
        tabs.LayoutRects(client);
        return tabs;
    }
    void WriteSetting(const char* section, const char* key, const char* value)
    {
        std::filesystem::create_directories(ProgramDir() + "/config");
        WritePrivateProfileString(section, key, value, (ProgramDir() + "/config/setting.ini").c_str());
    }
};

TEST_F(QuoteShellScenario, GridFontsFromTheSettingsReachEveryQuoteTableAtOnce)
{
    // A Latin grid font stored by an earlier run is read at start-up.
    WriteSetting("GridEngFont", "Height", "-15");
    WriteSetting("GridEngFont", "FontName", "Calibri");
    // This process's settings object may predate the scenario's program
    // folder; it reads the folder's file as a fresh start would.
    GetAppSettings()->Load();
    LoginAsDemo();
    ASSERT_TRUE(WaitUntil([&] { return GridHasRows(); }));
    LOGFONT shown = {};
    GetGridStyle().LatinFont.GetLogFont(&shown);
    EXPECT_EQ(shown.lfHeight, -15) << "the stored font is the table's font from the start";
    CQuoteGridCtrl& table = Grid().Table;
    const int unitBefore = GetGridUnitWidth(false);
    const int lastWidthBefore = table.Columns[2].Width;

    // 设置: the user opens the font dialog of the Latin font, types a size
    // of 30 points, presses OK there and 确定 in the settings.
    RunSoon([&] {
        ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgSetting>() != nullptr; }));
        CDlgSetting* dlg = FindVisible<CDlgSetting>();
        RunSoon([&] {
            QFontDialog* fonts = nullptr;
            ASSERT_TRUE(WaitUntil([&] {
                fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                return fonts && fonts->isVisible();
            })) << "the font dialog did not open";
            // Its edits hold the family, the style and the size.
            QLineEdit* size = nullptr;
            for (QLineEdit* edit : fonts->findChildren<QLineEdit*>()) {
                bool number = false;
                edit->text().toInt(&number);
                if (number)
                    size = edit;
            }
            ASSERT_NE(size, nullptr) << "no size box in the font dialog";
            size->setFocus();
            size->selectAll();
            QTest::keyClicks(size, "30");
            QAbstractButton* ok = fonts->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        ClickCenter(dlg->m_quote.GetDlgItem(IDC_QUOTE_LATIN_CHANGE));
        ClickCenter(dlg->GetDlgItem(IDC_SETTING_OK));
    });
    Click(&MainView(), MainView().m_rcEntries[CChildView::kSettings].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgSetting>() == nullptr; }));

    GetGridStyle().LatinFont.GetLogFont(&shown);
    EXPECT_EQ(shown.lfHeight, -40) << "30 points at 96 dots per inch";
    EXPECT_STREQ(shown.lfFaceName, "Calibri") << "only the size was changed";
    EXPECT_GT(GetGridUnitWidth(false), unitBefore);
    EXPECT_GT(table.Columns[2].Width, lastWidthBefore) << "the open table's columns follow the font";
    EXPECT_EQ(GetGridStyle().RowHeight, 2 * GetGridUnitWidth(false));
    EXPECT_EQ(GetPrivateProfileInt("GridEngFont", "Height", 0, (ProgramDir() + "/config/setting.ini").c_str()), -40);
}

TEST_F(QuoteShellScenario, ClickingIntoTheSearchBoxKeepsTheMainContracts)
{
    LoginAsDemo();
    CWndSimpleQuote& list = Workspace(0).SideList;
    // The tab at the workspace's edge brings a collapsed list back.
    if (list.Collapsed) {
        ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgEmptyQuoteBtn>() != nullptr; }));
        ClickCenter(FindVisible<CDlgEmptyQuoteBtn>());
    }
    ASSERT_TRUE(WaitUntil([&] { return list.GetSafeHwnd() && !list.Collapsed && !list.Contracts.empty(); }))
        << "the workspace shows its compact list expanded with the main contracts";
    const size_t shown = list.Contracts.size();
    EXPECT_EQ(TextOf(&list.SearchEdit), "") << "the cue is not text";

    Click(&list.SearchEdit, CPoint(10, 10));
    Settle();
    EXPECT_EQ(list.ListKind, 0) << "a click is no search";
    EXPECT_EQ(list.Contracts.size(), shown);

    TypeText(&list.SearchEdit, "cu");
    ASSERT_TRUE(WaitUntil([&] { return list.ListKind == 2 && !list.Contracts.empty(); }));
    Click(&list, list.MainTabRect.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return list.ListKind == 0; }));
    EXPECT_EQ(list.Contracts.size(), shown);
}

TEST_F(QuoteShellScenario, DeleteDropsAFavouriteOnlyInTheFavouritesList)
{
    LoginAsDemo();
    ASSERT_TRUE(WaitUntil([&] { return GridHasRows(); }));
    CWndQuoteGird& grid = Grid();
    CQuoteGridCtrl& table = grid.Table;
    const DC_Contract first = table.Rows[0]->Contract;
    UserBlockStore::Instance().AddContract(first, USER_BLOCK_NAME);

    // In 国内主力 the selected row is a favourite; Delete must not drop it.
    EXPECT_EQ(grid.BlockName, CString("HOT"));
    Click(&table, CPoint(100, GetGridStyle().RowHeight * 3 / 2));
    ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == 0; }));
    Key(&table, Qt::Key_Delete);
    Settle();
    EXPECT_TRUE(UserBlockStore::Instance().Contains(first, USER_BLOCK_NAME));

    // In 自选 it is the user's list: the user clicks its tab in the block
    // bar, and Delete takes the contract out.
    auto* bar = dynamic_cast<CCustomToolbar*>(grid.BlockBar ? grid.BlockBar->Window() : nullptr);
    ASSERT_NE(bar, nullptr) << "the grid has no block bar";
    CRect barClient;
    bar->GetClientRect(&barClient);
    bar->Layout(barClient);
    const int favourites = bar->FindItem(USER_BLOCK_NAME);
    const auto tab = std::find_if(bar->m_items.begin(), bar->m_items.end(),
                                  [&](const CCustomToolbar::Item& item) { return item.id == favourites; });
    ASSERT_TRUE(tab != bar->m_items.end() && !tab->rect.IsRectEmpty()) << "no 自选 tab to click";
    EXPECT_EQ(tab->text, CString("自选"));
    Click(bar, tab->rect.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return grid.BlockName == CString(USER_BLOCK_NAME) && table.RowCount() > 0; }))
        << "the 自选 tab did not show the favourites";
    Click(&table, CPoint(100, GetGridStyle().RowHeight * 3 / 2));
    Key(&table, Qt::Key_Delete);
    ASSERT_TRUE(WaitUntil([&] { return !UserBlockStore::Instance().Contains(first, USER_BLOCK_NAME); }));
}

TEST_F(QuoteShellScenario, ARenamedWorkspaceIsStoredUnderItsNewName)
{
    WriteSetting("Gernral", "LoadLayout", "1");
    GetAppSettings()->Load();
    LoginAsDemo();
    CWndTabBar& tabs = Tabs();
    RunSoon([&] {
        ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgInput>() != nullptr; }));
        CDlgInput* input = FindVisible<CDlgInput>();
        CWnd* edit = input->GetDlgItem(IDC_EDIT_INPUT);
        edit->SetWindowText("");
        TypeText(edit, QString::fromUtf16(u"螺纹主力"));
        ClickCenter(input->GetDlgItem(IDOK));
    });
    const CPoint tab = tabs.m_tabRects[0].CenterPoint();
    QTest::mouseDClick(uitest::WidgetOf(&tabs), Qt::LeftButton, Qt::NoModifier, QPoint(tab.x, tab.y));
    ASSERT_TRUE(WaitUntil([&] { return tabs.GetTabCaption(0) == "螺纹主力"; }));

    // What closing the program stores holds the new name, not the old one.
    MainFrame()->SaveLayout();
    const std::string bytes = TestProgramDir::ReadFile(ProgramDir() + "/user/layout/frame.lyt");
    EXPECT_NE(bytes.find("螺纹主力"), std::string::npos) << "the new name is in the frame layout";
    EXPECT_EQ(bytes.find("工作区1"), std::string::npos);
}

TEST_F(QuoteShellScenario, YesThenACancelledSaveKeepsTheWorkspace)
{
    LoginAsDemo();
    CWndTabBar& tabs = Tabs();
    Click(&tabs, tabs.m_rcAdd.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return QuotePage().m_workspaces.size() == 2; }));
    QuotePage().OnSplitLayout(2, 2);  // what the layout button's 2X2 picks
    ASSERT_GE(Workspace(1).GetPaneCount(), 2);
    Settle();
    Tabs();

    // "是" in the question, then 取消 in the save dialog that follows it.
    bool asked = false;
    RunSoon([&] {
        ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        asked = box->text() == QString::fromUtf16(u"该工作区即将关闭，是否保存布局?");
        RunSoon([&] {
            ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgSaveLayout>() != nullptr; }));
            ClickCenter(FindVisible<CDlgSaveLayout>()->GetDlgItem(IDCANCEL));
        });
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf16(u"是"))
                b->click();
    });
    Click(&tabs, tabs.m_closeRects[1].CenterPoint());
    EXPECT_TRUE(asked);
    Settle();
    EXPECT_EQ(QuotePage().m_workspaces.size(), 2u) << "cancelling the save keeps the workspace";
    EXPECT_EQ(tabs.GetTabCount(), 2);
}

}  // namespace
