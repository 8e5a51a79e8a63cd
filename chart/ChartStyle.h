// The process-wide chart style: colours and fonts of every chart painter, with
// the fonts and row heights derived from it. Built with its defaults on first use.
#pragma once

#include "include/IChartBrowser.h"
#include "platform/ui/GdiObjects.h"

struct ChartStyleObjects {
    CFont SmallFontObj;
    CFont CaptionFontObj;
    CFont CaptionBoldFontObj;
    CFont TitleFontObj;
    int TimeAxisHeight = 0;
    int CaptionHeight = 24;
};

ChartStyle& GetChartStyle();
ChartStyleObjects& GetChartStyleObjects();
// Copies the record over the process-wide one and rebuilds the derived values.
int ReplaceChartStyle(const ChartStyle* style);
// The value-fill ratio with a near-zero ratio read as 0.9.
double GetValueFillRatio();
// Widens [lo, hi] so that the data fill the ratio of the height.
double FillMargin(double lo, double hi);
