// The items of an indicator line as whoever computes them keeps them: a value
// per bar and, for bar and stick lines, the other end (Values2), a colour
// word (Colours) and a flag (Flags) per bar. Each extra is empty while every
// one of its items is 0. The chart reads such columns in place. A column is
// written through as soon as it is made: once large, it lies on huge pages.
#pragma once

#include <vector>

#include "platform/base/MappedMemory.h"

struct SeriesColumns {
    HugePageVector<double> Values;
    HugePageVector<double> Values2;
    HugePageVector<int> Colours;
    HugePageVector<int> Flags;

    double Value2At(std::size_t k) const { return Values2.empty() ? 0.0 : Values2[k]; }
    int ColourAt(std::size_t k) const { return Colours.empty() ? 0 : Colours[k]; }
    int FlagAt(std::size_t k) const { return Flags.empty() ? 0 : Flags[k]; }
};
