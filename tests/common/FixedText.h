// Fills a record's fixed character field from a format; text the field
// cannot hold whole stops the test's set-up instead of being cut short.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

template <std::size_t N, class... Args>
void FormatInto(char (&field)[N], const char* format, Args... args)
{
    const int written = std::snprintf(field, N, format, args...);
    if (written < 0 || static_cast<std::size_t>(written) >= N)
        throw std::length_error(std::string("a fixed field of ") + std::to_string(N) + " bytes cannot hold \"" + field + "...\"");
}
