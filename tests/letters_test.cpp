#include "letters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "layout.h"
#include "utf8_locale.h"

// Each of these is one letter, moved over and deleted whole, and the cursor after it stands in
// the column where tmux 3.3a put it: a skin tone is drawn in cells of its own, a wide character
// after a zero-width joiner in the cell before it, a regional indicator in one column.
TEST(Letters, AreWholeAndAsWideAsTmuxDrawsThem)
{
    if (!utf8LocaleHere()) {
        GTEST_SKIP() << "no UTF-8 locale here: the widths of wide letters are not known";
    }
    struct Case {
        const char* letter;
        std::size_t columns;
    };
    const Case cases[] = {
        {"e\u0301", 1},
        {"\U0001F44D\U0001F3FD", 4},
        {"\U0001F469\u200D\U0001F469\u200D\U0001F467", 2},
        {"\U0001F1E7\U0001F1F7", 2},
        {"\u1100\u1161\u11A8", 2},
        {"\u0430\u0483", 1},
        {"\u4E2D", 2},
        {"\u2764\uFE0F", 1},
        {"a\u200D\U0001F469", 1},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.letter) + "x";
        const std::size_t end = text.size() - 1;
        EXPECT_EQ(end, nextLetter(text, 0)) << c.letter;
        EXPECT_EQ(0U, previousLetter(text, end)) << c.letter;
        const Extent extent = extentOf(LineParts{"", text.substr(0, end), ""}, 80, end);
        EXPECT_EQ(c.columns, extent.cursorColumn) << c.letter;
    }
}

// A flag is a pair of regional indicators from the start of their run, and a joiner joins only
// what follows it: three indicators are a flag and one alone, "a" and "b" apart.
TEST(Letters, PairsRegionalIndicatorsFromTheirStart)
{
    const std::string flags = "\U0001F1E7\U0001F1F7\U0001F1E7";
    EXPECT_EQ(8U, nextLetter(flags, 0));
    EXPECT_EQ(12U, nextLetter(flags, 8));
    EXPECT_EQ(8U, previousLetter(flags, 12));
    EXPECT_EQ(0U, previousLetter(flags, 8));
    EXPECT_EQ(1U, nextLetter("ab", 0));
}
