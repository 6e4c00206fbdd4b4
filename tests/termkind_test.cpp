/*
 * Checks how a codeset name, a terminal name and the value of NO_COLOR decide what may be drawn.
 * Each test walks a table of its own and compares the answer for a row with the values that row
 * expects. The inputs go in as arguments, so no test sets the environment, and no state passes
 * from one row to the next. A failed expectation names its row and lets the later rows run.
 */
#include "termkind.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::literals;

// Letter case and the hyphen make no difference, but the whole name has to match: "utf8x" starts
// well and is still refused, as is the empty name.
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

TEST(TermKind, ShowsFaintTextAndMarksWhereTheTerminalCan)
{
    struct Case {
        const char* term;
        // Null stands for a variable that is not set, "" for one set to nothing; both leave colour
        // on.
        const char* noColour;
        // True also where colour stands in for faint: rxvt-unicode-256color loses both once
        // NO_COLOR is "1".
        bool faint;
        // Colour can stand in here too: cons25 has marks with it and none without.
        bool marks;
        bool colour;
    };
    const Case cases[] = {
        {"xterm", nullptr, true, true, true},
        {"xterm-256color", nullptr, true, true, true},
        {"tmux-256color", nullptr, true, true, true},
        {"linux", nullptr, true, true, true},
        {"no-such-terminal", nullptr, true, true, true},  // drawn as xterm
        {"vte-256color", nullptr, true, true, true},      // not a DEC VT
        // NO_COLOR set and not empty: the attributes alone.
        {"xterm-256color", "1", true, true, false},
        {"xterm-256color", "", true, true, true},
        {"screen", "yes", true, true, false},
        // The DEC VTs underline, and have no colour and no faint text.
        {"vt100", nullptr, false, true, false},
        {"vt220", nullptr, false, true, false},
        {"vt102", "1", false, true, false},
        {"vt52", nullptr, false, false, false},
        // Colour shows what the terminal cannot draw faint; without it, nothing does.
        {"rxvt-unicode-256color", nullptr, true, true, true},
        {"rxvt-unicode-256color", "1", false, true, false},
        {"ansi", "1", false, true, false},
        {"cons25", "1", true, false, false},
        {"cons25", nullptr, true, true, true},
        {"xterm-mono", nullptr, false, true, false},
        {"dumb", nullptr, false, false, false},
        {"", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        const Emphasis got = emphasisFor(c.term, c.noColour);
        // Only for the failure message, to tell unset from empty; emphasisFor gets the null
        // itself.
        const char* noColour = c.noColour != nullptr ? c.noColour : "(unset)";
        EXPECT_EQ(c.faint, got.faint) << c.term << " NO_COLOR=" << noColour;
        EXPECT_EQ(c.marks, got.marks) << c.term << " NO_COLOR=" << noColour;
        EXPECT_EQ(c.colour, got.colour) << c.term << " NO_COLOR=" << noColour;
    }
}

// Hiding does not follow from colour or from the "vt" prefix: cons25 has colour and cannot hide,
// while vt220 has none and can, unlike vt100.
TEST(TermKind, HidesTheCursorWhereTheTerminalKnowsHow)
{
    struct Case {
        const char* term;
        bool hides;
    };
    const Case cases[] = {
        {"xterm-256color", true}, {"tmux-256color", true},
        {"screen", true},         {"linux", true},
        {"rxvt-unicode", true},   {"vt220", true},
        {"vt520", true},          {"vt100", false},
        {"vt102", false},         {"vt52", false},
        {"ansi", false},          {"cons25", false},
        {"dumb", false},          {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hides, hidesCursor(c.term)) << c.term;
    }
}
