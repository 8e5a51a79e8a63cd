// The value axes of the intraday main pane: prices at the left and their
// change against the reference price at the right, coloured by side.
#pragma once

#include "chart/Axis.h"

class CDynaPctAxis : public CAxis {
public:
    CDynaPctAxis(CAxisChart* pane, int side);
    void Draw(CDC* dc) override;
};

// The half-range fraction the percent axis labels for a range around base.
double ChoosePercentRange(double min, double max, double base);
