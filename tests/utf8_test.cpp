#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::literals;

// The decoder's edges, through the conversion the editor uses for its prompt: the first and last
// character of each length are taken, the forms around them are not UTF-8 and are left out.
TEST(Utf8, WidensTheCharactersAndLeavesOutWhatIsNotUtf8)
{
    struct Case {
        std::string_view bytes;
        std::wstring_view want;
    };
    const Case cases[] = {
        {"a\302\200\337\277"sv, L"a\u0080\u07ff"},
        {"\340\240\200\357\277\277"sv, L"\u0800\uffff"},
        {"\360\220\200\200"sv, L"\U00010000"},
        {"\361\200\200\200"sv, L"\U00040000"},
        {"\364\217\277\277"sv, L"\U0010ffff"},
        {"\360\200\200\200a"sv, L"a"},      // overlong
        {"\364\220\200\200a"sv, L"a"},      // past U+10FFFF
        {"\355\240\200a"sv, L"a"},          // a surrogate
        {"\301\277\340\237\277a"sv, L"a"},  // overlong two- and three-byte forms
        {"\342\202"sv, L""},                // cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, widen(c.bytes)) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Utf8, WritesEveryLengthBackAsItWasRead)
{
    const std::string text = "a\u00e9\u20ac\U0001f600\U0010ffff";
    std::string written = "x";
    appendUtf8(written, widen(text));
    EXPECT_EQ("x" + text, written);
}
