// The quote-line parser: an inflated batch is cut in place into lines of
// fields and every line is read over a quote record; cut again a few lines at
// a time, it gives the same lines.
#include <cstdint>
#include <cstring>
#include <vector>

#include "marketdata/QuoteLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::vector<QuoteLineRec> lines;
    int count = SplitQuoteLines(text.data(), lines);
    if (count < 0 || static_cast<std::size_t>(count) > lines.size())
        __builtin_trap();
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        const QuoteLineRec& line = lines[i];
        int kept = line.Count < kQuoteFieldCount ? line.Count : kQuoteFieldCount;
        for (int f = 0; f < kept; ++f) {
            if (line.Fields[f] < begin || line.Fields[f] >= end)
                __builtin_trap();
        }
        DC_Quote quote;
        ReadQuoteFields(line.Fields, quote);
    }

    std::vector<char> again(data, data + size);
    again.push_back('\0');
    CQuoteLineCutter cutter(again.data());
    const int group = size > 0 ? 1 + data[0] % 5 : 1;
    std::vector<QuoteLineRec> some(group);
    int seen = 0;
    while (int n = cutter.Next(some.data(), group)) {
        for (int i = 0; i < n; ++i, ++seen) {
            if (seen >= count || some[i].Count != lines[seen].Count)
                __builtin_trap();
            for (int f = 0; f < kQuoteFieldCount; ++f) {
                const char* a = some[i].Fields[f];
                const char* b = lines[seen].Fields[f];
                if ((a ? a - again.data() : -1) != (b ? b - text.data() : -1))
                    __builtin_trap();
            }
        }
    }
    if (seen != count)
        __builtin_trap();
    return 0;
}
