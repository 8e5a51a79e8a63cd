// The output of an indicator: one group of lines, each line one value per
// input bar. The chart reads the lines' columns in place when they are
// handed over: a line is shared between the group and the chart.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "include/SeriesColumns.h"

namespace quotes {

// A value not yet computed: 2^-126, the marker a bar uses for a missing price.
constexpr double SERIES_EMPTY_VALUE = 1.1754943508222875e-38;
bool IsEmptySeriesValue(double value);

constexpr std::size_t SERIES_NOTHING_CHANGED = static_cast<std::size_t>(-1);

// Line colours above 100 are colours; these three stand for the chart style's.
constexpr int SERIES_RISING_COLOUR = 93001;
constexpr int SERIES_FALLING_COLOUR = 93002;
constexpr int SERIES_THIRD_COLOUR = 93003;

enum SeriesKind {
    SERIES_KIND_VALUE = 1,  // a plain value line
    SERIES_KIND_BAR = 2,    // bars with a value, a colour and a flag per item
    SERIES_KIND_STICK = 3,  // sticks from Value2 to Value with a colour per item
};

// One line of values, one a bar from bar First on. A value line holds its
// values only; a bar or stick line also holds, per value, the other end of
// the bar or stick (Values2), a colour word (Colours) and a flag (Flags).
// Each of these extras is empty while every one of its items is 0, so that a
// line carries only what its formula writes.
struct SeriesLine : SeriesColumns {
    std::string Name;
    int Kind = SERIES_KIND_VALUE;
    int Colour = 0;
    int ExplicitColour = 0;
    int Width = 1;
    int OwnScale = 0;
    int Decimals = 2;
    // The bar of Values[0]. A formula's own lines hold only the items not yet
    // handed over; the lines handed to their owner start at bar 0.
    std::size_t First = 0;

    // Set the extras of item k; an extra gets its own array on the first
    // item that is not 0.
    void SetValue2(std::size_t k, double value) { SetExtra(Values2, k, value); }
    void SetColour(std::size_t k, int colour) { SetExtra(Colours, k, colour); }
    void SetFlag(std::size_t k, int flag) { SetExtra(Flags, k, flag); }
    // Holds count items: new values are empty, new extras 0.
    void Resize(std::size_t count);
    // Takes the items of other (from other.First on) over from item at on,
    // and ends after them.
    void CopyItems(const SeriesLine& other, std::size_t at);
    // Exchanges the items, not the attributes.
    void SwapItems(SeriesLine& other);
    void ClearItems();
    // Copies everything but the values and their first bar.
    void CopyAttributes(const SeriesLine& other);

private:
    // 0 bit for bit: a negative zero is kept.
    template <class T>
    static bool IsZero(T value)
    {
        const T zero{};
        return std::memcmp(&value, &zero, sizeof value) == 0;
    }
    template <class T, class Allocator>
    void SetExtra(std::vector<T, Allocator>& extra, std::size_t k, T value)
    {
        if (!extra.empty())
            extra[k] = value;
        else if (!IsZero(value)) {
            extra.resize(Values.size());
            extra[k] = value;
        }
    }
};

struct SeriesMark {
    std::int64_t First = 0;
    std::int64_t Second = 0;
    std::string Text;
};

class SeriesGroup {
public:
    SeriesGroup() = default;
    SeriesGroup(const SeriesGroup& other);
    SeriesGroup& operator=(const SeriesGroup& other);
    virtual ~SeriesGroup();

    std::string Name;
    std::string Text;
    int Value1 = 0;
    int Value2 = 0;
    // Shared with the chart once handed over: the chart reads their items
    // in place (they change only on the chart's thread).
    std::vector<std::shared_ptr<SeriesLine>> Lines;
    std::vector<SeriesMark> Marks;
    // The first item that changed in any line since the reader last took
    // the values: each hand-over lowers it; the reader sets it to
    // SERIES_NOTHING_CHANGED once it took them.
    std::size_t ChangedFrom = 0;

    SeriesLine* FindLine(const std::string& name) const;
};

}  // namespace quotes
