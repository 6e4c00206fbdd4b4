#include "answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Answer = KeyReader::CursorAnswer;

// A pty's size.
struct Size {
    int columns = 0;
    int rows = 0;
};

// A terminal that answers from a script, its pty 80 columns by 24 rows until it is told another
// size: during one of the asks, or while the signal of a resize is waited for.
class ScriptedTerminal final : public AnsweringTerminal {
public:
    ScriptedTerminal(std::vector<Answer> answers, int resizedAt, Size resized, Size signalled)
        : answers_(std::move(answers)),
          resizedAt_(resizedAt),
          resized_(resized),
          signalled_(signalled)
    {
    }

    Answer ask() override
    {
        const auto next = static_cast<std::size_t>(asks++);
        if (asks == resizedAt_) {
            pty_ = resized_;
        }
        return next < answers_.size() ? answers_[next] : Answer{};
    }
    int columns() const override { return pty_.columns; }
    int rows() const override { return pty_.rows; }
    bool awaitResize() override
    {
        ++waits;
        if (signalled_.columns == 0) {
            return false;
        }
        pty_ = std::exchange(signalled_, Size{});
        return true;
    }

    int asks = 0;
    int waits = 0;

private:
    std::vector<Answer> answers_;
    int resizedAt_;
    Size resized_;
    Size signalled_;
    Size pty_{80, 24};
};

}  // namespace

// The place after a resize is asked as the editor asks it: for the pty's width, and again for the
// width then each time nothing comes back. An answer that gives no size is taken at once; one
// with a size, once two in a row agree and the size is the pty's, whichever way round the
// terminal tells it; a size that is not the pty's waits for the pty to be told. What does not
// settle, a missing answer among them, is the unknown place.
TEST(SettledPlace, AsksUntilTheAnswersHold)
{
    constexpr Size kNarrowed{70, 24};
    // What the editor sees come of it.
    struct Outcome {
        CursorPlace place;  // {0, 0} for the unknown place
        int nothings;       // the times nothing came back before the place
        int asks;
        int waits;  // for the signal
    };
    struct Case {
        const char* what;
        std::vector<Answer> answers;  // what the terminal answers each ask in turn, 0s past them
        int resizedAt;                // the ask during which the pty is told kNarrowed, 0 for none
        Size signalled;               // the size the pty is told during the wait, 0s for no signal
        Outcome want;
    };
    const Answer rowsFirst{5, 10, {24, 80}};
    const Answer columnsFirst{5, 10, {80, 24}};
    const Answer moved{6, 10, {24, 80}};
    const Answer narrowed{3, 4, {24, 70}};
    const Case cases[] = {
        {"no size told", {{5, 10, {0, 0}}}, 0, {}, {{5, 10}, 0, 1, 0}},
        {"two agree, rows first", {rowsFirst, rowsFirst}, 0, {}, {{5, 10}, 0, 2, 0}},
        {"two agree, columns first", {columnsFirst, columnsFirst}, 0, {}, {{5, 10}, 0, 2, 0}},
        {"a stale place first", {rowsFirst, moved, moved}, 0, {}, {{6, 10}, 0, 3, 0}},
        {"a size the pty is never told", {{5, 10, {24, 90}}, rowsFirst}, 0, {}, {{0, 0}, 0, 1, 1}},
        {"the pty told the screen's size late",
         {{5, 10, {24, 70}}, narrowed, narrowed},
         0,
         kNarrowed,
         {{3, 4}, 1, 3, 1}},
        {"the pty told rows late", {{5, 10, {30, 80}}}, 0, {80, 30}, {{0, 0}, 0, 1, 1}},
        {"never two alike",
         {{1, 1, {24, 80}}, {2, 1, {24, 80}}, {3, 1, {24, 80}}, {4, 1, {24, 80}}, {4, 1, {24, 80}}},
         0,
         {},
         {{0, 0}, 0, kAnswerRounds, 0}},
        {"narrowed in the first ask", {rowsFirst, narrowed, narrowed}, 1, {}, {{3, 4}, 1, 3, 0}},
        {"narrowed in the second ask",
         {rowsFirst, rowsFirst, narrowed, narrowed},
         2,
         {},
         {{3, 4}, 1, 4, 0}},
        {"no answer in time", {}, 0, {}, {{0, 0}, 0, 1, 0}},
        {"the second answer not in time", {rowsFirst}, 0, {}, {{0, 0}, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        ScriptedTerminal terminal(c.answers, c.resizedAt, kNarrowed, c.signalled);
        std::optional<CursorPlace> place;
        int nothings = 0;
        while (!(place = settledPlace(terminal, terminal.columns())) && nothings < 3) {
            ++nothings;
        }
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(c.want.place.row, place->row) << c.what;
        EXPECT_EQ(c.want.place.column, place->column) << c.what;
        EXPECT_EQ(c.want.nothings, nothings) << c.what;
        EXPECT_EQ(c.want.asks, terminal.asks) << c.what;
        EXPECT_EQ(c.want.waits, terminal.waits) << c.what;
    }
}
