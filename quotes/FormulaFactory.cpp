#include "quotes/FormulaFactory.h"

#include <cstring>

#include "quotes/FmlAverages.h"
#include "quotes/FmlMomentum.h"
#include "quotes/FmlRange.h"
#include "quotes/FmlVolume.h"

namespace {

template <class T>
CFormula* Make()
{
    return new T;
}

struct FactoryEntry {
    const char* Name;
    CFormula* (*Create)();
    int LeastParam = 1;
};

// MA and EMA skip a period of 0 (its line is left out); every other
// period counts the bars of a window or a shift and needs one at least.
const FactoryEntry kEntries[] = {
    {"MA", Make<CFmlMA>, 0},   {"EMA", Make<CFmlEMA>, 0}, {"VOL", Make<CFmlVol>}, {"MACD", Make<CFmlMACD>},
    {"DMI", Make<CFmlDMI>},    {"DMA", Make<CFmlDMA>},    {"WR", Make<CFmlWR>},   {"CR", Make<CFmlCR>},
    {"VR", Make<CFmlVR>},      {"ASI", Make<CFmlASI>},    {"KDJ", Make<CFmlKDJ>}, {"RSI", Make<CFmlRSI>},
    {"CCI", Make<CFmlCCI>},    {"ROC", Make<CFmlROC>},    {"MTM", Make<CFmlMTM>}, {"PSY", Make<CFmlPSY>},
    {"ATR", Make<CFmlATR>},
};

// Used on the user-interface thread only.
int g_lastSerial = 0;

}  // namespace

CFormula* FormulaFactory(const CString& name)
{
    CFormula* formula = nullptr;
    for (const FactoryEntry& entry : kEntries)
        if (name == entry.Name) {
            formula = entry.Create();
            break;
        }
    if (!formula)
        formula = new CFormula;
    formula->Serial = ++g_lastSerial;
    return formula;
}

int LeastFormulaParam(const CString& name)
{
    for (const FactoryEntry& entry : kEntries)
        if (name == entry.Name)
            return entry.LeastParam;
    return 1;
}
