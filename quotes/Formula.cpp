#include "quotes/Formula.h"

#include <algorithm>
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

// Copies the items the target lacks and every item recomputed since the
// last hand-over (from dirty on). When one refresh closes a bar and opens the
// next, the closed bar was recomputed too: copying only the new items would
// leave the value of the still-forming bar in the target for good.
void CopyValues(const SeriesLine& from, SeriesLine& to, std::size_t dirty)
{
    const std::size_t have = to.Values.size();
    const std::size_t want = from.Values.size();
    if (want == 0)
        return;
    std::size_t start = std::min(have, dirty);
    if (have == want)
        start = std::min(start, want - 1);
    to.Values.resize(want);
    if (start < want)
        std::copy(from.Values.begin() + static_cast<std::ptrdiff_t>(start), from.Values.end(),
                  to.Values.begin() + static_cast<std::ptrdiff_t>(start));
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
    if (count >= held) {
        // The last held bar may still have been forming: it is refreshed too.
        const std::size_t from = held > 0 ? held - 1 : 0;
        m_bars.resize(count);
        std::copy(bars + from, bars + count, m_bars.begin() + static_cast<std::ptrdiff_t>(from));
    } else {
        m_bars.assign(bars, bars + count);
        LastIndex = 0;
    }
}

void CBaseFormula::SetCount(unsigned count)
{
    CScopeLock guard(m_lock);
    if (count >= m_bars.size())
        return;
    m_bars.resize(count);
    LastIndex = static_cast<int>(count) - 1;
    for (auto& [key, line] : m_work)
        if (line->size() > count)
            line->resize(count);
    WorkCount = std::min(WorkCount, static_cast<int>(count));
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
    DirtyFrom = std::min(DirtyFrom, start);
    for (int i = start; i < count; ++i) {
        ResizeWorkLines(i + 1);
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

void CBaseFormula::GetResult(SeriesGroup* target)
{
    if (!target)
        return;
    CScopeLock guard(m_lock);
    target->Value1 = Output.Value1;
    target->Value2 = Output.Value2;
    while (target->Lines.size() < Output.Lines.size())
        target->Lines.push_back(std::make_unique<SeriesLine>());
    for (std::size_t k = 0; k < Output.Lines.size(); ++k) {
        SeriesLine& to = *target->Lines[k];
        to.CopyAttributes(*Output.Lines[k]);
        CopyValues(*Output.Lines[k], to, static_cast<std::size_t>(DirtyFrom));
    }
    DirtyFrom = std::numeric_limits<int>::max();
    for (std::size_t k = target->Marks.size(); k < Output.Marks.size(); ++k)
        target->Marks.push_back(Output.Marks[k]);
}

void CBaseFormula::LoadCurrentBar(int index)
{
    const DC_KData& bar = BarAt(index);
    const DC_KData& prev = BarAt(index > 0 ? index - 1 : 0);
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

void CBaseFormula::ResizeWorkLines(int length)
{
    for (auto& [key, line] : m_work) {
        const double fill = line->empty() ? 0.0 : line->back();
        line->resize(static_cast<std::size_t>(length), fill);
    }
    WorkCount = length;
}

std::vector<double>& CBaseFormula::Work(int key)
{
    auto& line = m_work[key];
    if (!line)
        line = std::make_unique<std::vector<double>>(static_cast<std::size_t>(CurIndex + 1), 0.0);
    return *line;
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

SeriesLine* CBaseFormula::FindOrAddLine(const std::string& name, int kind)
{
    SeriesLine* line = Output.FindLine(name);
    if (!line) {
        auto added = std::make_unique<SeriesLine>();
        added->Name = name;
        added->Kind = kind;
        line = added.get();
        Output.Lines.push_back(std::move(added));
    }
    line->Values.resize(m_bars.size());
    return line;
}

void CBaseFormula::SetLineValue(const std::string& name, int colour, double value)
{
    SeriesLine* line = FindOrAddLine(name, quotes::SERIES_KIND_VALUE);
    line->Colour = colour;
    line->ExplicitColour = colour > 100 ? 1 : 0;
    line->Values[CurIndex].Value = value;
}

void CBaseFormula::SetLineBar(const std::string& name, bool flag, double value, int colour, double value2)
{
    SeriesItem& item = FindOrAddLine(name, quotes::SERIES_KIND_BAR)->Values[CurIndex];
    item.Value = value;
    item.Value2 = value2;
    item.Flag = flag ? 0 : 1;
    item.Colour = colour;
}

void CBaseFormula::SetLineStick(const std::string& name, int colour, double value2, double value)
{
    SeriesItem& item = FindOrAddLine(name, quotes::SERIES_KIND_STICK)->Values[CurIndex];
    item.Value = value;
    item.Value2 = value2;
    item.Colour = colour;
}
