/*
 * Registers the ranking-page factory and the service-chat action in the main view's links. The new
 * factory wraps whatever CreatePage held before, so other page kinds still reach it.
 */
#include "shell/WebViewLinks.h"

#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "shell/DlgPagelens.h"
#include "shell/MainViewLinks.h"
#include "shell/TabPagelensView.h"
#include "shell/WebBaseUrl.h"

namespace {

constexpr int kUrlBuffer = 1024;

CWnd* CreateRankingPage(CWnd* parent, UINT id)
{
    auto* page = new CBangdanVeiw;
    // Created hidden and empty-sized for the main view to lay out; on failure the page is deleted
    // and the caller gets null.
    if (!page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), parent, id)) {
        delete page;
        return nullptr;
    }
    return page;
}

}  // namespace

CString GetServiceChatUrl()
{
    char buffer[kUrlBuffer] = {};
    GetPrivateProfileString("IP", "serviceurl", "", buffer, kUrlBuffer, GetModuleDir() + "\\config\\login.ini");
    CString url(buffer);
    if (url.Find("http://") != 0 && url.Find("https://") != 0)
        url = GetWebBaseUrl() + "/kvo/nuvora/nuvora.html#/service";
    return url;
}

void InstallWebViewLinks()
{
    MainViewLinks& links = GetMainViewLinks();
    // Captured by value, so the earlier factory stays reachable from the new one.
    auto before = links.CreatePage;
    links.CreatePage = [before](int kind, CWnd* parent, UINT id) -> CWnd* {
        if (kind == kRankingPageKind)
            return CreateRankingPage(parent, id);
        return before ? before(kind, parent, id) : nullptr;
    };
    links.ShowServiceChat = [] { ShowWebDialog("在线客服", GetServiceChatUrl()); };
}
