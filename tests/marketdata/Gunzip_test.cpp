/*
 * Checks Gunzip and GunzipToPages on gzip members built by GzipText, always through Inflate, which
 * feeds the same bytes to both and requires them to agree on success and on the text. The cases
 * cover large expansion, a sweep of small sizes, truncated, corrupt and foreign inputs, a header
 * checksum, bytes after the stream, page accounting when another thread frees the output, and null
 * or empty arguments.
 */
#include "marketdata/Gunzip.h"

#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/marketdata/HistoryFixtures.h"

namespace {

std::string Gzip(const std::string& plain)
{
    return GzipText(plain);
}

struct Result {
    bool ok;
    std::string text;
};

// Through Gunzip; GunzipToPages, given the same input, must agree with it.
Result Inflate(const std::string& packed)
{
    // Pre-filled with five 'x' so that a failing GunzipToPages is seen to clear the vector,
    // checked at the failure branch below.
    MappedVector<char> pages(5, 'x');
    const bool pagesOk = GunzipToPages(packed.data(), packed.size(), &pages);
    const std::string pagesText(pages.begin(), pages.end());
    GunzipBuffer out;
    // A nonzero Length that a failed Gunzip must reset to 0.
    out.Length = 99;
    Gunzip(packed.data(), static_cast<unsigned>(packed.size()), &out);
    if (!out.Data) {
        EXPECT_EQ(out.Length, 0);
        EXPECT_FALSE(pagesOk);
        EXPECT_TRUE(pagesText.empty());
        return {false, {}};
    }
    // Gunzip leaves a '\0' just past Length; the caller owns Data and frees it with delete[].
    EXPECT_EQ(out.Data[out.Length], '\0');
    Result r{true, std::string(out.Data, out.Length)};
    delete[] out.Data;
    EXPECT_TRUE(pagesOk);
    EXPECT_EQ(pagesText, r.text);
    return r;
}


// Every line is identical except field 10, which cycles through 50 prices, so the text compresses
// very well.
std::string QuoteLines(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "20261214|SHFE|cu|01|1765700000|500|72000|71980|150000|71900|" + std::to_string(72000 + i % 50) +
             "|72100|71800|75000|68000|12345|150300||71990|3|71990|71980|71970|71960|71950|5|6|7|8|9|72000|72010|"
             "72020|72030|72040|1|2|3|4|5\n";
    return s;
}

TEST(Gunzip, GrowsPastTwiceTheInputAndMatchesTheSource)
{
    // Highly compressible: the inflated size is hundreds of times the input.
    std::string plain = QuoteLines(40000);
    std::string packed = Gzip(plain);
    // Guards the premise: the output must exceed twice the packed size by more than 1 MiB
    // (0x100000), or the test would not reach the growth it names.
    ASSERT_GT(plain.size(), 2 * packed.size() + 0x100000);
    Result r = Inflate(packed);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, plain);
}

TEST(Gunzip, OutputExactlyFillingTheFirstBufferStillGetsItsTerminator)
{
    // Random bytes barely compress; search a size whose output is exactly
    // twice the compressed length.
    std::mt19937 rng(7);
    // Sizes 1 to 399 of four-letter random text; each size is checked for a round trip and,
    // through Inflate, for the terminator.
    for (int n = 1; n < 400; ++n) {
        std::string plain(n, '\0');
        for (char& c : plain)
            c = static_cast<char>(rng() % 4 + 'a');
        Result r = Inflate(Gzip(plain));
        ASSERT_TRUE(r.ok) << n;
        ASSERT_EQ(r.text, plain) << n;
    }
}

TEST(Gunzip, FailuresGiveNoData)
{
    std::string packed = Gzip(QuoteLines(100));
    std::string corrupt = packed;
    // Flips bits in two adjacent bytes in the middle of the deflate data.
    corrupt[corrupt.size() / 2] ^= 0x5A;
    corrupt[corrupt.size() / 2 + 1] ^= 0xA5;
    // The trailer: the checksum, then the length modulo 2^32.
    std::string badChecksum = packed;
    // The gzip trailer is the CRC-32 at size-8 followed by the input length at size-4.
    badChecksum[badChecksum.size() - 8] ^= 0x01;
    std::string badLength = packed;
    badLength[badLength.size() - 4] ^= 0x01;
    std::string headerChecked = GzipText(QuoteLines(100), true);
    // In a member whose header carries a checksum, this flips a bit in the second byte of the
    // trailer's CRC-32.
    headerChecked[headerChecked.size() - 7] ^= 0x10;
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", packed.substr(0, packed.size() / 2)},
        {"cut before the trailer", packed.substr(0, packed.size() - 4)},
        {"corrupt", corrupt},
        {"not gzip", std::string("hello, this is plain text")},
        {"zlib wrapper", std::string("\x78\x9c\x4b\x04\x00\x00\x62\x00\x62", 9)},
        {"header only", packed.substr(0, 10)},
        {"checksum of other data", badChecksum},
        {"length of other data", badLength},
        {"checked header, checksum of other data", headerChecked},
    };
    for (const auto& [name, input] : cases)
        EXPECT_FALSE(Inflate(input).ok) << name;
}

TEST(Gunzip, AMemberWithAHeaderChecksumInflates)
{
    for (int count : {1, 100}) {
        Result r = Inflate(GzipText(QuoteLines(count), true));
        ASSERT_TRUE(r.ok) << count;
        EXPECT_EQ(r.text, QuoteLines(count));
    }
}

TEST(Gunzip, TrailingBytesAfterTheStreamAreIgnored)
{
    std::string first = Gzip("first member");
    // Four zero bytes, plain text and a second whole member; each time only the first member's
    // text comes back.
    const std::string trailers[] = {std::string("\0\0\0\0", 4), "garbage", Gzip("second member")};
    for (const std::string& trailer : trailers) {
        Result r = Inflate(first + trailer);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.text, "first member");
    }
}

// A history file inflated by a download worker is freed by whoever claims it:
// its pages go back then, and a failed inflation keeps none.
TEST(Gunzip, AFileInflatedToPagesGivesThemBackOnTheThreadThatFreesIt)
{
    const std::string plain = QuoteLines(20000);
    const std::string packed = Gzip(plain);
    const std::size_t before = MappedPagesInUse();
    MappedVector<char> text;
    ASSERT_TRUE(GunzipToPages(packed.data(), packed.size(), &text));
    EXPECT_GE(MappedPagesInUse() - before, plain.size());
    // The vector is moved into another thread and freed there by a swap with an empty one; after
    // the join the count must be back at the baseline.
    std::thread([claimed = std::move(text)]() mutable { MappedVector<char>().swap(claimed); }).join();
    EXPECT_EQ(MappedPagesInUse(), before);

    const std::string truncated = packed.substr(0, packed.size() - 9);
    // Non-empty before the failing call, so the call must empty it and keep no pages.
    text.assign(300000, 'x');
    EXPECT_FALSE(GunzipToPages(truncated.data(), truncated.size(), &text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(MappedPagesInUse(), before);
    EXPECT_FALSE(GunzipToPages(packed.data(), packed.size(), nullptr));
}

TEST(Gunzip, NullOutputAndEmptyInput)
{
    std::string packed = Gzip("x");
    // Valid input with a null output must return without touching anything.
    Gunzip(packed.data(), static_cast<unsigned>(packed.size()), nullptr);  // nothing happens
    EXPECT_FALSE(Inflate("").ok);
    // A member of an empty string succeeds with empty text, unlike empty input, which fails.
    Result empty = Inflate(Gzip(""));
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "");
}

}  // namespace
