// Indicators of the speed and direction of the close: RSI, ROC, MTM and PSY.
#pragma once

#include "quotes/Formula.h"

class CFmlRSI : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlROC : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlMTM : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlPSY : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};
