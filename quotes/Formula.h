// Formula objects: CFormula is what a chart holds for one indicator (the plain
// base computes nothing); CBaseFormula holds the bars, runs the calculation
// bar by bar and keeps the intermediate series that the indicators need.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/DC_Records.h"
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
    // Set from another thread while Calc runs; Calc stops after its bar.
    std::atomic<unsigned char> Abort{0};
    FormulaParamList Params;
    int Serial = 0;
    // 1 on a volume formula of an intraday chart: volume shows as sticks.
    int AltVolume = 0;
    quotes::SeriesGroup Output;
};

class CBaseFormula : public CFormula {
public:
    CBaseFormula();
    ~CBaseFormula() override;

    void SetCount(unsigned count) override;
    void SetBars(const DC_KData* bars, unsigned count, int unused) override;
    void GetResult(quotes::SeriesGroup* target) override;
    bool Calc() override;
    // Computes bar index from the current-bar fields; the base does nothing.
    virtual void CalcAt(int index);

    int BarCount() const;
    int LastCalcIndex() const;

protected:
    // An intermediate series, created on first use at the current length.
    std::vector<double>& Work(int key);
    // Sum of source over the last n bars up to i, kept in the sum line.
    double RollingSum(int sumKey, int n, int sourceKey, int i);
    // Simple average of source over the last n bars, over fewer while fewer exist.
    double MovingAverage(int sumKey, int n, int sourceKey, int i);
    // e[0] = x; e[i] = e[i-1] + 2 / (n + 1) * (x - e[i-1]), kept in line key.
    double ExpAverage(int key, int n, double x, int i);
    // Linearly weighted average: the newest bar weighs n, the oldest 1.
    double WeightedAverage(int sourceKey, int n, int i);
    // Sum of source over the last n bars up to i, added afresh: for series
    // whose values are not exact, where a kept sum would leave a residue
    // after a flat stretch instead of 0.
    double WindowSum(int sourceKey, int n, int i);
    // up / down x 100 of a buying-against-selling ratio, kept in line key
    // (conventions for a window without a falling side in Formula.cpp).
    double BalanceRatio(double up, double down, int key, int i);
    // num / den; when den is 0 the formula's own convention, whenZero.
    static double Divide(double num, double den, double whenZero) { return den == 0 ? whenZero : num / den; }
    double HighestHigh(int n, int i) const;
    double LowestLow(int n, int i) const;
    // Line key at bar i - k (bar 0 when that is before the first bar).
    double Ref(int key, int k, int i);
    const DC_KData& BarAt(int index) const { return m_bars[static_cast<std::size_t>(index)]; }

    quotes::SeriesLine* FindOrAddLine(const std::string& name, int kind);
    void SetLineValue(const std::string& name, int colour, double value);
    void SetLineBar(const std::string& name, bool flag, double value, int colour, double value2);
    void SetLineStick(const std::string& name, int colour, double value2, double value);

    int CurIndex = 0;
    int LastIndex = 0;
    // The first bar computed since the last GetResult: every item from there
    // on may have changed, not only the last one handed over.
    int DirtyFrom = 0;
    int WorkCount = 0;
    double High = 0, Low = 0, Close = 0, Open = 0;
    std::int64_t Volume = 0;
    double PrevHigh = 0, PrevLow = 0, PrevClose = 0, PrevOpen = 0;

private:
    void LoadCurrentBar(int index);
    void ResizeWorkLines(int length);

    mutable CRITICAL_SECTION m_lock;
    std::vector<DC_KData> m_bars;
    std::map<int, std::unique_ptr<std::vector<double>>> m_work;
};
