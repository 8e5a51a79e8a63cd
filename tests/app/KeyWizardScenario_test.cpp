// The key wizard belongs to the main frame: opened first in a floating
// frame, it still opens from the quote page after that frame was closed.
#include "tests/app/AppScenario.h"

#include "quotes/DlgKeyWizard.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"

namespace {

using KeyWizardScenario = AppScenario;

bool WizardShows()
{
    return KeyWizardInstance && KeyWizardInstance->GetSafeHwnd() && KeyWizardInstance->IsWindowVisible();
}

TEST_F(KeyWizardScenario, OpensAgainFromTheQuotePageAfterTheFloatingFrameItFirstOpenedInClosed)
{
    LoginAsDemo();
    CPageQuote* page = MainView().GetQuotePage();
    ASSERT_NE(page, nullptr);
    // The bar's marks where it paints them.
    auto layOut = [](CWndTabBar& bar) {
        CRect client;
        bar.GetClientRect(&client);
        bar.LayoutRects(client);
    };
    layOut(page->m_tabBar);
    Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return page->m_workspaces.size() == 2 && page->m_tabBar.m_tabRects.size() == 2; }))
        << page->m_workspaces.size() << " workspaces, " << page->m_tabBar.m_tabRects.size() << " tabs";

    // The second workspace's tab is dragged down off the bar: a floating frame.
    layOut(page->m_tabBar);
    const CPoint tab = page->m_tabBar.m_tabRects[1].CenterPoint();
    uitest::MousePress(&page->m_tabBar, QPoint(tab.x, tab.y));
    uitest::MouseMove(&page->m_tabBar, QPoint(tab.x + 20, tab.y));
    uitest::MouseMove(&page->m_tabBar, QPoint(tab.x + 20, tab.y + 80));
    ASSERT_TRUE(WaitUntil([] { return FloatFrameSet().size() == 1; })) << "no floating frame";
    CDlgFloatFrame* frame = *FloatFrameSet().begin();
    uitest::MouseRelease(&frame->m_page.m_tabBar, QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return frame->IsWindowVisible() && !frame->m_page.m_workspaces.empty(); }));

    // A letter typed in the floating frame's workspace opens the wizard.
    Key(frame->m_page.m_workspaces[0].second, Qt::Key_A, "a");
    ASSERT_TRUE(WaitUntil(WizardShows)) << "the wizard did not open in the floating frame";
    EXPECT_EQ(KeyWizardInstance->GetParent(), MainFrame()) << "the wizard is not the main frame's";
    Screenshot("KeyWizardScenario.InFloatingFrame");
    Key(KeyWizardInstance, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return !WizardShows(); }));

    // The frame's close mark; then a letter on the quote page.
    layOut(frame->m_page.m_tabBar);
    Click(&frame->m_page.m_tabBar, frame->m_page.m_tabBar.m_rcClose.CenterPoint());
    ASSERT_TRUE(WaitUntil([] { return FloatFrameSet().empty(); })) << "the floating frame did not close";
    Key(page->m_workspaces[0].second, Qt::Key_B, "b");
    EXPECT_TRUE(WaitUntil(WizardShows)) << "the wizard did not open again";
}

} // namespace
