/*
 * Handles the items of series lines and the copying of series groups. Values always hold every
 * item, while an extra column stays empty until it holds a nonzero item; Resize and CopyItems keep
 * that rule. A copied group gets lines of its own and shares none with the chart.
 */
#include "quotes/FormulaSeries.h"

#include <algorithm>
#include <cstring>

namespace quotes {

bool IsEmptySeriesValue(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Compares bits rather than values, so only the marker's exact pattern counts and no nearby
    // value or NaN is taken for empty.
    return bits == 0x3810000000000000ULL;
}

void SeriesLine::Resize(std::size_t count)
{
    Values.resize(count, SERIES_EMPTY_VALUE);
    // An extra that is still empty stays empty; only extras in use follow the new count, and their
    // new items are 0.
    if (!Values2.empty())
        Values2.resize(count);
    if (!Colours.empty())
        Colours.resize(count);
    if (!Flags.empty())
        Flags.resize(count);
}

namespace {

// Writes from's items over to's from item at on; to ends after them. An
// empty extra stands for zeros on either side.
template <class Column>
void CopyExtra(Column& to, const Column& from, std::size_t at, std::size_t count)
{
    if (from.empty()) {
        if (!to.empty()) {
            // The target uses this extra but the source does not, so the copied range is zeroed: a
            // 5-item extra with at 3 and count 4 becomes 7 items, and items 3 to 6 are 0.
            to.resize(at + count);
            std::fill(to.begin() + static_cast<std::ptrdiff_t>(at), to.end(), typename Column::value_type());
        }
        return;
    }
    to.resize(at + count);
    std::copy(from.begin(), from.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

void SeriesLine::CopyItems(const SeriesLine& other, std::size_t at)
{
    const std::size_t count = other.Values.size();
    Values.resize(at + count);
    std::copy(other.Values.begin(), other.Values.end(), Values.begin() + static_cast<std::ptrdiff_t>(at));
    CopyExtra(Values2, other.Values2, at, count);
    CopyExtra(Colours, other.Colours, at, count);
    CopyExtra(Flags, other.Flags, at, count);
}

void SeriesLine::SwapItems(SeriesLine& other)
{
    Values.swap(other.Values);
    Values2.swap(other.Values2);
    Colours.swap(other.Colours);
    Flags.swap(other.Flags);
}

void SeriesLine::ClearItems()
{
    Values.clear();
    Values2.clear();
    Colours.clear();
    Flags.clear();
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
    // Without this, clearing Lines would free the very lines about to be copied.
    if (this == &other)
        return *this;
    Name = other.Name;
    Text = other.Text;
    Value1 = other.Value1;
    Value2 = other.Value2;
    Lines.clear();
    for (const auto& line : other.Lines)
        Lines.push_back(std::make_shared<SeriesLine>(*line));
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
