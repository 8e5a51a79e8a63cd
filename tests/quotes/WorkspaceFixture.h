// A workspace on a top-level window, fed by a centre that serves bars,
// snapshots, main contracts and ticks; chart objects and info panels are
// recording fakes unless a test asks for the real libraries.
#pragma once

#include <cstring>

#include "common/Paths.h"
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "platform/ui/Input.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/ChartContainer.h"
#include "quotes/GlobalDefaultContract.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "widgets/ShellMessages.h"
#include "tests/quotes/ChartCtrlFixture.h"
#include "tests/quotes/FakeGlancer.h"

// The hot list fixes the order the page-key test steps through, and 120 daily bars feed the K-line
// chart; GetTraces copies all of traces for any contract and returns 0.
class WorkspaceMarket : public BarMarket {
public:
    WorkspaceMarket()
    {
        hot = {Contract("CU2501"), Contract("M2505"), Contract("MA2509"), Contract("IF2503")};
        MakeDailyBars(120);
    }
    int GetTraces(IDataCenterNotify*, std::vector<DC_TraceData>* out, const DC_Contract*) override
    {
        *out = traces;
        return 0;
    }
    std::vector<DC_TraceData> traces;
};

// Records the contract keys handed to the trade panel.
class RecordingTradeSink : public ITradePanelHost {
public:
    // Installed as the ITradePanelHost service only while the object lives.
    RecordingTradeSink() { InstalledService<ITradePanelHost>::Install(this); }
    ~RecordingTradeSink() { InstalledService<ITradePanelHost>::Install(nullptr); }
    void SetContract(CString key) override { keys.push_back(key.GetString()); }
    std::vector<std::string> keys;
};

class TopWindow : public CWnd {
public:
    bool CreateTop(int width, int height)
    {
        // An ownerless popup at the screen origin; returns whether creation worked.
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, width, height), nullptr, 0) != FALSE;
    }
};

class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalDefaultContract() = DC_Contract();
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        // Fakes are installed before the top window exists, so charts and info panels made
        // afterwards use them.
        CCChartCtrl::SetChartFactory(CreateFakeChart, DeleteFakeChart);
        CCXGlancerCtrl::CreatePanel = &FakeGlancer::Make;
        CCXGlancerCtrl::DeletePanel = &FakeGlancer::Delete;
        ASSERT_TRUE(top.CreateTop(1200, 800));
        top.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Workspaces go first, while the fake factories are still installed to delete what they
        // made, then the top window and the market join; only then are the real factories put
        // back.
        for (auto& ws : spaces)
            ws.reset();
        top.DestroyWindow();
        market.Join();
        CCChartCtrl::SetChartFactory(nullptr, nullptr);
        CCXGlancerCtrl::CreatePanel = &DLL_CreateGlancer;
        CCXGlancerCtrl::DeletePanel = &DLL_DeleteGlancer;
        GlobalDefaultContract() = DC_Contract();
    }
    // A workspace filling the top window, with one empty pane.
    CWndChartContainer& NewWorkspace(int width = 1200, int height = 800)
    {
        spaces.push_back(std::make_unique<CWndChartContainer>());
        CWndChartContainer& ws = *spaces.back();
        // EXPECT, not ASSERT, because gtest's fatal asserts need a void function and this one
        // returns a reference.
        EXPECT_TRUE(ws.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &top, 500));
        // ResetSingle leaves one pane, which RecalcLayout then places.
        ws.GetSpliterLayout().ResetSingle();
        ws.RecalcLayout();
        return ws;
    }
    // at() throws std::out_of_range for an index past the panes.
    static CChartContainer* Pane(CWndChartContainer& ws, size_t i) { return ws.Panes().at(i); }
    static FakeChart* ChartOf(CChartContainer* pane)
    {
        // Null when the pane shows no chart view.
        return pane->ChartView ? static_cast<FakeChart*>(pane->ChartView->ActiveChart()->Chart()) : nullptr;
    }

    TestProgramDir programDir;
    WorkspaceMarket market;
    RecordingTradeSink trade;
    TopWindow top;
    std::vector<std::unique_ptr<CWndChartContainer>> spaces;
};
