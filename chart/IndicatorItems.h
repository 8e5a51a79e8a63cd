// The items of one indicator line as the chart reads them: records of its
// own or shared with whoever computes them (CSeriesData), or columns shared
// likewise, each item read as a record.
#pragma once

#include "chart/SeriesData.h"
#include "include/IChartBrowser.h"

#include <memory>

class CIndicatorItems {
public:
    // As CSeriesData: the all-zero record when empty, the last record for
    // an index at or past the end.
    SeriesItem GetItem(int index) const
    {
        if (!m_columns)
            return m_records.GetItem(index);
        const std::size_t count = m_columns->Values.size();
        if (count == 0)
            return SeriesItem();
        const std::size_t at = static_cast<unsigned>(index) >= count ? count - 1 : static_cast<std::size_t>(index);
        return SeriesLine::ColumnItem(*m_columns, at);
    }
    // GetItem(index).Value without the rest of the record.
    double ValueAt(int index) const
    {
        if (!m_columns)
            return m_records.GetItem(index).Value;
        const auto& values = m_columns->Values;
        if (values.empty())
            return 0.0;
        return values[static_cast<unsigned>(index) >= values.size() ? values.size() - 1 : static_cast<std::size_t>(index)];
    }
    int Count() const { return m_columns ? static_cast<int>(m_columns->Values.size()) : m_records.Count(); }
    int Decimals() const { return m_records.Decimals(); }
    void SetDecimals(int decimals) { m_records.SetDecimals(decimals); }
    int Replaced() const { return m_columns ? 1 : m_records.Replaced(); }
    // The records in place; none while columns are read.
    const SeriesItem* Items() const { return m_columns ? nullptr : m_records.Items(); }

    void SetData(const SeriesItem* src, int count, int decimals, bool reset)
    {
        m_columns.reset();
        m_records.SetData(src, count, decimals, reset);
    }
    void Share(std::shared_ptr<const std::vector<SeriesItem>> items, int decimals)
    {
        m_columns.reset();
        m_records.Share(std::move(items), decimals);
    }
    // Reads the items from columns in place, under the terms of Share.
    void ShareColumns(std::shared_ptr<const SeriesColumns> columns, int decimals)
    {
        m_records.SetData(nullptr, 0, decimals, true);
        m_columns = std::move(columns);
    }

private:
    CSeriesData<SeriesItem> m_records;
    std::shared_ptr<const SeriesColumns> m_columns;
};
