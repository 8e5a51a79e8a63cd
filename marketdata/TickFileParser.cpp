/*
 * Turns an inflated day's tick file into quotes, one record per non-empty line. Each line is cut
 * into fields in place, read on top of the record before it, and then given a sub-second position
 * among the ticks of its second.
 */
#include "marketdata/TickFileParser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "marketdata/QuoteLine.h"

namespace {

constexpr int kVolumeField = 15;

// Cuts one line at its commas (in place); the number of fields written.
int SplitFields(char* line, char* fields[kQuoteFieldCount])
{
    // The count goes on past the array's room, so an overlong line still shows its true field
    // count and is rejected by the caller.
    int count = 1;
    fields[0] = line;
    for (char* p = line; *p; ++p) {
        if (*p != ',')
            continue;
        *p = '\0';
        if (count < kQuoteFieldCount)
            fields[count] = p + 1;
        ++count;
    }
    return count;
}

std::size_t NonEmptyLines(std::string_view text)
{
    std::size_t lines = 0;
    // Counts line starts, so a line holding only "\r" is counted but later skipped; the result is
    // an upper bound.
    char before = '\n';
    for (const char c : text) {
        if (c != '\n' && before == '\n')
            ++lines;
        before = c;
    }
    return lines;
}

DC_Quote ReadTickLine(char* const* fields, int count, const DC_Quote& previous, int date)
{
    DC_Quote q = previous;
    // Only the fields up to the volume go into the first read.
    char* head[kQuoteFieldCount] = {};
    for (int i = 0; i <= kVolumeField; ++i)
        head[i] = fields[i];
    ReadQuoteFields(head, q);
    if (!fields[0] || !*fields[0])
        q.TradingDay = date;
    // The later fields are read only when the volume grew, which needs the volume read first.
    if (q.Volume > previous.Volume) {
        char* tail[kQuoteFieldCount] = {};
        for (int i = kVolumeField + 1; i < count; ++i)
            tail[i] = fields[i];
        ReadQuoteFields(tail, q);
    }
    // For example, 1200 then 1250 gives 50, and 1250 then 1200 gives 0.
    q.CurrentVolume = q.Volume > previous.Volume ? q.Volume - previous.Volume : 0;
    return q;
}

}  // namespace

DC_DayTicks ParseTickFile(const char* text, std::size_t length, int date)
{
    DC_DayTicks quotes;
    // A null text parses as an empty day.
    const std::string_view all(text ? text : "", text ? length : 0);
    // Room for a record per non-empty line at once: no copies while the day grows.
    quotes.reserve(NonEmptyLines(all));
    DC_Quote previous;
    std::string line;
    std::size_t start = 0;
    while (start < all.size()) {
        // The last line may lack a newline: a failed find is clamped to the text's end.
        const std::size_t end = std::min(all.find('\n', start), all.size());
        line.assign(all.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        char* fields[kQuoteFieldCount] = {};
        const int count = SplitFields(line.data(), fields);
        // An empty record also becomes the base of the next line, not the last good record.
        previous = count == 37 || count == kQuoteFieldCount ? ReadTickLine(fields, count, previous, date) : DC_Quote();
        quotes.push_back(previous);
        // Called after each push, so only the newest record and the one before it change.
        OrderSubSecond(quotes);
    }
    return quotes;
}

void OrderSubSecond(std::span<DC_Quote> quotes)
{
    const std::size_t n = quotes.size();
    if (n == 0)
        return;
    DC_Quote& q = quotes[n - 1];
    if (n == 1 || q.UpdateTime != quotes[n - 2].UpdateTime) {
        q.Milliseconds = 0;
        return;
    }
    DC_Quote& prev = quotes[n - 2];
    if (prev.Milliseconds == 0 || prev.Milliseconds == 250) {
        q.Milliseconds = 500;
    } else if (prev.Milliseconds == 500) {
        if (n >= 3 && quotes[n - 3].Milliseconds == 250) {
            q.Milliseconds = 750;
        } else {
            // The third tick of a second moves the second from 500 to 250, giving 0, 250 and 500.
            prev.Milliseconds = 250;
            q.Milliseconds = 500;
        }
    } else {
        q.Milliseconds = prev.Milliseconds + 1;
    }
}
