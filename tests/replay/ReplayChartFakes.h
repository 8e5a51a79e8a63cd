// A stand-in for the chart control of the replay cells: a plain child window
// that records what the replay code asks of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/ContractKey.h"
#include "platform/ui/Dc.h"
#include "replay/ReplayChart.h"

class FakeReplayChart : public CWnd, public IReplayChart {
public:
    ~FakeReplayChart() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    void SetMode(int m, int d) override
    {
        mode = m;
        byDate = d;
    }
    bool SetPeriod(int k, int c) override
    {
        kind = k;
        count = c;
        return true;
    }
    bool Create(CWnd* parent, UINT id, bool visible) override
    {
        createdVisible = visible;
        return CWnd::Create(nullptr, "chart", WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, 0, 10, 10), parent, id);
    }
    void SetContract(const DC_Contract* c) override { contract = *c; }
    DC_Contract GetContract() const override { return contract; }
    void RecreateChart() override { ++recreated; }
    void SetReplayClock(std::int64_t t) override { clock = t; }
    void Redraw() override { ++redraws; }
    void SetBars(const DC_KData* b, int n) override { bars.assign(b, b + n); }
    void SetRedGreenBars(bool on) override { redGreen = on; }
    void GetVisibleRange(int* f, int* l) override
    {
        *f = first;
        *l = last;
    }
    void SetVisibleRange(int f, int l) override
    {
        first = f;
        last = l;
    }
    void DoCommand(int id) override { commands.push_back(id); }
    CWnd* Window() override { return this; }

    int mode = -1, byDate = -1, kind = -1, count = -1;
    bool createdVisible = false;
    DC_Contract contract;
    int recreated = 0, redraws = 0;
    std::int64_t clock = 0;
    std::vector<DC_KData> bars;
    bool redGreen = false;
    int first = 0, last = 0;
    std::vector<int> commands;

protected:
    // A dark cell naming its period, so screenshots show the grid.
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(8, 12, 20));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(120, 130, 150));
        CString text;
        text.Format("chart %d,%d", kind, count);
        dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

// Installs a factory of fake charts for the life of the object.
struct FakeChartFactoryScope {
    FakeChartFactoryScope()
    {
        ReplayChartMaker() = [this] {
            auto chart = std::make_unique<FakeReplayChart>();
            made.push_back(chart.get());
            return std::unique_ptr<IReplayChart>(std::move(chart));
        };
    }
    ~FakeChartFactoryScope() { ReplayChartMaker() = nullptr; }
    std::vector<FakeReplayChart*> made;  // not owned; the cells delete them
};
