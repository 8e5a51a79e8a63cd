/*
 * A test that always passes, so the common test program builds and runs at least one test.
 */
#include <gtest/gtest.h>
TEST(CommonPlaceholder, Builds) { SUCCEED(); }
