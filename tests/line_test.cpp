#include "line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "key_names.h"

namespace {

// A line written with a '|' where the cursor is: L"ab|cd".
EditedLine lineAt(std::wstring_view marked, std::wstring_view cut = L"")
{
    const std::size_t bar = marked.find(L'|');
    EditedLine line;
    line.text = std::wstring(marked.substr(0, bar)) + std::wstring(marked.substr(bar + 1));
    line.cursor = bar;
    line.cut = cut;
    return line;
}

// The line written the same way.
std::wstring marked(const EditedLine& line)
{
    std::wstring s = line.text;
    if (line.cursor > s.size()) {
        return s + L" (cursor past the end)";
    }
    return s.insert(line.cursor, L"|");
}

// Each row: the line, the key, and the line after it. Every key here edits: editLine says so.
struct EditCase {
    const wchar_t* before;
    Key key;
    const wchar_t* want;
};

void expectEdits(const EditCase& c)
{
    EditedLine line = lineAt(c.before);
    EXPECT_TRUE(editLine(line, c.key)) << c.before << " " << keyName(c.key);
    EXPECT_EQ(c.want, marked(line)) << c.before << " " << keyName(c.key);
}

TEST(Line, MovesAndDeletesByWholeLetters)
{
    const EditCase cases[] = {
        {L"ab|c", Key::left, L"a|bc"},
        {L"ab|c", Key::right, L"abc|"},
        {L"ab|c", Key::backspace, L"a|c"},
        {L"ab|c", Key::deleteNext, L"ab|"},
        {L"ab|c", Key::home, L"|abc"},
        {L"ab|c", Key::end, L"abc|"},
        {L"ae\u0301|", Key::left, L"a|e\u0301"},
        {L"a|e\u0301", Key::right, L"ae\u0301|"},
        {L"ae\u0301|", Key::backspace, L"a|"},
        {L"a|e\u0301", Key::deleteNext, L"a|"},
        {L"e\u0301\u0323|x", Key::left, L"|e\u0301\u0323x"},
        {L"|e\u0301\u0323x", Key::right, L"e\u0301\u0323|x"},
        {L"xe\u0301\u0323|", Key::backspace, L"x|"},
        {L"x|e\u0301\u0323y", Key::deleteNext, L"x|y"},
        // A skin tone, and the parts of an emoji joined by U+200D, are one letter too.
        {L"a\U0001f44d\U0001f3fd|b", Key::left, L"a|\U0001f44d\U0001f3fdb"},
        {L"a\U0001f44d\U0001f3fd|b", Key::backspace, L"a|b"},
        {L"a|\U0001f469\u200d\U0001f4bbb", Key::right, L"a\U0001f469\u200d\U0001f4bb|b"},
        {L"a\U0001f469\u200d\U0001f4bb|b", Key::backspace, L"a|b"},
        // At the edges nothing moves.
        {L"|ab", Key::left, L"|ab"},
        {L"ab|", Key::right, L"ab|"},
        {L"|ab", Key::backspace, L"|ab"},
        {L"ab|", Key::deleteNext, L"ab|"},
        {L"|ab", Key::home, L"|ab"},
        {L"ab|", Key::end, L"ab|"},
        {L"|", Key::backspace, L"|"},
        {L"|", Key::deleteNext, L"|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, TellsCombiningMarks)
{
    struct Case {
        wchar_t c;
        bool joins;
    };
    const Case cases[] = {
        {L'\u0300', true},  {L'\u0301', true},  {L'\u0323', true},  {L'\u036f', true},
        {L'\u1dc0', true},  {L'\u20d0', true},  {L'\ufe20', true},  {L'e', false},
        {L' ', false},      {L',', false},      {L'\u00e9', false}, {L'\u02ff', false},
        {L'\u0370', false}, {L'\u20ac', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.joins, joinsPreviousLetter(c.c)) << "U+" << std::hex << static_cast<int>(c.c);
    }
}

TEST(Line, MovesByWords)
{
    const EditCase cases[] = {
        {L"ab,cd|", Key::wordLeft, L"ab,|cd"},
        {L"ab,|cd", Key::wordLeft, L"|ab,cd"},
        {L"|ab,cd", Key::wordRight, L"ab|,cd"},
        {L"ab|,cd", Key::wordRight, L"ab,cd|"},
        {L"ab|cd ef", Key::wordLeft, L"|abcd ef"},
        {L"ab|cd ef", Key::wordRight, L"abcd| ef"},
        {L"ab  |", Key::wordLeft, L"|ab  "},
        {L"|  ab", Key::wordRight, L"  ab|"},
        {L"create 10,0+4,3|", Key::wordLeft, L"create 10,0+4,|3"},
        {L"create |10", Key::wordLeft, L"|create 10"},
        {L"x 12|", Key::wordLeft, L"x |12"},
        {L"ab a\u00e7\u00e3o|", Key::wordLeft, L"ab |a\u00e7\u00e3o"},
        {L"|a\u00e7\u00e3o x", Key::wordRight, L"a\u00e7\u00e3o| x"},
        {L"|cafe\u0301 x", Key::wordRight, L"cafe\u0301| x"},
        {L"x cafe\u0301|", Key::wordLeft, L"x |cafe\u0301"},
        // A mark after punctuation is part of that letter, not a word.
        {L"ab.\u0301|", Key::wordLeft, L"|ab.\u0301"},
        {L"ab,\u0301|cd", Key::wordRight, L"ab,\u0301cd|"},
        {L"|ab", Key::wordLeft, L"|ab"},
        {L"ab|", Key::wordRight, L"ab|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, CutsAndKeepsWhatItCut)
{
    struct Case {
        const wchar_t* before;
        const wchar_t* cut;
        Key key;
        const wchar_t* want;
        const wchar_t* wantCut;
    };
    const Case cases[] = {
        {L"create 10,0+4,3|", L"", Key::killBlankWord, L"create |", L"10,0+4,3"},
        {L"ab cd  |", L"", Key::killBlankWord, L"ab |", L"cd  "},
        {L"ab cd|ef", L"old", Key::killBlankWord, L"ab |ef", L"cd"},
        {L"ab|", L"old", Key::killBlankWord, L"|", L"ab"},
        {L"create 10,0+4,3|", L"", Key::killWordBefore, L"create 10,0+4,|", L"3"},
        {L"ab cd|", L"old", Key::killWordBefore, L"ab |", L"cd"},
        {L"ab cd  |", L"", Key::killWordBefore, L"ab |", L"cd  "},
        {L"ab| cd ef", L"", Key::killWordAfter, L"ab| ef", L" cd"},
        {L"|ab cd", L"old", Key::killWordAfter, L"| cd", L"ab"},
        {L"a|b,c", L"", Key::killWordAfter, L"a|,c", L"b"},
        {L"ab \u0301|", L"", Key::killBlankWord, L"|", L"ab \u0301"},
        {L"ab.\u0301|", L"", Key::killWordBefore, L"|", L"ab.\u0301"},
        {L"ab|cd", L"old", Key::killToEnd, L"ab|", L"cd"},
        {L"ab|cd", L"old", Key::killToStart, L"|cd", L"ab"},
        {L"|abcd", L"", Key::killToEnd, L"|", L"abcd"},
        {L"abcd|", L"", Key::killToStart, L"|", L"abcd"},
        {L"a|e\u0301", L"", Key::killToEnd, L"a|", L"e\u0301"},
        // A cut of nothing leaves the last cut text.
        {L"ab|", L"old", Key::killToEnd, L"ab|", L"old"},
        {L"|ab", L"old", Key::killToStart, L"|ab", L"old"},
        {L"|ab", L"old", Key::killBlankWord, L"|ab", L"old"},
        {L"|ab", L"old", Key::killWordBefore, L"|ab", L"old"},
        {L"ab|", L"old", Key::killWordAfter, L"ab|", L"old"},
    };
    for (const Case& c : cases) {
        EditedLine line = lineAt(c.before, c.cut);
        EXPECT_TRUE(editLine(line, c.key)) << c.before << " " << keyName(c.key);
        EXPECT_EQ(c.want, marked(line)) << c.before << " " << keyName(c.key);
        EXPECT_EQ(c.wantCut, line.cut) << c.before << " " << keyName(c.key);
    }
}

TEST(Line, YankInsertsTheLastCutText)
{
    EditedLine line = lineAt(L"a|b", L"xy");
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ(L"axy|b", marked(line));
    EXPECT_EQ(L"xy", line.cut);

    line = lineAt(L"create 10,0+4,3|");
    ASSERT_TRUE(editLine(line, Key::killBlankWord));
    ASSERT_TRUE(editLine(line, Key::home));
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ(L"10,0+4,3|create ", marked(line));
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ(L"10,0+4,310,0+4,3|create ", marked(line));

    line = lineAt(L"a|b");
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ(L"a|b", marked(line));
}

TEST(Line, TransposesTheLettersAroundTheCursor)
{
    const EditCase cases[] = {
        {L"ab|cd", Key::transpose, L"acb|d"},
        {L"a|b", Key::transpose, L"ba|"},
        {L"abc|", Key::transpose, L"acb|"},
        {L"ae\u0301|", Key::transpose, L"e\u0301a|"},
        {L"a|e\u0301b", Key::transpose, L"e\u0301a|b"},
        {L"xe\u0301|b", Key::transpose, L"xbe\u0301|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, LeavesTheLineToOtherKeys)
{
    const Key others[] = {
        Key::text,           Key::enter,      Key::complete,    Key::interrupt,   Key::endOrDelete,
        Key::suspend,        Key::quit,       Key::clearScreen, Key::literalNext, Key::historyBack,
        Key::historyForward, Key::pasteStart, Key::pasteEnd,    Key::ignored,
    };
    for (const Key key : others) {
        EditedLine line = lineAt(L"ab|cd", L"cut");
        EXPECT_FALSE(editLine(line, key)) << static_cast<int>(key);
        EXPECT_EQ(L"ab|cd", marked(line)) << static_cast<int>(key);
        EXPECT_EQ(L"cut", line.cut) << static_cast<int>(key);
    }
}

TEST(Line, InsertsTextAtTheCursor)
{
    struct Case {
        const wchar_t* before;
        const wchar_t* text;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"a|b", L"xy", L"axy|b"},
        {L"|ab", L"x", L"x|ab"},
        {L"ab|", L"\u00e9\u20ac", L"ab\u00e9\u20ac|"},
        {L"|", L"create ", L"create |"},
        {L"a|b", L"", L"a|b"},
        // What the inserted text now carries is passed over with it.
        {L"|\u0301b", L"e", L"e\u0301|b"},
        {L"x|\u0301\u0323", L"\u0301", L"x\u0301\u0301\u0323|"},
        {L"a|b", L"\U0001f469\u200d", L"a\U0001f469\u200db|"},
    };
    for (const Case& c : cases) {
        EditedLine line = lineAt(c.before, L"cut");
        insertText(line, c.text);
        EXPECT_EQ(c.want, marked(line)) << c.before << " + " << c.text;
        EXPECT_EQ(L"cut", line.cut) << c.before << " + " << c.text;
    }
}

// Up or Down on the line: whether it moved, and the line shown.
struct Walk {
    bool moved;
    std::wstring line;
};

Walk back(LineHistory& history, std::wstring line)
{
    const bool moved = history.back(line);
    return {moved, line};
}

Walk forward(LineHistory& history, std::wstring line)
{
    const bool moved = history.forward(line);
    return {moved, line};
}

void expectWalk(const Walk& want, const Walk& got, const char* step)
{
    EXPECT_EQ(want.moved, got.moved) << step;
    EXPECT_EQ(want.line, got.line) << step;
}

TEST(LineHistory, KeepsNoEmptyLine)
{
    LineHistory history;
    expectWalk({false, L"x"}, back(history, L"x"), "back with no entries");
    history.add(L"");
    expectWalk({false, L"x"}, back(history, L"x"), "back after an empty line");
    expectWalk({false, L"x"}, forward(history, L"x"), "forward after an empty line");
}

TEST(LineHistory, WalksBackAndForwardToTheTypedLine)
{
    LineHistory history;
    history.add(L"a");
    history.add(L"b");
    Walk w = back(history, L"x");
    expectWalk({true, L"b"}, w, "first back");
    w = back(history, w.line);
    expectWalk({true, L"a"}, w, "second back");
    w = back(history, w.line);
    expectWalk({false, L"a"}, w, "back at the oldest");
    w = forward(history, w.line);
    expectWalk({true, L"b"}, w, "first forward");
    w = forward(history, w.line);
    expectWalk({true, L"x"}, w, "forward to the typed line");
    w = forward(history, w.line);
    expectWalk({false, L"x"}, w, "forward at the typed line");
}

TEST(LineHistory, KeepsTheLineTypedWhenForwardHasNowhereToGo)
{
    LineHistory history;
    history.add(L"a");
    expectWalk({false, L"typed"}, forward(history, L"typed"), "forward on a fresh line");
    expectWalk({true, L"a"}, back(history, L"typed"), "back after it");
    expectWalk({true, L"typed"}, forward(history, L"a"), "forward again");
}

TEST(LineHistory, StartsFromTheNewestAfterAnEntry)
{
    LineHistory history;
    history.add(L"a");
    history.add(L"b");
    Walk w = back(history, L"");
    w = back(history, w.line);
    ASSERT_EQ(L"a", w.line);
    history.add(L"c");
    w = back(history, L"");
    expectWalk({true, L"c"}, w, "back after add");
    w = back(history, w.line);
    expectWalk({true, L"b"}, w, "back again");
    w = forward(history, w.line);
    w = forward(history, w.line);
    expectWalk({true, L""}, w, "forward to the new typed line");
}

TEST(LineHistory, RestartForgetsTheWalk)
{
    LineHistory history;
    history.add(L"a");
    history.add(L"b");
    Walk w = back(history, L"x");
    w = back(history, w.line);
    ASSERT_EQ(L"a", w.line);
    history.restart();
    w = back(history, L"y");
    expectWalk({true, L"b"}, w, "back after restart");
    w = forward(history, w.line);
    expectWalk({true, L"y"}, w, "forward to the line typed after restart");
}

TEST(LineHistory, KeepsTheNewestThousandLines)
{
    LineHistory history;
    for (int k = 0; k <= 1000; ++k) {
        history.add(std::to_wstring(k));
    }
    std::wstring line;
    int steps = 0;
    while (history.back(line) && steps <= 1001) {
        ++steps;
    }
    EXPECT_EQ(1000, steps);
    EXPECT_EQ(L"1", line);
}

}  // namespace
