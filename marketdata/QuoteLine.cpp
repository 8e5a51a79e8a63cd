#include "marketdata/QuoteLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kLineStep = 3000;

char SeparatorOf(const char* text, const char* end)
{
    const void* feed = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    std::size_t span = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : end - text;
    return std::memchr(text, ',', span) ? ',' : '|';
}

// Walks a batch once, cutting it in place. Every quote passes through here,
// so the scan looks at 16 bytes at a time where the processor allows it.
class LineCutter {
public:
    LineCutter(char* text, char separator, std::vector<QuoteLineRec>& lines)
        : m_separator(separator), m_lines(lines)
    {
        Open(text);
    }

    void Cut(char* p, char* end)
    {
#if defined(__SSE2__)
        const __m128i separators = _mm_set1_epi8(m_separator);
        const __m128i feeds = _mm_set1_epi8('\n');
        for (; p + 16 <= end; p += 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(block, separators), _mm_cmpeq_epi8(block, feeds))));
            while (mask) {
                At(p + __builtin_ctz(mask), end);
                mask &= mask - 1;
            }
        }
#endif
        for (; p < end; ++p) {
            if (*p == m_separator || *p == '\n')
                At(p, end);
        }
        if (m_line)
            Close();
    }

    int Count() const { return static_cast<int>(m_count); }

private:
    void Open(char* start)
    {
        if (m_count == m_lines.size())
            m_lines.resize(m_lines.size() + kLineStep);
        m_line = &m_lines[m_count++];
        m_line->Fields[0] = start;
        m_fields = 1;
    }

    void Close()
    {
        for (int i = m_fields; i < kQuoteFieldCount; ++i)
            m_line->Fields[i] = nullptr;
        m_line->Count = m_fields > 1 ? m_fields : 0;
        m_line = nullptr;
    }

    void At(char* p, char* end)
    {
        bool feed = *p == '\n';
        *p = '\0';
        if (!feed) {
            if (m_fields < kQuoteFieldCount)
                m_line->Fields[m_fields] = p + 1;
            ++m_fields;
            return;
        }
        Close();
        if (p + 1 < end)
            Open(p + 1);
    }

    const char m_separator;
    std::vector<QuoteLineRec>& m_lines;
    std::size_t m_count = 0;
    QuoteLineRec* m_line = nullptr;
    int m_fields = 0;
};

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r')
        ++p;
    return p;
}

// Decimal integers as the quote server writes them; like atoi the digits end
// at the first other character. Values out of range read as 0.
template <class T>
inline __attribute__((always_inline)) T ReadInteger(const char* text)
{
    const char* p = SkipBlanks(text);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t value = 0;
    int digits = 0;
    for (; static_cast<unsigned>(*p - '0') < 10; ++p) {
        if (++digits > 19)
            return 0;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (value > limit)
        return 0;
    return negative ? static_cast<T>(0 - value) : static_cast<T>(value);
}

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Plain decimals ("3512.5") without a library call; anything else (exponents,
// very long numbers) goes the general way.
inline __attribute__((always_inline)) bool ReadPlainDecimal(const char* p, double& out)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    for (; static_cast<unsigned>(*p - '0') < 10; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (*p == '.') {
        for (++p; static_cast<unsigned>(*p - '0') < 10; ++p, ++digits, ++decimals)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    if (digits == 0 || digits > 15 || (*p != '\0' && *p != ' ' && *p != '\r'))
        return false;
    double value = static_cast<double>(mantissa) / kPow10[decimals];
    out = negative ? -value : value;
    return true;
}

// Prices: only finite numbers; infinities and NaN from the wire would poison
// every sum and bar built on them. A plain decimal of at most 15 digits is
// always finite as a float.
inline __attribute__((always_inline)) float ReadFloat(const char* text)
{
    const char* p = SkipBlanks(text);
    double value = 0;
    if (ReadPlainDecimal(p, value))
        return static_cast<float>(value);
    if (*p == '+')
        ++p;
    auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0;
    float price = static_cast<float>(value);
    return std::isfinite(price) ? price : 0;
}

inline __attribute__((always_inline)) int ReadInt(const char* text)
{
    return ReadInteger<int>(text);
}

inline __attribute__((always_inline)) std::int64_t ReadInt64(const char* text)
{
    return ReadInteger<std::int64_t>(text);
}

template <class T, class Reader>
inline __attribute__((always_inline)) void Take(const char* field, T& target, Reader read)
{
    if (field && *field)
        target = read(field);
}

}  // namespace

int SplitQuoteLines(char* text, std::vector<QuoteLineRec>& lines)
{
    if (lines.size() < kLineStep)
        lines.resize(kLineStep);
    if (!text || !*text)
        return 0;
    char* end = text + std::strlen(text);
    LineCutter cutter(text, SeparatorOf(text, end), lines);
    cutter.Cut(text, end);
    return cutter.Count();
}

void ReadQuoteFields(char* const* fields, DC_Quote& q)
{
    Take(fields[0], q.TradingDay, ReadInt);
    Take(fields[4], q.UpdateTime, ReadInt64);
    Take(fields[5], q.Milliseconds, ReadInt);
    Take(fields[6], q.PreClose, ReadFloat);
    Take(fields[7], q.PreSettlement, ReadFloat);
    Take(fields[8], q.PreOpenInterest, ReadInt);
    Take(fields[9], q.Open, ReadFloat);
    Take(fields[10], q.LastPrice, ReadFloat);
    Take(fields[11], q.High, ReadFloat);
    Take(fields[12], q.Low, ReadFloat);
    Take(fields[13], q.UpperLimit, ReadFloat);
    Take(fields[14], q.LowerLimit, ReadFloat);
    Take(fields[15], q.Volume, ReadInt);
    Take(fields[16], q.OpenInterest, ReadInt);
    Take(fields[17], q.LineField17, ReadFloat);
    Take(fields[18], q.AveragePrice, ReadFloat);
    Take(fields[19], q.TickVolume, ReadInt);
    for (int level = 0; level < 5; ++level) {
        Take(fields[20 + level], q.BidPrice[level], ReadFloat);
        Take(fields[25 + level], q.BidVolume[level], ReadInt);
        Take(fields[30 + level], q.AskPrice[level], ReadFloat);
        Take(fields[35 + level], q.AskVolume[level], ReadInt);
    }
}
