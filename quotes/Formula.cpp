#include "quotes/Formula.h"

#include <algorithm>
#include <cstdlib>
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
    return static_cast<int>(m_barCount);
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
    const std::size_t held = m_barCount;
    std::size_t from = 0;
    if (count >= held && held > 0) {
        // The last held bar may still have been forming: it is refreshed too.
        from = held - 1;
    } else {
        m_heldBars.clear();
        m_heldFirst = 0;
        if (count < held)
            LastIndex = 0;
    }
    m_heldBars.resize(from - m_heldFirst);
    // Room for every bar at once, each converted straight into its place.
    m_heldBars.reserve(count - m_heldFirst);
    for (const DC_KData* bar = bars + from; bar < bars + count; ++bar)
        m_heldBars.push_back(ToFormulaBar(*bar));
    m_barCount = count;
}

void CBaseFormula::SetCount(unsigned count)
{
    CScopeLock guard(m_lock);
    if (count >= m_barCount)
        return;
    m_barCount = count;
    LastIndex = std::min(LastIndex, static_cast<int>(count) - 1);
    const std::size_t start = static_cast<std::size_t>(std::max(LastIndex, 0));
    const std::size_t reach = Reach();
    const std::size_t from = start > reach ? start - reach : 0;
    if (count == 0 || from < m_heldFirst || (start > 0 && from < m_tailFirst)) {
        // Cut below what was kept of the bars: they are to come again.
        DropBars();
    } else {
        m_heldBars.resize(count - m_heldFirst);
        if (m_tailEnd > count) {
            for (auto& tail : m_workTails)
                if (!tail.empty())
                    tail.resize(count - m_tailFirst);
            m_tailEnd = count;
        }
    }
    for (auto& line : Output.Lines) {
        line->First = std::min<std::size_t>(line->First, count);
        line->Resize(std::min(line->Values.size(), count - line->First));
    }
}

void CBaseFormula::DropBars()
{
    m_barCount = 0;
    m_heldBars = BarSeries();
    m_heldFirst = 0;
    for (auto& tail : m_workTails)
        tail = std::vector<double>();
    m_tailFirst = m_tailEnd = 0;
    LastIndex = 0;
}

std::size_t CBaseFormula::Reach() const
{
    // Every window, shift and period is a parameter: none reads further
    // back than the largest one and the bar before it.
    long long largest = 1;
    for (int k = 0; k < Params.Count(); ++k)
        largest = std::max(largest, std::llabs(static_cast<long long>(Params.IntAt(k))));
    return static_cast<std::size_t>(largest) + 2;
}

namespace {

// The next of the thread's scratch series to give an intermediate series of
// the calculation under way: each takes the next in the order of first use,
// so that the thread holds only as many as one formula uses at once.
thread_local std::size_t t_nextScratchLine = 0;

}  // namespace

CBaseFormula::Scratch& CBaseFormula::ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

bool CBaseFormula::Calc()
{
    CScopeLock guard(m_lock);
    const int count = static_cast<int>(m_barCount);
    if (count == 0)
        return false;
    if (LastIndex >= count)
        LastIndex = count - 1;
    // After the bars were cut to none, the next start is the first bar.
    const int start = std::max(LastIndex, 0);
    const std::size_t reach = Reach();
    const std::size_t from = static_cast<std::size_t>(start) > reach ? start - reach : 0;
    if (from < m_heldFirst || (start > 0 && (from < m_tailFirst || static_cast<std::size_t>(start) > m_tailEnd))) {
        // Longer windows than the kept items cover: the bars are to come again.
        DropBars();
        return false;
    }
    m_calcStart = static_cast<std::size_t>(start);
    for (auto& line : Output.Lines)
        CoverOutput(*line, m_calcStart);
    Scratch& scratch = ThreadScratch();
    m_scratch = &scratch;
    if (m_heldFirst == 0) {
        m_barView = m_heldBars.data();
    } else {
        if (scratch.Bars.size() < m_barCount)
            scratch.Bars.resize(m_barCount);
        std::copy(m_heldBars.begin(), m_heldBars.end(), scratch.Bars.begin() + static_cast<std::ptrdiff_t>(m_heldFirst));
        m_barView = scratch.Bars.data();
    }
    m_workLines.fill(nullptr);
    t_nextScratchLine = 0;
    const bool done = CalcBars(start, count);
    if (done) {
        LastIndex = count - 1;
        KeepTails();
    }
    m_workLines.fill(nullptr);
    m_barView = nullptr;
    m_scratch = nullptr;
    return done;
}

CBaseFormula::WorkSeries& CBaseFormula::PrepareWork(int key)
{
    const auto at = static_cast<std::size_t>(key);
    m_workLines.at(at);  // a key beyond the last throws, as an index beyond the series would
    WorkSeries& line = m_scratch->Work.at(t_nextScratchLine++);
    const std::size_t size = std::max(m_barCount, m_tailEnd);
    if (line.size() < size)
        line.resize(size, 0.0);
    if (m_calcStart > 0) {
        const std::vector<double>& tail = m_workTails[at];
        if (!tail.empty())
            std::copy(tail.begin(), tail.end(), line.begin() + static_cast<std::ptrdiff_t>(m_tailFirst));
        else
            std::fill(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(m_calcStart), 0.0);
    }
    m_workLines[at] = &line;
    return line;
}

void CBaseFormula::KeepTails()
{
    const std::size_t count = m_barCount;
    // What the next calculation from the last bar reads, and as much again
    // for one after bars were cut back that far.
    const std::size_t reach = 2 * Reach();
    const std::size_t first = count > reach + 1 ? count - 1 - reach : 0;
    for (std::size_t k = 0; k < kWorkKeys; ++k) {
        std::vector<double>& tail = m_workTails[k];
        if (const WorkSeries* line = m_workLines[k])
            tail.assign(line->begin() + static_cast<std::ptrdiff_t>(first),
                        line->begin() + static_cast<std::ptrdiff_t>(count));
        else
            tail = std::vector<double>();
    }
    m_tailFirst = first;
    m_tailEnd = count;
    if (first > m_heldFirst) {
        const auto drop = static_cast<std::ptrdiff_t>(first - m_heldFirst);
        if (m_heldBars.capacity() > 4 * (m_heldBars.size() - static_cast<std::size_t>(drop)) + 64)
            BarSeries(m_heldBars.begin() + drop, m_heldBars.end()).swap(m_heldBars);
        else
            m_heldBars.erase(m_heldBars.begin(), m_heldBars.begin() + drop);
        m_heldFirst = first;
    }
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
    line.Resize(m_barCount > line.First ? m_barCount - line.First : 0);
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
