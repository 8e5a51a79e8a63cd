/*
 * Builds the client inside the benchmark's process against a wqsim simulator, logs in through the
 * real login dialog, and then drives the windows as a user would. Every UI step follows one
 * pattern: queue work onto the event loop with uitest::RunSoon or a click, then pump events with
 * uitest::PumpUntil until a visible condition holds or a timeout passes. LogIn must succeed first,
 * because every other step reaches its pages through m_frame and does nothing without it. Close
 * ends the session. The free functions below the class measure memory from /proc/self/status,
 * mallinfo2 and malloc_info.
 */
#include "bench/ProgramSession.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/DataListener.h"
#include "include/ITickvault.h"
#include "platform/ui/UiApp.h"
#include "quotes/ChartContainer.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "platform/ui/WndCore.h"
#include "shell/DlgLogin.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "shell/ProgramExit.h"
#include "shell/ProgramStart.h"
#include "shell/Updater.h"
#include "shell/WQClientApp.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;

ProgramSession::ProgramSession(const char* marketClock) : m_clock(marketClock)
{
    // An overwrite flag of 0 keeps any value already in the environment, so a caller can still
    // choose another display platform or timezone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

ProgramSession::~ProgramSession() = default;

bool ProgramSession::LogIn()
{
    // The program's assets are copied recursively into the session's own directory, which also
    // serves as XDG_RUNTIME_DIR below, so runs do not share state.
    fs::copy(WQ_ASSETS_DIR, m_dir.path(), fs::copy_options::recursive);
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    // The simulator gets a fixed seed and the session's market clock, so every run sees the same
    // market data.
    if (!m_sim.Start({"--seed", "11", "--clock", m_clock}, 30000)) {
        std::fprintf(stderr, "wqsim did not start: %s\n", WqsimBinary().c_str());
        return false;
    }
    WriteServices(m_sim, m_dir.path(), 10000);
    // Exit and restart are replaced with no-ops so that the program's own end paths cannot end or
    // restart the benchmark process.
    ProgramExitHooks& hooks = GetProgramExitHooks();
    hooks.Exit = [](int) {};
    hooks.Restart = [] { return true; };

    // These are static so they outlive this call, as main's argc and argv would.
    static int argc = 1;
    static char name[] = "WQClient";
    static char* argv[] = {name, nullptr};
    PrepareProgram(argc, argv);
    m_app = std::make_unique<CWQClientApp>();
    // When the centre reports the login's last status, "数据初始化完毕".
    struct ReadyListener : CDataListener {
        // Holds the steady-clock tick count of the first ready status. The compare-exchange only
        // succeeds while the value is still 0, so later reports leave it unchanged.
        std::atomic<std::int64_t> At{0};
        void OnStatus(int code, const char*) override
        {
            std::int64_t none = 0;
            if (code == DC_STATUS_READY)
                At.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
        }
    } ready;
    GetTickvault()->AddListener(&ready);
    bool typed = false;
    // This is queued before InitInstance, which does not return until the login has ended. The
    // typing therefore runs from the event loop that InitInstance pumps.
    uitest::RunSoon([&] {
        CDlgLogin* dlg = nullptr;
        if (!uitest::PumpUntil([&] { return (dlg = uitest::FindVisible<CDlgLogin>()) != nullptr; }, 30000))
            return;
        // A login that never ends must not hang the benchmark.
        uitest::RunSoon([] {
            if (CDlgLogin* still = uitest::FindVisible<CDlgLogin>())
                still->EndDialog(IDCANCEL);
        }, 60000);
        dlg->m_editName.SetWindowText("demo");
        dlg->m_editPassword.SetWindowText("demo");
        typed = true;
        // The timestamp is taken before OnLogin, so LoginClickedAt excludes the typing but
        // includes the whole login.
        m_loginClickedAt = std::chrono::steady_clock::now();
        dlg->OnLogin();
    });
    const BOOL ok = m_app->InitInstance();
    m_frameMadeAt = std::chrono::steady_clock::now();
    GetTickvault()->RemoveListener(&ready);
    // If no ready status ever arrived, At is still 0 and this time point is the steady clock's
    // epoch.
    m_loginReadyAt = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ready.At.load()));
    m_frame = m_app->m_pMainWnd;
    // typed stays false when the dialog did not appear within 30000, and a login that was never
    // typed is counted as a failure.
    if (!ok || !m_frame || !typed ||
        !uitest::PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 30000)) {
        std::fprintf(stderr, "the main frame did not come up\n");
        return false;
    }
    return true;
}

void ProgramSession::Close()
{
    // Does nothing when LogIn never created the app, which also makes a second Close harmless.
    if (!m_app)
        return;
    // The frame is detached from the app and the framework before it is deleted, so neither keeps
    // a pointer to the deleted window.
    AfxSetMainWnd(nullptr);
    m_app->m_pMainWnd = nullptr;
    if (m_frame) {
        m_frame->ShowWindow(SW_HIDE);
        delete m_frame;
        m_frame = nullptr;
    }
    // Lets events queued by the hide and the delete run before ExitInstance tears the services
    // down.
    uitest::Pump(100);
    m_app->ExitInstance();
    ReleaseSingleInstance();
    m_app.reset();
}

bool ProgramSession::OpenFourCharts()
{
    CPageQuote* page = m_frame ? m_frame->m_wndView.GetQuotePage() : nullptr;
    if (!page)
        return false;
    // This is re-evaluated on each use instead of stored, because the split below changes the
    // workspace's panes. at() throws if the current index is outside m_workspaces.
    auto workspace = [page] {
        return dynamic_cast<CWndChartContainer*>(
            page->m_workspaces.at(static_cast<std::size_t>(page->GetCurrentIndex())).second);
    };
    std::vector<DC_Contract> contracts;
    // The loop pushes only in the pass that returns true, so the contracts are collected once.
    // They are the list's first four rows.
    uitest::PumpUntil([&] {
        CChartContainer* pane = workspace() ? workspace()->ActivePane() : nullptr;
        if (!pane || !pane->GridView || pane->GridView->Table.Rows.size() < 4)
            return false;
        for (std::size_t i = 0; i < 4; ++i)
            contracts.push_back(pane->GridView->Table.Rows[i]->Contract);
        return true;
    });
    if (contracts.size() < 4)
        return false;
    // The quote list stays in the first pane; four of the five panes the
    // split adds show the charts.
    CChartContainer* list = workspace()->ActivePane();
    // Two by three makes six panes. The loop below takes the first four panes other than the
    // list's pane, in the order Panes() returns them.
    page->OnSplitLayout(2, 3);
    if (!uitest::PumpUntil([&] { return workspace() && workspace()->Panes().size() >= 6; }))
        return false;
    std::vector<CChartContainer*> panes;
    for (CChartContainer* pane : workspace()->Panes())
        if (pane != list && panes.size() < 4)
            panes.push_back(pane);
    for (std::size_t i = 0; i < 4; ++i) {
        // Chart i is switched to its chart view and shown contract i of the list. The wait below
        // succeeds once every chart holds at least one bar.
        panes[i]->SwitchView(1, false);
        if (panes[i]->ChartView)
            panes[i]->ChartView->SetContract(&contracts[i], true);
        panes[i]->SetContract(&contracts[i]);
    }
    return uitest::PumpUntil([&] {
        for (std::size_t i = 0; i < 4; ++i)
            if (!panes[i]->ChartView || panes[i]->ChartView->KLineChart.HeldBarCount() <= 0)
                return false;
        return true;
    }, 60000);
}

std::vector<DC_Contract> ProgramSession::ListedContracts() const
{
    std::vector<DC_Contract> contracts;
    CPageQuote* page = m_frame ? m_frame->m_wndView.GetQuotePage() : nullptr;
    if (!page)
        return contracts;
    // Stops at the first workspace whose panes yield any rows. Panes without a grid view are
    // skipped, and the result is empty without a frame.
    for (const auto& [name, view] : page->m_workspaces) {
        auto* workspace = dynamic_cast<CWndChartContainer*>(view);
        for (CChartContainer* pane : workspace ? workspace->Panes() : std::vector<CChartContainer*>())
            if (pane->GridView)
                for (const auto& row : pane->GridView->Table.Rows)
                    contracts.push_back(row->Contract);
        if (!contracts.empty())
            break;
    }
    return contracts;
}

void ProgramSession::ClickPageTab(int index)
{
    if (!m_frame)
        return;
    CChildView& view = m_frame->m_wndView;
    // Waits until the tab has been painted, because the click point comes from its rectangle.
    uitest::PumpUntil([&] { return !view.m_rcTabs[index].IsRectEmpty(); });
    const CPoint center = view.m_rcTabs[index].CenterPoint();
    uitest::Click(&view, QPoint(center.x, center.y));
}

bool ProgramSession::OpenUserCentre()
{
    // Page 1 must be the user centre view, or nothing is clicked.
    auto* centre = m_frame ? dynamic_cast<CUserCenterView*>(m_frame->m_wndView.m_pages[1].second) : nullptr;
    if (!centre)
        return false;
    ClickPageTab(1);
    // The account page counts as listed once it is visible and holds at least two check boxes, the
    // two that ReplayFromUserCentre clicks.
    auto listed = [] {
        return AccountPageInstance && AccountPageInstance->IsWindowVisible() &&
               AccountPageInstance->m_list.CheckRects.size() >= 2;
    };
    if (!uitest::PumpUntil(listed, 60000) ||
        !uitest::PumpUntil([centre] { return !centre->m_menuButtons[0].IsRectEmpty(); }))
        return false;
    // The first menu button of the column opens a web page of the platform
    // in a tab of its own; the account page's tab is clicked again after it.
    const int pages = centre->GetPageCount();
    const CPoint menu = centre->m_menuButtons[0].CenterPoint();
    uitest::Click(centre, QPoint(menu.x, menu.y));
    if (!uitest::PumpUntil([&] { return centre->GetPageCount() > pages && centre->GetCurrentTab() == pages; }, 60000))
        return false;
    // Gives the web page time to load before the tab is switched back.
    uitest::Pump(3000);
    uitest::RunSoon([centre] { centre->OnTabSelect(0); });
    return uitest::PumpUntil(listed, 60000);
}

CWnd* ProgramSession::ReplayFromUserCentre()
{
    CWndUserPageMain* page = AccountPageInstance;
    auto* centre = m_frame ? dynamic_cast<CUserCenterView*>(m_frame->m_wndView.m_pages[1].second) : nullptr;
    if (!page || !centre || page->m_list.CheckRects.size() < 2)
        return nullptr;
    // Checks the first two rows' boxes, then clicks the replay button.
    for (int i = 0; i < 2; ++i) {
        const CPoint box = page->m_list.CheckRects[static_cast<std::size_t>(i)].CenterPoint();
        uitest::Click(page, QPoint(box.x, box.y));
    }
    const CPoint button = page->m_replayButton.CenterPoint();
    uitest::Click(page, QPoint(button.x, button.y));
    CWndOrderBackPlay* replay = nullptr;
    const bool shown = uitest::PumpUntil([&] {
        IBillReplayTab* tab = centre->BillReplay();
        replay = tab ? dynamic_cast<CWndOrderBackPlay*>(tab->Window()) : nullptr;
        return replay && replay->IsWindowVisible() && !replay->Slots.empty();
    }, 60000);
    // The replay counts as ready only when its chart manager has a contract and its cache has
    // finished loading. It gets 120000, and nullptr is returned on either timeout.
    if (!shown || !uitest::PumpUntil([&] {
            return replay->ChartManager.HasContract() && !replay->ChartManager.IsCacheLoading();
        }, 120000))
        return nullptr;
    return replay;
}

namespace {

COrderMarketView* BillMarket(CMainFrame* frame)
{
    if (!frame || frame->m_wndView.m_pages.size() < 4)
        return nullptr;
    // The bill market is page 3. nullptr is returned when there are fewer than four pages or the
    // page has another type.
    return dynamic_cast<COrderMarketView*>(frame->m_wndView.m_pages[3].second);
}

}  // namespace

bool ProgramSession::OpenBillReplay(int billId)
{
    COrderMarketView* market = BillMarket(m_frame);
    if (!market)
        return false;
    CString id;
    // The id is formatted as decimal text, for example 42 becomes "42".
    id.Format("%d", billId);
    // From the event loop, as the page's command arrives: what the page hands
    // to deferred deletion is deleted only when handed over from inside an
    // event's handling.
    uitest::RunSoon([market, id] { market->LoadBill(id); });
    // Loaded means exactly two tabs, no load in progress, and trades held by the replay manager.
    return uitest::PumpUntil([&] {
        return market->m_tabs.size() == 2 && !market->m_bLoading &&
               COrderBackPlayManager::GetInstance().HasBillTrades();
    }, 60000);
}

void ProgramSession::CloseBillReplay()
{
    COrderMarketView* market = BillMarket(m_frame);
    if (!market || market->m_tabs.size() != 2)
        return;
    // From the event loop too, as the close mark's click arrives.
    uitest::RunSoon([market] {
        // Checked again inside the lambda, because the tabs can change between queuing and
        // running.
        if (market->m_tabs.size() == 2)
            market->OnTabClose(1);
    });
    // The outcome is not reported: after 30000 this returns whether or not the tab closed.
    uitest::PumpUntil([&] { return market->m_tabs.size() == 1; }, 30000);
}

std::size_t HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes allocated in the arenas and hblkhd counts bytes in separately mapped
    // chunks; their sum is what is held and not yet freed.
    return info.uordblks + info.hblkhd;
}

std::size_t StatusBytes(const char* name)
{
    std::ifstream status("/proc/self/status");
    // The colon makes the match exact, so "VmHWM" cannot match a longer name that starts with it.
    const std::string key = std::string(name) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<std::size_t>(std::strtoull(line.c_str() + key.size(), nullptr, 10)) * 1024;
    return 0;
}

std::size_t ResidentBytes()
{
    return StatusBytes("VmRSS");
}

void RunUnderWindowManager(char** argv, const char* sourceDir)
{
    // The script sets WQ_REAL_WM, so the re-run started below returns here and continues.
    if (std::getenv("WQ_REAL_WM"))
        return;
    const std::string script = std::string(sourceDir) + "/scripts/xvfb-wm";
    std::vector<char*> args;
    // The script receives this executable's real path followed by the original arguments without
    // argv[0]. On success execv replaces the process, so control never returns.
    args.push_back(const_cast<char*>(script.c_str()));
    std::string self = fs::read_symlink("/proc/self/exe").string();
    args.push_back(self.data());
    for (char** a = argv + 1; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execv(script.c_str(), args.data());
    std::perror("cannot start scripts/xvfb-wm");
    // Reached only when execv failed.
    std::exit(2);
}

namespace {

// The value of attr="..." in the element at pos of malloc_info's text.
std::size_t AttributeAt(const std::string& text, std::size_t pos, const char* attr)
{
    // The search is limited to the element's own tag, which ends at the next '>'. If the attribute
    // appears only in a later element, the result is 0.
    const std::size_t end = text.find('>', pos);
    const std::size_t at = text.find(attr, pos);
    if (at == std::string::npos || at > end)
        return 0;
    // For `<total type="fast" count="2" size="4096"/>` with `size="`, strtoull starts after the
    // quote and stops at the closing one, giving 4096.
    return static_cast<std::size_t>(std::strtoull(text.c_str() + at + std::strlen(attr), nullptr, 10));
}

// The free bytes (fast and other bins) and the system bytes of one <heap>
// element of malloc_info's text, between begin and end.
ArenaFigures ReadArena(const std::string& text, std::size_t begin, std::size_t end)
{
    ArenaFigures arena;
    for (const char* type : {"<total type=\"fast\"", "<total type=\"rest\""}) {
        const std::size_t at = text.find(type, begin);
        // find can land in a later heap element, so a match counts only before end. npos is always
        // beyond end.
        if (at < end)
            arena.Free += AttributeAt(text, at, "size=\"");
    }
    const std::size_t system = text.find("<system type=\"current\"", begin);
    if (system < end)
        arena.System = AttributeAt(text, system, "size=\"");
    return arena;
}

}  // namespace

AllocatorFigures ReadAllocatorFigures()
{
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream collects malloc_info's text in memory. With no stream, the figures stay all
    // zero.
    FILE* out = open_memstream(&buffer, &size);
    AllocatorFigures figures;
    if (!out)
        return figures;
    malloc_info(0, out);
    std::fclose(out);
    const std::string text(buffer, size);
    // The text is copied into a std::string first, so the stream's buffer can be freed right away.
    std::free(buffer);
    std::size_t pos = 0;
    bool first = true;
    while ((pos = text.find("<heap nr=", pos)) != std::string::npos) {
        const std::size_t end = text.find("</heap>", pos);
        const ArenaFigures arena = ReadArena(text, pos, end);
        // The first <heap> element is taken as the main arena and every later one goes into
        // Others.
        if (first)
            figures.Main = arena;
        else
            figures.Others.push_back(arena);
        first = false;
        // When no "</heap>" follows, end is npos and the next find from npos ends the loop.
        pos = end;
    }
    // rfind takes the last mmap total in the text, the one after all heap elements.
    const std::size_t mmap = text.rfind("<total type=\"mmap\"");
    if (mmap != std::string::npos)
        figures.Mapped = AttributeAt(text, mmap, "size=\"");
    return figures;
}

std::string AllocatorSummary()
{
    const AllocatorFigures figures = ReadAllocatorFigures();
    ArenaFigures others, largest;
    for (const ArenaFigures& arena : figures.Others) {
        others.System += arena.System;
        others.Free += arena.Free;
        // The largest arena is the one with the most system bytes; free bytes play no part in the
        // choice.
        if (arena.System > largest.System)
            largest = arena;
    }
    // Converts bytes to mebibytes, so 3145728 bytes prints as 3.0.
    auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    char line[256];
    std::snprintf(line, sizeof line,
                  "main arena %.1f MB (%.1f free); %zu other arenas %.1f MB (%.1f free, largest %.1f/%.1f); "
                  "mapped %.1f MB",
                  mb(figures.Main.System), mb(figures.Main.Free), figures.Others.size(), mb(others.System),
                  mb(others.Free), mb(largest.System), mb(largest.Free), mb(figures.Mapped));
    return line;
}
