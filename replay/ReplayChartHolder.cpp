#include "replay/ReplayChartHolder.h"

#include "common/ContractKey.h"

namespace {

std::string KeyOf(DC_Contract contract)
{
    return GetContractKey(contract);
}

void DestroyChart(std::unique_ptr<IReplayChart>& chart)
{
    if (!chart)
        return;
    if (CWnd* wnd = chart->Window(); wnd && wnd->GetSafeHwnd())
        wnd->DestroyWindow();
    chart.reset();
}

} // namespace

ReplayChartHolder::ReplayChartHolder(CWnd* parent, int kind, int count) : Kind(kind), Count(count), m_parent(parent)
{
    m_chart = NewChart(false);
}

ReplayChartHolder::~ReplayChartHolder()
{
    DestroyChart(m_chart);
}

std::unique_ptr<IReplayChart> ReplayChartHolder::NewChart(bool visible)
{
    const ReplayChartFactory& maker = ReplayChartMaker();
    if (!maker)
        return nullptr;
    std::unique_ptr<IReplayChart> chart = maker();
    if (!chart)
        return nullptr;
    chart->SetMode(2, 0);
    // A replacing control knows its period before its window exists; a new
    // cell's control gets it once created.
    if (visible)
        chart->SetPeriod(Kind, Count);
    if (m_parent && m_parent->GetSafeHwnd())
        chart->Create(m_parent, REPLAY_CHART_ID, visible);
    if (!visible)
        chart->SetPeriod(Kind, Count);
    return chart;
}

void ReplayChartHolder::PushBars(std::int64_t time, std::span<const DC_KData> bars)
{
    if (m_chart) {
        // The clock went back: the chart must drop the bars it built forward.
        if (time < LastTime)
            m_chart->RecreateChart();
        m_chart->SetReplayClock(time);
        m_chart->Redraw();
        if (!bars.empty())
            m_chart->SetBars(bars.data(), static_cast<int>(bars.size()));
    }
    LastTime = time;
}

void ReplayChartHolder::SetPeriod(int kind, int count)
{
    if (kind == Kind && count == Count)
        return;
    const bool sameFamily = (Kind == 0) == (kind == 0);
    Kind = kind;
    Count = count;
    if (!m_chart)
        return;
    if (sameFamily) {
        m_chart->SetPeriod(kind, count);
        return;
    }
    ReplaceChart();
}

// Intraday and K-line charts are different chart kinds: the control is built
// anew in the same place with the same contract.
void ReplayChartHolder::ReplaceChart()
{
    const DC_Contract contract = m_chart->GetContract();
    CRect place;
    if (CWnd* wnd = m_chart->Window(); wnd && wnd->GetSafeHwnd()) {
        wnd->GetWindowRect(&place);
        m_parent->ScreenToClient(&place);
    }
    DestroyChart(m_chart);
    m_chart = NewChart(true);
    if (!m_chart)
        return;
    m_chart->SetContract(&contract);
    if (CWnd* wnd = m_chart->Window(); wnd && wnd->GetSafeHwnd())
        wnd->MoveWindow(&place);
    if (Contract.Breed)
        m_chart->RecreateChart();
}

void ReplayChartHolder::SetContract(const DC_Contract& contract)
{
    Contract = contract;
    if (m_chart && KeyOf(m_chart->GetContract()) != KeyOf(contract)) {
        m_chart->SetContract(&contract);
        m_chart->RecreateChart();
    }
}

void ReplayChartHolder::ToggleRedGreen()
{
    RedGreen = !RedGreen;
    if (m_chart)
        m_chart->SetRedGreenBars(RedGreen);
}
