#include "marketdata/QuoteLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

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

// Walks a batch once, cutting it in place, until a given number of lines is
// cut. Every quote passes through here, so the scan looks at 16 bytes at a
// time where the processor allows it.
class LineCutter {
public:
    // lines has room for max (at least 1) records; the first opens at text.
    LineCutter(char* text, char separator, QuoteLineRec* lines, std::size_t max)
        : m_separator(separator), m_lines(lines), m_max(max)
    {
        Open(text);
    }

    // Returns where the next line begins once max lines are cut, or end.
    char* Cut(char* p, char* end)
    {
#if defined(__SSE2__)
        const __m128i separators = _mm_set1_epi8(m_separator);
        const __m128i feeds = _mm_set1_epi8('\n');
        for (; p + 16 <= end; p += 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i atSeparator = _mm_cmpeq_epi8(block, separators);
            unsigned separatorMask = static_cast<unsigned>(_mm_movemask_epi8(atSeparator));
            unsigned feedMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feeds)));
            // Most blocks hold only separators of the line being cut: one
            // store ends all those fields.
            if (feedMask == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(atSeparator, block));
                for (; separatorMask; separatorMask &= separatorMask - 1) {
                    if (m_fields < kQuoteFieldCount)
                        m_line->Fields[m_fields] = p + __builtin_ctz(separatorMask) + 1;
                    ++m_fields;
                }
                continue;
            }
            unsigned mask = separatorMask | feedMask;
            while (mask) {
                char* at = p + __builtin_ctz(mask);
                mask &= mask - 1;
                if (At(at, end))
                    return at + 1;
            }
        }
#endif
        for (; p < end; ++p) {
            if ((*p == m_separator || *p == '\n') && At(p, end))
                return p + 1;
        }
        if (m_line)
            Close();
        return end;
    }

    int Count() const { return static_cast<int>(m_count); }

private:
    void Open(char* start)
    {
        m_line = &m_lines[m_count++];
        m_line->Fields[0] = start;
        m_fields = 1;
    }

    void Close()
    {
        // A plain loop, not a call of memset: a call in the scan would push
        // its patterns and block out of the vector registers.
        for (int i = m_fields; i < kQuoteFieldCount; ++i) {
            m_line->Fields[i] = nullptr;
            __asm__("" ::: "memory");
        }
        m_line->Count = m_fields > 1 ? m_fields : 0;
        m_line = nullptr;
    }

    // True when a line feed ended the last line there is room for and
    // another line follows it.
    bool At(char* p, char* end)
    {
        bool feed = *p == '\n';
        *p = '\0';
        if (!feed) {
            if (m_fields < kQuoteFieldCount)
                m_line->Fields[m_fields] = p + 1;
            ++m_fields;
            return false;
        }
        Close();
        if (p + 1 >= end)
            return false;
        if (m_count == m_max)
            return true;
        Open(p + 1);
        return false;
    }

    const char m_separator;
    QuoteLineRec* const m_lines;
    const std::size_t m_max;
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

// Adds the run of digits at p to value and returns where the run ends. Only
// the field's own bytes are read: its NUL ends the run at the latest. Very
// long runs wrap around; callers count the digits and refuse those.
inline __attribute__((always_inline)) const char* AddDigits(const char* p, std::uint64_t& value)
{
    for (unsigned digit; (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
        value = value * 10 + digit;
    return p;
}

// Decimal integers as the quote server writes them; like atoi the digits end
// at the first other character. Values out of range read as 0.
template <class T>
T ReadInteger(const char* text)
{
    const char* p = SkipBlanks(text);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t value = 0;
    if (AddDigits(p, value) - p > 19)
        return 0;
    std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (value > limit)
        return 0;
    return negative ? static_cast<T>(0 - value) : static_cast<T>(value);
}

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr double kInversePow10[] = {1e0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                    1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

// mantissa / 10^decimals as a price: the float nearest to the correctly
// rounded double quotient, which is what the general way (a double, then a
// float) gives. Dividing costs more than everything else on a line, so the
// quotient is multiplied out instead; the product is at most a few double
// units off the true quotient, which changes the float only when it lies
// next to a halfway point between two floats. Those few take the division.
// mantissa has at most 15 digits, so it converts exactly.
inline __attribute__((always_inline)) float ScaleDown(std::uint64_t mantissa, int decimals)
{
    double value = static_cast<double>(mantissa);
    if (decimals == 0)
        return static_cast<float>(value);
    double product = value * kInversePow10[decimals];
    std::uint64_t bits;
    std::memcpy(&bits, &product, sizeof(bits));
    // The 29 low bits are what a float drops; 1 << 28 is the halfway point.
    constexpr std::uint64_t kDropped = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
    constexpr std::uint64_t kMargin = 16;
    if ((bits & kDropped) - (kHalfway - kMargin) <= 2 * kMargin)
        product = value / kPow10[decimals];
    return static_cast<float>(product);
}

// Digits, an optional point and more digits into one mantissa; returns the
// first character after them.
inline __attribute__((always_inline)) const char* AddDecimal(const char* p, std::uint64_t& mantissa, int& digits,
                                                             int& decimals)
{
    const char* end = AddDigits(p, mantissa);
    digits = static_cast<int>(end - p);
    decimals = 0;
    if (*end == '.') {
        const char* point = end;
        end = AddDigits(point + 1, mantissa);
        decimals = static_cast<int>(end - point - 1);
        digits += decimals;
    }
    return end;
}

// Plain decimals ("3512.5") without a library call; anything else (exponents,
// very long numbers) goes the general way.
bool ReadPlainDecimal(const char* p, float& out)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    const char* end = AddDecimal(p, mantissa, digits, decimals);
    if (digits == 0 || digits > 15 || (*end != '\0' && *end != ' ' && *end != '\r'))
        return false;
    float value = ScaleDown(mantissa, decimals);
    out = negative ? -value : value;
    return true;
}

// Prices: only finite numbers; infinities and NaN from the wire would poison
// every sum and bar built on them. A plain decimal of at most 15 digits is
// always finite as a float.
float ReadFloat(const char* text)
{
    const char* p = SkipBlanks(text);
    float plain = 0;
    if (ReadPlainDecimal(p, plain))
        return plain;
    double value = 0;
    // from_chars takes no '+' but a '-': one sign at most ("+-5" is no number).
    if (*p == '+' && *++p == '-')
        return 0;
    auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0;
    float price = static_cast<float>(value);
    return std::isfinite(price) ? price : 0;
}

// The fields as the quote server writes them start with a digit and hold
// nothing but digits and at most one point: read here inline, without the
// blank and sign handling of the general readers above. Whatever this path
// does not take whole goes to the general reader, so both give the same
// value for every text.
template <class T>
inline __attribute__((always_inline)) T ReadDigitsInteger(const char* p)
{
    std::uint64_t value = 0;
    if (AddDigits(p, value) - p > 19 || value > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(value);
}

inline __attribute__((always_inline)) float ReadDigitsFloat(const char* p)
{
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    const char* end = AddDecimal(p, mantissa, digits, decimals);
    if (*end != '\0' || digits > 15)
        return ReadFloat(p);
    return ScaleDown(mantissa, decimals);
}

struct IntField {
    static int Digits(const char* p) { return ReadDigitsInteger<int>(p); }
    static int General(const char* p) { return ReadInteger<int>(p); }
};

struct Int64Field {
    static std::int64_t Digits(const char* p) { return ReadDigitsInteger<std::int64_t>(p); }
    static std::int64_t General(const char* p) { return ReadInteger<std::int64_t>(p); }
};

struct FloatField {
    static float Digits(const char* p) { return ReadDigitsFloat(p); }
    static float General(const char* p) { return ReadFloat(p); }
};

// The fields of a scanned line, read one after the other straight from the
// batch text: the reading of a field's number finds where the field ends, so
// the line is walked once and no field pointers are made. Each field gives
// what Take below gives for the same field once cut: a number that does not
// end where its field ends goes to the general reader, over a copy of the
// field that ends with a NUL as a cut field does.
class LineReader {
public:
    explicit LineReader(const QuoteLineText& line) : m_end(line.End), m_separator(line.Separator) {}

    // p is a field's first byte; returns the first byte of the next field.
    inline __attribute__((always_inline)) const char* Int(const char* p, int& target)
    {
        return Integer<IntField>(p, target);
    }
    inline __attribute__((always_inline)) const char* Int64(const char* p, std::int64_t& target)
    {
        return Integer<Int64Field>(p, target);
    }

    inline __attribute__((always_inline)) const char* Float(const char* p, float& target)
    {
        unsigned first = static_cast<unsigned char>(*p);
        if (first - unsigned{'0'} < 10) {
            std::uint64_t mantissa = 0;
            int digits = 0, decimals = 0;
            const char* stop = AddDecimal(p, mantissa, digits, decimals);
            if (EndsField(stop) && digits <= 15) {
                target = ScaleDown(mantissa, decimals);
                return stop + 1;
            }
        } else if (EndsField(p)) {
            return p + 1;
        }
        return General<FloatField>(p, target);
    }

private:
    bool EndsField(const char* p) const { return p == m_end || *p == m_separator; }

    const char* FieldEnd(const char* p) const
    {
        const void* at = std::memchr(p, m_separator, static_cast<std::size_t>(m_end - p));
        return at ? static_cast<const char*>(at) : m_end;
    }

    // Digits first: the digits alone make the number, whatever follows them.
    template <class Field, class T>
    inline __attribute__((always_inline)) const char* Integer(const char* p, T& target)
    {
        unsigned first = static_cast<unsigned char>(*p);
        if (first - unsigned{'0'} < 10) {
            std::uint64_t value = 0;
            const char* stop = AddDigits(p, value);
            target = stop - p > 19 || value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                         ? 0
                         : static_cast<T>(value);
            return EndsField(stop) ? stop + 1 : FieldEnd(stop) + 1;
        }
        if (EndsField(p))
            return p + 1;
        return General<Field>(p, target);
    }

    template <class Field, class T>
    __attribute__((noinline)) const char* General(const char* p, T& target)
    {
        const char* end = FieldEnd(p);
        std::string text(p, end);
        target = Field::General(text.c_str());
        return end + 1;
    }

    const char* const m_end;
    const char m_separator;
};

// An absent or empty field keeps the record's value.
template <class Field, class T>
inline __attribute__((always_inline)) void Take(const char* field, T& target)
{
    if (!field)
        return;
    unsigned first = static_cast<unsigned char>(*field);
    if (first - unsigned{'0'} < 10)
        target = Field::Digits(field);
    else if (first != 0)
        target = Field::General(field);
}

}  // namespace

CQuoteLineCutter::CQuoteLineCutter(char* text)
{
    if (!text)
        return;
    m_at = text;
    m_end = text + std::strlen(text);
    m_separator = SeparatorOf(text, m_end);
}

int CQuoteLineCutter::Next(QuoteLineRec* lines, int max)
{
    if (m_at >= m_end || !lines || max <= 0)
        return 0;
    LineCutter cutter(m_at, m_separator, lines, static_cast<std::size_t>(max));
    m_at = cutter.Cut(m_at, m_end);
    return cutter.Count();
}

namespace {

#if defined(__SSE2__)
int SumBytes(__m128i counts)
{
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}
#endif

// Finds the end of the line at p and counts its separators, noting where the
// first four lie; returns where the next line begins.
char* ScanLine(char* p, char* end, char separator, QuoteLineText& line)
{
    line.Begin = p;
    line.Separator = separator;
    char* marks[4] = {};
    int separators = 0;
    char* feed = nullptr;
#if defined(__SSE2__)
    const __m128i separatorBytes = _mm_set1_epi8(separator);
    const __m128i feedBytes = _mm_set1_epi8('\n');
    // The key's separators lie in the first block or two.
    for (; separators < 4 && p + 16 <= end; p += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned separatorMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, separatorBytes)));
        unsigned feedMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feedBytes)));
        if (feedMask)
            separatorMask &= (feedMask & (0u - feedMask)) - 1;
        for (; separatorMask; separatorMask &= separatorMask - 1) {
            if (separators < 4)
                marks[separators] = p + __builtin_ctz(separatorMask);
            ++separators;
        }
        if (feedMask) {
            feed = p + __builtin_ctz(feedMask);
            break;
        }
    }
    // The rest only counts its separators, a byte counter per lane.
    if (!feed && separators >= 4) {
        __m128i counts = _mm_setzero_si128();
        int blocks = 0;
        for (; p + 16 <= end; p += 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i atSeparator = _mm_cmpeq_epi8(block, separatorBytes);
            unsigned feedMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feedBytes)));
            if (feedMask) {
                unsigned separatorMask = static_cast<unsigned>(_mm_movemask_epi8(atSeparator));
                separatorMask &= (feedMask & (0u - feedMask)) - 1;
                for (; separatorMask; separatorMask &= separatorMask - 1)
                    ++separators;
                feed = p + __builtin_ctz(feedMask);
                break;
            }
            counts = _mm_sub_epi8(counts, atSeparator);
            if (++blocks == 255) {
                separators += SumBytes(counts);
                counts = _mm_setzero_si128();
                blocks = 0;
            }
        }
        separators += SumBytes(counts);
    }
#endif
    if (!feed) {
        for (; p < end; ++p) {
            if (*p == '\n') {
                feed = p;
                break;
            }
            if (*p == separator) {
                if (separators < 4)
                    marks[separators] = p;
                ++separators;
            }
        }
    }
    line.End = feed ? feed : end;
    if (separators == kQuoteFieldCount - 1) {
        line.Key = marks[0] + 1;
        *marks[1] = '\0';
        *marks[2] = '\0';
        line.Rest = marks[3] + 1;
    } else {
        line.Key = nullptr;
        line.Rest = nullptr;
    }
    return feed ? feed + 1 : end;
}

}  // namespace

CQuoteLineScanner::CQuoteLineScanner(char* text)
{
    if (!text)
        return;
    m_at = text;
    m_end = text + std::strlen(text);
    m_separator = SeparatorOf(text, m_end);
}

int CQuoteLineScanner::Next(QuoteLineText* lines, int max)
{
    if (!lines)
        return 0;
    int count = 0;
    for (; count < max && m_at < m_end; ++count)
        m_at = ScanLine(m_at, m_end, m_separator, lines[count]);
    return count;
}

void CutQuoteLine(const QuoteLineText& line, QuoteLineRec& out)
{
    int fields = 1;
    out.Fields[0] = line.Begin;
    for (char* p = line.Begin; p < line.End; ++p) {
        if (*p == line.Separator || *p == '\0') {
            *p = '\0';
            if (fields < kQuoteFieldCount)
                out.Fields[fields] = p + 1;
            ++fields;
        }
    }
    *line.End = '\0';
    for (int i = fields; i < kQuoteFieldCount; ++i)
        out.Fields[i] = nullptr;
    out.Count = fields > 1 ? fields : 0;
}

void ReadQuoteLine(const QuoteLineText& line, DC_Quote& q)
{
    LineReader r(line);
    r.Int(line.Begin, q.TradingDay);
    const char* p = line.Rest;
    p = r.Int64(p, q.UpdateTime);
    p = r.Int(p, q.Milliseconds);
    p = r.Float(p, q.PreClose);
    p = r.Float(p, q.PreSettlement);
    p = r.Int(p, q.PreOpenInterest);
    p = r.Float(p, q.Open);
    p = r.Float(p, q.LastPrice);
    p = r.Float(p, q.High);
    p = r.Float(p, q.Low);
    p = r.Float(p, q.UpperLimit);
    p = r.Float(p, q.LowerLimit);
    p = r.Int(p, q.Volume);
    p = r.Int(p, q.OpenInterest);
    p = r.Float(p, q.LineField17);
    p = r.Float(p, q.AveragePrice);
    p = r.Int(p, q.TickVolume);
    for (int level = 0; level < 5; ++level)
        p = r.Float(p, q.BidPrice[level]);
    for (int level = 0; level < 5; ++level)
        p = r.Int(p, q.BidVolume[level]);
    for (int level = 0; level < 5; ++level)
        p = r.Float(p, q.AskPrice[level]);
    for (int level = 0; level < 5; ++level)
        p = r.Int(p, q.AskVolume[level]);
}

template <class Allocator>
int SplitQuoteLines(char* text, std::vector<QuoteLineRec, Allocator>& lines)
{
    if (lines.size() < kLineStep)
        lines.resize(kLineStep);
    CQuoteLineCutter cutter(text);
    std::size_t count = 0;
    for (;;) {
        count += static_cast<std::size_t>(cutter.Next(lines.data() + count, static_cast<int>(lines.size() - count)));
        if (cutter.Done())
            return static_cast<int>(count);
        lines.resize(lines.size() + kLineStep);
    }
}

template int SplitQuoteLines(char*, std::vector<QuoteLineRec>&);
template int SplitQuoteLines(char*, MappedVector<QuoteLineRec>&);

void ReadQuoteFields(char* const* fields, DC_Quote& q)
{
    Take<IntField>(fields[0], q.TradingDay);
    Take<Int64Field>(fields[4], q.UpdateTime);
    Take<IntField>(fields[5], q.Milliseconds);
    Take<FloatField>(fields[6], q.PreClose);
    Take<FloatField>(fields[7], q.PreSettlement);
    Take<IntField>(fields[8], q.PreOpenInterest);
    Take<FloatField>(fields[9], q.Open);
    Take<FloatField>(fields[10], q.LastPrice);
    Take<FloatField>(fields[11], q.High);
    Take<FloatField>(fields[12], q.Low);
    Take<FloatField>(fields[13], q.UpperLimit);
    Take<FloatField>(fields[14], q.LowerLimit);
    Take<IntField>(fields[15], q.Volume);
    Take<IntField>(fields[16], q.OpenInterest);
    Take<FloatField>(fields[17], q.LineField17);
    Take<FloatField>(fields[18], q.AveragePrice);
    Take<IntField>(fields[19], q.TickVolume);
    for (int level = 0; level < 5; ++level) {
        Take<FloatField>(fields[20 + level], q.BidPrice[level]);
        Take<IntField>(fields[25 + level], q.BidVolume[level]);
        Take<FloatField>(fields[30 + level], q.AskPrice[level]);
        Take<IntField>(fields[35 + level], q.AskVolume[level]);
    }
}
