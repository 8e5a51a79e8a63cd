#include "quotes/Formula.h"

#include <algorithm>
#include <iterator>
#include <limits>

using quotes::SeriesGroup;
using quotes::SeriesItem;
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

// Window lengths below one would index outside the series; they act as one.
int WindowOf(int n)
{
    return n < 1 ? 1 : n;
}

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
    m_bars.reserve(count);
    std::transform(bars + from, bars + count, std::back_inserter(m_bars), ToFormulaBar);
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
        line->Values.resize(std::min(line->Values.size(), count - line->First));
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
    for (int i = start; i < count; ++i) {
        CurIndex = i;
        LoadCurrentBar(i);
        CalcAt(i);
        if (Abort.load())
            return false;
    }
    LastIndex = count - 1;
    return true;
}

void CBaseFormula::CalcAt(int) {}

void CBaseFormula::CoverOutput(SeriesLine& line, std::size_t first) const
{
    if (line.Values.empty()) {
        line.First = first;
    } else if (first < line.First) {
        line.Values.insert(line.Values.begin(), line.First - first, SeriesItem());
        line.First = first;
    }
    line.Values.resize(m_bars.size() > line.First ? m_bars.size() - line.First : 0);
}

SeriesLine& CBaseFormula::AddLine(int slot, int kind, std::string name)
{
    SeriesLine* line = Output.FindLine(name);
    if (!line) {
        auto added = std::make_unique<SeriesLine>();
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
        target->Lines.push_back(std::make_unique<SeriesLine>());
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
            to.Values.swap(from.Values);
        } else {
            to.Values.resize(want);
            std::copy(from.Values.begin(), from.Values.end(),
                      to.Values.begin() + static_cast<std::ptrdiff_t>(from.First));
        }
        to.First = 0;
        from.Values.clear();
        from.First = want;
    }
    target->ChangedFrom = std::min(target->ChangedFrom, changed);
    for (std::size_t k = target->Marks.size(); k < Output.Marks.size(); ++k)
        target->Marks.push_back(Output.Marks[k]);
}

void CBaseFormula::LoadCurrentBar(int index)
{
    const FormulaBar& bar = BarAt(index);
    const FormulaBar& prev = BarAt(index > 0 ? index - 1 : 0);
    High = bar.High;
    Low = bar.Low;
    Close = bar.Close;
    Open = bar.Open;
    Volume = bar.Volume;
    PrevHigh = prev.High;
    PrevLow = prev.Low;
    PrevClose = prev.Close;
    PrevOpen = prev.Open;
}

std::vector<double>& CBaseFormula::GrowWork(std::vector<double>& line)
{
    // Sized to every bar held at once; the calculation fills it bar by bar.
    line.resize(m_bars.size(), 0.0);
    return line;
}

double CBaseFormula::RollingSum(int sumKey, int n, int sourceKey, int i)
{
    n = WindowOf(n);
    const std::vector<double>& source = Work(sourceKey);
    std::vector<double>& sum = Work(sumKey);
    if (i >= n) {
        sum[i] = source[i] + sum[i - 1] - source[i - n];
    } else {
        double total = 0;
        for (int j = 0; j <= i; ++j)
            total += source[j];
        sum[i] = total;
    }
    return sum[i];
}

double CBaseFormula::MovingAverage(int sumKey, int n, int sourceKey, int i)
{
    n = WindowOf(n);
    return RollingSum(sumKey, n, sourceKey, i) / std::min(n, i + 1);
}

double CBaseFormula::ExpAverage(int key, int n, double x, int i)
{
    std::vector<double>& e = Work(key);
    e[i] = i == 0 ? x : e[i - 1] + 2.0 / (WindowOf(n) + 1) * (x - e[i - 1]);
    return e[i];
}

double CBaseFormula::WeightedAverage(int sourceKey, int n, int i)
{
    n = WindowOf(n);
    const std::vector<double>& x = Work(sourceKey);
    double total = 0;
    for (int j = std::max(i - n + 1, 0); j <= i; ++j)
        total += (n - i + j) * x[j];
    return total / static_cast<double>(n * (n + 1) / 2);
}

double CBaseFormula::WindowSum(int sourceKey, int n, int i)
{
    const std::vector<double>& x = Work(sourceKey);
    double total = 0;
    for (int j = std::max(i - WindowOf(n) + 1, 0); j <= i; ++j)
        total += x[j];
    return total;
}

// up / down x 100, kept in line key. Without a falling side: 100 when nothing
// rose either (a flat or silent window), otherwise the ratio stays where the
// previous bar left it (100 on the first bar).
double CBaseFormula::BalanceRatio(double up, double down, int key, int i)
{
    std::vector<double>& ratio = Work(key);
    if (down != 0)
        ratio[i] = up / down * 100;
    else if (up == 0 || i == 0)
        ratio[i] = 100;
    else
        ratio[i] = ratio[i - 1];
    return ratio[i];
}

double CBaseFormula::HighestHigh(int n, int i) const
{
    double best = BarAt(i).High;
    for (int j = std::max(i - WindowOf(n) + 1, 0); j < i; ++j)
        best = std::max(best, static_cast<double>(BarAt(j).High));
    return best;
}

double CBaseFormula::LowestLow(int n, int i) const
{
    double best = BarAt(i).Low;
    for (int j = std::max(i - WindowOf(n) + 1, 0); j < i; ++j)
        best = std::min(best, static_cast<double>(BarAt(j).Low));
    return best;
}

double CBaseFormula::Ref(int key, int k, int i)
{
    const int at = std::clamp(i - k, 0, i);
    return Work(key)[at];
}

