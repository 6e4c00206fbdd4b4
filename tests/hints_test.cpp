#include "hints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "comando.h"
#include "keys.h"
#include "line.h"
#include "rectangle.h"

using namespace std::literals;

namespace {

// What formHint marks, as the text from the mark on; empty when nothing is.
std::string marked(std::string_view text)
{
    const FormHint hint = formHint(text);
    if (hint.mark == kNoMark) {
        return "";
    }
    EXPECT_LT(hint.mark, text.size()) << "the mark of \"" << text << "\" is past its end";
    return std::string(text.substr(hint.mark));
}

// Each row: the text typed, the rest of the form shown after it, and the text marked.
struct FormCase {
    std::string_view text;
    std::string_view rest;
    std::string_view marked;
};

void expectForms(std::span<const FormCase> cases)
{
    for (const FormCase& c : cases) {
        EXPECT_EQ(c.rest, formHint(c.text).rest) << '"' << c.text << '"';
        EXPECT_EQ(c.marked, marked(c.text)) << '"' << c.text << '"';
    }
}

TEST(Hints, TheFormsRestAsItIsTyped)
{
    const FormCase cases[] = {
        {"create ", "x,y+l,h", ""},
        {"moveright ", "x,y+p", ""},
        {"moveleft ", "x,y+p", ""},
        {"merge ", "x1,y1+x2,y2", ""},
        {"mergePossivel ", "x1,y1+x2,y2", ""},
        {"create 10", ",y+l,h", ""},
        {"create 10,", "y+l,h", ""},
        {"create 1,2+3", ",h", ""},
        {"create 1,2+3,", "h", ""},
        {"moveleft 5,6+", "p", ""},
        {"mergePossivel 1,1+", "x2,y2", ""},
        {"merge 1,1+2", ",y2", ""},
        // A field counts as typed once it has a digit: white space and a sign before it, as
        // "%d" skips and reads them, leave its name.
        {"create -", "x,y+l,h", ""},
        {"create +", "x,y+l,h", ""},
        {"create  ", "x,y+l,h", ""},
        {"create \t-0", ",y+l,h", ""},
        {"create 1, ", "y+l,h", ""},
        {"create 1,2+-", "l,h", ""},
        {"   create 1", ",y+l,h", ""},
        // The largest numbers that fit, and leading zeros.
        {"create 2147483647,", "y+l,h", ""},
        {"create -2147483648,", "y+l,h", ""},
        {"create 00000000000002147483647", ",y+l,h", ""},
        // A complete form shows nothing, and what follows its last field is not read.
        {"create 1,2+3,4", "", ""},
        {"create 1,2+3,4x", "", ""},
        {"create 1,2+3,4 ,;abc", "", ""},
        {"moveright 1,2+3", "", ""},
        {"moveleft 1,2+3,4", "", ""},
        {"mergePossivel -1,+2+3,4", "", ""},
        // No form before the keyword's space; none for a line of spaces.
        {"", "", ""},
        {"   ", "", ""},
        {"create", "", ""},
        {"craete", "", ""},
        {"create\t1,1+1,1", "", ""},
    };
    expectForms(cases);
}

TEST(Hints, MarksWhatTheCommandCannotTake)
{
    const FormCase cases[] = {
        // A keyword that is no command's, once a space follows it: marked from its start.
        {"craete ", "", "craete "},
        {"craete 1,1+1,1", "", "craete 1,1+1,1"},
        {"  Create ", "", "Create "},
        {"merg 1", "", "merg 1"},
        {"create\t1 ", "", "create\t1 "},
        // The first character the form cannot take.
        {"create a", "", "a"},
        {"create 1,a", "", "a"},
        {"create 1 ,2", "", " ,2"},
        {"create 1;2", "", ";2"},
        {"create 1,2,3", "", ",3"},
        {"create 1,,", "", ","},
        {"create --1", "", "-1"},
        {"create -+1", "", "+1"},
        {"create 1,2+3,x", "", "x"},
        {"moveright 1,2,3", "", ",3"},
        {"merge 1,1,", "", ","},
        {"create 1,é", "", "é"},
        // The digit that takes a number past 32 bits.
        {"create 2147483648", "", "8"},
        {"create -2147483649,1", "", "9,1"},
        {"create 21474836470", "", "0"},
        {"create 1,99999999999+1", "", "99+1"},
    };
    expectForms(cases);
}

// The batch stores a line up to a newline, and a stored line ends at its first NUL: what comes
// after is no part of the command.
TEST(Hints, MarksFromWhereTheStoredLineEnds)
{
    const FormCase cases[] = {
        {"create\0 1,1+1,1"sv, "", "\0 1,1+1,1"sv},
        {"create 1,1+\0"
         "1,1"sv,
         "",
         "\0"
         "1,1"sv},
        {"create 1,1+1,1\0x"sv, "", ""},
        {"crea\0te 1"sv, "", "crea\0te 1"sv},
        {"create 1,1\n+1,1", "", "\n+1,1"},
        {"create 1,1+\n1,1", "", "\n1,1"},
        {"create\n 1,1+1,1", "", "create\n 1,1+1,1"},
        {"create 1,1+1,1\ncraete ", "", ""},
    };
    expectForms(cases);
}

TEST(Hints, MarksPastTheBatchLineLimit)
{
    const std::string start = "create 1,1+1,";
    const auto limit = static_cast<std::size_t>(COMMAND_SIZE - 1);
    // The last field's digit as the line's last stored byte, then one byte further.
    const std::string fits = start + std::string(limit - start.size() - 1, ' ') + "1";
    EXPECT_EQ("", marked(fits));
    EXPECT_EQ("", formHint(fits).rest);
    const std::string cut = start + std::string(limit - start.size(), ' ') + "1";
    EXPECT_EQ("1", marked(cut));
    EXPECT_EQ("", formHint(cut).rest);
    // A keyword that the limit ends: the command has no arguments.
    EXPECT_EQ("x", marked(std::string(limit - 6, ' ') + "createx"));
}

// A line of the form's fields filled with 1s.
std::string filled(std::string_view form)
{
    std::string line;
    for (std::size_t k = 0; k < form.size(); ++k) {
        const char c = form[k];
        const bool name = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!name) {
            line += c;
        } else if (k == 0 || form[k - 1] == ',' || form[k - 1] == '+') {
            line += '1';
        }
    }
    return line;
}

// Whether the command refuses line as a form: its keyword or its arguments.
bool refused(const std::string& typed)
{
    char line[COMMAND_SIZE] = {};
    std::strncpy(line, (typed + "\n").c_str(), COMMAND_SIZE - 1);
    World world;
    std::ostringstream out;
    runComando(line, world, out);
    const std::string said = out.str();
    return said.starts_with("Erro: Formato de comando") || said.starts_with("Comando desconhecido");
}

// Whether the text has a keyword and the space after it.
bool keywordEnded(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    return start != std::string_view::npos && text.find(' ', start) != std::string_view::npos;
}

// Random lines, set against the interpreter itself: a marked line is refused whatever follows,
// and the text before its mark is not; a line with nothing marked runs once its form's rest is
// typed, and is refused before. So the mark begins exactly where the command stops taking the
// line, and the rest shown is what it still needs.
TEST(Hints, MarksExactlyWhatTheInterpreterRefuses)
{
    const std::string_view keywords[] = {"create",        "moveright", "moveleft", "merge",
                                         "mergePossivel", "craete",    "merg",     "Create"};
    const std::string_view pieces[] = {
        "1", "0", "23", ",",          "+",          "-",           " ",           "\t", "a",
        ";", ",", "+",  "2147483647", "2147483648", "-2147483648", "99999999999", "007"};
    std::mt19937 random(27);
    const auto pick = [&random](std::span<const std::string_view> from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto tail = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += pick(pieces);
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 2)(random), ' ');
        text += pick(keywords);
        text += std::string(std::uniform_int_distribution<std::size_t>(0, 2)(random), ' ');
        text += tail(std::uniform_int_distribution<int>(0, 10)(random));
        const FormHint hint = formHint(text);
        if (hint.mark != kNoMark) {
            EXPECT_TRUE(refused(text)) << '"' << text << "\" is marked and runs";
            const std::string after = text + tail(3);
            EXPECT_TRUE(refused(after))
                << '"' << after << "\" runs, but \"" << text << "\" is marked";
            const std::string before = text.substr(0, hint.mark);
            const FormHint kept = formHint(before);
            EXPECT_EQ(kNoMark, kept.mark) << '"' << before << "\" before the mark is marked";
            if (keywordEnded(before)) {
                EXPECT_FALSE(refused(before + filled(kept.rest)))
                    << '"' << before << "\" then \"" << filled(kept.rest) << "\" is refused";
            }
        } else if (keywordEnded(text)) {
            EXPECT_EQ(!hint.rest.empty(), refused(text)) << '"' << text << '"';
            EXPECT_FALSE(refused(text + filled(hint.rest)))
                << '"' << text << "\" then \"" << filled(hint.rest) << "\" is refused";
        } else {
            EXPECT_EQ("", hint.rest) << '"' << text << '"';
        }
    }
}

// The forms shown are those of COMMANDS, and each, filled in, is a line its command runs.
TEST(Hints, EachCommandsFormFilledInRuns)
{
    for (const CommandForm& command : COMMANDS) {
        const std::string typed = std::string(command.keyword) + " ";
        EXPECT_EQ(command.arguments, formHint(typed).rest) << command.keyword;
        EXPECT_FALSE(refused(typed + filled(command.arguments))) << command.keyword;
        EXPECT_TRUE(refused(typed + filled(command.arguments).substr(1))) << command.keyword;
    }
}

TEST(Hints, SuggestsTheNewestEarlierLineThatBeginsAsTyped)
{
    const std::vector<std::string> history = {"create 1,1+2,2", "moveright 1,1+3", "create 5,5+1,1",
                                              "2", "create"};
    struct Case {
        std::string_view typed;
        std::string_view want;
    };
    const Case cases[] = {
        {"c", "reate"},          // the newest that begins so, though shorter than others
        {"create ", "5,5+1,1"},  // the newest that is longer
        {"create 1", ",1+2,2"},  // an older one, the newer ones not beginning so
        {"m", "overight 1,1+3"},
        {"moveright 1,1+3", ""},  // typed whole: nothing more
        {"create 9", ""},
        {"", ""},        // nothing typed, nothing suggested
        {"Create", ""},  // as typed, letter case and all
        {"2", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, suggestion(history, c.typed)) << '"' << c.typed << '"';
    }
    EXPECT_EQ("", suggestion({}, "c"));
    // Whole letters: a line that goes on with a mark of the last letter typed, or with what a
    // joiner typed last joins to it, is passed over for an older one.
    const std::vector<std::string> marked = {"ex1", "e\u0301x", "a1", "a\u200d\U0001F525"};
    EXPECT_EQ("x1", suggestion(marked, "e"));
    EXPECT_EQ("x", suggestion(marked, "e\u0301"));
    EXPECT_EQ("", suggestion(marked, "a\u200d"));
    EXPECT_EQ("1", suggestion(marked, "a"));
}

TEST(Hints, TheLineShowsASuggestionBeforeAForm)
{
    const std::vector<std::string> history = {"create 1,1+2,2", "1"};
    const std::vector<std::string> none;
    struct Case {
        std::string_view text;
        std::size_t cursor;
        Prompt prompt;
        const std::vector<std::string>& history;
        std::string_view faint;
        bool suggested;
        std::size_t mark;
    };
    const Case cases[] = {
        {"create 1", 8, Prompt::batch, history, ",1+2,2", true, kNoMark},
        {"create 1", 8, Prompt::batch, none, ",y+l,h", false, kNoMark},
        {"create 2", 8, Prompt::batch, history, ",y+l,h", false, kNoMark},
        // Nothing after the text while the cursor is inside it; the marks stay.
        {"create 1", 7, Prompt::batch, history, "", false, kNoMark},
        {"craete 1", 3, Prompt::batch, none, "", false, 0},
        {"craete 1", 8, Prompt::batch, none, "", false, 0},
        // The menu's prompt shows suggestions only: no forms, no marks.
        {"create ", 7, Prompt::menu, none, "", false, kNoMark},
        {"craete ", 7, Prompt::menu, none, "", false, kNoMark},
        {"cr", 2, Prompt::menu, history, "eate 1,1+2,2", true, kNoMark},
    };
    for (const Case& c : cases) {
        const LineHints got = lineHints(c.text, c.cursor, c.prompt, c.history);
        EXPECT_EQ(c.faint, got.faint) << '"' << c.text << "\" at " << c.cursor;
        EXPECT_EQ(c.suggested, got.suggested) << '"' << c.text << "\" at " << c.cursor;
        EXPECT_EQ(c.mark, got.mark) << '"' << c.text << "\" at " << c.cursor;
    }
}

TEST(Hints, TheKeysThatTakeASuggestion)
{
    struct Case {
        std::string_view text;
        std::size_t cursor;
        std::string_view suggested;
        Key key;
        bool taken;
        std::string_view want;  // the text after the key, the cursor at its end when taken
    };
    const Case cases[] = {
        {"cr", 2, "eate 9,0+1,1", Key::right, true, "create 9,0+1,1"},
        {"cr", 2, "eate 9,0+1,1", Key::end, true, "create 9,0+1,1"},
        // A word of it, as the word move goes: to the end of this word, or of the next.
        {"cr", 2, "eate 9,0+1,1", Key::wordRight, true, "create"},
        {"create", 6, " 9,0+1,1", Key::wordRight, true, "create 9"},
        {"create 9", 8, ",0+1,1", Key::wordRight, true, "create 9,0"},
        {"cria", 4, "ção 1", Key::wordRight, true, "criação"},
        {"e", 1, "\u0301 x", Key::wordRight, true, "e\u0301"},
        // Not taken: the cursor inside the line, another key, nothing suggested.
        {"cr", 1, "eate", Key::right, false, "cr"},
        {"cr", 2, "eate", Key::left, false, "cr"},
        {"cr", 2, "eate", Key::wordLeft, false, "cr"},
        {"cr", 2, "eate", Key::text, false, "cr"},
        {"cr", 2, "", Key::right, false, "cr"},
    };
    for (const Case& c : cases) {
        EditedLine line{std::string(c.text), c.cursor, "cut"};
        EXPECT_EQ(c.taken, takeSuggestion(line, c.suggested, c.key)) << '"' << c.text << '"';
        EXPECT_EQ(c.want, line.text) << '"' << c.text << "\" then \"" << c.suggested << '"';
        EXPECT_EQ(c.taken ? line.text.size() : c.cursor, line.cursor) << '"' << c.text << '"';
        EXPECT_EQ("cut", line.cut) << '"' << c.text << '"';
    }
}

}  // namespace
