// Formula objects: CFormula is what a chart holds for one indicator (the plain
// base computes nothing); CBaseFormula holds the bars, runs the calculation
// bar by bar over the intermediate series that the indicators need, and
// between calculations keeps only the bars and intermediate items that the
// next one reads.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/MappedMemory.h"
#include "platform/base/Sync.h"
#include "quotes/FormulaParams.h"
#include "quotes/FormulaSeries.h"

class CFormula {
public:
    CFormula() = default;
    CFormula(const CFormula&) = delete;
    CFormula& operator=(const CFormula&) = delete;

    // Slot order matters to the owners: SetCount, SetBars, GetResult, the
    // destructor, Calc.
    virtual void SetCount(unsigned count);
    virtual void SetBars(const DC_KData* bars, unsigned count, int unused);
    virtual void GetResult(quotes::SeriesGroup* target);
    virtual ~CFormula();
    virtual bool Calc();

    // Written by the chart control and its task runner, whose lock orders them.
    int Pending = 0;
    unsigned char Calculated = 0;
    // Set from another thread while Calc runs; Calc stops at its next look:
    // after a bar, or after a pass of a line over all its bars.
    std::atomic<unsigned char> Abort{0};
    FormulaParamList Params;
    int Serial = 0;
    // 1 on a volume formula of an intraday chart: volume shows as sticks.
    int AltVolume = 0;
    quotes::SeriesGroup Output;
};

// One bar as the formulas read it.
struct FormulaBar {
    float Open = 0;
    float High = 0;
    float Low = 0;
    float Close = 0;
    int Volume = 0;
    int OpenInterest = 0;
};

class CBaseFormula : public CFormula {
public:
    // An intermediate series, and the bars, as a calculation holds them: on
    // huge pages once large (they are written through at once).
    using WorkSeries = HugePageVector<double>;
    using BarSeries = HugePageVector<FormulaBar>;

    CBaseFormula();
    ~CBaseFormula() override;

    void SetCount(unsigned count) override;
    void SetBars(const DC_KData* bars, unsigned count, int unused) override;
    // Hands over the items computed since the last hand-over (one target per
    // formula: Output keeps only those items, from each line's First on).
    // A whole computation is handed over without a copy.
    void GetResult(quotes::SeriesGroup* target) override;
    bool Calc() override;
    // Computes bar index from the current-bar fields; the base does nothing.
    virtual void CalcAt(int index);

    int BarCount() const;
    int LastCalcIndex() const;

protected:
    // Computes bars start to end - 1, each through CalcAt; stops after the
    // bar during which Abort was set, and returns false then.
    virtual bool CalcBars(int start, int end);
    // CalcBars of formula F, with F's own CalcAt compiled into the loop; a
    // class derived from F runs the plain loop, as it may compute otherwise.
    template <class F>
    bool CalcBarsOf(int start, int end)
    {
        if (typeid(*this) != typeid(F))
            return CBaseFormula::CalcBars(start, end);
        F& formula = static_cast<F&>(*this);
        for (int i = start; i < end; ++i) {
            CurIndex = i;
            LoadCurrentBar(i);
            formula.F::CalcAt(i);
            if (Abort.load(std::memory_order_relaxed))
                return false;
        }
        return true;
    }
    // CalcBars of formula F that computes its lines over many bars at once:
    // F::CalcLines(start, end), false when Abort was set meanwhile; its
    // CalcAt(i) is CalcLines(i, i + 1). A class derived from F runs the
    // plain loop, as it may compute otherwise.
    template <class F>
    bool CalcLinesOf(int start, int end)
    {
        if (typeid(*this) != typeid(F))
            return CBaseFormula::CalcBars(start, end);
        if (!static_cast<F&>(*this).F::CalcLines(start, end))
            return false;
        CurIndex = end - 1;
        LoadCurrentBar(end - 1);
        return true;
    }
    // Window lengths below one would index outside the series; they act as one.
    static int WindowOf(int n) { return n < 1 ? 1 : n; }
    // An intermediate series, indexed by bar, at least as long as the bars
    // held; only during a calculation. Its items before the calculation's
    // first bar are those of the last calculation, as far back as Reach;
    // the calculation writes each bar's item from its first bar on before
    // it reads it.
    WorkSeries& Work(int key)
    {
        WorkSeries* line = m_workLines.at(static_cast<std::size_t>(key));
        return line ? *line : PrepareWork(key);
    }
    // The helpers below run for every bar of every formula: they are defined
    // here so that each formula's calculation compiles them in.

    // Sum of source over the last n bars up to i, kept in the sum line.
    double RollingSum(int sumKey, int n, int sourceKey, int i)
    {
        const double* source = Work(sourceKey).data();
        return RollingSumOf(Work(sumKey).data(), n, [source](int j) { return source[j]; }, i);
    }
    // The same over x(j) for bar j, kept in sum.
    template <class Source>
    static double RollingSumOf(double* sum, int n, Source x, int i)
    {
        n = WindowOf(n);
        if (i >= n) {
            sum[i] = x(i) + sum[i - 1] - x(i - n);
        } else {
            double total = 0;
            for (int j = 0; j <= i; ++j)
                total += x(j);
            sum[i] = total;
        }
        return sum[i];
    }
    // Simple average of source over the last n bars, over fewer while fewer exist.
    double MovingAverage(int sumKey, int n, int sourceKey, int i)
    {
        n = WindowOf(n);
        return RollingSum(sumKey, n, sourceKey, i) / std::min(n, i + 1);
    }
    // The same over source, its sum kept in sum.
    static double MovingAverageOf(double* sum, int n, const double* source, int i)
    {
        n = WindowOf(n);
        return RollingSumOf(sum, n, [source](int j) { return source[j]; }, i) / std::min(n, i + 1);
    }
    // MovingAverage of the closes, read from the bars.
    double CloseAverage(int sumKey, int n, int i)
    {
        n = WindowOf(n);
        const FormulaBar* bars = m_barView;
        const auto close = [bars](int j) { return static_cast<double>(bars[j].Close); };
        return RollingSumOf(Work(sumKey).data(), n, close, i) / std::min(n, i + 1);
    }
    // e[0] = x; e[i] = e[i-1] + 2 / (n + 1) * (x - e[i-1]), kept in line key.
    double ExpAverage(int key, int n, double x, int i)
    {
        WorkSeries& e = Work(key);
        e[i] = i == 0 ? x : e[i - 1] + ExpWeight(key, n) * (x - e[i - 1]);
        return e[i];
    }
    // 2 / (n + 1), worked out once per line and period rather than per bar.
    double ExpWeight(int key, int n)
    {
        ExpWeightOf& weight = m_expWeights.at(static_cast<std::size_t>(key));
        if (!weight.Known || weight.Period != n) {
            weight.Known = true;
            weight.Period = n;
            weight.Weight = 2.0 / (WindowOf(n) + 1);
        }
        return weight.Weight;
    }
    // Linearly weighted average: the newest bar weighs n, the oldest 1.
    double WeightedAverage(int sourceKey, int n, int i) { return WeightedAverageOf(Work(sourceKey).data(), n, i); }
    // The same over x.
    static double WeightedAverageOf(const double* x, int n, int i)
    {
        n = WindowOf(n);
        double total = 0;
        for (int j = std::max(i - n + 1, 0); j <= i; ++j)
            total += (n - i + j) * x[j];
        // n (n + 1) / 2 in 64 bits: in int it overflows from n = 46341 on.
        return total / static_cast<double>(static_cast<std::int64_t>(n) * (n + 1) / 2);
    }
    // Sums of two series over the last n bars up to i, added afresh: for
    // series whose values are not exact, where a kept sum would leave a
    // residue after a flat stretch instead of 0. The two sums run side by
    // side, each in its own order from the oldest bar.
    std::pair<double, double> WindowSums(int firstKey, int secondKey, int n, int i)
    {
        const double* x = Work(firstKey).data();
        const double* y = Work(secondKey).data();
        double first = 0, second = 0;
        for (int j = std::max(i - WindowOf(n) + 1, 0); j <= i; ++j) {
            first += x[j];
            second += y[j];
        }
        return {first, second};
    }
    // up / down x 100 of a buying-against-selling ratio, kept in line key.
    // Without a falling side: 100 when nothing rose either (a flat or silent
    // window), otherwise the ratio stays where the previous bar left it (100
    // on the first bar).
    double BalanceRatio(double up, double down, int key, int i) { return BalanceRatioOf(up, down, Work(key).data(), i); }
    // The same, kept in ratio.
    static double BalanceRatioOf(double up, double down, double* ratio, int i)
    {
        if (down != 0)
            ratio[i] = up / down * 100;
        else if (up == 0 || i == 0)
            ratio[i] = 100;
        else
            ratio[i] = ratio[i - 1];
        return ratio[i];
    }
    // num / den; when den is 0 the formula's own convention, whenZero.
    static double Divide(double num, double den, double whenZero) { return den == 0 ? whenZero : num / den; }
    double HighestHigh(int n, int i) const
    {
        const FormulaBar* bars = m_barView;
        double best = bars[i].High;
        for (int j = std::max(i - WindowOf(n) + 1, 0); j < i; ++j)
            best = std::max(best, static_cast<double>(bars[j].High));
        return best;
    }
    double LowestLow(int n, int i) const
    {
        const FormulaBar* bars = m_barView;
        double best = bars[i].Low;
        for (int j = std::max(i - WindowOf(n) + 1, 0); j < i; ++j)
            best = std::min(best, static_cast<double>(bars[j].Low));
        return best;
    }
    // Line key at bar i - k (bar 0 when that is before the first bar).
    double Ref(int key, int k, int i) { return Work(key)[std::clamp(i - k, 0, i)]; }
    // The same of the closes, read from the bars.
    double RefClose(int k, int i) const { return m_barView[std::clamp(i - k, 0, i)].Close; }
    // Bar index and the bars, indexed by bar; only during a calculation.
    const FormulaBar& BarAt(int index) const { return m_barView[index]; }
    const FormulaBar* Bars() const { return m_barView; }
    // The colour of a value line, as SetLineValue sets it.
    static void SetLineColour(quotes::SeriesLine& line, int colour)
    {
        line.Colour = colour;
        line.ExplicitColour = colour > 100 ? 1 : 0;
    }

    // The output line of slot (each line a formula draws has its own slot),
    // added to Output on its first use under the name that name gives: a
    // text, or a callable that makes it (called once). Slots of the same
    // name share one line.
    template <class Name>
    quotes::SeriesLine& LineAt(int slot, int kind, Name&& name)
    {
        const auto at = static_cast<std::size_t>(slot);
        if (at < m_slots.size() && m_slots[at]) [[likely]]
            return *m_slots[at];
        return AddNamedLine(slot, kind, name);
    }
    // The first use of a slot, kept out of the calculation's own code.
    template <class Name>
    [[gnu::noinline]] quotes::SeriesLine& AddNamedLine(int slot, int kind, const Name& name)
    {
        if constexpr (std::is_invocable_v<Name>)
            return AddLine(slot, kind, std::string(name()));
        else
            return AddLine(slot, kind, std::string(name));
    }
    // The index of bar i's item in line, and of the current bar's.
    static std::size_t ItemAt(const quotes::SeriesLine& line, int i) { return static_cast<std::size_t>(i) - line.First; }
    std::size_t ItemOf(const quotes::SeriesLine& line) const { return ItemAt(line, CurIndex); }
    template <class Name>
    void SetLineValue(int slot, Name&& name, int colour, double value)
    {
        quotes::SeriesLine& line = LineAt(slot, quotes::SERIES_KIND_VALUE, std::forward<Name>(name));
        SetLineColour(line, colour);
        line.Values[ItemOf(line)] = value;
    }
    template <class Name>
    void SetLineBar(int slot, Name&& name, bool flag, double value, int colour, double value2)
    {
        quotes::SeriesLine& line = LineAt(slot, quotes::SERIES_KIND_BAR, std::forward<Name>(name));
        const std::size_t k = ItemOf(line);
        line.Values[k] = value;
        line.SetValue2(k, value2);
        line.SetFlag(k, flag ? 0 : 1);
        line.SetColour(k, colour);
    }
    template <class Name>
    void SetLineStick(int slot, Name&& name, int colour, double value2, double value)
    {
        quotes::SeriesLine& line = LineAt(slot, quotes::SERIES_KIND_STICK, std::forward<Name>(name));
        const std::size_t k = ItemOf(line);
        line.Values[k] = value;
        line.SetValue2(k, value2);
        line.SetColour(k, colour);
    }

    int CurIndex = 0;
    int LastIndex = 0;
    double High = 0, Low = 0, Close = 0, Open = 0;
    std::int64_t Volume = 0;
    double PrevHigh = 0, PrevLow = 0, PrevClose = 0, PrevOpen = 0;

    void LoadCurrentBar(int index)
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

private:
    static constexpr std::size_t kWorkKeys = 32;
    // The bars and intermediate series of the calculation under way, indexed
    // by bar: one per thread, which every formula computing on it reuses.
    struct Scratch {
        BarSeries Bars;
        // A fixed array: a reference to one stays valid while another grows.
        std::array<WorkSeries, kWorkKeys> Work;
    };
    static Scratch& ThreadScratch();
    // The intermediate series key of this calculation, its kept items put back.
    WorkSeries& PrepareWork(int key);
    // How many bars back from its bar a calculation reads bars and
    // intermediate items at most: every window is a parameter.
    std::size_t Reach() const;
    // After a calculation: keeps what the next one reads, from the bar
    // 2 Reach() before the last one on (bars cut back by up to Reach() keep
    // what the calculation from the new last bar reads).
    void KeepTails();
    // Lets go of the bars and every kept item: the bars are to come again.
    void DropBars();
    quotes::SeriesLine& AddLine(int slot, int kind, std::string name);
    // Makes every output line hold the items from bar first to the last bar.
    void CoverOutput(quotes::SeriesLine& line, std::size_t first) const;

    mutable CRITICAL_SECTION m_lock;
    // The bars held count m_barCount; m_heldBars holds them from bar
    // m_heldFirst on (all of them until a calculation took them in).
    std::size_t m_barCount = 0;
    std::size_t m_heldFirst = 0;
    BarSeries m_heldBars;
    // The items of the intermediate series by key (below kWorkKeys) from bar
    // m_tailFirst to m_tailEnd - 1, as the last calculation left them; empty
    // for a series it did not use.
    std::array<std::vector<double>, kWorkKeys> m_workTails;
    std::size_t m_tailFirst = 0;
    std::size_t m_tailEnd = 0;
    // During a calculation: the bars, the thread's scratch and each
    // intermediate series prepared so far.
    const FormulaBar* m_barView = nullptr;
    Scratch* m_scratch = nullptr;
    std::array<WorkSeries*, kWorkKeys> m_workLines{};
    struct ExpWeightOf {
        bool Known = false;
        int Period = 0;
        double Weight = 0;
    };
    std::array<ExpWeightOf, kWorkKeys> m_expWeights{};
    // Output lines by slot; not owned.
    std::vector<quotes::SeriesLine*> m_slots;
    // The first bar of the calculation under way.
    std::size_t m_calcStart = 0;
};
