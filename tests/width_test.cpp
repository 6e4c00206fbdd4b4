#include "width.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace {

// wcwidth knows wide letters only in a UTF-8 locale, as the editor sets it.
class Width : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (std::setlocale(LC_CTYPE, name) != nullptr) {
                return;
            }
        }
        GTEST_SKIP() << "no UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// count copies of text.
std::string times(std::size_t count, std::string_view text)
{
    std::string s;
    for (std::size_t k = 0; k < count; ++k) {
        s.append(text);
    }
    return s;
}

}  // namespace

TEST_F(Width, CountsTheRowsAWrappedLineTakes)
{
    struct Case {
        std::string text;
        std::size_t columns;
        std::size_t row;
    };
    const Case cases[] = {
        {"", 10, 0},
        {"abcdefghi", 10, 0},
        {"abcdefghij", 10, 1},  // a full row: the cursor is on the next
        {times(25, "a"), 10, 2},
        // A wide letter that does not fit at a row's end starts the next, and the column left
        // blank adds up: 100 wide letters take ten rows of 23 columns, not nine.
        {"abcdefghi\u4e16", 10, 1},
        {"abcdefgh\u4e16", 10, 1},
        {times(5, "\u4e16"), 3, 4},
        {times(100, "\u4e16"), 23, 9},
        {times(19, "a") + times(40, "\u4e16"), 80, 1},
        {"a\tb", 10, 0},
        {"abcdefghi\t", 10, 1},
        {"abcdefgh\x01", 10, 1},  // ^A takes two columns
        {"e\u0301", 1, 1},        // a combining mark takes none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, cursorRow(c.text, c.columns)) << c.text.size() << " at " << c.columns;
    }
}

TEST_F(Width, CountsTheRowsOfALineRewrappedToAnotherWidth)
{
    struct Case {
        std::string text;
        std::size_t drawn;
        std::size_t columns;
        std::size_t row;
    };
    const std::string narrowLine = times(19, "p").append(times(81, "a"));
    const std::string wideLine = times(19, "p").append(times(40, "\u4e16"));
    const Case cases[] = {
        // Rows filled to their end are rewrapped as one line.
        {narrowLine, 80, 23, 4},
        {narrowLine, 23, 80, 1},
        // Drawn at 23 columns: the prompt and 2 wide letters fill the first row, 11 wide letters
        // and a blank each of the next three, which the editor ended; 5 letters are left. At 80
        // columns the first two rows are one line, the next two two more.
        {wideLine, 23, 80, 3},
        {wideLine, 80, 23, 4},
        {wideLine, 23, 23, 4},
        {wideLine, 80, 80, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, cursorRowRewrapped(c.text, c.drawn, c.columns))
            << c.text.size() << " drawn at " << c.drawn << ", now " << c.columns;
    }
}
