/*
 * Turns inflated history-file text into bars. ForEachLine cuts the text at newlines and skips
 * blank lines, and SplitLine cuts each line at commas. Each parser drops a line whose field count
 * is wrong, then reads its fields into one Carried record that lives for the whole call, so an
 * empty field keeps the previous line's value. KeepIfValid then appends a bar only when that
 * record passes its checks.
 */
#include "marketdata/BarFileParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "marketdata/LocalTime.h"

namespace {

constexpr int kMaxFields = 8;

// The fields of one line; Count is the number of fields written.
struct LineFields {
    std::string_view Field[kMaxFields];
    int Count = 0;
};

// Every field is counted, but only the first kMaxFields are stored, so a nine-field line gets
// Count 9 and both parsers reject it.
LineFields SplitLine(std::string_view line)
{
    LineFields out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (out.Count < kMaxFields)
            out.Field[out.Count] = line.substr(start, comma == std::string_view::npos ? comma : comma - start);
        ++out.Count;
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Trailing '\r' is also trimmed, so lines ending in CRLF parse the same as LF lines.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The leading number of a field, 0 when there is none. An empty field leaves
// the carried value as it is.
template <class T>
void Take(std::string_view field, T& carried)
{
    field = Trimmed(field);
    if (field.empty())
        return;
    // std::from_chars does not accept a leading '+'. It reads only the leading number, so "12x"
    // gives 12, while "abc", or a float that is not finite, gives 0.
    if (field.front() == '+')
        field.remove_prefix(1);
    T value{};
    if constexpr (std::is_floating_point_v<T>) {
        if (std::from_chars(field.data(), field.data() + field.size(), value).ec != std::errc() || !std::isfinite(value))
            value = 0;
    } else if (std::from_chars(field.data(), field.data() + field.size(), value).ec != std::errc()) {
        value = 0;
    }
    carried = value;
}

// The values of the previous line, which empty fields keep.
struct Carried {
    std::int64_t Day = 0;
    std::int64_t Time = 0;
    float Open = 0, High = 0, Low = 0, Close = 0;
    int Volume = 0;
    int OpenInterest = 0;
};

void KeepIfValid(const Carried& c, std::int64_t time, int tradingDay, std::vector<DC_KData>& bars)
{
    if (time <= 0 || c.Volume <= 0 || c.High <= 1e-5f || c.Low <= 1e-6f)
        return;
    // Times must rise strictly. A line with a repeated or earlier time adds no bar, yet its values
    // stay carried for the next line.
    if (!bars.empty() && time <= bars.back().Time)
        return;
    DC_KData bar;
    bar.Time = time;
    bar.Open = c.Open;
    bar.High = c.High;
    bar.Low = c.Low;
    bar.Close = c.Close;
    bar.Volume = c.Volume;
    bar.Turnover = 0;
    bar.OpenInterest = c.OpenInterest;
    bar.TradingDay = tradingDay;
    bars.push_back(bar);
}

template <class LineFn>
void ForEachLine(const char* text, std::size_t length, LineFn fn)
{
    // A null text is read as empty, so no lines and no bars.
    std::string_view all(text ? text : "", text ? length : 0);
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        const std::string_view line = all.substr(start, end == std::string_view::npos ? end : end - start);
        if (!Trimmed(line).empty())
            fn(SplitLine(line));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

// A date far outside any market would make no sensible local time.
bool IsPlausibleDate(std::int64_t day)
{
    return day >= 19000101 && day <= 29991231;
}

}  // namespace

std::vector<DC_KData> ParseDayBarFile(const char* text, std::size_t length)
{
    std::vector<DC_KData> bars;
    Carried c;
    ForEachLine(text, length, [&](const LineFields& f) {
        if (f.Count != 7)
            return;
        Take(f.Field[0], c.Day);
        Take(f.Field[1], c.Open);
        Take(f.Field[2], c.High);
        Take(f.Field[3], c.Low);
        Take(f.Field[4], c.Close);
        Take(f.Field[5], c.Volume);
        Take(f.Field[6], c.OpenInterest);
        // An implausible date is still carried, so a later line with an empty date field inherits
        // it and is skipped too.
        if (IsPlausibleDate(c.Day))
            KeepIfValid(c, localtime64::DateAt(static_cast<int>(c.Day), 0), static_cast<int>(c.Day), bars);
    });
    return bars;
}

std::vector<DC_KData> ParseMinuteBarFile(const char* text, std::size_t length)
{
    std::vector<DC_KData> bars;
    Carried c;
    ForEachLine(text, length, [&](const LineFields& f) {
        if (f.Count != 8)
            return;
        Take(f.Field[0], c.Day);
        Take(f.Field[1], c.Time);
        Take(f.Field[2], c.Open);
        Take(f.Field[3], c.High);
        Take(f.Field[4], c.Low);
        Take(f.Field[5], c.Close);
        Take(f.Field[6], c.Volume);
        Take(f.Field[7], c.OpenInterest);
        // A day that does not fit in an int becomes trading day 0, but the bar is still kept when
        // its time passes the checks.
        const int day = c.Day > 0 && c.Day <= INT32_MAX ? static_cast<int>(c.Day) : 0;
        KeepIfValid(c, c.Time, day, bars);
    });
    return bars;
}
