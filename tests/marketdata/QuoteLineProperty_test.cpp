// Random batches of quote lines, well formed and not, read over a record and
// compared field by field with a plain reader written here: the line split at
// its separators, integers through strtoll and prices through strtod, each
// after the rules the wire's numbers follow.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "marketdata/QuoteLine.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Blanks before a number: space, tab and carriage return.
std::size_t SkipBlanks(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
        ++at;
    return at;
}

// Like atoi: an optional sign and the digits that follow it; more than 19
// digits or a value outside T reads as 0.
template <class T>
T ReferenceInteger(const std::string& text)
{
    std::size_t at = SkipBlanks(text);
    std::size_t from = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digitsFrom = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    if (at == digitsFrom || at - digitsFrom > 19)
        return 0;
    errno = 0;
    long long value = std::strtoll(text.substr(from, at - from).c_str(), nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return 0;
    return static_cast<T>(value);
}

// The longest decimal number at the front (sign, digits with an optional
// point, an optional exponent), as strtod reads it, as a float; no number,
// or one beyond a float, reads as 0.
float ReferencePrice(const std::string& text)
{
    std::size_t at = SkipBlanks(text);
    std::size_t from = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digits = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            while (exponent < text.size() && IsDigit(text[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    float price = static_cast<float>(std::strtod(text.substr(from, at - from).c_str(), nullptr));
    return std::isfinite(price) ? price : 0;
}

enum class Kind { Skipped, Int, Int64, Price };

Kind KindOf(int field)
{
    if (field >= 1 && field <= 3)
        return Kind::Skipped;
    if (field == 4)
        return Kind::Int64;
    if (field == 0 || field == 5 || field == 8 || field == 15 || field == 16 || field == 19)
        return Kind::Int;
    if ((field >= 25 && field <= 29) || field >= 35)
        return Kind::Int;
    return Kind::Price;
}

// Where each field lands in the record.
void* Slot(DC_Quote& q, int field)
{
    switch (field) {
    case 0: return &q.TradingDay;
    case 4: return &q.UpdateTime;
    case 5: return &q.Milliseconds;
    case 6: return &q.PreClose;
    case 7: return &q.PreSettlement;
    case 8: return &q.PreOpenInterest;
    case 9: return &q.Open;
    case 10: return &q.LastPrice;
    case 11: return &q.High;
    case 12: return &q.Low;
    case 13: return &q.UpperLimit;
    case 14: return &q.LowerLimit;
    case 15: return &q.Volume;
    case 16: return &q.OpenInterest;
    case 17: return &q.LineField17;
    case 18: return &q.AveragePrice;
    case 19: return &q.TickVolume;
    default: break;
    }
    if (field >= 20 && field < 25)
        return &q.BidPrice[field - 20];
    if (field >= 25 && field < 30)
        return &q.BidVolume[field - 25];
    if (field >= 30 && field < 35)
        return &q.AskPrice[field - 30];
    return &q.AskVolume[field - 35];
}

// A record whose every field holds a value of its own, so that a field read
// as 0 or kept shows.
DC_Quote Sentinels()
{
    DC_Quote q;
    for (int field = 0; field < kQuoteFieldCount; ++field) {
        switch (KindOf(field)) {
        case Kind::Int: *static_cast<int*>(Slot(q, field)) = 1000 + field; break;
        case Kind::Int64: *static_cast<std::int64_t*>(Slot(q, field)) = 1000 + field; break;
        case Kind::Price: *static_cast<float*>(Slot(q, field)) = 1000.5f + field; break;
        case Kind::Skipped: break;
        }
    }
    return q;
}

// The plain reader: the line split at every '|'; an absent or empty field
// keeps the record's value, fields past the 40th are not read.
DC_Quote ReferenceRead(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = line.find('|', from);
        fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    DC_Quote q = Sentinels();
    for (int field = 0; field < kQuoteFieldCount && field < static_cast<int>(fields.size()); ++field) {
        const std::string& text = fields[field];
        if (text.empty())
            continue;
        switch (KindOf(field)) {
        case Kind::Int: *static_cast<int*>(Slot(q, field)) = ReferenceInteger<int>(text); break;
        case Kind::Int64: *static_cast<std::int64_t*>(Slot(q, field)) = ReferenceInteger<std::int64_t>(text); break;
        case Kind::Price: *static_cast<float*>(Slot(q, field)) = ReferencePrice(text); break;
        case Kind::Skipped: break;
        }
    }
    return q;
}

class LineMaker {
public:
    explicit LineMaker(unsigned seed) : m_random(seed) {}

    std::string Line()
    {
        int count = kQuoteFieldCount;
        unsigned shape = Below(20);
        if (shape == 0)
            count = 2 + static_cast<int>(Below(kQuoteFieldCount - 2));  // fields missing
        else if (shape == 1)
            count = kQuoteFieldCount + 1 + static_cast<int>(Below(5));  // extra separators
        std::string line;
        for (int field = 0; field < count; ++field) {
            if (field)
                line += '|';
            line += Field(field < kQuoteFieldCount ? KindOf(field) : Kind::Price);
        }
        return line;
    }

private:
    unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_random); }

    std::string Digits(unsigned count)
    {
        std::string digits;
        for (unsigned i = 0; i < count; ++i)
            digits += static_cast<char>('0' + Below(10));
        return digits;
    }

    // Anything but the separators, a line feed and NUL.
    std::string Noise()
    {
        static const char kChars[] = "0123456789.+-eE \t\rabfinx#";
        std::string text;
        for (unsigned i = 0, n = 1 + Below(12); i < n; ++i)
            text += kChars[Below(sizeof(kChars) - 1)];
        return text;
    }

    std::string Decorate(std::string number)
    {
        switch (Below(12)) {
        case 0: return "-" + number;
        case 1: return "+" + number;
        case 2: return " " + number;
        case 3: return number + " ";
        case 4: return number + "\r";
        case 5: return "00" + number;
        default: return number;
        }
    }

    // A price a float holds only halfway: a large float plus half its step,
    // written out exactly.
    std::string Halfway()
    {
        int exponent = 14 + static_cast<int>(Below(10));
        double step = std::ldexp(1.0, exponent - 23);
        double value = std::ldexp(1.0, exponent) + step * Below(1u << 23) + step / 2;
        char text[64];
        std::snprintf(text, sizeof(text), "%.*f", 24 - exponent, value);
        return text;
    }

    std::string Field(Kind kind)
    {
        unsigned pick = Below(16);
        if (pick == 0)
            return std::string();
        if (pick == 1)
            return Noise();
        if (pick == 2)
            return Digits(18 + Below(6));  // too long
        switch (kind) {
        case Kind::Skipped: return Noise();
        case Kind::Int: return Decorate(Digits(1 + Below(pick == 3 ? 12 : 7)));
        case Kind::Int64: return Decorate(Digits(1 + Below(pick == 3 ? 20 : 12)));
        case Kind::Price: break;
        }
        if (pick == 3)
            return Halfway();
        if (pick == 4)
            return Decorate(Digits(1 + Below(4)) + (Below(2) ? "e" : "E") + (Below(2) ? "-" : "") + Digits(1 + Below(2)));
        std::string whole = Digits(Below(8));
        std::string fraction = Digits(Below(8));
        if (whole.empty() && fraction.empty())
            whole = "0";
        return Decorate(Below(4) ? whole + "." + fraction : whole + fraction);
    }

    std::mt19937 m_random;
};

std::string Value(DC_Quote& q, int field)
{
    char text[64];
    switch (KindOf(field)) {
    case Kind::Int: return std::to_string(*static_cast<int*>(Slot(q, field)));
    case Kind::Int64: return std::to_string(*static_cast<std::int64_t*>(Slot(q, field)));
    default: std::snprintf(text, sizeof(text), "%.9g", *static_cast<float*>(Slot(q, field))); return text;
    }
}

std::string Show(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += c;
    }
    return shown;
}

// Whole batches are cut and read as the quote path does; every field of
// every line must come out as the plain reader reads it, bit for bit.
TEST(QuoteLinePropertyTest, EveryFieldReadsAsThePlainReaderReadsIt)
{
    LineMaker maker(20181203);
    constexpr int kBatches = 40;
    constexpr int kLinesPerBatch = 100;
    for (int batch = 0; batch < kBatches; ++batch) {
        std::vector<std::string> lines;
        std::string text;
        for (int i = 0; i < kLinesPerBatch; ++i) {
            lines.push_back(maker.Line());
            text += lines.back() + "\n";
        }
        std::vector<QuoteLineRec> cut;
        ASSERT_EQ(SplitQuoteLines(text.data(), cut), kLinesPerBatch);
        for (int i = 0; i < kLinesPerBatch; ++i) {
            DC_Quote read = Sentinels();
            ReadQuoteFields(cut[i].Fields, read);
            DC_Quote expected = ReferenceRead(lines[i]);
            for (int field = 0; field < kQuoteFieldCount; ++field) {
                if (KindOf(field) == Kind::Skipped)
                    continue;
                std::size_t size = KindOf(field) == Kind::Int64 ? 8 : 4;
                const char* text = cut[i].Fields[field] ? cut[i].Fields[field] : "(absent)";
                ASSERT_EQ(std::memcmp(Slot(read, field), Slot(expected, field), size), 0)
                    << "field " << field << " \"" << Show(text) << "\": read " << Value(read, field) << ", expected "
                    << Value(expected, field) << "; line \"" << Show(lines[i]) << "\"";
            }
        }
    }
}

}  // namespace
