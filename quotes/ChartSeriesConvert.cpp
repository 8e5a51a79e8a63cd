#include "quotes/ChartSeriesConvert.h"

#include <algorithm>

namespace {

// Whether target holds the same lines as source (those that exist), in order.
bool SameLines(const quotes::SeriesGroup& source, const SeriesGroup& target)
{
    std::size_t k = 0;
    for (const auto& from : source.Lines) {
        if (!from)
            continue;
        if (k >= target.Lines.size() || target.Lines[k]->Name != from->Name || target.Lines[k]->Kind != from->Kind)
            return false;
        ++k;
    }
    return k == target.Lines.size();
}

SeriesItem ToChartItem(const quotes::SeriesItem& item)
{
    SeriesItem out;
    out.Value = item.Value;
    out.Colour = item.Colour;
    out.Flag = item.Flag;
    out.Value2 = item.Value2;
    return out;
}

}  // namespace

void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target)
{
    std::size_t changedFrom = source.ChangedFrom;
    if (!SameLines(source, target)) {
        for (SeriesLine* line : target.Lines)
            delete line;
        target.Lines.clear();
        for (const auto& from : source.Lines)
            if (from)
                target.Lines.push_back(new SeriesLine);
        changedFrom = 0;
    }
    target.Texts.clear();
    target.Id = source.Name;
    target.Name = source.Text;
    std::size_t k = 0;
    for (const auto& from : source.Lines) {
        if (!from)
            continue;
        SeriesLine* line = target.Lines[k++];
        line->Name = from->Name;
        line->Kind = from->Kind;
        line->Colour = from->Colour;
        line->ExplicitColour = from->ExplicitColour;
        line->Width = std::max(1, from->Width);
        line->OwnScale = from->OwnScale;
        line->Decimals = from->Decimals;
        // Only the items changed since the last conversion are converted.
        const std::size_t count = from->Values.size();
        const std::size_t start = std::min(changedFrom, line->Values.size());
        line->Values.resize(count);
        std::transform(from->Values.begin() + static_cast<std::ptrdiff_t>(std::min(start, count)), from->Values.end(),
                       line->Values.begin() + static_cast<std::ptrdiff_t>(std::min(start, count)), ToChartItem);
    }
}
