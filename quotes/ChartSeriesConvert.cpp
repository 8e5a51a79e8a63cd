#include "quotes/ChartSeriesConvert.h"

#include <algorithm>

void ConvertSeriesGroup(const quotes::SeriesGroup& source, SeriesGroup& target)
{
    for (SeriesLine* line : target.Lines)
        delete line;
    target.Lines.clear();
    target.Texts.clear();
    target.Id = source.Name;
    target.Name = source.Text;
    for (const auto& from : source.Lines) {
        if (!from)
            continue;
        auto* line = new SeriesLine;
        line->Name = from->Name;
        line->Kind = from->Kind;
        line->Colour = from->Colour;
        line->ExplicitColour = from->ExplicitColour;
        line->Width = std::max(1, from->Width);
        line->OwnScale = from->OwnScale;
        line->Decimals = from->Decimals;
        line->Values.reserve(from->Values.size());
        for (const quotes::SeriesItem& item : from->Values) {
            SeriesItem out;
            out.Value = item.Value;
            out.Colour = item.Colour;
            out.Flag = item.Flag;
            out.Value2 = item.Value2;
            line->Values.push_back(out);
        }
        target.Lines.push_back(line);
    }
}
