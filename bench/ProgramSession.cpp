#include "bench/ProgramSession.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/UiApp.h"
#include "quotes/ChartContainer.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/OrderMarketView.h"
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

ProgramSession::~ProgramSession() = default;

bool ProgramSession::LogIn()
{
    fs::copy(WQ_ASSETS_DIR, m_dir.path(), fs::copy_options::recursive);
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    if (!m_sim.Start({"--seed", "11", "--clock", m_clock}, 30000)) {
        std::fprintf(stderr, "wqsim did not start: %s\n", WqsimBinary().c_str());
        return false;
    }
    WriteServices(m_sim, m_dir.path(), 10000);
    ProgramExitHooks& hooks = GetProgramExitHooks();
    hooks.Exit = [](int) {};
    hooks.Restart = [] { return true; };

    static int argc = 1;
    static char name[] = "WQClient";
    static char* argv[] = {name, nullptr};
    PrepareProgram(argc, argv);
    m_app = std::make_unique<CWQClientApp>();
    bool typed = false;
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
        dlg->OnLogin();
    });
    const BOOL ok = m_app->InitInstance();
    m_frame = m_app->m_pMainWnd;
    if (!ok || !m_frame || !typed ||
        !uitest::PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 30000)) {
        std::fprintf(stderr, "the main frame did not come up\n");
        return false;
    }
    return true;
}

void ProgramSession::Close()
{
    if (!m_app)
        return;
    AfxSetMainWnd(nullptr);
    m_app->m_pMainWnd = nullptr;
    if (m_frame) {
        m_frame->ShowWindow(SW_HIDE);
        delete m_frame;
        m_frame = nullptr;
    }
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
    auto workspace = [page] {
        return dynamic_cast<CWndChartContainer*>(
            page->m_workspaces.at(static_cast<std::size_t>(page->GetCurrentIndex())).second);
    };
    std::vector<DC_Contract> contracts;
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
    page->OnSplitLayout(2, 3);
    if (!uitest::PumpUntil([&] { return workspace() && workspace()->Panes().size() >= 6; }))
        return false;
    std::vector<CChartContainer*> panes;
    for (CChartContainer* pane : workspace()->Panes())
        if (pane != list && panes.size() < 4)
            panes.push_back(pane);
    for (std::size_t i = 0; i < 4; ++i) {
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

namespace {

COrderMarketView* BillMarket(CMainFrame* frame)
{
    if (!frame || frame->m_wndView.m_pages.size() < 4)
        return nullptr;
    return dynamic_cast<COrderMarketView*>(frame->m_wndView.m_pages[3].second);
}

}  // namespace

bool ProgramSession::OpenBillReplay(int billId)
{
    COrderMarketView* market = BillMarket(m_frame);
    if (!market)
        return false;
    CString id;
    id.Format("%d", billId);
    market->LoadBill(id);
    return uitest::PumpUntil([&] {
        return market->m_tabs.size() == 2 && !market->m_bLoading &&
               COrderBackPlayManager::GetInstance().HasBillTrades();
    }, 60000);
}

void ProgramSession::CloseBillReplay()
{
    if (COrderMarketView* market = BillMarket(m_frame); market && market->m_tabs.size() == 2)
        market->OnTabClose(1);
}

std::size_t HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}
