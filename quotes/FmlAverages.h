// Indicators built on moving averages of the close: MA, EMA, MACD and DMA.
#pragma once

#include "quotes/Formula.h"

class CFmlMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
};

class CFmlEMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
};

class CFmlMACD : public CBaseFormula {
public:
    void CalcAt(int index) override;
};

class CFmlDMA : public CBaseFormula {
public:
    void CalcAt(int index) override;
};
