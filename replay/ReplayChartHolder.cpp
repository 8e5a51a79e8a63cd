#include "replay/ReplayChartHolder.h"

#include "common/ContractKey.h"

namespace {

std::string KeyOf(DC_Contract contract)
{
    return GetContractKey(contract);
}

void DestroyChart(std::unique_ptr<CCChartCtrl>& chart)
{
    if (chart && chart->GetSafeHwnd())
        chart->DestroyWindow();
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

std::unique_ptr<CCChartCtrl> ReplayChartHolder::NewChart(bool visible)
{
    auto chart = std::make_unique<CCChartCtrl>();
    chart->Mode = 2;
    chart->ByDate = 0;
    // A replacing control knows its period before its window exists; a new
    // cell's control gets it once created.
    if (visible)
        chart->SetPeriod(Kind, Count);
    if (m_parent && m_parent->GetSafeHwnd()) {
        const DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
        chart->Create(nullptr, "", style, CRect(0, 0, 0, 0), m_parent, REPLAY_CHART_ID);
    }
    if (!visible)
        chart->SetPeriod(Kind, Count);
    return chart;
}

void ReplayChartHolder::PushBars(std::int64_t time, std::span<const DC_KData> bars)
{
    // The clock went back: the chart must drop the bars it built forward.
    if (time < LastTime)
        Remake();
    m_chart->ReplayClock = time;
    if (IChartBrowser* chart = ChartObject())
        chart->Redraw();
    if (!bars.empty())
        m_chart->SetBars(bars.data(), static_cast<int>(bars.size()));
    LastTime = time;
}

void ReplayChartHolder::SetPeriod(int kind, int count)
{
    if (kind == Kind && count == Count)
        return;
    const bool sameFamily = (Kind == 0) == (kind == 0);
    Kind = kind;
    Count = count;
    if (!sameFamily) {
        ReplaceChart();
        return;
    }
    // The chart object is made for one period: its axis, caption, countdown
    // and drawing file all follow the period it was made with, so it is
    // made again for the new one, as the K-line window does.
    m_chart->SetPeriod(kind, count);
    Remake();
}

// Intraday and K-line charts are different chart kinds: the control is built
// anew in the same place with the same contract.
void ReplayChartHolder::ReplaceChart()
{
    const DC_Contract contract = m_chart->Contract();
    CRect place;
    if (m_chart->GetSafeHwnd()) {
        m_chart->GetWindowRect(&place);
        m_parent->ScreenToClient(&place);
    }
    DestroyChart(m_chart);
    m_chart = NewChart(true);
    m_chart->SetContract(&contract);
    if (m_chart->GetSafeHwnd())
        m_chart->MoveWindow(&place);
    if (Contract.Breed)
        Remake();
    else
        ApplyCellLook();
}

void ReplayChartHolder::SetContract(const DC_Contract& contract)
{
    Contract = contract;
    if (KeyOf(m_chart->Contract()) != KeyOf(contract)) {
        m_chart->SetContract(&contract);
        Remake();
    }
}

// A chart made again starts from the control's settings: what the cell
// chose for itself goes back on.
void ReplayChartHolder::Remake()
{
    m_chart->RecreateChart();
    ApplyCellLook();
}

void ReplayChartHolder::ApplyCellLook()
{
    if (IChartBrowser* chart = ChartObject())
        chart->SetInverted(RedGreen);
}

// The chart's own colour option only: the control keeps its setting.
void ReplayChartHolder::ToggleRedGreen()
{
    RedGreen = !RedGreen;
    if (IChartBrowser* chart = ChartObject())
        chart->SetInverted(RedGreen);
}
