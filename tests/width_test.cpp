#include "width.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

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

}  // namespace

TEST_F(Width, CountsTheRowsAWrappedLineTakes)
{
    struct Case {
        std::wstring text;
        std::size_t columns;
        std::size_t row;
    };
    const Case cases[] = {
        {L"", 10, 0},
        {L"abcdefghi", 10, 0},
        {L"abcdefghij", 10, 1},  // a full row: the cursor is on the next
        {std::wstring(25, L'a'), 10, 2},
        // A wide letter that does not fit at a row's end starts the next, and the column left
        // blank adds up: 100 wide letters take ten rows of 23 columns, not nine.
        {L"abcdefghi\u4e16", 10, 1},
        {L"abcdefgh\u4e16", 10, 1},
        {std::wstring(5, L'\u4e16'), 3, 4},
        {std::wstring(100, L'\u4e16'), 23, 9},
        {std::wstring(19, L'a') + std::wstring(40, L'\u4e16'), 80, 1},
        {L"a\tb", 10, 0},
        {L"abcdefghi\t", 10, 1},
        {L"abcdefgh\x01", 10, 1},  // ^A takes two columns
        {L"e\u0301", 1, 1},        // a combining mark takes none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, cursorRow(c.text, c.columns)) << c.text.size() << " at " << c.columns;
    }
}

TEST_F(Width, CountsTheRowsOfALineRewrappedToAnotherWidth)
{
    struct Case {
        std::wstring text;
        std::size_t drawn;
        std::size_t columns;
        std::size_t row;
    };
    const std::wstring narrowLine = std::wstring(19, L'p').append(81, L'a');
    const std::wstring wideLine = std::wstring(19, L'p').append(40, L'\u4e16');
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
