/*
 * Makes the chart group hold one line per non-null source line, deleting or allocating lines as
 * needed. It then copies each line's look and points the line at its source's columns instead of
 * copying the values.
 */
#include "quotes/ChartSeriesConvert.h"

#include <algorithm>

void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target)
{
    std::size_t count = 0;
    for (const auto& from : source.Lines)
        if (from)
            ++count;
    // Target owns its lines, so surplus ones are deleted. The lines that remain are reused in
    // order.
    while (target.Lines.size() > count) {
        delete target.Lines.back();
        target.Lines.pop_back();
    }
    while (target.Lines.size() < count)
        target.Lines.push_back(new SeriesLine);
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
        // A width below 1 is raised to 1.
        line->Width = std::max(1, from->Width);
        line->OwnScale = from->OwnScale;
        line->Decimals = from->Decimals;
        // The chart reads the items where the results keep them.
        line->Values.clear();
        line->SharedValues.reset();
        line->SharedColumns = from;
    }
}
