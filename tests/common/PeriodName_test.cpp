/*
 * Tests GetPeriodName's caption for each period type and count, which is empty for types it does
 * not name, and NormalizePeriod, which rewrites a type and count in place.
 */
#include "common/PeriodName.h"
#include "include/DC_Period.h"

#include <gtest/gtest.h>

namespace {

TEST(PeriodName, Captions)
{
    const struct {
        int type, count;
        const char* caption;
    } cases[] = {
        {1, 0, "分笔"}, {2, 30, "30秒"}, {3, 1, "1分钟"}, {3, 15, "15分钟"}, {5, 0, "日线"}, {5, 1, "日线"},
        {5, 3, "3日线"}, {6, 4, "周线"}, {7, 1, "月线"}, {7, 3, "季线"}, {7, 6, "6月线"}, {8, 2, "年线"},
        {0, 1, ""}, {4, 2, ""}, {9, 1, ""}, {-1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPeriodName(c.type, c.count), c.caption) << c.type << "/" << c.count;
}

TEST(PeriodName, Normalisation)
{
    const struct {
        int type, count, wantType, wantCount;
    } cases[] = {
        {4, 0, 3, 60}, {4, 2, 3, 120}, {0, 7, 3, 1}, {6, 4, 6, 1}, {8, 3, 8, 1},
        {7, 3, 7, 3}, {5, -2, 5, 1}, {3, 15, 3, 15}, {1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        int type = c.type, count = c.count;
        NormalizePeriod(type, count);
        EXPECT_EQ(type, c.wantType) << c.type << "/" << c.count;
        EXPECT_EQ(count, c.wantCount) << c.type << "/" << c.count;
    }
}

}  // namespace
