// The key wizard: typed characters open it, the list follows the text, and
// Enter hands the chosen contract to the page, whose workspace opens it.
#include <gtest/gtest.h>

#include "quotes/DlgKeyWizard.h"
#include "widgets/PageInterface.h"
#include "tests/quotes/WorkspaceFixture.h"

namespace {

// A quote page stand-in: forwards wizard picks to its workspace.
class WizardPage : public CWnd, public PageInterface {
public:
    void OnKeyWizardItem(const KeyWizardItem& item) override
    {
        picked.push_back(item);
        if (workspace)
            workspace->ApplyWizardItem(item);
    }
    std::vector<KeyWizardItem> picked;
    CWndChartContainer* workspace = nullptr;
};

class DlgKeyWizardTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &top, 700));
        wizard = std::make_unique<CDlgKeyWizard>(&top);
        ASSERT_TRUE(wizard->Create(IDD_KEY_WIZARD, &top));
        wizard->BuildItems();
        wizard->Page = &page;
    }
    void TearDown() override
    {
        wizard.reset();
        page.DestroyWindow();
        WorkspaceFixture::TearDown();
    }
    // A character typed while the page has the focus, as the page routes it.
    void TypeOnPage(char ch)
    {
        MSG msg{};
        msg.hwnd = page.GetSafeHwnd();
        msg.message = WM_CHAR;
        msg.wParam = static_cast<WPARAM>(ch);
        if (!wizard->FilterMessage(&msg))
            page.SendMessage(WM_CHAR, msg.wParam, 0);
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < wizard->List.GetCount(); ++i) {
            CString text;
            wizard->List.GetText(i, text);
            rows.push_back(text.GetString());
        }
        return rows;
    }

    WizardPage page;
    std::unique_ptr<CDlgKeyWizard> wizard;
};

TEST_F(DlgKeyWizardTest, TypingOpensTheWizardAndListsMatches)
{
    EXPECT_FALSE(wizard->IsWindowVisible());
    TypeOnPage('m');
    ASSERT_TRUE(wizard->IsWindowVisible());
    uitest::Pump();
    CString text;
    wizard->Edit.GetWindowText(text);
    EXPECT_EQ(text, CString("m"));
    std::vector<std::string> rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "MA 均线 主图");
    EXPECT_EQ(wizard->List.GetCurSel(), 0);
    CRect own;
    wizard->GetWindowRect(&own);
    top.ScreenToClient(&own);
    EXPECT_EQ(own.right, 1200 - 4);
    EXPECT_EQ(own.bottom, 800 - 34);

    wizard->Edit.SetWindowText("zzz");
    wizard->UpdateList();
    EXPECT_TRUE(Rows().empty());
    MSG enter{wizard->Edit.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(wizard->FilterMessage(&enter));
    EXPECT_TRUE(page.picked.empty()) << "Enter without a match picks nothing";
    EXPECT_FALSE(wizard->IsWindowVisible());
}

TEST_F(DlgKeyWizardTest, EnterOpensTheChosenContractInTheActivePane)
{
    CWndChartContainer& ws = NewWorkspace();
    page.workspace = &ws;
    ws.Layout().SetActivePane(Pane(ws, 0));
    TypeOnPage('c');
    wizard->Edit.SetWindowText("cu2501");
    wizard->UpdateList();
    ASSERT_EQ(Rows().size(), 1u);
    MSG enter{wizard->Edit.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(wizard->FilterMessage(&enter));
    ASSERT_EQ(page.picked.size(), 1u);
    EXPECT_EQ(page.picked[0].Type, KEY_WIZARD_CONTRACT);
    EXPECT_STREQ(page.picked[0].Contract.Code, "CU2501");
    CChartContainer* pane = Pane(ws, 0);
    EXPECT_EQ(pane->ViewKind, 1);
    EXPECT_STREQ(pane->Contract.Code, "CU2501");
    EXPECT_FALSE(wizard->IsWindowVisible());
    ASSERT_FALSE(trade.keys.empty());
    EXPECT_EQ(trade.keys.back(), market.Contract("CU2501").Key);
}

TEST_F(DlgKeyWizardTest, EscapeAndOutsideClicksHideIt)
{
    TypeOnPage('1');
    ASSERT_TRUE(wizard->IsWindowVisible());
    MSG escape{wizard->Edit.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(wizard->FilterMessage(&escape));
    EXPECT_FALSE(wizard->IsWindowVisible());
    TypeOnPage('1');
    MSG click{page.GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(wizard->FilterMessage(&click));
    EXPECT_FALSE(wizard->IsWindowVisible());
}

// The first key may reach a wizard whose entries its build timer has not
// made yet: it lists them all the same.
TEST_F(DlgKeyWizardTest, FirstKeyOfANewWizardListsMatches)
{
    wizard = std::make_unique<CDlgKeyWizard>(&top);
    ASSERT_TRUE(wizard->Create(IDD_KEY_WIZARD, &top));
    wizard->Page = &page;
    TypeOnPage('m');
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Rows().empty(); }));
    EXPECT_EQ(Rows().front(), "MA 均线 主图");
}

// A real click anywhere else in the program hides the wizard; clicks in its
// list keep it.
TEST_F(DlgKeyWizardTest, ClickElsewhereHidesIt)
{
    TypeOnPage('1');
    ASSERT_TRUE(wizard->IsWindowVisible());
    uitest::Click(&wizard->List, QPoint(10, 10));
    EXPECT_TRUE(wizard->IsWindowVisible());
    uitest::Click(&page, QPoint(20, 20));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !wizard->IsWindowVisible(); }));
}

// Up and Down typed in the edit box move the list's selection on from the
// highlighted first row, and the list takes the focus: Down, Enter picks the
// second row.
TEST_F(DlgKeyWizardTest, DownInTheEditMovesToTheSecondRowWhichEnterPicks)
{
    TypeOnPage('m');
    uitest::Pump();
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    ASSERT_EQ(wizard->List.GetCurSel(), 0);
    auto key = [&](CWnd& wnd, WPARAM vk) {
        MSG msg{wnd.GetSafeHwnd(), WM_KEYDOWN, vk, 0, 0, {}};
        return wizard->FilterMessage(&msg);
    };
    EXPECT_TRUE(key(wizard->Edit, VK_UP)) << "the key from the edit box is the list's";
    EXPECT_EQ(wizard->List.GetCurSel(), 0) << "Up on the first row stays there";
    EXPECT_EQ(::GetFocus(), wizard->List.GetSafeHwnd());
    wizard->Edit.SetFocus();
    EXPECT_TRUE(key(wizard->Edit, VK_DOWN));
    EXPECT_EQ(wizard->List.GetCurSel(), 1);
    EXPECT_FALSE(key(wizard->List, VK_DOWN)) << "in the list the key is the list's own";
    EXPECT_TRUE(key(wizard->List, VK_RETURN));
    ASSERT_EQ(page.picked.size(), 1u);
    EXPECT_EQ(std::string(page.picked[0].Display.GetString()), rows[1]);
}

// Down from the edit box on the list's last row keeps that row: Enter then
// opens it, with one match as with several.
TEST_F(DlgKeyWizardTest, DownOnTheLastRowKeepsItForEnter)
{
    CWndChartContainer& ws = NewWorkspace();
    page.workspace = &ws;
    ws.Layout().SetActivePane(Pane(ws, 0));
    auto key = [&](CWnd& wnd, WPARAM vk) {
        MSG msg{wnd.GetSafeHwnd(), WM_KEYDOWN, vk, 0, 0, {}};
        return wizard->FilterMessage(&msg);
    };
    for (const char* typed : {"cu2501", "m"}) {
        SCOPED_TRACE(typed);
        page.picked.clear();
        TypeOnPage(typed[0]);
        wizard->Edit.SetWindowText(typed);
        wizard->UpdateList();
        const std::vector<std::string> rows = Rows();
        ASSERT_FALSE(rows.empty());
        for (std::size_t i = 0; i <= rows.size(); ++i) {
            wizard->Edit.SetFocus();
            EXPECT_TRUE(key(wizard->Edit, VK_DOWN));
        }
        EXPECT_EQ(wizard->List.GetCurSel(), static_cast<int>(rows.size()) - 1);
        EXPECT_TRUE(key(wizard->List, VK_RETURN));
        ASSERT_EQ(page.picked.size(), 1u) << "Enter after Down on the last row opened nothing";
        EXPECT_EQ(std::string(page.picked[0].Display.GetString()), rows.back());
    }
}

// Control characters are keys, not text: Delete (0x7F) and the codes below a
// blank go on to their window and never open the wizard; a letter does.
TEST_F(DlgKeyWizardTest, ControlCharactersNeverOpenIt)
{
    for (const unsigned char ch : {0x7F, 0x01, 0x03, 0x09, 0x0D, 0x1F}) {
        SCOPED_TRACE(static_cast<int>(ch));
        MSG msg{page.GetSafeHwnd(), WM_CHAR, ch, 0, 0, {}};
        EXPECT_FALSE(wizard->FilterMessage(&msg));
        EXPECT_FALSE(wizard->IsWindowVisible());
    }
    TypeOnPage('m');
    EXPECT_TRUE(wizard->IsWindowVisible());
    CString text;
    wizard->Edit.GetWindowText(text);
    EXPECT_EQ(text, CString("m"));
}

}  // namespace
