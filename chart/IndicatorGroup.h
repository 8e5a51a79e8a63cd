// One indicator in a pane: its output lines, its text marks, a common value
// range, and the title row with the indicator's name and each line's value.
#pragma once

#include "chart/IndicatorSeries.h"

#include <vector>

class CIndicatorGroup : public CSeriesObject {
public:
    CIndicatorGroup();
    ~CIndicatorGroup() override;

    void Draw(CDC* dc) override;
    bool GetValueRange(double* min, double* max) override;
    double GetBaseValue() override;
    void SetPane(CKChart* pane) override;
    // -3 the name box, -2 the title row, a line index, or -1.
    int HitTest(CPoint point) override;
    void SetSelected(bool selected, int line) override;
    CAxis* GetValueAxis() override;
    int DrawTitle(CDC* dc, const RECT& area) override;
    virtual void SetData(const SeriesGroup* data);
    virtual bool GetOwnScaleRange(double* min, double* max);

    // The text of one line's value in the title row.
    static CString ValueText(const CString& name, double value, int decimals);
    // The bar whose values the title row shows: the one under the crosshair,
    // else the last bar with data.
    int TitleBar() const;

    CRect NameRect;
    std::vector<CIndicatorSeries*> Lines;
    CString TitleText;
    CString IdText;
    std::vector<SeriesText> Texts;
    CRect TitleRect;
    int SelectedLine = -1;

private:
    void DrawTexts(CDC* dc);
};
