// Indicators built on moving averages of the close: MA, EMA, MACD and DMA.
#pragma once

#include "quotes/Formula.h"

class CFmlMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlEMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlMACD : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlDMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};
