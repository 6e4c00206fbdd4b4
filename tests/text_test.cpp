#include "text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Texts that fill the room, cross its end or are larger than it come out whole and in order,
// the stream's output among them.
TEST(Text, AppendedTextsKeepTheirOrder)
{
    TextOut out;
    const std::string texts[] = {
        std::string(60, 'a'), std::string(4, 'b'), "c", std::string(200, 'd'), "",
        std::string(63, 'e')};
    std::string expected;
    for (const std::string& text : texts) {
        out.append(text);
        out.stream() << '|';
        expected += text + '|';
    }
    EXPECT_EQ(expected, out.str());
    out.append("f");
    EXPECT_EQ(expected + "f", out.str());
}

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
        {"007,+2", true, 7, 2},
        {"00,09", true, 0, 9},
        {"12,345", true, 12, 345},
        {"-5,-12", true, -5, -12},
        {"1\0,2", false, 0, 0},
        {"1,\0"
         "2",
         false, 0, 0},
    };
    for (const Case& c : cases) {
        int values[2] = {0, 0};
        EXPECT_EQ(c.ok, scanArguments<','>(c.text, values)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.a, values[0]) << c.text;
            EXPECT_EQ(c.b, values[1]) << c.text;
        }
    }
}

// Every text of up to seven characters made of digits, the separators, signs, a space and a
// letter reads as sscanf reads "%d,%d+%d,%d": where a number of one or two digits meets its
// separator, and where it does not.
TEST(Text, ScansEveryShortTextAsSscanfDoes)
{
    constexpr char kAlphabet[] = "01,+- 9a";
    constexpr int kLetters = sizeof kAlphabet - 1;
    for (int length = 0; length <= 7; ++length) {
        int combinations = 1;
        for (int k = 0; k < length; ++k) {
            combinations *= kLetters;
        }
        for (int n = 0; n < combinations; ++n) {
            std::string text;
            for (int k = 0, rest = n; k < length; ++k, rest /= kLetters) {
                text += kAlphabet[rest % kLetters];
            }
            const std::string padded = text + ",1+1,1";  // so that four numbers can be had
            for (const std::string& t : {text, padded}) {
                int want[4] = {};
                const bool wantOk = std::sscanf(t.c_str(), "%d,%d+%d,%d", &want[0], &want[1],
                                                &want[2], &want[3]) == 4;
                int got[4] = {};
                ASSERT_EQ(wantOk, (scanArguments<',', '+', ','>(t.c_str(), got))) << t;
                if (wantOk) {
                    for (int k = 0; k < 4; ++k) {
                        ASSERT_EQ(want[k], got[k]) << t << " value " << k;
                    }
                }
            }
        }
    }
}

TEST(Text, RefusesNumbersOfManyDigitsWhateverTheirValue)
{
    const std::string zeros(600, '0');
    const std::string nines(600, '9');
    struct Case {
        std::string text;
        bool ok;
        int value;
    } cases[] = {
        {zeros + "42,0", true, 42},
        {nines + ",0", false, 0},
        {"1" + zeros + ",0", false, 0},
        {"-" + zeros + "2147483648,0", true, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int values[2] = {0, 0};
        EXPECT_EQ(c.ok, scanArguments<','>(c.text.c_str(), values)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, values[0]) << c.text;
        }
    }
}

}  // namespace
