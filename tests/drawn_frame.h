// drawn_frame: what a frame drawn by the display must leave on a screen model, for the tests and
// the fuzz target that draw: the output above kept, the prompt and the line once, the hint faint
// on one row, the marked letters underlined, and the cursor where the frame has it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display.h"
#include "screen_model.h"
#include "utf8.h"

// The glyphs of text as the screen model draws them: each character with the marks of no width
// after it (and a wide one after a joiner), and the byte each starts at. A letter that the mark's
// start (apart, a byte of text) falls inside is drawn in two, what follows on a space of its own.
inline std::vector<std::pair<std::string, std::size_t>> lettersOf(
    std::string_view text, std::size_t apart = std::string_view::npos)
{
    std::vector<std::pair<std::string, std::size_t>> letters;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8 c = decodeUtf8(text.substr(at), false);
        const std::string bytes(text.substr(at, c.length));
        const bool joined = !letters.empty() && modelColumns(c.code) == 2 &&
                            letters.back().first.ends_with("\u200d");
        if ((modelColumns(c.code) == 0 || joined) && !letters.empty() && at != apart) {
            letters.back().first += bytes;
        } else if (modelColumns(c.code) == 0) {
            letters.emplace_back(" " + bytes, at);  // drawn on a space of its own
        } else {
            letters.emplace_back(bytes, at);
        }
        at += c.length;
    }
    return letters;
}

// A letter on the screen, where it is.
struct Shown {
    const ScreenModel::Cell* cell;
    std::size_t row;
    std::size_t column;
};

// What is wrong with the letters shown, taken for the frame's, or "".
inline std::string wrongFrom(const ScreenModel& screen, const Frame& frame,
                             const std::vector<Shown>& shown);

// What is wrong with the two lines of earlier output above the line ("o" and "p"), on the screen
// or in the history, or "".
inline std::string wrongOutput(const ScreenModel& screen)
{
    if (screen.anyRow(0)[0].glyph != "o" || screen.anyRow(1)[0].glyph != "p") {
        return "the output above the line was overwritten";
    }
    return "";
}

// What may be left besides the line: nothing, rows of an earlier drawing of it in the history
// above the screen (where a terminal pushed them, to keep the cursor's row; on the screen, spaces
// that cannot be seen, on the row just above the line), or rows of one
// anywhere between the output above and the line, as a resize that the display could not measure
// leaves them.
enum class Left { nothing, inHistory, oldRows };

// What is wrong with the screen and the history above it, or "": the two earlier lines kept, then
// the prompt and the text letter by letter, the marked ones underlined, then a beginning of the
// hint on the text's last row, faint, and nothing else anywhere but what left allows; the line on
// the screen whole when it fits; the cursor on the letter at the cursor, or just after the text.
inline std::string wrongOnScreen(const ScreenModel& screen, const Frame& frame,
                                 Left left = Left::nothing)
{
    const std::size_t rows = screen.historyRows() + screen.height();
    if (std::string wrong = wrongOutput(screen); !wrong.empty()) {
        return wrong;
    }
    std::vector<Shown> shown;
    for (std::size_t r = 2; r < rows; ++r) {
        const std::vector<ScreenModel::Cell>& row = screen.anyRow(r);
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (!row[k].glyph.empty()) {
                shown.push_back({&row[k], r, k});
            }
        }
    }
    const auto prompt = lettersOf(frame.prompt);
    const bool shaded = frame.shade != Shade::none;
    const auto text = lettersOf(frame.text, shaded ? frame.markFrom : std::string_view::npos);
    const auto hint = shaded ? lettersOf(frame.hint) : decltype(text){};
    const std::size_t typed = prompt.size() + text.size();
    // Where old rows may be left, the line is found at a row's start among the last cells.
    std::size_t from = 0;
    if (left != Left::nothing && shown.size() > typed + hint.size()) {
        from = shown.size() - typed - hint.size();
    }
    std::string wrong = "the line does not start at a row's start";
    for (; from + typed <= shown.size(); ++from) {
        if (from > 0 && shown[from].column != 0) {
            continue;
        }
        for (std::size_t k = from; left == Left::inHistory && k > 0; --k) {
            const Shown& before = shown[k - 1];
            if (before.row < screen.historyRows()) {
                break;
            }
            if (before.cell->glyph != " " || before.cell->underline ||
                before.row + 1 != shown[from].row) {
                return "rows of an earlier drawing are left on the screen";
            }
        }
        wrong = wrongFrom(
            screen, frame,
            std::vector<Shown>(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end()));
        if (wrong.empty() || left == Left::nothing) {
            return wrong;
        }
    }
    return wrong;
}
inline std::string wrongFrom(const ScreenModel& screen, const Frame& frame,
                             const std::vector<Shown>& shown)
{
    const auto prompt = lettersOf(frame.prompt);
    const bool shaded = frame.shade != Shade::none;
    const auto text = lettersOf(frame.text, shaded ? frame.markFrom : std::string_view::npos);
    const auto hint = shaded ? lettersOf(frame.hint) : decltype(text){};
    const std::size_t typed = prompt.size() + text.size();
    if (shown.size() < typed || shown.size() > typed + hint.size()) {
        return "the screen shows " + std::to_string(shown.size()) + " letters, not " +
               std::to_string(typed) + " and at most " + std::to_string(hint.size()) +
               " of the hint";
    }
    if (shown.empty()) {
        return "";  // nothing shows where the line is
    }
    std::size_t cursorRow = shown.front().row;
    std::size_t cursorColumn = 0;
    bool cursorFound = false;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const ScreenModel::Cell& cell = *shown[k].cell;
        const bool inText = k >= prompt.size() && k < typed;
        const auto& want = k < prompt.size() ? prompt[k]
                           : inText          ? text[k - prompt.size()]
                                             : hint[k - typed];
        if (cell.glyph != want.first) {
            return "letter " + std::to_string(k) + " is '" + cell.glyph + "', not '" + want.first +
                   "'";
        }
        const bool marked = shaded && inText && frame.markFrom != std::string_view::npos &&
                            want.second >= frame.markFrom;
        if (cell.underline != marked || cell.faint != (k >= typed)) {
            return "letter " + std::to_string(k) + " has the wrong attributes";
        }
        if (inText && !cursorFound && want.second >= frame.cursor) {
            cursorFound = true;
            cursorRow = shown[k].row;
            cursorColumn = shown[k].column;
        }
        if (k + 1 == typed && !cursorFound) {
            const std::size_t width = ScreenModel::letterWidth(cell.glyph);
            cursorRow = shown[k].row;
            cursorColumn = shown[k].column + width;
            if (cursorColumn >= screen.columns()) {
                ++cursorRow;
                cursorColumn = 0;
            }
        }
    }
    for (std::size_t k = typed + 1; k < shown.size(); ++k) {
        if (shown[k].row != shown[typed].row) {
            return "the hint wraps";
        }
    }
    const std::size_t screenRow = screen.historyRows() + screen.row();
    if (screenRow != cursorRow || screen.column() != cursorColumn) {
        return "the cursor is at " + std::to_string(screenRow) + "," +
               std::to_string(screen.column()) + ", not " + std::to_string(cursorRow) + "," +
               std::to_string(cursorColumn);
    }
    const std::size_t lineRows = shown.empty() ? 1 : shown.back().row - shown.front().row + 1;
    if (!shown.empty() && lineRows <= screen.height() && shown.front().row < screen.historyRows()) {
        return "the line is not on the screen whole, though it fits";
    }
    return "";
}
