/*
 * Tests SplitString with a table of cases. A helper copies each filled CStringArray into
 * std::strings, so each case can be compared with a plain expected vector. Further tests check
 * that empty or blank text leaves an existing array unchanged, and that splitting past an initial
 * capacity gives the exact piece count.
 */
#include "common/StringSplit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The array starts empty, so the result holds only what SplitString produced, in its order.
std::vector<std::string> Split(const char* text, char sep, bool keepEmpty)
{
    CStringArray pieces;
    SplitString(text, pieces, sep, keepEmpty);
    std::vector<std::string> out;
    for (int i = 0; i < pieces.GetSize(); ++i)
        out.push_back(pieces[i].ToStdString());
    return out;
}

struct SplitCase {
    const char* text;
    char sep;
    bool keepEmpty;
    std::vector<std::string> expected;
};

TEST(SplitString, Table)
{
    // keepEmpty decides the empty pieces: "ab,,cd," gives four pieces with it, including the empty
    // one between the commas and the one after the trailing comma, and two without it.
    const SplitCase cases[] = {
        {"a,b,c", ',', false, {"a", "b", "c"}},
        {"ab,,cd,", ',', false, {"ab", "cd"}},
        {"ab,,cd,", ',', true, {"ab", "", "cd", ""}},
        {"  a , b  ", ',', false, {"a ", " b"}},  // trimmed once, inner blanks stay
        {",a", ',', true, {"", "a"}},
        {"single", '|', false, {"single"}},
        {"SHFE|cu|09|1|2", '|', true, {"SHFE", "cu", "09", "1", "2"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.text, c.sep, c.keepEmpty), c.expected) << c.text;
}

TEST(SplitString, EmptyOrBlankTextLeavesArrayUntouched)
{
    CStringArray pieces;
    // The existing entry shows whether the two blank calls touch the array at all.
    pieces.Add("keep");
    SplitString("", pieces, ',', true);
    SplitString("   \t ", pieces, ',', true);
    ASSERT_EQ(pieces.GetSize(), 1);
    EXPECT_EQ(pieces[0], "keep");
}

TEST(SplitString, GrowsPastInitialSizeAndShrinksToCount)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::to_string(i) + ",";
    CStringArray pieces;
    SplitString(text.c_str(), pieces, ',', false);
    ASSERT_EQ(pieces.GetSize(), 100);
    EXPECT_EQ(pieces[99], "99");
}

}  // namespace
