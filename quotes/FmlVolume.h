// Indicators of volume and of buying against selling energy: VOL, VR and CR.
#pragma once

#include "quotes/Formula.h"

class CFmlVol : public CBaseFormula {
public:
    void CalcAt(int index) override;

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlVR : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlCR : public CBaseFormula {
public:
    void CalcAt(int index) override;
    // Every line over bars start to end - 1; false when Abort was set.
    bool CalcLines(int start, int end);

protected:
    bool CalcBars(int start, int end) override;

private:
    enum { kMid = 0, kUp = 1, kDown = 2, kUpSum = 3, kDownSum = 4 };
    // The middle prices, rises and falls of bars start to end - 1 and their
    // sums over the first period, ahead of the rest.
    void AddWindowSums(int start, int end);
};
