// Indicators of the trading range: DMI, WR, ASI, KDJ, CCI and ATR.
#pragma once

#include "quotes/Formula.h"

class CFmlDMI : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlWR : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlASI : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlKDJ : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlCCI : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlATR : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};
