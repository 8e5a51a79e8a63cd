#include "quotes/FormulaSeries.h"

#include <cstring>

namespace quotes {

bool IsEmptySeriesValue(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0x3810000000000000ULL;
}

void SeriesLine::CopyAttributes(const SeriesLine& other)
{
    Name = other.Name;
    Kind = other.Kind;
    Colour = other.Colour;
    ExplicitColour = other.ExplicitColour;
    Width = other.Width;
    OwnScale = other.OwnScale;
    Decimals = other.Decimals;
}

SeriesGroup::SeriesGroup(const SeriesGroup& other)
{
    *this = other;
}

SeriesGroup& SeriesGroup::operator=(const SeriesGroup& other)
{
    if (this == &other)
        return *this;
    Name = other.Name;
    Text = other.Text;
    Value1 = other.Value1;
    Value2 = other.Value2;
    Lines.clear();
    for (const auto& line : other.Lines)
        Lines.push_back(std::make_unique<SeriesLine>(*line));
    Marks = other.Marks;
    ChangedFrom = other.ChangedFrom;
    return *this;
}

SeriesGroup::~SeriesGroup() = default;

SeriesLine* SeriesGroup::FindLine(const std::string& name) const
{
    for (const auto& line : Lines)
        if (line->Name == name)
            return line.get();
    return nullptr;
}

}  // namespace quotes
