/*
 * Gives each scenario its own program folder, runtime folder and wqsim process, then builds the
 * application in this process with its exit, restart and system-browser hooks redirected, so the
 * test can count or record them instead. StartApp runs the real start-up while a step queued
 * beforehand drives the login dialog from inside its modal loop. The input helpers turn client
 * points into Qt points and send them through uitest, and the waiting helpers pump the event loop
 * until a condition holds. Message-box answerers are polling timers kept in m_answerers until
 * TearDown. Screenshot paints every visible top-level window, in stacking order, onto one
 * screen-sized picture.
 */
#include "tests/app/AppScenario.h"

#include "widgets/PopupList.h"

#include "include/ITickvault.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "quotes/ChartContainer.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/DlgLogin.h"
#include "shell/MainFrame.h"
#include "widgets/MyMessageBox.h"
#include "shell/PageQuote.h"
#include "shell/ProgramExit.h"
#include "shell/Updater.h"
#include "shell/WQClientApp.h"
#include "tests/app/HangGuard.h"
#include "platform/base/CodePage.h"
#include "tests/app/UrlRecorder.h"
#include "tests/marketdata/WqsimServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

QPoint ToQt(CPoint p)
{
    // Coordinates are copied unchanged: a CWnd's client point is used as its widget's local point.
    return QPoint(p.x, p.y);
}

// The visible top-level windows, bottom first: the main window, then the
// others from the largest to the smallest (bars, pop-ups and dialogs lie on
// top of what they belong to), the running modal dialog last.
std::vector<QWidget*> VisibleTopLevels()
{
    // Only top-level widgets that belong to a window (have a WndCore) are kept; Qt's own
    // top-levels without one are skipped.
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && WndCore::OfWidget(w))
            out.push_back(w);
    CWnd* main = AfxGetMainWnd();
    QWidget* modal = QApplication::activeModalWidget();
    // Sort key is (layer, minus area): layer 0 for the main window, 2 for the running modal, 1 for
    // the rest. For example, an 800x600 bar ranks (1, -480000) and a 200x100 pop-up ranks (1,
    // -20000), so the bar comes first and is painted under the pop-up.
    auto rank = [main, modal](QWidget* w) {
        const bool isMain = main && WndCore::OfWidget(w)->wnd == main;
        const int layer = isMain ? 0 : (w == modal ? 2 : 1);
        return std::make_pair(layer, -static_cast<long long>(w->width()) * w->height());
    };
    // stable_sort keeps Qt's listing order for windows of equal layer and area.
    std::stable_sort(out.begin(), out.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    return out;
}

} // namespace

AppScenario::AppScenario() = default;
AppScenario::~AppScenario() = default;

std::vector<std::string> AppScenario::WqsimOptions() const
{
    return {"--seed", "11", "--clock", "2026-12-14 10:00:00"};
}

void AppScenario::SetUp()
{
    // A fresh folder per test; TearDown destroys it last.
    m_dir = std::make_unique<TestProgramDir>();
    // The program folder holds what the build copies into build/bin.
    fs::copy(WQ_ASSETS_DIR, m_dir->path(), fs::copy_options::recursive);
    // The single-instance lock lives in the runtime folder: one per scenario,
    // so that scenarios running in parallel do not see each other.
    setenv("XDG_RUNTIME_DIR", m_dir->path().c_str(), 1);
    m_sim = std::make_unique<WqsimProcess>();
    // A fatal failure here leaves SetUp before the application exists; TearDown then finds m_app
    // empty, takes no picture and skips EndApp's work.
    ASSERT_TRUE(m_sim->Start(WqsimOptions(), kWaitMs)) << "wqsim did not start: " << WqsimBinary();
    WriteServices(*m_sim, m_dir->path(), 10000);

    ProgramExitHooks& hooks = GetProgramExitHooks();
    // The program's exit and restart only bump the counters; Restart answers true, so the program
    // goes on as if the restart had worked.
    hooks.Exit = [this](int) { ++m_exits; };
    hooks.Restart = [this] {
        ++m_restarts;
        return true;
    };
    m_urls = std::make_unique<UrlRecorder>();
    // QDesktopServices now calls the recorder's Open slot for every http and https address instead
    // of opening a browser.
    QDesktopServices::setUrlHandler("http", m_urls.get(), "Open");
    QDesktopServices::setUrlHandler("https", m_urls.get(), "Open");
    // Only constructed here: InitInstance runs in StartApp, so a scenario can still set things up
    // before start-up.
    m_app = std::make_unique<CWQClientApp>();
    // When a modal window stays unanswered, the guard gets a picture named
    // "<Suite>.<Test>.Unanswered" and a failure naming the window's text, converted from GBK for
    // the log.
    m_hangGuard = std::make_unique<HangGuard>(
        [this](const std::string& modal) {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            Screenshot(std::string(info->test_suite_name()) + "." + info->name() + ".Unanswered");
            ADD_FAILURE() << "a modal window stayed open unanswered for " << kUnansweredModalMs / 1000
                          << " s and is closed now: " << GbkToUtf8(modal);
        },
        kUnansweredModalMs, kStuckInterfaceMs);
}

void AppScenario::TearDown()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The picture needs the application's windows, so it is taken before anything is torn down.
    if (m_app)
        Screenshot(std::string(info->test_suite_name()) + "." + info->name());
    // Destroying the timers stops any answerer still polling, so none acts on windows that EndApp
    // is removing.
    m_answerers.clear();
    EndApp();
    // Restores the default hooks, so nothing outside the scenario keeps calling into this fixture.
    GetProgramExitHooks() = ProgramExitHooks();
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    m_urls.reset();
    m_hangGuard.reset();
    m_sim.reset();
    m_dir.reset();
}

void AppScenario::EndApp()
{
    if (!m_app)
        return;
    // Modal loops still running (a message box the scenario left open) end
    // with the windows they belong to.
    if (CMainFrame* frame = MainFrame()) {
        // The main-window pointers are cleared before the frame is deleted, so no code reaches the
        // deleted frame through AfxGetMainWnd or m_pMainWnd.
        AfxSetMainWnd(nullptr);
        m_app->m_pMainWnd = nullptr;
        frame->ShowWindow(SW_HIDE);
        delete frame;
    }
    // Windows that outlive the frame (dialogs, pop-ups) are hidden, and their pending events are
    // handled before the exit work runs.
    for (QWidget* w : VisibleTopLevels())
        w->hide();
    Settle();
    // ExitInstance only runs when InitInstance was entered; m_started is set just before that
    // call.
    if (m_started)
        m_app->ExitInstance();
    ReleaseSingleInstance();
    m_app.reset();
}

// Unlike EndApp, no frame is deleted here and the user interface is shut down. m_app is empty
// afterwards, so TearDown's EndApp returns at once.
void AppScenario::EndAsMainDoes()
{
    m_answerers.clear();
    if (!m_app)
        return;
    if (m_started)
        m_app->ExitInstance();
    ReleaseSingleInstance();
    m_app.reset();
    UiShutdown();
}

bool AppScenario::StartApp(const std::function<void(CDlgLogin&)>& atLogin)
{
    bool ran = false;
    // The dialog while start-up runs it; the bound below must not reach a
    // dialog that is gone.
    auto running = std::make_shared<CDlgLogin*>(nullptr);
    // Queued before InitInstance, the step runs from the login dialog's modal loop; WaitUntil
    // pumps that loop until the dialog is visible.
    RunSoon([this, atLogin, &ran, running] {
        CDlgLogin* dlg = nullptr;
        if (!WaitUntil([&] { return (dlg = FindVisible<CDlgLogin>()) != nullptr; })) {
            ADD_FAILURE() << "the login dialog did not show";
            return;
        }
        ran = true;
        *running = dlg;
        // A scenario that leaves the dialog open must not hang the test.
        RunSoon([running] {
            // The delayed cancel goes through the shared slot: once InitInstance has returned the
            // slot is null, so a timer that fires later touches no dialog.
            if (*running && (*running)->GetSafeHwnd())
                (*running)->EndDialog(IDCANCEL);
        }, kWaitMs);
        atLogin(*dlg);
    });
    // Set before start-up, so a start-up that fails partway still gets its ExitInstance in EndApp.
    m_started = true;
    // Blocks in the login dialog's modal loop and returns when start-up is over; the slot is
    // emptied right after.
    const BOOL ok = m_app->InitInstance();
    *running = nullptr;
    EXPECT_TRUE(ran) << "the login step never ran";
    // Start-up reports success and the main frame exists; the frame's visibility is checked by
    // LoginAsDemo.
    return ok && MainFrame() != nullptr;
}

void AppScenario::TypeLogin(CDlgLogin& dlg, const QString& name, const QString& password)
{
    // Each edit is clicked before typing, so it has the focus that the typed keys go to.
    ClickCenter(&dlg.m_editName);
    TypeText(&dlg.m_editName, name);
    ClickCenter(&dlg.m_editPassword);
    TypeText(&dlg.m_editPassword, password);
    ClickCenter(&dlg.m_btnLogin);
}

void AppScenario::LoginAsDemo()
{
    const bool started = StartApp([this](CDlgLogin& dlg) { TypeLogin(dlg, "demo", "demo"); });
    ASSERT_TRUE(started) << "the main frame did not come up";
    ASSERT_TRUE(WaitUntil([this] { return MainFrame() && MainFrame()->IsWindowVisible(); }))
        << "the main frame did not show";
}

CMainFrame* AppScenario::MainFrame() const
{
    // Null before SetUp, after EndApp and after EndAsMainDoes.
    return m_app ? m_app->m_pMainWnd : nullptr;
}

CChildView& AppScenario::MainView() const
{
    // Only valid while a main frame exists, that is, after a successful login.
    return MainFrame()->m_wndView;
}

namespace {

CWndChartContainer* CurrentWorkspace(CChildView& view)
{
    CPageQuote* page = view.GetQuotePage();
    // The page's current index picks the workspace; .at throws for an index out of range, and a
    // workspace of another type gives null.
    return page ? dynamic_cast<CWndChartContainer*>(
                      page->m_workspaces.at(static_cast<size_t>(page->GetCurrentIndex())).second)
                : nullptr;
}

}  // namespace

CWndChartContainer& AppScenario::Workspace() const
{
    CWndChartContainer* ws = CurrentWorkspace(MainView());
    // Throwing rather than returning null: the reference type leaves no way to report absence.
    if (!ws)
        throw std::runtime_error("the quote page shows no workspace");
    return *ws;
}

CChartContainer* AppScenario::ActivePane() const
{
    CWndChartContainer* ws = CurrentWorkspace(MainView());
    return ws ? ws->ActivePane() : nullptr;
}

CChartContainer* AppScenario::LoginToTheQuoteList(int rows)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        // Strictly more than rows: for rows 20, the table needs 21 rows.
        return pane && pane->GridView && pane->GridView->Table.RowCount() > rows;
    }));
    return pane;
}

CWndUserPageMain* AppScenario::OpenAccountPage()
{
    ClickPageTab(1);
    // Up to 60 s, twice kWaitMs. Both the painted row rects and the note column must be non-empty,
    // since scenarios click at their centres.
    const bool listed = WaitUntil([] {
        return AccountPageInstance && AccountPageInstance->IsWindowVisible() &&
               !AccountPageInstance->m_list.CheckRects.empty() && !AccountPageInstance->m_list.NoteColumn.IsRectEmpty();
    }, 60000);
    return listed ? AccountPageInstance : nullptr;
}

void AppScenario::Click(CWnd* wnd, CPoint clientPoint)
{
    // A window without a widget would take no input; the test fails here instead of clicking
    // nothing.
    ASSERT_NE(uitest::WidgetOf(wnd), nullptr) << "no window to click";
    uitest::Click(wnd, ToQt(clientPoint));
}

void AppScenario::Click(HWND wnd, CPoint clientPoint)
{
    // Maps the handle back to its CWnd through the window core, then clicks as for a CWnd.
    WndCore* core = WndCore::Find(wnd);
    ASSERT_TRUE(core && core->wnd) << "no window to click";
    Click(core->wnd, clientPoint);
}

void AppScenario::DoubleClick(CWnd* wnd, CPoint clientPoint)
{
    QWidget* widget = uitest::WidgetOf(wnd);
    ASSERT_NE(widget, nullptr) << "no window to double-click";
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, ToQt(clientPoint));
}

void AppScenario::ClickCenter(CWnd* wnd)
{
    CRect rc;
    wnd->GetClientRect(&rc);
    Click(wnd, rc.CenterPoint());
}

void AppScenario::ClickScreen(CPoint screenPoint)
{
    // The top-most window under the point; its client coordinates are computed in place by
    // ScreenToClient.
    HWND target = WindowFromPoint(screenPoint);
    ASSERT_NE(target, nullptr) << "no window at " << screenPoint.x << "," << screenPoint.y;
    CPoint client = screenPoint;
    ScreenToClient(target, &client);
    Click(target, client);
}

void AppScenario::Key(CWnd* wnd, int qtKey, const QString& text)
{
    ASSERT_NE(uitest::WidgetOf(wnd), nullptr) << "no window for the key";
    uitest::Key(wnd, qtKey, text);
}

void AppScenario::Key(int qtKey, const QString& text)
{
    // Keys without a window go to the one that has the focus at the time of the call.
    WndCore* core = WndCore::Find(GetFocus());
    ASSERT_TRUE(core && core->wnd) << "no window has the focus";
    Key(core->wnd, qtKey, text);
}

void AppScenario::TypeText(CWnd* wnd, const QString& text)
{
    ASSERT_NE(uitest::WidgetOf(wnd), nullptr) << "no window to type into";
    uitest::TypeText(wnd, text);
}

void AppScenario::ClickPageTab(int index)
{
    // The tab rect stays empty until the side bar has painted, so a click sent earlier would miss.
    ASSERT_TRUE(WaitUntil([&] { return !MainView().m_rcTabs[index].IsRectEmpty(); })) << "no page tab " << index;
    Click(&MainView(), MainView().m_rcTabs[index].CenterPoint());
}

void AppScenario::ClickSideEntry(int entry)
{
    ASSERT_TRUE(WaitUntil([&] { return !MainView().m_rcEntries[entry].IsRectEmpty(); })) << "no side entry " << entry;
    Click(&MainView(), MainView().m_rcEntries[entry].CenterPoint());
}

bool AppScenario::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return uitest::PumpUntil(condition, timeoutMs);
}

void AppScenario::Settle()
{
    // A zero time-out: only the events already queued are handled.
    uitest::Pump(0);
}

void AppScenario::RunSoon(std::function<void()> step, int delayMs)
{
    uitest::RunSoon(std::move(step), delayMs);
}

void AppScenario::DropList(CWnd* owner, const CRect& box, const std::function<void(CPopupList&)>& use)
{
    // Queued before the click that starts the popup's modal loop. It waits until the last entry's
    // rect is painted, so a click on any entry lands.
    RunSoon([&] {
        CPopupList* list = nullptr;
        if (!WaitUntil([&] {
                list = FindVisible<CPopupList>();
                return list && !list->m_items.empty() && !list->m_items.back().rect.IsRectEmpty();
            }))
            return;
        use(*list);
    });
    Click(owner, box.CenterPoint());
}

bool AppScenario::PickFromDroppedList(CWnd* owner, const CRect& box, const char* text)
{
    bool picked = false;
    DropList(owner, box, [&](CPopupList& list) {
        // Entries match only on exactly equal text; when none matches, the list is cancelled and
        // false comes back.
        for (const auto& item : list.m_items)
            if (item.text == text) {
                Click(&list, item.rect.CenterPoint());
                picked = true;
                return;
            }
        list.EndDialog(IDCANCEL);
    });
    return picked;
}

void AppScenario::RunWhenShown(std::function<bool()> shown, std::function<void()> step, const std::string& what,
                               int timeoutMs)
{
    // A polling timer rather than a waiting step: a timer also fires inside
    // the window's own modal loop, wherever the scenario waits when it opens.
    auto timer = std::make_unique<QTimer>();
    QTimer* poll = timer.get();
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Each tick checks shown(); the timer stops before the step, so the step runs at most once.
    // After the time-out it stops with a failure, and the timer object stays in m_answerers until
    // TearDown.
    QObject::connect(poll, &QTimer::timeout, [poll, started, shown, step, what, timeoutMs] {
        if (!shown()) {
            if (started->elapsed() > timeoutMs) {
                poll->stop();
                ADD_FAILURE() << "no " << what << " showed";
            }
            return;
        }
        poll->stop();
        step();
    });
    // Polls every 20 ms.
    poll->start(20);
    m_answerers.push_back(std::move(timer));
}

void AppScenario::AnswerNextMessageBox(int buttonId, CString* text, int timeoutMs, std::function<void()> atShow)
{
    auto ready = [] {
        CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
        // Ready only once the first button's rect is painted, so the click below has a target.
        return box && !box->m_buttons.empty() && !box->m_buttons.front().rect.IsRectEmpty();
    };
    RunWhenShown(ready, [this, buttonId, text, atShow] {
        CMyMessageBox* box = FindVisible<CMyMessageBox>();
        // The text is read before atShow and the click, while the box still holds it. atShow can
        // register the answerer for a box that the click will open.
        if (text)
            *text = box->m_strText;
        if (atShow)
            atShow();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Screenshot(std::string(info->test_suite_name()) + "." + info->name() + ".MessageBox");
        for (const CMyMessageBox::ButtonInfo& button : box->m_buttons) {
            if (button.id == buttonId) {
                Click(box, button.rect.CenterPoint());
                return;
            }
        }
        // No button with that id: the box stays open, and HangGuard closes it later.
        ADD_FAILURE() << "the message box has no button " << buttonId;
    }, "message box", timeoutMs);
}

CWnd* AppScenario::FindVisibleWindow(const std::function<bool(CWnd*)>& match) const
{
    return uitest::FindVisibleWindow(match);
}

CString AppScenario::TextOf(const CWnd* wnd)
{
    CString text;
    // Empty text for null or destroyed windows; ScreenRect likewise gives an empty rect.
    if (wnd && wnd->GetSafeHwnd())
        wnd->GetWindowText(text);
    return text;
}

CRect AppScenario::ScreenRect(const CWnd* wnd)
{
    CRect rc;
    if (wnd && wnd->GetSafeHwnd())
        wnd->GetWindowRect(&rc);
    return rc;
}

QVariant AppScenario::RunPageScript(CWnd* window, const QString& script, int timeoutMs)
{
    QWidget* widget = uitest::WidgetOf(window);
    // Uses the first embedded browser view found under the window's widget.
    QWebEngineView* view = widget ? widget->findChild<QWebEngineView*>() : nullptr;
    if (!view)
        return QVariant();
    // Shared so that a result arriving after the time-out writes into live storage rather than
    // into this returned frame; an invalid QVariant means no view or no answer in time.
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    view->page()->runJavaScript(script, [result](const QVariant& value) { *result = {true, value}; });
    WaitUntil([&] { return result->first; }, timeoutMs);
    return result->second;
}

const QStringList& AppScenario::OpenedUrls() const
{
    return m_urls->urls;
}

std::string AppScenario::Screenshot(const std::string& name)
{
    // Without a primary screen the picture is 1920x1080; parts no window covers stay dark grey.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                       : QRect(0, 0, 1920, 1080);
    QImage picture(screen.size(), QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    for (QWidget* w : VisibleTopLevels()) {
        WndCore* core = WndCore::OfWidget(w);
        const UiImage image = GrabWindow(core->hwnd);
        if (image.width <= 0 || image.height <= 0)
            continue;
        // Wraps the grabbed pixels without copying them, 4 bytes per pixel: a 300-pixel-wide
        // window has rows of 1200 bytes.
        const QImage part(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                          image.width * 4, QImage::Format_ARGB32);
        CRect rc;
        ::GetWindowRect(core->hwnd, &rc);
        // Screen positions are shifted by the screen's top-left: a window at (100, 50) on a screen
        // starting at (0, 0) is drawn at (100, 50).
        painter.drawImage(QPoint(rc.left, rc.top) - screen.topLeft(), part);
        // Web pages render themselves: their pictures go on top.
        for (QWebEngineView* view : w->findChildren<QWebEngineView*>()) {
            if (view->isVisible() && view->width() > 0 && view->height() > 0)
                painter.drawPixmap(view->mapToGlobal(QPoint(0, 0)) - screen.topLeft(), view->grab());
        }
    }
    painter.end();
    const fs::path folder = fs::path(WQ_SCREENS_DIR) / "app";
    std::error_code ec;
    // A folder that cannot be made is ignored here; the save below then fails the expectation.
    fs::create_directories(folder, ec);
    const std::string path = (folder / (name + ".png")).string();
    // Kept for people to look at: the fastest compression (quality 80 is
    // zlib's level 1) takes about half the default's time per picture.
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG", 80)) << path;
    // The path comes back even when the save failed.
    return path;
}

std::string AppScenario::Control(const std::string& pathAndQuery)
{
    return ControlWqsim(*m_sim, pathAndQuery);
}
