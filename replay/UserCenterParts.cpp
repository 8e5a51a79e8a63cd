/*
 * Supplies the shell's web tab and toolbar windows behind IUserCenterParts, along with a
 * process-wide pointer that a test may set. GetUserCenterParts reads that pointer and falls back
 * to the shell's single instance.
 */
#include "replay/UserCenterParts.h"

#include <atomic>

#include "widgets/PagelensToolbar.h"
#include "widgets/WndPagelens.h"

namespace {

// Web tabs and the toolbar from the shell.
class ShellParts : public IUserCenterParts {
public:
    std::unique_ptr<CWnd> CreateWebTab(CWnd* parent, UINT id, IBrowserNotify* sink, const CString& url,
                                       CWndTabBar* bar, int index) override
    {
        auto web = std::make_unique<CWndPagelens>();
        web->m_pSink = sink;
        // A window that fails to create is freed here, and the caller gets null.
        if (!web->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id))
            return nullptr;
        web->m_pTabBar = bar;
        web->m_nTabIndex = index;
        web->Navigate(url);
        return web;
    }
    // Judged by the window's type, so GoBack, Reload and SetWebTabIndex do nothing for any other
    // window.
    bool IsWebTab(CWnd* window) override { return dynamic_cast<CWndPagelens*>(window) != nullptr; }
    void SetWebTabIndex(CWnd* window, int index) override
    {
        if (auto* web = dynamic_cast<CWndPagelens*>(window))
            web->m_nTabIndex = index;
    }
    void GoBack(CWnd* window) override
    {
        if (IPagelensView* view = View(window))
            view->GoBack();
    }
    void Reload(CWnd* window) override
    {
        if (IPagelensView* view = View(window))
            view->Refresh();
    }
    std::unique_ptr<CWnd> CreateToolbar(CWnd* parent, UINT id) override
    {
        auto toolbar = std::make_unique<CPagelensToolbar>();
        if (!toolbar->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id))
            return nullptr;
        return toolbar;
    }

private:
    static IPagelensView* View(CWnd* window)
    {
        auto* web = dynamic_cast<CWndPagelens*>(window);
        // A web tab without a view gives null, and the calls above then do nothing.
        return web ? web->GetView() : nullptr;
    }
};

// Atomic, so setting and reading it from different threads each see a whole pointer.
std::atomic<IUserCenterParts*> g_parts{nullptr};

} // namespace

IUserCenterParts& ShellUserCenterParts()
{
    static ShellParts parts;
    return parts;
}

IUserCenterParts* GetUserCenterParts()
{
    IUserCenterParts* parts = g_parts.load();
    return parts ? parts : &ShellUserCenterParts();
}

void SetUserCenterParts(IUserCenterParts* parts)
{
    g_parts = parts;
}
