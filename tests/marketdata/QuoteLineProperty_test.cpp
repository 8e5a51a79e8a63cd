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

#include "marketdata/ContractStoreMap.h"
#include "marketdata/QuoteLine.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "tests/common/GzipText.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/StoreFakes.h"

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

    unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_random); }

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

// A batch as the session sees it: 100 lines from the maker, now and then a
// line of more than 4 KB (a field of thousands of digits somewhere in the
// first 32 fields, with or without a separator after it), split by '|' or
// ','; the last line ends with a line feed or not.
std::string MakeBatch(LineMaker& maker, std::vector<std::string>& lines)
{
    lines.clear();
    std::string text;
    char separator = maker.Below(4) == 0 ? ',' : '|';
    for (int i = 0; i < 100; ++i) {
        std::string line = maker.Line();
        if (maker.Below(20) == 0) {
            // After the separator that ends field 0 to 30: in the key or in
            // the fields read after it.
            std::size_t at = 0;
            for (unsigned n = maker.Below(31); at != std::string::npos && n-- > 0;)
                at = line.find('|', at + 1);
            at = line.find('|', at);
            if (at != std::string::npos)
                line.insert(at + 1, std::string(4100 + maker.Below(64), '7') + (maker.Below(2) ? "|" : ""));
        }
        lines.push_back(line);
        for (char& c : line) {
            if (c == '|')
                c = separator;
        }
        text += line;
        if (i < 99 || maker.Below(2))
            text += '\n';
    }
    return text;
}

// The scan finds the lines the cutter cuts, the same quote lines and keys,
// and each quote line reads straight from its text as its cut fields read;
// cut afterwards, it holds the cutter's fields.
TEST(QuoteLinePropertyTest, ScannedLinesReadAsTheirCutFieldsRead)
{
    LineMaker maker(20190415);
    std::vector<std::string> lines;
    int quoteLines = 0;
    for (int batch = 0; batch < 60; ++batch) {
        std::string scanned = MakeBatch(maker, lines);
        std::string cutText = scanned;
        std::vector<QuoteLineRec> cut;
        int count = SplitQuoteLines(cutText.data(), cut);
        ASSERT_EQ(count, 100);
        std::vector<QuoteLineText> found(count + 1);
        CQuoteLineScanner scanner(scanned.data());
        int total = 0;
        for (int step; (step = scanner.Next(found.data() + total, 1 + static_cast<int>(maker.Below(40)))) > 0;)
            total += step;
        ASSERT_EQ(total, count);
        for (int i = 0; i < count; ++i) {
            const QuoteLineText& line = found[i];
            const QuoteLineRec& rec = cut[i];
            std::string shown = "batch " + std::to_string(batch) + " line " + std::to_string(i) + " \"" +
                                Show(lines[i].substr(0, 300)) + "\"";
            ASSERT_EQ(line.Key != nullptr, rec.Count == kQuoteFieldCount) << shown;
            if (!line.Key)
                continue;
            ++quoteLines;
            ASSERT_EQ(std::string(line.Key, line.Rest - 1), std::string(rec.Fields[1], rec.Fields[4] - 1)) << shown;
            DC_Quote fromText = Sentinels();
            ReadQuoteLine(line, fromText);
            DC_Quote fromFields = Sentinels();
            ReadQuoteFields(rec.Fields, fromFields);
            for (int field = 0; field < kQuoteFieldCount; ++field) {
                if (KindOf(field) == Kind::Skipped)
                    continue;
                std::size_t size = KindOf(field) == Kind::Int64 ? 8 : 4;
                ASSERT_EQ(std::memcmp(Slot(fromText, field), Slot(fromFields, field), size), 0)
                    << "field " << field << " \"" << Show(rec.Fields[field]) << "\": read " << Value(fromText, field)
                    << ", cut and read " << Value(fromFields, field) << "; " << shown;
            }
            QuoteLineRec recut;
            CutQuoteLine(line, recut);
            ASSERT_EQ(recut.Count, kQuoteFieldCount) << shown;
            for (int field = 0; field < kQuoteFieldCount; ++field)
                ASSERT_STREQ(recut.Fields[field], rec.Fields[field]) << "field " << field << "; " << shown;
        }
    }
    EXPECT_GT(quoteLines, 60 * 80);
}

std::string Describe(const DC_Quote& q)
{
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "%d %lld.%d pc%a ps%a poi%d o%a l%a h%a lo%a u%a d%a v%d oi%d f17%a av%a cv%d b%a/%d a%a/%d "
                  "b5%a/%d a5%a/%d t%a tv%d dt%a c%a cr%a in%d out%d",
                  q.TradingDay, static_cast<long long>(q.UpdateTime), q.Milliseconds, q.PreClose, q.PreSettlement,
                  q.PreOpenInterest, q.Open, q.LastPrice, q.High, q.Low, q.UpperLimit, q.LowerLimit, q.Volume,
                  q.OpenInterest, q.LineField17, q.AveragePrice, q.CurrentVolume, q.BidPrice[0], q.BidVolume[0],
                  q.AskPrice[0], q.AskVolume[0], q.BidPrice[4], q.BidVolume[4], q.AskPrice[4], q.AskVolume[4],
                  q.Turnover, q.TickVolume, q.DayOpenTurnover, q.Change, q.ChangeRatio, q.InnerVolume,
                  q.OuterVolume);
    std::string all = text;
    for (int level = 1; level < 4; ++level) {
        std::snprintf(text, sizeof(text), " %a/%d %a/%d", q.BidPrice[level], q.BidVolume[level], q.AskPrice[level],
                      q.AskVolume[level]);
        all += text;
    }
    return all;
}

std::string Describe(const std::vector<DC_TraceData>& rows)
{
    std::string all;
    char text[256];
    for (const DC_TraceData& r : rows) {
        std::snprintf(text, sizeof(text), "%d %d %a %a/%d %a/%d %lld %lld %d;", r.Time, r.TickVolume, r.LastPrice,
                      r.BidPrice, r.BidVolume, r.AskPrice, r.AskVolume, static_cast<long long>(r.OpenInterest),
                      static_cast<long long>(r.Volume), r.TradingDay);
        all += text;
    }
    return all;
}

class MapSink : public IQuoteFieldsSink {
public:
    explicit MapSink(CContractStoreMap& map) : m_map(map) {}
    void ApplyQuoteFields(const std::string& key, char** fields) override { m_map.ApplyQuoteFields(key, fields); }
    void ApplyQuoteGroup(const std::string* keys, const QuoteLineText* lines, int count) override
    {
        m_map.ApplyQuoteGroup(keys, lines, count);
    }

private:
    CContractStoreMap& m_map;
};

// Pushed batches through the session, the router and the stores leave every
// store with the quote and the rows that the same batches leave when cut,
// their subscribed lines found by their first fields, and read field by
// field into the stores, up to the first line that is no quote line.
TEST(QuoteLinePropertyTest, PushedBatchesStoreWhatTheirCutLinesStore)
{
    QuoteMarket market;
    const char* const months[] = {"1901", "1902", "1903", "1904", "1905", "1906"};
    CRLTRoter router;
    CRAQutoData session;
    CContractStoreMap pushed{&router, nullptr, false};
    MapSink sink{pushed};
    router.SetLiveSession(&session);
    router.SetQuoteSink(&sink);
    session.SetRouter(&router);
    RecordingRouter otherRouter;
    CContractStoreMap reference{&otherRouter, nullptr, false};
    std::vector<DC_Contract> contracts;
    for (const char* month : months)
        contracts.push_back(market.Contract(month));
    for (const DC_Contract& contract : contracts) {
        DC_ContractQuote out;
        pushed.SubscribeQuote(nullptr, &contract, &out, 1);
        reference.SubscribeQuote(nullptr, &contract, &out, 1);
    }

    // Mostly well-formed lines of the six months and of one not subscribed,
    // a field now and then replaced by the maker's, seldom a line of another
    // field count (which ends the batch's routing).
    LineMaker maker(20181204);
    std::int64_t time = At(2018, 12, 3, 9, 0, 0);
    int volume = 0;
    int stored = 0;
    for (int batch = 0; batch < 40; ++batch) {
        std::string text;
        char separator = maker.Below(5) == 0 ? ',' : '|';
        for (int i = 0; i < 200; ++i) {
            std::vector<std::string> f(kQuoteFieldCount);
            f[0] = "20181203";
            f[1] = maker.Below(30) ? "SHFE" : "DCE";
            f[2] = "cu";
            f[3] = "0" + std::to_string(1 + maker.Below(7));
            time += maker.Below(3);
            volume += static_cast<int>(maker.Below(20));
            f[4] = std::to_string(time);
            f[5] = std::to_string(maker.Below(2) * 500);
            for (int field = 6; field < kQuoteFieldCount; ++field) {
                Kind kind = KindOf(field);
                f[field] = kind == Kind::Price ? std::to_string(3000 + maker.Below(200)) + "." + std::to_string(maker.Below(10))
                                               : std::to_string(maker.Below(100));
            }
            f[15] = std::to_string(volume);
            for (int field = 0; field < kQuoteFieldCount; ++field) {
                if (field != 1 && field != 2 && field != 3 && maker.Below(25) == 0)
                    f[field] = maker.Field(KindOf(field));
            }
            int count = maker.Below(500) == 0 ? kQuoteFieldCount + 1 : kQuoteFieldCount;
            for (int field = 0; field < count; ++field) {
                if (field)
                    text += separator;
                text += field < kQuoteFieldCount ? f[field] : "1";
            }
            text += '\n';
        }

        std::string gz = GzipText(text);
        session.OnPackage(new WQ_Pacakge(gz.data(), static_cast<int>(gz.size()), "HQDY", "GZIP"));

        std::vector<QuoteLineRec> cut;
        int lines = SplitQuoteLines(text.data(), cut);
        for (int i = 0; i < lines && cut[i].Count == kQuoteFieldCount; ++i) {
            char** fields = cut[i].Fields;
            if (std::strcmp(fields[1], "SHFE") != 0 || std::strcmp(fields[2], "cu") != 0)
                continue;
            int month = std::atoi(fields[3]);
            if (month >= 1 && month <= 6) {
                reference.ApplyQuoteFields(std::string("SHFE cu 190") + std::to_string(month), fields);
                ++stored;
            }
        }

        for (const DC_Contract& contract : contracts) {
            std::string key = std::string("SHFE cu ") + contract.Month;
            CContractStore* mine = pushed.Find(key);
            CContractStore* theirs = reference.Find(key);
            ASSERT_TRUE(mine && theirs);
            ASSERT_EQ(Describe(mine->QuoteCopy().Quote), Describe(theirs->QuoteCopy().Quote))
                << key << " after batch " << batch;
            ASSERT_EQ(Describe(mine->RowsCopy()), Describe(theirs->RowsCopy())) << key << " after batch " << batch;
        }
    }
    EXPECT_GT(stored, 40 * 100);
}

}  // namespace
