/*
 * Checks the archive's byte format and its failure rules against one file in a scratch folder.
 * Store opens the file for writing and runs a lambda on a storing archive inside its own scope, so
 * the archive's bytes reach the file before Close. It then returns the raw bytes. Load tests
 * reopen the same path, read back, and check IsFailed together with the values left after a failed
 * read.
 */
#include "platform/base/CArchive.h"

#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

class CArchiveTest : public ::testing::Test {
protected:
    std::string Path() const { return m_tmp.Path() + "/a.bin"; }

    template <class Fn>
    std::string Store(Fn fn)
    {
        CFile file;
        EXPECT_TRUE(file.Open(Path().c_str(), CFile::modeCreate | CFile::modeWrite));
        {
            CArchive ar(&file, CArchive::store);
            fn(ar);
        }
        file.Close();
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ScratchFolder m_tmp;
};

TEST_F(CArchiveTest, StringLengthPrefixesAreByteExact)
{
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    using namespace std::string_literals;
    // String length prefixes: below 255 a single byte. From 255 to 65533, FF then a 16-bit
    // little-endian length. From 65534, FF FF FF then a 32-bit length. For example, 70000 is
    // 0x00011170, stored as 70 11 01 00. The 16-bit values FFFE and FFFF never hold a length: FFFF
    // escapes to 32 bits, and FF FE starts the wide form read in a later test.
    for (const Case& k : {Case{0, "\x00"s}, Case{254, "\xFE"s}, Case{255, "\xFF\xFF\x00"s},
                          Case{65533, "\xFF\xFD\xFF"s}, Case{65534, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s},
                          Case{65535, "\xFF\xFF\xFF\xFF\xFF\x00\x00"s}, Case{70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s}}) {
        CString text(std::string(k.length, 'x'));
        std::string bytes = Store([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.size(), k.prefix.size() + k.length) << k.length;
        EXPECT_EQ(bytes.substr(0, k.prefix.size()), k.prefix) << k.length;

        CFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_FALSE(ar.IsFailed());
        EXPECT_EQ(back, text) << k.length;
    }
}

TEST_F(CArchiveTest, NumbersAreLittleEndian)
{
    std::string bytes = Store([](CArchive& ar) {
        // bool and char take one byte each. A string literal gets the same length prefix as a
        // CString, and its GBK character takes two bytes.
        ar << BYTE{0xAB} << true << 'c' << short{-2} << WORD{0x1234} << int{-1} << LONG{0x01020304}
           << UINT{5} << DWORD{0xA0B0C0D0} << LONGLONG{-3} << ULONGLONG{0x1122334455667788ull} << 1.5f << 2.0
           << "中";
    });
    using namespace std::string_literals;
    std::string expected = "\xAB\x01"s + "c" + "\xFE\xFF"s + "\x34\x12"s + "\xFF\xFF\xFF\xFF"s +
                           "\x04\x03\x02\x01"s + "\x05\x00\x00\x00"s + "\xD0\xC0\xB0\xA0"s +
                           "\xFD\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + "\x88\x77\x66\x55\x44\x33\x22\x11"s +
                           "\x00\x00\xC0\x3F"s + "\x00\x00\x00\x00\x00\x00\x00\x40"s + "\x02\xD6\xD0"s;
    EXPECT_EQ(bytes, expected);
}

TEST_F(CArchiveTest, RoundTripAndReadingPastTheEnd)
{
    Store([](CArchive& ar) {
        ar << 7 << 3.25 << CString("行情") << CTime(1700000000) << false;
    });
    CFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), CFile::modeRead));
    // An 8-byte buffer makes the double and the string straddle refills.
    CArchive ar(&file, CArchive::load, 8);   // a small buffer refills often
    EXPECT_TRUE(ar.IsLoading());
    int i = 0;
    double d = 0;
    CString s;
    CTime t;
    bool b = true;
    ar >> i >> d >> s >> t >> b;
    EXPECT_FALSE(ar.IsFailed());
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(s, "行情");
    EXPECT_EQ(t.GetTime(), 1700000000);
    EXPECT_FALSE(b);

    int more = 99;
    CString text("keep");
    // Reads past the end set the failed flag and reset their targets to 0 or empty, rather than
    // leaving 99 and keep.
    ar >> more >> text;
    EXPECT_TRUE(ar.IsFailed());
    EXPECT_EQ(more, 0);
    EXPECT_EQ(text, "");
}

TEST_F(CArchiveTest, TruncatedStringFails)
{
    std::ofstream(Path(), std::ios::binary) << std::string("\x0A" "abc");   // says 10, holds 3
    CFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    // The old text must not survive the failed read.
    CString s("old");
    ar >> s;
    EXPECT_TRUE(ar.IsFailed());
    EXPECT_EQ(s, "");
}

TEST_F(CArchiveTest, WideStringsFromTheClassLibraryLoadAsGbk)
{
    using namespace std::string_literals;
    // marker FF FE FF, then a length of 2 characters, then UTF-16LE "中a".
    std::ofstream(Path(), std::ios::binary) << "\xFF\xFE\xFF\x02\x2D\x4E\x61\x00"s;
    CFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    EXPECT_FALSE(ar.IsFailed());
    EXPECT_EQ(s, "中a");
}

TEST_F(CArchiveTest, CloseGivesUnreadBytesBackToTheFile)
{
    Store([](CArchive& ar) { ar << 1 << 2 << 3; });
    CFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), CFile::modeRead));
    {
        CArchive ar(&file, CArchive::load);
        int first = 0;
        ar >> first;
        ar.Close();
    }
    // After one int is read, Close leaves the file at offset 4. The bytes buffered beyond it are
    // given back.
    EXPECT_EQ(file.GetPosition(), 4u);
}

}  // namespace
