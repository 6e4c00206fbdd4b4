/*
 * Checks how keys and inserted text change an edited line, and how a walk through the line history
 * answers step by step. A row writes text and cursor as one string, lineAt splits it into an
 * EditedLine, editLine or insertText changes that, and marked joins it again, so a single
 * comparison covers both text and cursor. The history tests hand the line from one step to the
 * next, because LineHistory keeps its place in the walk between calls and the order of the calls
 * is part of what is tested.
 */
#include "line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "key_names.h"
#include "letters.h"
#include "utf8.h"

namespace {

// A line written with a '|' where the cursor is: "ab|cd".
EditedLine lineAt(std::string_view marked, std::string_view cut = "")
{
    // The first bar gives the cursor as a byte offset and is left out of the text: "ab|cd" becomes
    // "abcd" with the cursor at 2. A marked string must hold a bar, since without one find returns
    // npos, bar + 1 wraps to 0 and the text comes out doubled.
    const std::size_t bar = marked.find('|');
    EditedLine line;
    line.text = std::string(marked.substr(0, bar)) + std::string(marked.substr(bar + 1));
    line.cursor = bar;
    line.cut = cut;
    return line;
}

// The line written the same way.
std::string marked(const EditedLine& line)
{
    std::string s = line.text;
    // A cursor equal to the size is the end of the line and is fine. Beyond it the append below
    // would throw, so the row fails with readable text instead.
    if (line.cursor > s.size()) {
        return s + " (cursor past the end)";
    }
    return s.substr(0, line.cursor).append("|").append(s, line.cursor);
}

// Each row: the line, the key, and the line after it. Every key here edits: editLine says so.
struct EditCase {
    const char* before;
    Key key;
    const char* want;
};

// The return value must be true even where the line stays as it was, as with Left on "|ab": the
// key was handled, though nothing moved.
void expectEdits(const EditCase& c)
{
    EditedLine line = lineAt(c.before);
    EXPECT_TRUE(editLine(line, c.key)) << c.before << " " << keyName(c.key);
    EXPECT_EQ(c.want, marked(line)) << c.before << " " << keyName(c.key);
}

TEST(Line, MovesAndDeletesByWholeLetters)
{
    const EditCase cases[] = {
        {"ab|c", Key::left, "a|bc"},
        {"ab|c", Key::right, "abc|"},
        {"ab|c", Key::backspace, "a|c"},
        {"ab|c", Key::deleteNext, "ab|"},
        {"ab|c", Key::home, "|abc"},
        {"ab|c", Key::end, "abc|"},
        {"ae\u0301|", Key::left, "a|e\u0301"},
        {"a|e\u0301", Key::right, "ae\u0301|"},
        {"ae\u0301|", Key::backspace, "a|"},
        {"a|e\u0301", Key::deleteNext, "a|"},
        {"e\u0301\u0323|x", Key::left, "|e\u0301\u0323x"},
        {"|e\u0301\u0323x", Key::right, "e\u0301\u0323|x"},
        {"xe\u0301\u0323|", Key::backspace, "x|"},
        {"x|e\u0301\u0323y", Key::deleteNext, "x|y"},
        // A skin tone, and the parts of an emoji joined by U+200D, are one letter too.
        {"a\U0001f44d\U0001f3fd|b", Key::left, "a|\U0001f44d\U0001f3fdb"},
        {"a\U0001f44d\U0001f3fd|b", Key::backspace, "a|b"},
        {"a|\U0001f469\u200d\U0001f4bbb", Key::right, "a\U0001f469\u200d\U0001f4bb|b"},
        {"a\U0001f469\u200d\U0001f4bb|b", Key::backspace, "a|b"},
        // At the edges nothing moves.
        {"|ab", Key::left, "|ab"},
        {"ab|", Key::right, "ab|"},
        {"|ab", Key::backspace, "|ab"},
        {"ab|", Key::deleteNext, "ab|"},
        {"|ab", Key::home, "|ab"},
        {"ab|", Key::end, "ab|"},
        {"|", Key::backspace, "|"},
        {"|", Key::deleteNext, "|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, TellsCombiningMarks)
{
    struct Case {
        char32_t c;
        bool joins;
    };
    // The false rows include the neighbours of the joining ranges: U+02FF and U+0370 lie on either
    // side of U+0300 to U+036F, and U+FDFF and U+FE10 on either side of U+FE00 to U+FE0F.
    const Case cases[] = {
        {U'\u0300', true},  {U'\u0301', true},  {U'\u0323', true},  {U'\u036f', true},
        {U'\u1dc0', true},  {U'\u20d0', true},  {U'\ufe00', true},  {U'\ufe0f', true},
        {U'\ufe20', true},  {U'\ufdff', false}, {U'\ufe10', false}, {U'e', false},
        {U' ', false},      {U',', false},      {U'\u00e9', false}, {U'\u02ff', false},
        {U'\u0370', false}, {U'\u20ac', false},
    };
    for (const Case& c : cases) {
        // The "e" fills byte 0, so the character under test begins at offset 1, the offset asked
        // about below.
        std::string text = "e";
        appendUtf8(text, c.c);
        EXPECT_EQ(c.joins, continuesLetter(text, 1)) << "U+" << std::hex << static_cast<int>(c.c);
    }
}

TEST(Line, MovesByWords)
{
    // A move first passes what is not part of a word, then the word itself. From "create |10" Left
    // skips the blank and goes on to the start of "create", while from "create 10,0+4,3|" it
    // passes just the "3", because the comma ends that word.
    const EditCase cases[] = {
        {"ab,cd|", Key::wordLeft, "ab,|cd"},
        {"ab,|cd", Key::wordLeft, "|ab,cd"},
        {"|ab,cd", Key::wordRight, "ab|,cd"},
        {"ab|,cd", Key::wordRight, "ab,cd|"},
        {"ab|cd ef", Key::wordLeft, "|abcd ef"},
        {"ab|cd ef", Key::wordRight, "abcd| ef"},
        {"ab  |", Key::wordLeft, "|ab  "},
        {"|  ab", Key::wordRight, "  ab|"},
        {"create 10,0+4,3|", Key::wordLeft, "create 10,0+4,|3"},
        {"create |10", Key::wordLeft, "|create 10"},
        {"x 12|", Key::wordLeft, "x |12"},
        {"ab a\u00e7\u00e3o|", Key::wordLeft, "ab |a\u00e7\u00e3o"},
        {"|a\u00e7\u00e3o x", Key::wordRight, "a\u00e7\u00e3o| x"},
        {"|cafe\u0301 x", Key::wordRight, "cafe\u0301| x"},
        {"x cafe\u0301|", Key::wordLeft, "x |cafe\u0301"},
        // A mark after punctuation is part of that letter, not a word.
        {"ab.\u0301|", Key::wordLeft, "|ab.\u0301"},
        {"ab,\u0301|cd", Key::wordRight, "ab,\u0301cd|"},
        {"|ab", Key::wordLeft, "|ab"},
        {"ab|", Key::wordRight, "ab|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, CutsAndKeepsWhatItCut)
{
    struct Case {
        const char* before;
        const char* cut;
        Key key;
        const char* want;
        const char* wantCut;
    };
    // The two backward kills differ in what ends a word: for killBlankWord it is a blank, so it
    // takes "10,0+4,3" whole, and for killWordBefore punctuation will do, so it takes "3". Blanks
    // between the word and the cursor go with the cut, as in "cd  ". A blank or a full stop that
    // carries a mark is cut together with it, never split from it.
    const Case cases[] = {
        {"create 10,0+4,3|", "", Key::killBlankWord, "create |", "10,0+4,3"},
        {"ab cd  |", "", Key::killBlankWord, "ab |", "cd  "},
        {"ab cd|ef", "old", Key::killBlankWord, "ab |ef", "cd"},
        {"ab|", "old", Key::killBlankWord, "|", "ab"},
        {"create 10,0+4,3|", "", Key::killWordBefore, "create 10,0+4,|", "3"},
        {"ab cd|", "old", Key::killWordBefore, "ab |", "cd"},
        {"ab cd  |", "", Key::killWordBefore, "ab |", "cd  "},
        {"ab| cd ef", "", Key::killWordAfter, "ab| ef", " cd"},
        {"|ab cd", "old", Key::killWordAfter, "| cd", "ab"},
        {"a|b,c", "", Key::killWordAfter, "a|,c", "b"},
        {"ab \u0301|", "", Key::killBlankWord, "|", "ab \u0301"},
        {"ab.\u0301|", "", Key::killWordBefore, "|", "ab.\u0301"},
        {"ab|cd", "old", Key::killToEnd, "ab|", "cd"},
        {"ab|cd", "old", Key::killToStart, "|cd", "ab"},
        {"|abcd", "", Key::killToEnd, "|", "abcd"},
        {"abcd|", "", Key::killToStart, "|", "abcd"},
        {"a|e\u0301", "", Key::killToEnd, "a|", "e\u0301"},
        // A cut of nothing leaves the last cut text.
        {"ab|", "old", Key::killToEnd, "ab|", "old"},
        {"|ab", "old", Key::killToStart, "|ab", "old"},
        {"|ab", "old", Key::killBlankWord, "|ab", "old"},
        {"|ab", "old", Key::killWordBefore, "|ab", "old"},
        {"ab|", "old", Key::killWordAfter, "ab|", "old"},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that a new cut replaces the held text and is not added to it:
        // "ab cd|ef" ends up holding "cd", not "oldcd".
        EditedLine line = lineAt(c.before, c.cut);
        EXPECT_TRUE(editLine(line, c.key)) << c.before << " " << keyName(c.key);
        EXPECT_EQ(c.want, marked(line)) << c.before << " " << keyName(c.key);
        EXPECT_EQ(c.wantCut, line.cut) << c.before << " " << keyName(c.key);
    }
}

TEST(Line, YankInsertsTheLastCutText)
{
    EditedLine line = lineAt("a|b", "xy");
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ("axy|b", marked(line));
    EXPECT_EQ("xy", line.cut);

    line = lineAt("create 10,0+4,3|");
    // These two steps are asserted because the yanks below build on them: the kill leaves "create
    // |" and holds "10,0+4,3", and Home moves the cursor without touching what is held.
    ASSERT_TRUE(editLine(line, Key::killBlankWord));
    ASSERT_TRUE(editLine(line, Key::home));
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ("10,0+4,3|create ", marked(line));
    // The first yank left the cursor after its text and kept the cut, so the same text goes in
    // again right behind it.
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ("10,0+4,310,0+4,3|create ", marked(line));

    // With nothing cut yet, yank still counts as handled and the line stays the same.
    line = lineAt("a|b");
    EXPECT_TRUE(editLine(line, Key::yank));
    EXPECT_EQ("a|b", marked(line));
}

TEST(Line, TransposesTheLettersAroundTheCursor)
{
    // The letters on both sides of the cursor change places and the cursor ends after the pair:
    // "ab|cd" swaps "b" and "c" and moves from 2 to 3. At the end of the line there is no letter
    // after the cursor, so the last two are swapped. Marks travel with their letter.
    const EditCase cases[] = {
        {"ab|cd", Key::transpose, "acb|d"},
        {"a|b", Key::transpose, "ba|"},
        {"abc|", Key::transpose, "acb|"},
        {"ae\u0301|", Key::transpose, "e\u0301a|"},
        {"a|e\u0301b", Key::transpose, "e\u0301a|b"},
        {"xe\u0301|b", Key::transpose, "xbe\u0301|"},
    };
    for (const EditCase& c : cases) {
        expectEdits(c);
    }
}

TEST(Line, LeavesTheLineToOtherKeys)
{
    // For these keys editLine returns false and must change nothing. The cursor in mid-line and
    // the filled cut are there so that a stray move, deletion or kill would show.
    const Key others[] = {
        Key::text,           Key::enter,      Key::complete,    Key::interrupt,   Key::endOrDelete,
        Key::suspend,        Key::quit,       Key::clearScreen, Key::literalNext, Key::historyBack,
        Key::historyForward, Key::pasteStart, Key::pasteEnd,    Key::ignored,
    };
    for (const Key key : others) {
        EditedLine line = lineAt("ab|cd", "cut");
        EXPECT_FALSE(editLine(line, key)) << static_cast<int>(key);
        EXPECT_EQ("ab|cd", marked(line)) << static_cast<int>(key);
        EXPECT_EQ("cut", line.cut) << static_cast<int>(key);
    }
}

TEST(Line, InsertsTextAtTheCursor)
{
    struct Case {
        const char* before;
        const char* text;
        const char* want;
    };
    // The cursor may not rest inside a letter. Putting "e" before U+0301 would leave it at 1, but
    // the mark now belongs to the "e", so it goes on to 3. In the last row the joiner at the end
    // of the inserted text takes in the "b" as well, and the cursor goes to the end of the line.
    const Case cases[] = {
        {"a|b", "xy", "axy|b"},
        {"|ab", "x", "x|ab"},
        {"ab|", "\u00e9\u20ac", "ab\u00e9\u20ac|"},
        {"|", "create ", "create |"},
        {"a|b", "", "a|b"},
        // What the inserted text now carries is passed over with it.
        {"|\u0301b", "e", "e\u0301|b"},
        {"x|\u0301\u0323", "\u0301", "x\u0301\u0301\u0323|"},
        {"a|b", "\U0001f469\u200d", "a\U0001f469\u200db|"},
    };
    for (const Case& c : cases) {
        EditedLine line = lineAt(c.before, "cut");
        insertText(line, c.text);
        EXPECT_EQ(c.want, marked(line)) << c.before << " + " << c.text;
        EXPECT_EQ("cut", line.cut) << c.before << " + " << c.text;
        // takeText gets a line of its own with the same start, since the first is already changed,
        // and must give the same result as insertText.
        EditedLine taking = lineAt(c.before, "cut");
        takeText(taking, c.text);
        EXPECT_EQ(c.want, marked(taking)) << "taken: " << c.before << " + " << c.text;
    }
}

// A long paste into an empty line is held once: the line takes the text's memory.
TEST(Line, TakesTextIntoAnEmptyLineWithoutACopy)
{
    // The text has to be long: a short string may be stored inside the string object itself, and
    // its address would then change even when it is moved.
    std::string text(1 << 16, 'a');
    text += "\u00e9";
    // Read after the append, which may itself move the text to new memory.
    const char* const memory = text.data();
    EditedLine line;
    takeText(line, std::move(text));
    EXPECT_EQ(memory, line.text.data());
    // The cursor counts bytes, and the last letter takes two: 65536 + 2.
    EXPECT_EQ((1u << 16) + 2, line.cursor);
    EXPECT_EQ((1u << 16) + 2, line.text.size());
}

// Up or Down on the line: whether it moved, and the line shown.
struct Walk {
    bool moved;
    std::string line;
};

// LineHistory::back reads the shown line from its argument and writes the new one there, so the
// copy taken here carries the line in and out and the caller's own stays as it was.
Walk back(LineHistory& history, std::string line)
{
    const bool moved = history.back(line);
    return {moved, line};
}

Walk forward(LineHistory& history, std::string line)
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
    expectWalk({false, "x"}, back(history, "x"), "back with no entries");
    // Had the empty line been kept, the next back would move to it and return true.
    history.add("");
    expectWalk({false, "x"}, back(history, "x"), "back after an empty line");
    expectWalk({false, "x"}, forward(history, "x"), "forward after an empty line");
}

TEST(LineHistory, WalksBackAndForwardToTheTypedLine)
{
    LineHistory history;
    history.add("a");
    history.add("b");
    // The first back is given "x", the line being typed, and the history has to hold on to it: the
    // second forward hands it back after "b". A step with nowhere to go returns false and leaves
    // the line alone, as at "a" and again at "x".
    Walk w = back(history, "x");
    expectWalk({true, "b"}, w, "first back");
    w = back(history, w.line);
    expectWalk({true, "a"}, w, "second back");
    w = back(history, w.line);
    expectWalk({false, "a"}, w, "back at the oldest");
    w = forward(history, w.line);
    expectWalk({true, "b"}, w, "first forward");
    w = forward(history, w.line);
    expectWalk({true, "x"}, w, "forward to the typed line");
    w = forward(history, w.line);
    expectWalk({false, "x"}, w, "forward at the typed line");
}

TEST(LineHistory, KeepsTheLineTypedWhenForwardHasNowhereToGo)
{
    LineHistory history;
    history.add("a");
    // With no walk begun, forward must neither change the line nor spoil the next back, which
    // still has to save "typed" and return it later.
    expectWalk({false, "typed"}, forward(history, "typed"), "forward on a fresh line");
    expectWalk({true, "a"}, back(history, "typed"), "back after it");
    expectWalk({true, "typed"}, forward(history, "a"), "forward again");
}

TEST(LineHistory, StartsFromTheNewestAfterAnEntry)
{
    LineHistory history;
    history.add("a");
    history.add("b");
    Walk w = back(history, "");
    w = back(history, w.line);
    // The walk must stand at the oldest entry before the add; otherwise the steps below would not
    // show that add ends a walk.
    ASSERT_EQ("a", w.line);
    // From here back begins at the new entry "c" instead of going on from "a".
    history.add("c");
    w = back(history, "");
    expectWalk({true, "c"}, w, "back after add");
    w = back(history, w.line);
    expectWalk({true, "b"}, w, "back again");
    w = forward(history, w.line);
    w = forward(history, w.line);
    expectWalk({true, ""}, w, "forward to the new typed line");
}

TEST(LineHistory, RestartForgetsTheWalk)
{
    LineHistory history;
    history.add("a");
    history.add("b");
    Walk w = back(history, "x");
    w = back(history, w.line);
    ASSERT_EQ("a", w.line);
    // The entries stay, but the place in the walk and the saved "x" are dropped: back starts at
    // "b" again, and forward returns "y".
    history.restart();
    w = back(history, "y");
    expectWalk({true, "b"}, w, "back after restart");
    w = forward(history, w.line);
    expectWalk({true, "y"}, w, "forward to the line typed after restart");
}

TEST(LineHistory, KeepsTheNewestThousandLines)
{
    LineHistory history;
    // This adds 1001 lines, "0" to "1000", one more than is kept, so "0" has to fall out.
    for (int k = 0; k <= 1000; ++k) {
        history.add(std::to_string(k));
    }
    std::string line;
    int steps = 0;
    // The bound ends the loop even if back never returned false; the count would then be 1002 and
    // fail the check below.
    while (history.back(line) && steps <= 1001) {
        ++steps;
    }
    EXPECT_EQ(1000, steps);
    // The walk goes from "1000" down to "1", and the back that fails at the end leaves that line
    // in place.
    EXPECT_EQ("1", line);
}

}  // namespace
