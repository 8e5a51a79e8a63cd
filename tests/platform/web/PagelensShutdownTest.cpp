// The end of the user interface with a web page still open: the page and its
// view go before the application object (whose end stops the engine), and
// the program then ends without the engine running under its static objects.
// A program of its own: the application object does not outlive its test.
#include "include/IPagelensView.h"
#include "platform/base/CodePage.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

class CompletionSink : public IBrowserNotify {
public:
    int completes = 0;
    void OnDocumentComplete() override { ++completes; }
    void OnProtocolCommand(const char*) override {}
    void OnBeforeNavigate(const char*) override {}
    void OnTitleChange(const char*) override {}
};

LoopbackResponse Serve(const LoopbackRequest&)
{
    LoopbackResponse res;
    res.headers.push_back("Content-Type: text/html; charset=utf-8");
    res.body = "<html><head><title>Open</title></head><body>open<script>setInterval(function(){}, 10);</script>"
               "</body></html>";
    return res;
}

TEST(PagelensShutdown, AnOpenPageGoesBeforeTheApplicationObject)
{
    // Never destroyed: the engine keeps its connections until it ends.
    static auto* server = new LoopbackHttpServer(Serve);
    // Left to the end of the process as a program's main window may be.
    auto* host = new CWnd;
    ASSERT_TRUE(host->CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
    IPagelensView* view = DLL_CreatePagelens();
    CompletionSink sink;
    view->CreateView(host->m_hWnd, RECT{0, 0, 320, 240}, &sink);
    const std::u16string url = GbkToUtf16(server->base() + "/open.html");
    view->Navigate(url.c_str());
    view->Show(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return sink.completes > 0; }, 30000));

    QPointer<QWebEngineView> engine = uitest::WidgetOf(host)->findChild<QWebEngineView*>();
    ASSERT_TRUE(engine);
    QPointer<QWebEnginePage> page = engine->page();
    bool pageWentFirst = false;
    QObject::connect(page, &QObject::destroyed, [&] { pageWentFirst = QCoreApplication::instance() != nullptr; });

    UiShutdown();
    EXPECT_TRUE(pageWentFirst);
    EXPECT_FALSE(engine);
    EXPECT_FALSE(page);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // The view itself stays usable and does nothing now.
    view->Refresh();
    EXPECT_FALSE(view->CanGoBack());
    DLL_DeletePagelens(view);
    // A second end does nothing.
    UiShutdown();
}

} // namespace
