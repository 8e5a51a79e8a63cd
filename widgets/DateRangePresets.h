// The column of range presets of the date-range picker: a label and the
// number of days, counted back from today, that it selects.
#pragma once

#include "platform/base/Geometry.h"

#include <vector>

struct DateRangePresets {
    struct Row {
        const char* label;
        int days;
    };
    CRect area;
    std::vector<CRect> rows;   // rebuilt at every paint
    std::vector<Row> entries{{"上日", 1}, {"最近7天", 7}, {"最近30天", 30}, {"最近90天", 90}, {"全部", 4000}};

    void Layout()
    {
        rows.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            const int top = area.top + 6 + 30 * static_cast<int>(i);
            rows.emplace_back(area.left + 6, top, area.right - 6, top + 30);
        }
    }
    int Hit(POINT point) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].PtInRect(point))
                return static_cast<int>(i);
        return -1;
    }
};
