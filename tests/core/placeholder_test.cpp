/*
 * A single test that always succeeds and depends on no other code.
 */
#include <gtest/gtest.h>
TEST(CorePlaceholder, Builds) { SUCCEED(); }
