#include "session.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "hints.h"
#include "key_names.h"

namespace {

constexpr std::array<std::string_view, 3> kKeywords = {"merge", "moveleft", "moveright"};

// A terminal that shows faint text, marks and colour.
constexpr Emphasis kEverything{true, true, true};

// Types text into the session a character at a time, as keys.
void type(LineSession& session, std::string_view text)
{
    for (const char c : text) {
        EXPECT_EQ(Answer::draw, session.press(Key::text, std::string(1, c))) << c;
    }
}

// A session at the prompt, with the lines entered there before, oldest first.
LineSession sessionAfter(Prompt prompt, std::initializer_list<std::string_view> entered,
                         Emphasis emphasis = kEverything)
{
    LineSession session(kKeywords, emphasis);
    for (const std::string_view line : entered) {
        session.begin(prompt);
        type(session, line);
        EXPECT_EQ(Answer::lineDone, session.press(Key::enter));
        EXPECT_EQ(line, session.commitLine());
    }
    session.begin(prompt);
    return session;
}

}  // namespace

// Ctrl-L clears the screen and leaves the line as it was, to be drawn at the top.
TEST(LineSession, CtrlLClearsTheScreenAndKeepsTheLine)
{
    LineSession session = sessionAfter(Prompt::menu, {});
    type(session, "ab");
    session.press(Key::left);
    EXPECT_EQ(Answer::clearScreen, session.press(Key::clearScreen));
    EXPECT_EQ("ab", session.line().text);
    EXPECT_EQ(1U, session.line().cursor);
}

// Tab completes what one keyword starts, a common part of several; a second Tab on what the
// first left lists them; at the menu prompt Tab does nothing.
TEST(LineSession, SecondTabListsTheCandidates)
{
    LineSession session = sessionAfter(Prompt::batch, {});
    type(session, "mo");
    EXPECT_EQ(Answer::draw, session.press(Key::complete));
    EXPECT_EQ("move", session.line().text);
    EXPECT_EQ(Answer::showList, session.press(Key::complete));
    EXPECT_EQ("moveleft  moveright", session.list());
    EXPECT_EQ("move", session.line().text);

    session.begin(Prompt::batch);
    type(session, "m");
    EXPECT_EQ(Answer::draw, session.press(Key::complete)) << "a first Tab that adds nothing";
    EXPECT_EQ(Answer::showList, session.press(Key::complete));
    EXPECT_EQ("merge  moveleft  moveright", session.list());

    session.begin(Prompt::menu);
    type(session, "mo");
    session.press(Key::complete);
    EXPECT_EQ(Answer::draw, session.press(Key::complete));
    EXPECT_EQ("mo", session.line().text);
}

// An earlier line that starts with the text is shown after it; Right and End take it whole, a
// word move to the right a word of it. Where the terminal shows no faint text, none is taken.
TEST(LineSession, TakesTheSuggestionWholeOrByWords)
{
    struct Case {
        Key key;
        std::string_view want;
    };
    const Case cases[] = {
        {Key::right, "moveleft 1,2+3"},
        {Key::end, "moveleft 1,2+3"},
        {Key::wordRight, "moveleft"},
    };
    for (const Case& c : cases) {
        LineSession session = sessionAfter(Prompt::batch, {"moveleft 1,2+3", "merge 1,1+2,2"});
        type(session, "mov");
        EXPECT_EQ("eleft 1,2+3", session.frame().hint) << keyName(c.key);
        EXPECT_EQ(Answer::draw, session.press(c.key));
        EXPECT_EQ(c.want, session.line().text) << keyName(c.key);
        EXPECT_EQ(c.want.size(), session.line().cursor) << keyName(c.key);
    }
    LineSession unseen =
        sessionAfter(Prompt::batch, {"moveleft 1,2+3"}, Emphasis{false, true, false});
    type(unseen, "mov");
    EXPECT_EQ("", unseen.frame().hint);
    unseen.press(Key::end);
    EXPECT_EQ("mov", unseen.line().text);
}

// The menu's lines and the batch's are walked apart, Up from the newest.
TEST(LineSession, KeepsEachPromptsHistory)
{
    LineSession session = sessionAfter(Prompt::batch, {"merge 1,1+2,2"});
    session.begin(Prompt::menu);
    type(session, "2");
    session.press(Key::enter);
    session.commitLine();
    session.begin(Prompt::batch);
    session.press(Key::historyBack);
    EXPECT_EQ("merge 1,1+2,2", session.line().text);
    session.begin(Prompt::menu);
    session.press(Key::historyBack);
    EXPECT_EQ("2", session.line().text);
}

// Ctrl-C drops the line whether it is the key or an interrupt from elsewhere, and the next line
// starts empty.
TEST(LineSession, CtrlCDropsTheLineFromEachSource)
{
    for (const bool key : {true, false}) {
        LineSession session = sessionAfter(Prompt::batch, {});
        type(session, "merge");
        EXPECT_EQ(Answer::dropped, key ? session.press(Key::interrupt) : session.interrupt());
        session.begin(Prompt::batch);
        EXPECT_EQ("", session.line().text) << (key ? "the key" : "an interrupt");
    }
}

// Ctrl-D ends the input on an empty line, and elsewhere deletes the letter under the cursor.
TEST(LineSession, CtrlDEndsTheInputOnlyOnAnEmptyLine)
{
    LineSession session = sessionAfter(Prompt::menu, {});
    type(session, "ab");
    session.press(Key::home);
    EXPECT_EQ(Answer::draw, session.press(Key::endOrDelete));
    EXPECT_EQ("b", session.line().text);
    session.press(Key::endOrDelete);
    EXPECT_EQ(Answer::inputEnded, session.press(Key::endOrDelete));
}

// The frame shows the form's rest after a batch line and marks what the command cannot take;
// the plain frame, the line as it is left, shows neither.
TEST(LineSession, FrameShowsTheFormAndTheMark)
{
    LineSession session = sessionAfter(Prompt::batch, {});
    session.setPrompt("$ ");
    type(session, "merge 1,");
    EXPECT_EQ("$ ", session.frame().prompt);
    EXPECT_EQ("y1+x2,y2", session.frame().hint);
    EXPECT_EQ("", session.plainFrame().hint);
    type(session, "x");
    EXPECT_EQ(8U, session.frame().markFrom);
    EXPECT_EQ(kNoMark, session.plainFrame().markFrom);
}
