#include "display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "drawn_frame.h"
#include "screen_model.h"
#include "utf8.h"
#include "utf8_locale.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A display whose writes are read back from a pipe and applied to a screen model, two lines of
// earlier output above the line ("o" and "p", one row at any width).
class Drawn {
public:
    // pipeSize, when not 0, is the room of the pipe: a line longer than a pipe's usual 64 KiB is
    // written whole before it is read back.
    Drawn(std::size_t columns, std::size_t rows, int pipeSize = 0,
          ScreenModel::Resizes resizes = ScreenModel::Resizes::rewrap)
        : screen(columns, rows, resizes)
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        int ends[2] = {-1, -1};
        EXPECT_EQ(0, ::pipe(ends));
        read_ = ends[0];
        write_ = ends[1];
        ::fcntl(read_, F_SETFL, O_NONBLOCK);
#ifdef F_SETPIPE_SZ
        if (pipeSize > 0) {
            EXPECT_LE(pipeSize, ::fcntl(write_, F_SETPIPE_SZ, pipeSize));
        }
#else
        static_cast<void>(pipeSize);  // the long line is read back in the pipe's room
#endif
        display = std::make_unique<Display>(write_);
        screen.feed("o\r\np\r\n");
    }
    ~Drawn()
    {
        ::close(read_);
        ::close(write_);
    }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    // Draws frame at the screen's width and height, the cursor's place told as the terminal
    // answers it, and applies what was written; gives what was written.
    std::string draw(const Frame& frame)
    {
        display->draw(frame, static_cast<int>(screen.columns()), place(), screen.height());
        return take();
    }

    // Where the screen's cursor is, as the terminal would answer.
    CursorPlace place() const
    {
        return {screen.row() + 1, screen.answeredColumn()};
    }

    std::string take()
    {
        std::string written;
        char bytes[1 << 16];
        ssize_t n = 0;
        while ((n = ::read(read_, bytes, sizeof bytes)) > 0) {
            written.append(bytes, static_cast<std::size_t>(n));
        }
        screen.feed(written);
        return written;
    }

    ScreenModel screen;
    std::unique_ptr<Display> display;

private:
    int read_ = -1;
    int write_ = -1;
};

const char* const kLetters[] = {
    "a", "b", "z", " ", ",", "\xc3\xa9", "e\xcc\x81", "\xe4\xb8\x96", "\xe7\x95\x8c", "\xc3\xa7"};
const char* const kPrompts[] = {"", "Escolha uma opcao: ", "\xe4\xb8\x96> "};
const char* const kHints[] = {"", "x,y+l,h", "\xe4\xb8\x96\xe7\x95\x8c abc", "y+l,h"};

// The screen's rows that are not empty, for a failure's message: "." an empty cell, "_" padding,
// "+" a row that goes on into the next.
std::string dump(const ScreenModel& screen)
{
    std::string rows;
    for (std::size_t r = 0; r < screen.height(); ++r) {
        std::string row;
        bool any = false;
        for (const ScreenModel::Cell& cell : screen.cells(r)) {
            any = any || !cell.glyph.empty();
            row += cell.padding ? "_" : cell.widePart ? "" : cell.glyph.empty() ? "." : cell.glyph;
        }
        if (any || screen.wrapped(r) || r == screen.row()) {
            rows += std::to_string(r) + (screen.wrapped(r) ? "+ " : "  ") + row + "\n";
        }
    }
    return rows;
}

// A letter boundary of text, at random.
std::size_t boundary(std::mt19937& random, std::string_view text)
{
    const auto letters = lettersOf(text);
    const std::size_t k = random() % (letters.size() + 1);
    return k == letters.size() ? text.size() : letters[k].second;
}

}  // namespace

// Teaches the display what a resize does on this terminal, as the first resize of a session that
// moves the cursor's column does: a line of two rows narrowed by a column and cleared.
void showOneResize(Drawn& drawn)
{
    const std::size_t columns = drawn.screen.columns();
    const std::string text(columns + 1, 'q');
    Frame frame;
    frame.text = text;
    frame.cursor = text.size();
    drawn.draw(frame);
    drawn.screen.resize(columns - 1);
    drawn.draw(frame);
    drawn.screen.resize(columns);
    frame.text = "";
    frame.cursor = 0;
    drawn.draw(frame);
}

// Random edits, hints, marks and widths from 2 to 200 columns (a wide letter takes two), and
// resizes between them, on a terminal that rewraps its rows and on one that cuts them: after each
// drawing the screen shows the earlier output, the prompt and the line once, with the cursor in
// place, and no row of an earlier drawing.
TEST(Display, ShowsTheLineAloneAfterRandomEditsAndResizes)
{
    if (!utf8LocaleHere()) {
        GTEST_SKIP() << "no UTF-8 locale here: the widths of wide letters are not known";
    }
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 random(seed);
        const auto width = [&random] {
            return random() % 3 == 0 ? 2 + random() % 8 : 2 + random() % 199;
        };
        const auto resizes =
            seed % 2 == 0 ? ScreenModel::Resizes::rewrap : ScreenModel::Resizes::cut;
        Drawn drawn(width() + 1, 260, 0, resizes);
        showOneResize(drawn);
        const std::string prompt = kPrompts[random() % 3];
        std::string text;
        for (int step = 0; step < 12; ++step) {
            const std::size_t at = boundary(random, text);
            if (random() % 4 == 0 && !text.empty()) {
                text.erase(at, lettersOf(text.substr(at)).empty()
                                   ? 0
                                   : lettersOf(text.substr(at)).front().first.size());
            } else {
                std::string inserted;
                for (std::size_t n = random() % 40; n > 0 && lettersOf(text).size() + n < 160;
                     --n) {
                    inserted += kLetters[random() % 10];
                }
                text.insert(at, inserted);
            }
            if (random() % 3 == 0) {
                const std::size_t to = width();
                drawn.screen.resize(to);
            }
            Frame frame;
            frame.prompt = prompt;
            frame.text = text;
            frame.cursor = boundary(random, text);
            frame.hint = kHints[random() % 4];
            frame.markFrom = random() % 2 == 0 ? kNone : boundary(random, text);
            frame.shade = static_cast<Shade>(random() % 3);
            drawn.draw(frame);
            const std::string wrong = wrongOnScreen(drawn.screen, frame, Left::inHistory);
            ASSERT_EQ("", wrong) << "seed " << seed << ", step " << step << ", "
                                 << drawn.screen.columns() << " columns, text '" << text << "'\n"
                                 << dump(drawn.screen);
        }
    }
}

// Narrowing to each width from 1 to 200 and widening back, with a line of 130 letters after the
// menu's prompt, the cursor at its end or its start: only the prompt and the line are left.
TEST(Display, LeavesNoRowBehindWhenNarrowedAndWidened)
{
    const std::string text(130, 'q');
    for (const std::size_t cursor : {text.size(), std::size_t{0}}) {
        for (std::size_t columns = 1; columns <= 200; ++columns) {
            Drawn drawn(80, 200);
            showOneResize(drawn);
            Frame frame;
            frame.prompt = "Escolha uma opcao: ";
            frame.text = text;
            frame.cursor = cursor;
            drawn.draw(frame);
            for (const std::size_t to : {columns, std::size_t{80}}) {
                drawn.screen.resize(to);
                drawn.draw(frame);
                ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
                    << "at " << to << " columns, after " << columns << ", cursor " << cursor;
            }
        }
    }
}

// A line with a suggestion or a mark beside it, narrowed a column at a time and widened again, at
// the menu's prompt and at the batch's (whose text the shell writes on a row above): at each width
// the prompt and the line are left, and no row of an earlier drawing on the screen. tmux keeps a
// row joined to the next until it is erased from its start, so a row that a drawing wrote over,
// ended or erased from its middle goes on being wrapped with what follows it (the screen model does
// the same).
TEST(Display, LeavesNoRowBehindWhenAHintedLineIsNarrowedAColumnAtATime)
{
    std::vector<std::size_t> down;  // 79 to 1
    for (std::size_t to = 79; to >= 1; --to) {
        down.push_back(to);
    }
    std::vector<std::size_t> walked = down;
    for (std::size_t to = 2; to <= 200; ++to) {
        walked.push_back(to);
    }
    std::vector<std::size_t> suggested(down.begin() + 49, down.end());  // 30 to 1
    suggested.push_back(200);
    std::vector<std::size_t> creeping;  // 14, 80, 13, 80, ... 3, 80
    for (std::size_t to = 14; to >= 3; --to) {
        creeping.insert(creeping.end(), {to, 80});
    }
    const std::string suggestion(128, 'q');
    struct Case {
        std::string_view prompt;
        std::string_view text;
        std::string_view hint;
        std::size_t markFrom;
        std::vector<std::size_t> widths;
    };
    const Case cases[] = {
        {"Escolha uma opcao: ", "ab", suggestion, kNone, suggested},
        {"", "craete 1,1", "", 0, walked},
        {"", "create 1,", "y+l,h", kNone, walked},
        {"", "create 1,", "y+l,h", kNone, creeping},
    };
    for (const Case& c : cases) {
        Drawn drawn(80, 25);
        showOneResize(drawn);
        Frame frame;
        frame.prompt = c.prompt;
        frame.text = c.text;
        frame.cursor = c.text.size();
        frame.hint = c.hint;
        frame.markFrom = c.markFrom;
        drawn.draw(frame);
        for (const std::size_t to : c.widths) {
            drawn.screen.resize(to);
            drawn.draw(frame);
            ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
                << "'" << c.text << "' at " << to << " columns\n"
                << dump(drawn.screen);
        }
    }
}

// A terminal that keeps the cursor's row when narrowed (tmux) pushes the line's first rows into
// its history, where no cursor goes: told where the cursor is, the display draws the line whole
// below the screen's top row, and once widened, the history back on the screen, the line is there
// whole, below what was pushed (a copy of its start) and the output above.
TEST(Display, GoesOnFromRowsPushedAboveTheScreen)
{
    const std::string text(130, 'q');
    for (const int narrow : {4, 13, 20, 21}) {
        for (const std::size_t pushed : {1U, 3U, 8U}) {
            Drawn drawn(80, 200);
            showOneResize(drawn);
            Frame frame;
            frame.prompt = "Escolha uma opcao: ";
            frame.text = text;
            frame.cursor = text.size();
            drawn.draw(frame);
            drawn.screen.resize(static_cast<std::size_t>(narrow));
            drawn.screen.scrollIntoHistory(pushed);
            drawn.display->draw(frame, narrow, drawn.place(), 200);
            drawn.take();
            drawn.screen.resize(80);
            drawn.display->draw(frame, 80, drawn.place(), 200);
            drawn.take();
            ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
                << "narrowed to " << narrow << ", " << pushed << " rows pushed\n"
                << dump(drawn.screen);
        }
    }
}

// The same where the narrowed line is exactly as tall as the screen: it is drawn whole, from the
// screen's top row, the top row that went on from the pushed rows scrolled above it.
TEST(Display, DrawsALineAsTallAsTheScreenWholeAfterRowsWerePushed)
{
    const std::string text(130, 'q');  // 149 cells with the prompt
    for (const auto& [narrow, height] : {std::pair{7U, 22U}, std::pair{13U, 12U}}) {
        Drawn drawn(80, height);
        showOneResize(drawn);
        Frame frame;
        frame.prompt = "Escolha uma opcao: ";
        frame.text = text;
        frame.cursor = text.size();
        drawn.draw(frame);
        drawn.screen.resize(narrow);
        drawn.draw(frame);
        ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
            << "narrowed to " << narrow << ", " << height << " rows\n"
            << dump(drawn.screen);
        drawn.screen.resize(80);
        drawn.draw(frame);
        ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
            << "widened after " << narrow << ", " << height << " rows\n"
            << dump(drawn.screen);
    }
}

// Where the terminal does not answer where its cursor is, and its kind is not known, a resize
// to each width from 1 to 200 and back leaves the output above and the line whole, on a terminal
// that rewraps its rows and on one that cuts them; rows of the old line may stay above it.
TEST(Display, ErasesNothingAboveWithoutAnAnswer)
{
    const std::string text(130, 'q');
    for (const auto resizes : {ScreenModel::Resizes::rewrap, ScreenModel::Resizes::cut}) {
        for (std::size_t columns = 1; columns <= 200; ++columns) {
            Drawn drawn(80, 200, 0, resizes);
            Frame frame;
            frame.prompt = "Escolha uma opcao: ";
            frame.text = text;
            frame.cursor = text.size();
            drawn.draw(frame);
            for (const std::size_t to : {columns, std::size_t{80}}) {
                drawn.screen.resize(to);
                drawn.display->draw(frame, static_cast<int>(to), {}, 200);
                drawn.take();
                ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::oldRows))
                    << "at " << to << " columns, after " << columns << ", "
                    << (resizes == ScreenModel::Resizes::cut ? "cut" : "rewrapped") << "\n"
                    << dump(drawn.screen);
            }
        }
    }
}

// Each row of the screen as its letters, "." for an empty cell.
std::vector<std::string> rowsOf(const ScreenModel& screen)
{
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < screen.height(); ++r) {
        std::string row;
        for (const ScreenModel::Cell& cell : screen.cells(r)) {
            row += cell.glyph.empty() ? "." : cell.glyph;
        }
        rows.push_back(row);
    }
    return rows;
}

// A line taller than the screen: its first rows scroll above the screen's top as it is typed, and
// a move to its start (or a change there) draws its first rows anew from the screen's top corner,
// written over, not erased below from there (which tmux takes for a clear, scrolling the screen
// into its history); the line cut to nothing is drawn anew there too.
TEST(Display, DrawsTheFirstRowsOfATallLineFromTheScreensTop)
{
    Drawn drawn(10, 6);  // "o" and "p" above: the line starts on the third row
    Frame frame;
    frame.prompt = "> ";
    std::string text(100, 'x');
    frame.text = text;
    frame.cursor = text.size();
    const auto draw = [&] {
        drawn.display->draw(frame, 10, {}, 6);
        drawn.take();
    };
    draw();  // 102 cells: 11 rows, the last 6 on the screen
    const std::string full(10, 'x');
    std::vector<std::string> want{full, full, full, full, full, "xx........"};
    EXPECT_EQ(want, rowsOf(drawn.screen)) << dump(drawn.screen);
    const std::size_t history = drawn.screen.historyRows();
    frame.cursor = 0;  // Home: the line's first rows, the cursor after the prompt
    draw();
    want = {"> xxxxxxxx", full, full, full, full, full};
    EXPECT_EQ(want, rowsOf(drawn.screen)) << dump(drawn.screen);
    EXPECT_EQ(0U, drawn.screen.row());
    EXPECT_EQ(2U, drawn.screen.column());
    EXPECT_EQ(history, drawn.screen.historyRows())
        << "an erase from the top corner cleared the screen";
    text.insert(0, "z");
    frame.text = text;
    frame.cursor = 1;
    draw();
    want.front() = "> zxxxxxxx";
    EXPECT_EQ(want, rowsOf(drawn.screen)) << dump(drawn.screen);
    EXPECT_EQ(0U, drawn.screen.row());
    EXPECT_EQ(3U, drawn.screen.column());
    frame.cursor = text.size();  // End, then Ctrl-U: the prompt alone, at the screen's top
    draw();
    frame.text = "";
    frame.cursor = 0;
    const std::size_t scrolled = drawn.screen.historyRows();
    draw();
    EXPECT_EQ(scrolled, drawn.screen.historyRows())
        << "an erase from the top corner cleared the screen";
    const std::string empty(10, '.');
    want = {"> ........", empty, empty, empty, empty, empty};
    EXPECT_EQ(want, rowsOf(drawn.screen)) << dump(drawn.screen);
    EXPECT_EQ(0U, drawn.screen.row());
    EXPECT_EQ(2U, drawn.screen.column());
}

// A line drawn where the cursor's row is told, near the top of a tall screen, narrowed so far that
// the rows after it (its own and the empty ones below it) push the cursor's row above the
// screen's top, where tmux puts the cursor in the top corner: widened again, what tmux pushed into
// its history comes back and is erased with the line, no copy of its start left on the screen.
TEST(Display, ErasesTheCopyPushedWhereTheCursorWentAboveTheScreen)
{
    Drawn drawn(34, 200);
    drawn.display->supposeResizes(true);
    Frame frame;
    frame.prompt = "> ";
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    frame.text = text;
    frame.cursor = 0;
    drawn.draw(frame);
    for (const std::size_t to : {2U, 34U}) {
        drawn.screen.resize(to);
        drawn.draw(frame);
        ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
            << "at " << to << " columns\n"
            << dump(drawn.screen);
    }
}

// A line taller than the screen finished with the cursor on its first rows (Enter after Home):
// its end is drawn before what follows, which comes below it.
TEST(Display, FinishesATallLineBelowItsEnd)
{
    Drawn drawn(10, 6);
    Frame frame;
    frame.prompt = "> ";
    std::string text;
    for (std::size_t k = 0; k < 100; ++k) {
        text += static_cast<char>('a' + k % 26);
    }
    frame.text = text;
    frame.cursor = text.size();
    drawn.draw(frame);
    frame.cursor = 0;
    drawn.draw(frame);
    drawn.display->finish("", true);
    drawn.take();
    drawn.screen.feed("n");
    const std::string shown = "> " + text;  // 102 letters: 10 rows and 2 letters
    const std::vector<std::string> want{shown.substr(60, 10),           shown.substr(70, 10),
                                        shown.substr(80, 10),           shown.substr(90, 10),
                                        shown.substr(100) + "........", "n........."};
    EXPECT_EQ(want, rowsOf(drawn.screen)) << dump(drawn.screen);
}

// A line at the screen's bottom narrowed a column at a time until it is taller than the screen:
// while it fits it is whole, and once taller every row of the screen is one of its last rows, the
// cursor after it on the bottom row, also where a full last row left the cursor on a row of its own
// that the next width takes back.
TEST(Display, FillsTheScreenWithALineTallerThanIt)
{
    std::string text;
    for (std::size_t k = 0; k < 152; ++k) {
        text += static_cast<char>('a' + k % 26);
    }
    Frame frame;
    frame.prompt = "Escolha uma opcao: ";
    frame.text = text;
    frame.cursor = text.size();
    const std::string shown = std::string(frame.prompt) + text;
    Drawn drawn(80, 25);
    showOneResize(drawn);
    drawn.screen.feed(std::string(30, '\n'));
    drawn.draw(frame);
    for (std::size_t columns = 79; columns >= 1; --columns) {
        drawn.screen.resize(columns);
        drawn.draw(frame);
        const std::size_t rows = shown.size() / columns + 1;
        if (rows <= 25) {
            ASSERT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory))
                << "at " << columns << " columns\n"
                << dump(drawn.screen);
            continue;
        }
        std::vector<std::string> want;
        for (std::size_t r = rows - 25; r < rows; ++r) {
            std::string row = shown.substr(std::min(shown.size(), r * columns), columns);
            want.push_back(row + std::string(columns - row.size(), '.'));
        }
        ASSERT_EQ(want, rowsOf(drawn.screen)) << "at " << columns << " columns\n"
                                              << dump(drawn.screen);
        ASSERT_EQ(24U, drawn.screen.row()) << "at " << columns << " columns";
        ASSERT_EQ(shown.size() % columns, drawn.screen.column()) << "at " << columns << " columns";
    }
}

// A line taller than the screen, the cursor moved through it, typed at and the screen resized: the
// screen shows rows of the line that follow one another, the cursor's among them, the prompt's
// row first when the cursor's row is among the first rows, and the cursor on the letter at it.
TEST(Display, ShowsTheRowsAroundTheCursorOfATallLine)
{
    struct Step {
        const char* what;
        std::size_t cursor;  // a byte of the text, or kNone for its end
        const char* typed;   // inserted at the cursor, which goes after it
        std::size_t columns;
    };
    const Step steps[] = {
        {"at the end", kNone, "", 10},
        {"Home", 0, "", 10},
        {"typed at the start", 0, "A", 10},
        {"right", 2, "", 10},
        {"in the middle", 50, "", 10},
        {"typed in the middle", 50, "M", 10},
        {"left from the end", 95, "", 10},
        {"End", kNone, "", 10},
        {"Home again", 0, "", 10},
        {"narrowed", 0, "", 7},
        {"End narrowed", kNone, "", 7},
        {"middle narrowed", 40, "", 7},
        {"widened", 40, "", 12},
        {"typed widened", 40, "W", 12},
    };
    for (const auto resizes : {ScreenModel::Resizes::rewrap, ScreenModel::Resizes::cut}) {
        std::string text;
        for (std::size_t k = 0; k < 100; ++k) {
            text += static_cast<char>('a' + k % 26);
        }
        Drawn drawn(10, 5, 0, resizes);
        Frame frame;
        frame.prompt = "> ";
        for (const Step& step : steps) {
            std::size_t cursor = step.cursor == kNone ? text.size() : step.cursor;
            text.insert(cursor, step.typed);
            cursor += std::string_view(step.typed).size();
            frame.text = text;
            frame.cursor = cursor;
            if (step.columns != drawn.screen.columns()) {
                drawn.screen.resize(step.columns);
            }
            drawn.draw(frame);
            const std::size_t columns = step.columns;
            const std::string shown = std::string(frame.prompt) + text;
            const std::size_t at = frame.prompt.size() + cursor;
            const std::vector<std::string> rows = rowsOf(drawn.screen);
            // The line's row on the screen's top row, found from the prompt's first letters there.
            std::size_t first = shown.size();
            for (std::size_t r = 0; r * columns < shown.size(); ++r) {
                std::string row = shown.substr(r * columns, columns);
                row += std::string(columns - row.size(), '.');
                if (row == rows[0]) {
                    first = r;
                    break;
                }
            }
            const std::string where = std::string(step.what) +
                                      (resizes == ScreenModel::Resizes::cut ? " (cut)" : "") +
                                      "\n" + dump(drawn.screen);
            ASSERT_LT(first, shown.size()) << "the top row is none of the line's: " << where;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                std::string row =
                    shown.substr(std::min(shown.size(), (first + r) * columns), columns);
                row += std::string(columns - row.size(), '.');
                ASSERT_EQ(row, rows[r]) << "row " << r << ": " << where;
            }
            ASSERT_EQ(at / columns, first + drawn.screen.row()) << where;
            ASSERT_EQ(at % columns, drawn.screen.column()) << where;
            if (at / columns < rows.size()) {
                ASSERT_EQ(0U, first) << "the prompt's row is not shown: " << where;
            }
        }
    }
}

// A redraw writes from the first letter that changed, and erases once; a move of the cursor writes
// no letter.
TEST(Display, WritesOnlyWhatChanged)
{
    Drawn drawn(40, 50);
    Frame frame;
    frame.prompt = "Escolha uma opcao: ";
    frame.text = "abcdefghijklmnopqrstuvwxyz0123456789";
    frame.cursor = frame.text.size();
    EXPECT_NE(std::string::npos, drawn.draw(frame).find("Escolha"));
    frame.cursor = 3;
    EXPECT_EQ(std::string::npos, drawn.draw(frame).find_first_of("abcdefghijklmnopqrstuvwxyz0"));
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789!";
    frame.text = text;
    frame.cursor = text.size();
    const std::string written = drawn.draw(frame);
    EXPECT_EQ(std::string::npos, written.find("Escolha"));
    EXPECT_EQ(std::string::npos, written.find("abc"));
    EXPECT_NE(std::string::npos, written.find('!'));
    EXPECT_EQ(written.find("\033[J"), written.rfind("\033[J")) << "erased twice: " << written;
    EXPECT_EQ("", wrongOnScreen(drawn.screen, frame));
}

// A screen just cleared is drawn on without an erase: the line comes at the top corner, whole,
// and nothing else is written; the next drawing erases what it leaves as any other.
TEST(Display, DrawsOnAClearedScreenWithoutErasing)
{
    for (const std::size_t rows : {std::size_t{1}, std::size_t{25}}) {
        Drawn drawn(20, rows);
        Frame frame;
        frame.prompt = "> ";
        frame.text = "create 1";
        frame.cursor = frame.text.size();
        drawn.draw(frame);
        drawn.display->clearScreen();
        EXPECT_EQ("\033[H\033[2J", drawn.take());
        EXPECT_EQ("> create 1", drawn.draw(frame));
        EXPECT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory));
        frame.text = "create";
        frame.cursor = frame.text.size();
        const std::string shorter = drawn.draw(frame);
        EXPECT_NE(std::string::npos, shorter.find("\033[")) << "not erased after it: " << shorter;
        EXPECT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory));
    }
}

// Control characters are drawn as ^X, a tab as spaces to the next stop, and text that is not
// UTF-8 not at all; the hint is cut where the row ends.
TEST(Display, DrawsControlsTabsAndACutHint)
{
    Drawn drawn(12, 10);
    Frame frame;
    frame.text = "a\x01\tb\xff";
    frame.cursor = frame.text.size();
    frame.hint = "0123456789";
    drawn.draw(frame);
    std::string row;
    for (const ScreenModel::Cell& cell : drawn.screen.cells(2)) {
        row += cell.glyph.empty() ? "." : cell.glyph;
    }
    EXPECT_EQ("a^A     b01.", row);
    EXPECT_TRUE(drawn.screen.cells(2)[9].faint);
    EXPECT_FALSE(drawn.screen.cells(2)[8].faint);
}

// A line far longer than the screen's width, and than what is written at once, is drawn whole,
// marked and with its hint, and drawn again from a letter near its start.
TEST(Display, DrawsALongLineInPieces)
{
    if (!utf8LocaleHere()) {
        GTEST_SKIP() << "no UTF-8 locale here: the widths of wide letters are not known";
    }
    std::string cycle;
    for (const char* letter : kLetters) {
        cycle += letter;
    }
    std::string text;
    while (text.size() < 150000) {
        text += cycle;
    }
    Drawn drawn(80, 2200, 1 << 20);
    Frame frame;
    frame.prompt = kPrompts[1];
    frame.text = text;
    frame.cursor = text.size() / 2 / cycle.size() * cycle.size();
    frame.markFrom = text.size() / 3 / cycle.size() * cycle.size();
    frame.hint = kHints[1];
    drawn.draw(frame);
    ASSERT_EQ("", wrongOnScreen(drawn.screen, frame));
    text.replace(0, 1, "\xe4\xb8\x96");
    frame.text = text;
    drawn.draw(frame);
    EXPECT_EQ("", wrongOnScreen(drawn.screen, frame));
}

// A mark that begins on a combining mark, as a keyword after spaces or a number's end can: the
// letter it falls inside is drawn in two, the marked part on a space of its own, and the cursor
// stays on the cells drawn.
TEST(Display, DrawsAMarkThatBeginsInsideALetterApart)
{
    if (!utf8LocaleHere()) {
        GTEST_SKIP() << "no UTF-8 locale here: the widths of wide letters are not known";
    }
    const struct {
        const char* text;
        std::size_t markFrom;
    } cases[] = {
        {" \xcd\x94 ", 1},            // a space and U+0354, then a space
        {"create 1\xcc\x81,2", 8},    // 1 and U+0301
        {"\xe4\xb8\x96\xcc\x81", 3},  // a wide letter and U+0301
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        for (const std::size_t cursor : {text.size(), std::size_t{0}}) {
            Drawn drawn(6, 20);
            Frame frame;
            frame.prompt = "> ";
            frame.text = text;
            frame.cursor = cursor;
            frame.markFrom = c.markFrom;
            drawn.draw(frame);
            EXPECT_EQ("", wrongOnScreen(drawn.screen, frame))
                << "'" << text << "', cursor " << cursor << "\n"
                << dump(drawn.screen);
        }
    }
}

// The letters of a row of the screen or of the history, "." for an empty cell.
std::string lettersAt(const ScreenModel& screen, std::size_t row)
{
    std::string letters;
    for (const ScreenModel::Cell& cell : screen.anyRow(row)) {
        letters += cell.glyph.empty() ? "." : cell.glyph;
    }
    return letters;
}

// What is wrong with the rows of earlier output given, which must be kept, on the screen or in
// the history, or "".
std::string wrongOutput(const ScreenModel& screen, const std::vector<std::string>& output)
{
    for (std::size_t r = 0; r < output.size(); ++r) {
        if (lettersAt(screen, r).rfind(output[r], 0) != 0) {
            return "row " + std::to_string(r) + " of the output above was overwritten";
        }
    }
    return "";
}

// What is wrong with a line of letters of one column each (shown, the prompt and the text, the
// cursor at its letter at) drawn below the given rows of earlier output, or "": the output kept;
// the line whole on the screen when it fits, nothing but spaces on the screen between the output
// and it, and nothing below it; when taller than the screen, the screen's rows rows of it that
// follow one another, from its first when the cursor is on one of its first screenful; the
// cursor on its letter.
std::string wrongLine(const ScreenModel& screen, const std::vector<std::string>& output,
                      const std::string& shown, std::size_t at)
{
    const std::string wrong = wrongOutput(screen, output);
    if (!wrong.empty()) {
        return wrong;
    }
    const std::size_t columns = screen.columns();
    const std::size_t rows = shown.size() / columns + 1;
    const std::size_t cursorRow = at / columns;
    if (screen.column() != at % columns) {
        return "the cursor is in column " + std::to_string(screen.column()) + ", not " +
               std::to_string(at % columns);
    }
    // The screen's row of the line's first.
    const auto start =
        static_cast<std::ptrdiff_t>(screen.row()) - static_cast<std::ptrdiff_t>(cursorRow);
    const std::size_t height = screen.height();
    if (rows <= height && start < 0) {
        return "the line is not on the screen whole, though it fits";
    }
    if (rows > height && (start > 0 || (cursorRow < height && start != 0))) {
        return "the screen's top row is not the line's row it should be";
    }
    const std::string empty(columns, '.');
    for (std::size_t r = 0; r < height; ++r) {
        const std::size_t grid = screen.historyRows() + r;
        const std::string letters = lettersAt(screen, grid);
        const std::ptrdiff_t lineRow = static_cast<std::ptrdiff_t>(r) - start;
        if (lineRow < 0) {
            // Spaces, which cannot be seen, may stay.
            if (letters.find_first_not_of(". ") != std::string::npos && grid >= output.size()) {
                return "row " + std::to_string(r) + " above the line holds '" + letters + "'";
            }
            continue;
        }
        const auto k = static_cast<std::size_t>(lineRow);
        std::string want = empty;
        if (k < rows) {
            want = shown.substr(std::min(shown.size(), k * columns), columns);
            want += std::string(columns - want.size(), '.');
        }
        if (letters != want) {
            return "row " + std::to_string(r) + " is '" + letters + "', not '" + want + "'";
        }
    }
    return "";
}

// A line taller than the screen at a narrow width, resized on: the 27 words that tmux left a copy
// of on the screen above the line once widened again, and the 51 letters whose later drawings went
// up into the output above (the menu and the batch's header). On a terminal that rewraps its rows
// and on one that cuts them, told where the cursor is: the output is kept, and at each width the
// line is whole, or the rows around the cursor, with no copy of it on the screen. Not told, the
// output is kept.
TEST(Display, KeepsTheOutputAndShowsNoCopyWhenATallLineIsResized)
{
    std::string words = "create 1,1+5,3 ";
    for (int k = 0; k < 27; ++k) {
        words += "word ";
    }
    std::string letters;
    for (std::size_t k = 0; k < 51; ++k) {
        letters += static_cast<char>('a' + k % 26);
    }
    const std::vector<std::size_t> walked{80, 60, 40, 20, 2, 1, 2, 3, 5};
    struct Case {
        std::string text;
        std::vector<std::size_t> widths;
    };
    const Case cases[] = {{words, {1, 3, 80}}, {letters, {2, 3, 80}}, {letters, walked}};
    // The output above the line, a letter a row, as the menu and the header are rows of their own.
    const std::vector<std::string> output{"o", "p", "m", "e", "n", "u", "h"};
    for (const auto resizes : {ScreenModel::Resizes::rewrap, ScreenModel::Resizes::cut}) {
        for (const bool answered : {true, false}) {
            for (const Case& c : cases) {
                Drawn drawn(80, 25, 0, resizes);
                if (answered) {
                    showOneResize(drawn);
                }
                drawn.screen.feed("m\r\ne\r\nn\r\nu\r\nh\r\n");
                Frame frame;
                frame.text = c.text;
                frame.cursor = c.text.size();
                drawn.draw(frame);
                for (const std::size_t to : c.widths) {
                    drawn.screen.resize(to);
                    const CursorPlace place = answered ? drawn.place() : CursorPlace{};
                    drawn.display->draw(frame, static_cast<int>(to), place, 25);
                    drawn.take();
                    const std::string wrong =
                        answered ? wrongLine(drawn.screen, output, c.text, c.text.size())
                                 : wrongOutput(drawn.screen, output);
                    ASSERT_EQ("", wrong)
                        << c.text.size() << " letters at " << to << " columns, "
                        << (resizes == ScreenModel::Resizes::cut ? "cut" : "rewrapped")
                        << (answered ? "" : ", not told") << "\n"
                        << dump(drawn.screen);
                }
            }
        }
    }
}

// A fresh line drawn where its first row is not known (no resize yet) starts lower on the screen
// than the display takes it to: the terminal's answer to the query sent with its first drawing
// tells it, however late, and a narrowing that puts the cursor above the screen (Home), then a
// widening, leaves no copy of the line's rows above it. An answer that comes after a resize is of
// the screen before it, and is not taken. The line of 400 letters scrolls the screen between the
// query and the answer.
TEST(Display, LearnsWhereAFreshLineStartsFromALateAnswer)
{
    struct Case {
        std::size_t letters;
        std::size_t left;  // the letters the cursor goes left over, all of them for Home
        std::size_t outputRows;
        std::vector<std::size_t> widths;
    };
    const Case cases[] = {{200, 200, 5, {5, 80}},
                          {120, 120, 5, {2, 80}},
                          {300, 150, 5, {10, 80}},
                          {400, 400, 20, {5, 80}}};
    enum class Answered { withTheFirstRedraw, afterEdits, afterTheResize };
    for (const Case& c : cases) {
        for (const Answered when :
             {Answered::withTheFirstRedraw, Answered::afterEdits, Answered::afterTheResize}) {
            Drawn drawn(80, 25);
            showOneResize(drawn);
            std::vector<std::string> output{"o", "p"};
            for (std::size_t k = 0; k < c.outputRows; ++k) {
                output.push_back(std::string(1, static_cast<char>('c' + k)));
                drawn.screen.feed(output.back() + "\r\n");
            }
            drawn.display->forget();
            std::string text;
            for (std::size_t k = 0; k < c.letters; ++k) {
                text += static_cast<char>('a' + k % 26);
            }
            Frame frame;
            frame.prompt = "> ";
            drawn.display->draw(frame, 80, {}, 25);
            ASSERT_TRUE(drawn.display->askStart());
            drawn.take();
            const CursorPlace answer = drawn.place();
            EXPECT_FALSE(drawn.display->askStart()) << "asked twice";
            if (when == Answered::withTheFirstRedraw) {
                drawn.display->startAnswered(answer);
            }
            frame.text = text;
            frame.cursor = text.size();
            drawn.display->draw(frame, 80, {}, 25);
            drawn.take();
            frame.cursor = text.size() - c.left;
            drawn.display->draw(frame, 80, {}, 25);
            drawn.take();
            if (when == Answered::afterEdits) {
                drawn.display->startAnswered(answer);
            }
            for (const std::size_t to : c.widths) {
                drawn.screen.resize(to);
                drawn.display->draw(frame, static_cast<int>(to), drawn.place(), 25);
                drawn.take();
                if (when == Answered::afterTheResize) {
                    drawn.display->startAnswered(answer);
                }
                const std::string wrong =
                    when == Answered::afterTheResize
                        ? wrongOutput(drawn.screen, output)
                        : wrongLine(drawn.screen, output, "> " + text, 2 + frame.cursor);
                ASSERT_EQ("", wrong) << c.letters << " letters at " << to << " columns, answered "
                                     << static_cast<int>(when) << "\n"
                                     << dump(drawn.screen);
            }
        }
    }
}

// A line that fills the screen's rows exactly: the text's last letter in the bottom row's last
// column, the cursor at its end on the row below, so that the line is taller than the screen.
// With the cursor on a letter of the rows shown, the row the drawing stops on is the bottom one,
// which the terminal's cursor waits at the end of, not the row below it: moved on the screen as
// typed, and resized to the width it fills, the cursor stands on its letter and the output above
// is kept.
TEST(Display, PutsTheCursorOnItsLetterWhenALineFillsTheScreenExactly)
{
    std::string text;
    for (std::size_t k = 0; k < 100; ++k) {
        text += static_cast<char>('a' + k % 26);
    }
    const std::vector<std::string> output{"o", "p"};
    struct Case {
        std::size_t columns;  // the width typed at, 100 letters filling 20 columns by 5 rows
        std::vector<std::size_t> cursors;
        std::vector<std::size_t> widths;  // resized to after each move
    };
    const Case cases[] = {{20, {0, 1, 2, 21, 99, 100}, {}},
                          {80, {90}, {20, 80, 20}},
                          {80, {100}, {20, 80, 20}},
                          {80, {0}, {20, 80, 20}},
                          {80, {50}, {20, 80, 20}}};
    for (const auto resizes : {ScreenModel::Resizes::rewrap, ScreenModel::Resizes::cut}) {
        for (const bool answered : {true, false}) {
            for (const Case& c : cases) {
                Drawn drawn(c.columns, 5, 0, resizes);
                if (answered) {
                    showOneResize(drawn);
                }
                Frame frame;
                frame.text = text;
                frame.cursor = text.size();
                drawn.draw(frame);
                for (const std::size_t at : c.cursors) {
                    frame.cursor = at;
                    drawn.draw(frame);
                    for (const std::size_t to : c.widths) {
                        drawn.screen.resize(to);
                        drawn.display->draw(frame, static_cast<int>(to),
                                            answered ? drawn.place() : CursorPlace{}, 5);
                        drawn.take();
                    }
                    const std::string wrong = answered || c.widths.empty()
                                                  ? wrongLine(drawn.screen, output, text, at)
                                                  : wrongOutput(drawn.screen, output);
                    ASSERT_EQ("", wrong)
                        << "the cursor at " << at << ", typed at " << c.columns << " columns, "
                        << (resizes == ScreenModel::Resizes::cut ? "cut" : "rewrapped")
                        << (answered ? "" : ", not told") << "\n"
                        << dump(drawn.screen);
                }
            }
        }
    }
}

// A control character drawn as ^X is two characters of one column, which the terminal wraps one at
// a time: narrowed to two columns so far that the cursor goes above the screen's top, the copy of
// the line pushed into the history ends between the ^ and the X. Widened again once the line was
// cut short, the copy is one row, and the redraw erases it and nothing above it.
TEST(Display, KeepsTheOutputWhenAPushedCopyEndsInsideAControlCharacter)
{
    Drawn drawn(34, 200);
    drawn.display->supposeResizes(true);
    Frame frame;
    frame.prompt = "> ";
    frame.text = " AAAACmand moveleftAAAA9A AAA\x06,0+:";
    frame.cursor = 1;
    drawn.draw(frame);
    for (const std::size_t to : {66U, 2U}) {
        drawn.screen.resize(to);
        drawn.draw(frame);
    }
    frame.text = "bb*";
    frame.cursor = 3;
    drawn.draw(frame);
    drawn.screen.resize(34);
    drawn.draw(frame);
    EXPECT_EQ("", wrongOnScreen(drawn.screen, frame, Left::inHistory)) << dump(drawn.screen);
}

// A line whose text fills its last row, the cursor at its start: the row after it, left by a line
// end, is for the terminal an empty row below the line. Widened until the line fits its rows
// exactly, narrowed until the cursor's row goes above the screen, with the menu's rows above it,
// the rows of the line pushed into the history are counted with that row among the empty ones,
// and once widened again the copy of them is erased with the line.
TEST(Display, ErasesTheCopyOfALineThatFilledItsLastRow)
{
    Drawn drawn(80, 25);
    showOneResize(drawn);
    const std::string header =
        "Insira os comandos separados por ENTER (pressione ENTER em uma linha vazia para "
        "confirmar):";
    drawn.screen.feed(
        "1. Inserir comandos\r\n2. Ver o mundo dos retangulos\r\n3. Reset mundo dos "
        "retangulos\r\n4. Sair\r\nEscolha uma opcao: 1\r\n" +
        header + "\r\n");
    drawn.display->forget();
    std::string text;
    for (std::size_t k = 0; k < 300; ++k) {
        text += static_cast<char>('a' + k % 26);
    }
    Frame frame;
    frame.text = text;
    frame.cursor = text.size();
    drawn.draw(frame);
    frame.cursor = 0;
    drawn.display->draw(frame, 80, {}, 25);
    drawn.take();
    for (const std::size_t to : {100U, 20U, 80U}) {
        drawn.screen.resize(to);
        drawn.draw(frame);
    }
    const std::vector<std::string> output{"o",
                                          "p",
                                          "1. Inserir comandos",
                                          "2. Ver o mundo dos retangulos",
                                          "3. Reset mundo dos retangulos",
                                          "4. Sair",
                                          "Escolha uma opcao: 1",
                                          header.substr(0, 80),
                                          header.substr(80)};
    EXPECT_EQ("", wrongLine(drawn.screen, output, text, 0)) << dump(drawn.screen);
}

// A ^X that does not fit at a row's end is cut there: lowered to five rows at two columns, the
// window of the line's rows is drawn anew from the screen's top row, which starts with the X of
// a ^V, the ^ on the row above in the history. Drawn from that row's start, it is parted from the
// rows above, which the display keeps as a copy of the line's start; widened, the line is one row,
// and its redraw erases the copy and nothing above it.
TEST(Display, KeepsTheOutputWhenATallLinesTopRowStartsInsideAControlCharacter)
{
    Drawn drawn(2, 200);
    drawn.display->supposeResizes(true);
    Frame frame;
    frame.prompt = "> ";
    frame.text = " In\x16\x16 1. I.";
    frame.cursor = frame.text.size();
    drawn.draw(frame);
    drawn.screen.resize(2, 5);
    drawn.draw(frame);
    drawn.screen.resize(65);
    drawn.draw(frame);
    EXPECT_EQ(0U, drawn.screen.historyRows());
    const std::vector<std::string> rows = rowsOf(drawn.screen);
    const std::string line = ">  In^V^V 1. I.";
    EXPECT_EQ("o", rows[0].substr(0, 1)) << dump(drawn.screen);
    EXPECT_EQ("p", rows[1].substr(0, 1)) << dump(drawn.screen);
    EXPECT_EQ(line + std::string(65 - line.size(), '.'), rows[2]) << dump(drawn.screen);
    EXPECT_EQ(2U, drawn.screen.row());
    EXPECT_EQ(line.size(), drawn.screen.column());
}

// On a screen one row high, the prompt fills the row: the empty line's first drawing ends it with
// a line end, and the screen scrolls it into the history. A letter typed then starts the next row,
// and the cell before it, which would join the two rows again, is above the screen: the prompt's
// row stays a line of its own, a copy of the line's start that later widenings erase, and not the
// output above it.
TEST(Display, KeepsTheOutputWhenThePromptFilledTheOnlyRow)
{
    Drawn drawn(2, 200);
    drawn.display->supposeResizes(true);
    drawn.screen.resize(2, 1);
    Frame frame;
    frame.prompt = "> ";
    drawn.display->draw(frame, 2, {}, 1);
    drawn.take();
    for (const std::string_view text : {"t", "t 1 +2", "t 1 +2t"}) {
        frame.text = text;
        frame.cursor = text.size();
        drawn.draw(frame);
    }
    const std::pair<std::size_t, std::size_t> sizes[] = {{34, 1}, {34, 5}, {2, 5},
                                                         {34, 5}, {2, 5},  {34, 5}};
    for (const auto& [columns, rows] : sizes) {
        drawn.screen.resize(columns, rows);
        drawn.draw(frame);
        ASSERT_EQ("", wrongOutput(drawn.screen)) << columns << "x" << rows << "\n"
                                                 << dump(drawn.screen);
    }
    EXPECT_EQ("", wrongOnScreen(drawn.screen, frame, Left::oldRows)) << dump(drawn.screen);
}

// A line taller than the screen, resized in height as well as width (a size a step, "Home" and
// "End" steps between), to one row or two and back: the walks on which tmux lost the batch's
// header (82 letters), the menu's prompt and the header (458 letters, the cursor 226 letters from
// the end), or kept a copy of the line's first row on the screen (620 letters, where a taller
// screen had no more rows to bring back from the history), and one that drew a line taller than
// the screen anew from its top corner over the rows a taller screen brought back above it (591
// letters). On a terminal that rewraps its rows
// and on one that cuts them (where a taller screen brings back the copy of the line's start that
// a drawing anew from the top corner left above it), told where the cursor is: at each size the
// output is kept and the line is whole, or the rows around the cursor, with the cursor on its
// letter.
TEST(Display, KeepsTheOutputWhenATallLineIsResizedInHeight)
{
    constexpr std::size_t kEnd = std::string::npos;
    struct Step {
        std::size_t columns;  // 0: the cursor moved to the letter given, not a resize
        std::size_t rows;
    };
    const Step home{0, 0};
    const Step end{0, kEnd};
    struct Case {
        std::size_t letters;
        std::size_t cursor;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {82, kEnd, {{48, 1}, home, {41, 1}, {28, 1}, {12, 6}, end, {160, 28}}},
        {458, 458 - 226, {{46, 2}, {25, 2}, {57, 13}}},
        {620, kEnd, {{141, 5}, {15, 21}, home, {77, 5}, {70, 13}, end, {120, 22}}},
        {591, kEnd, {{138, 30}, home, {101, 14}, {70, 2}, {65, 5}}},
    };
    const std::vector<std::string> output{"o", "p", "m", "e", "n", "u", "h"};
    for (const auto resizes : {ScreenModel::Resizes::rewrap, ScreenModel::Resizes::cut}) {
        for (const Case& c : cases) {
            std::string text;
            for (std::size_t k = 0; k < c.letters; ++k) {
                text += static_cast<char>('a' + k % 26);
            }
            Drawn drawn(80, 25, 0, resizes);
            showOneResize(drawn);
            drawn.display->finish("", false);  // the line is done before the output is written
            drawn.take();
            drawn.screen.feed("m\r\ne\r\nn\r\nu\r\nh\r\n");
            Frame frame;
            frame.text = text;
            frame.cursor = std::min(c.cursor, text.size());
            drawn.draw(frame);
            std::string walked;
            for (const Step& step : c.steps) {
                if (step.columns == 0) {
                    frame.cursor = std::min(step.rows, text.size());
                    walked += frame.cursor == 0 ? " Home" : " End";
                    drawn.draw(frame);
                } else {
                    walked += " " + std::to_string(step.columns) + "x" + std::to_string(step.rows);
                    drawn.screen.resize(step.columns, step.rows);
                    drawn.draw(frame);
                }
                ASSERT_EQ("", wrongLine(drawn.screen, output, text, frame.cursor))
                    << c.letters << " letters, after" << walked << ", "
                    << (resizes == ScreenModel::Resizes::cut ? "cut" : "rewrapped") << "\n"
                    << dump(drawn.screen);
            }
        }
    }
}

// A line of up to 700 letters walked through sizes from 2 to 161 columns and 1 to 30 rows (a third
// of them 1 to 3 rows high), the cursor moved between them to its start, its end or a letter of
// it: on a terminal that rewraps its rows and on one that cuts them, told where the cursor is, no
// row of the output above the line is erased, on the screen or in the history.
TEST(Display, KeepsTheOutputThroughRandomSizesOfALine)
{
    const std::vector<std::string> output{"o", "p", "m", "e", "n", "u", "h"};
    for (unsigned seed = 0; seed < 1000; ++seed) {
        std::mt19937 random(seed);
        const auto resizes =
            seed % 2 == 0 ? ScreenModel::Resizes::rewrap : ScreenModel::Resizes::cut;
        Drawn drawn(80, 25, 0, resizes);
        showOneResize(drawn);
        drawn.display->finish("", false);
        drawn.take();
        drawn.screen.feed("m\r\ne\r\nn\r\nu\r\nh\r\n");
        std::string text;
        for (std::size_t k = 1 + random() % 700; k > 0; --k) {
            text += static_cast<char>('a' + text.size() % 26);
        }
        Frame frame;
        frame.text = text;
        frame.cursor = text.size();
        drawn.draw(frame);
        std::string walked;
        for (int step = 0; step < 10; ++step) {
            if (random() % 4 == 0) {
                const auto to = random() % 3;
                frame.cursor = to == 0 ? 0 : to == 1 ? text.size() : random() % (text.size() + 1);
                walked += " @" + std::to_string(frame.cursor);
            } else {
                const std::size_t columns = 2 + random() % 160;
                const std::size_t rows = random() % 3 == 0 ? 1 + random() % 3 : 1 + random() % 30;
                walked += " " + std::to_string(columns) + "x" + std::to_string(rows);
                drawn.screen.resize(columns, rows);
            }
            drawn.draw(frame);
            ASSERT_EQ("", wrongOutput(drawn.screen, output))
                << "seed " << seed << ", " << text.size() << " letters," << walked << ", "
                << (resizes == ScreenModel::Resizes::cut ? "cut" : "rewrapped") << "\n"
                << dump(drawn.screen);
        }
    }
}
