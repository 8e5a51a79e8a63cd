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

protected:
    bool CalcBars(int start, int end) override;
};

class CFmlCR : public CBaseFormula {
public:
    void CalcAt(int index) override;

protected:
    bool CalcBars(int start, int end) override;
};
