/*
 * Checks scanArguments with a comma separator against rows that give the text, whether the scan
 * succeeds and, where it does, the two numbers read.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, ScansNumbersAsFormattedInputDoes)
{
    struct Case {
        const char* text;
        bool ok;
        int a, b;
    } cases[] = {
        {"1,2", true, 1, 2},
        {"2147483647,-2147483648", true, 2147483647, -2147483648},
        {"2147483648,0", false, 0, 0},
        {"0,-2147483649", false, 0, 0},
        {"99999999999999999999999,1", false, 0, 0},
        {"0000000000005,+7", true, 5, 7},
        {" \t\n5,\v\f\r6 trailing text", true, 5, 6},
        {"5 ,6", false, 0, 0},
        {"5,", false, 0, 0},
        {"+,1", false, 0, 0},
        {"-,1", false, 0, 0},
        {"a,1", false, 0, 0},
        {"5;6", false, 0, 0},
        {"", false, 0, 0},
        {"1,2\xff", true, 1, 2},
    };
    for (const Case& c : cases) {
        int values[2] = {0, 0};
        EXPECT_EQ(c.ok, scanArguments<','>(c.text, values)) << c.text;
        // After a refused scan the values are not compared, so "5," may leave its 5 in values[0]
        // and the row still passes.
        if (c.ok) {
            EXPECT_EQ(c.a, values[0]) << c.text;
            EXPECT_EQ(c.b, values[1]) << c.text;
        }
    }
}

}  // namespace
