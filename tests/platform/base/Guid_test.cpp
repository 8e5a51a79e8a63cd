/*
 * Checks the three upper-case hex text forms of a GUID, and that new GUIDs are random version-4
 * values.
 */
#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(GuidTest, FixedValueFormats)
{
    GUID g{0x0123ABCD, 0x4567, 0xEF01, {0x89, 0xAB, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};
    // Data1, Data2 and Data3 print as numbers, followed by the eight Data4 bytes in order.
    EXPECT_EQ(GuidToHexString(g), "0123ABCD4567EF0189AB0123456789AB");
    EXPECT_EQ(GuidToString(g), "0123ABCD-4567-EF01-89AB-0123456789AB");
    EXPECT_EQ(GuidToBracedString(g), "{0123ABCD-4567-EF01-89AB-0123456789AB}");
}

TEST(GuidTest, NewGuidsAreRandomVersionFour)
{
    std::set<std::string> seen;
    // The third group starts with 4 for the version, and the fourth starts with 8, 9, A or B for
    // the variant bits.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 50; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        std::string text = GuidToString(g).ToStdString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // Fifty calls must give fifty distinct strings.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(GuidToHexString(CreateGuid()).GetLength(), 32);
    // A null output pointer is refused with E_INVALIDARG.
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
