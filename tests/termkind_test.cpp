#include "termkind.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::literals;

TEST(TermKind, TellsUtf8ByItsCodesetHoweverItIsSpelled)
{
    struct Case {
        std::string_view codeset;
        bool utf8;
    };
    const Case cases[] = {
        {"UTF-8"sv, true},
        {"utf8"sv, true},
        {"utf-8"sv, true},
        {"UTF8"sv, true},
        {"ANSI_X3.4-1968"sv, false},
        {"ISO-8859-1"sv, false},
        {"UTF-16"sv, false},
        {"utf8x"sv, false},
        {""sv, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf8, namesUtf8(c.codeset)) << c.codeset;
    }
}
