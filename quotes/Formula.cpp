#include "quotes/Formula.h"

#include <algorithm>
#include <limits>

using quotes::SeriesGroup;
using quotes::SeriesLine;

void CFormula::SetCount(unsigned) {}
void CFormula::SetBars(const DC_KData*, unsigned, int) {}
void CFormula::GetResult(SeriesGroup*) {}
CFormula::~CFormula() = default;
bool CFormula::Calc()
{
    return false;
}

namespace {

FormulaBar ToFormulaBar(const DC_KData& bar)
{
    return {bar.Open, bar.High, bar.Low, bar.Close, bar.Volume, bar.OpenInterest};
}

}  // namespace

CBaseFormula::CBaseFormula() = default;

CBaseFormula::~CBaseFormula() = default;

int CBaseFormula::BarCount() const
{
    CScopeLock guard(m_lock);
    return static_cast<int>(m_bars.size());
}

int CBaseFormula::LastCalcIndex() const
{
    CScopeLock guard(m_lock);
    return LastIndex;
}

void CBaseFormula::SetBars(const DC_KData* bars, unsigned count, int)
{
    if (!bars)
        return;
    CScopeLock guard(m_lock);
    const std::size_t held = m_bars.size();
    std::size_t from = 0;
    if (count >= held) {
        // The last held bar may still have been forming: it is refreshed too.
        from = held > 0 ? held - 1 : 0;
        m_bars.resize(from);
    } else {
        m_bars.clear();
        LastIndex = 0;
    }
    // Room for every bar at once, each converted straight into its place.
    m_bars.reserve(count);
    for (const DC_KData* bar = bars + from; bar < bars + count; ++bar)
        m_bars.push_back(ToFormulaBar(*bar));
}

void CBaseFormula::SetCount(unsigned count)
{
    CScopeLock guard(m_lock);
    if (count >= m_bars.size())
        return;
    m_bars.resize(count);
    LastIndex = static_cast<int>(count) - 1;
    for (auto& line : m_work)
        if (line.size() > count)
            line.resize(count);
    for (auto& line : Output.Lines) {
        line->First = std::min<std::size_t>(line->First, count);
        line->Resize(std::min(line->Values.size(), count - line->First));
    }
}

bool CBaseFormula::Calc()
{
    CScopeLock guard(m_lock);
    const int count = static_cast<int>(m_bars.size());
    if (count == 0)
        return false;
    if (LastIndex >= count)
        LastIndex = count - 1;
    // After the bars were cut to none, the next start is the first bar.
    const int start = std::max(LastIndex, 0);
    m_calcStart = static_cast<std::size_t>(start);
    for (auto& line : Output.Lines)
        CoverOutput(*line, m_calcStart);
    if (!CalcBars(start, count))
        return false;
    LastIndex = count - 1;
    return true;
}

bool CBaseFormula::CalcBars(int start, int end)
{
    for (int i = start; i < end; ++i) {
        CurIndex = i;
        LoadCurrentBar(i);
        CalcAt(i);
        if (Abort.load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

void CBaseFormula::CalcAt(int) {}

void CBaseFormula::CoverOutput(SeriesLine& line, std::size_t first) const
{
    if (line.Values.empty()) {
        line.First = first;
    } else if (first < line.First) {
        // Rare (a cut before items not handed over yet): the items move up.
        SeriesLine held;
        held.SwapItems(line);
        const std::size_t shift = line.First - first;
        line.Resize(shift);
        line.CopyItems(held, shift);
        line.First = first;
    }
    line.Resize(m_bars.size() > line.First ? m_bars.size() - line.First : 0);
}

SeriesLine& CBaseFormula::AddLine(int slot, int kind, std::string name)
{
    SeriesLine* line = Output.FindLine(name);
    if (!line) {
        auto added = std::make_shared<SeriesLine>();
        added->Name = std::move(name);
        added->Kind = kind;
        line = added.get();
        Output.Lines.push_back(std::move(added));
        CoverOutput(*line, m_calcStart);
    }
    const auto at = static_cast<std::size_t>(slot);
    if (m_slots.size() <= at)
        m_slots.resize(at + 1, nullptr);
    m_slots[at] = line;
    return *line;
}

void CBaseFormula::GetResult(SeriesGroup* target)
{
    if (!target)
        return;
    CScopeLock guard(m_lock);
    target->Value1 = Output.Value1;
    target->Value2 = Output.Value2;
    while (target->Lines.size() < Output.Lines.size())
        target->Lines.push_back(std::make_shared<SeriesLine>());
    std::size_t changed = std::numeric_limits<std::size_t>::max();
    for (std::size_t k = 0; k < Output.Lines.size(); ++k) {
        SeriesLine& from = *Output.Lines[k];
        SeriesLine& to = *target->Lines[k];
        to.CopyAttributes(from);
        const std::size_t want = from.First + from.Values.size();
        const std::size_t had = to.Values.size();
        if (!from.Values.empty())
            changed = std::min(changed, from.First);
        if (had != want)
            changed = std::min(changed, std::min(had, want));
        if (from.First == 0 && !from.Values.empty()) {
            // A whole computation: the target takes the storage, and the
            // formula keeps the target's old storage for its next items.
            to.SwapItems(from);
        } else {
            to.CopyItems(from, from.First);
        }
        to.First = 0;
        from.ClearItems();
        from.First = want;
    }
    target->ChangedFrom = std::min(target->ChangedFrom, changed);
    for (std::size_t k = target->Marks.size(); k < Output.Marks.size(); ++k)
        target->Marks.push_back(Output.Marks[k]);
}

std::vector<double>& CBaseFormula::GrowWork(std::vector<double>& line)
{
    // Sized to every bar held at once; the calculation fills it bar by bar.
    line.resize(m_bars.size(), 0.0);
    return line;
}
