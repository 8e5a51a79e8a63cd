#include "quotes/ChartSeriesConvert.h"

#include <algorithm>
#include <memory>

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

// Converts from's items [start, end) into out, which holds at least end.
void ConvertItems(const quotes::SeriesLine& from, std::size_t start, std::size_t end, std::vector<SeriesItem>& out)
{
    const double* values = from.Values.data();
    for (std::size_t i = start; i < end; ++i) {
        SeriesItem& item = out[i];
        item = SeriesItem();
        item.Value = values[i];
    }
    // The extras are 0 where a line holds none.
    if (!from.Colours.empty())
        for (std::size_t i = start; i < end; ++i)
            out[i].Colour = from.Colours[i];
    if (!from.Flags.empty())
        for (std::size_t i = start; i < end; ++i)
            out[i].Flag = from.Flags[i];
    if (!from.Values2.empty())
        for (std::size_t i = start; i < end; ++i)
            out[i].Value2 = from.Values2[i];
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
        // The chart shares the converted values: they are converted once,
        // and only the items changed since the last conversion.
        std::size_t start = changedFrom;
        if (!line->SharedValues) {
            line->SharedValues = std::make_shared<std::vector<SeriesItem>>();
            line->Values.clear();
            start = 0;
        }
        std::vector<SeriesItem>& values = *line->SharedValues;
        const std::size_t count = from->Values.size();
        start = std::min({start, values.size(), count});
        values.resize(count);
        ConvertItems(*from, start, count, values);
    }
}
