// screen_model: a terminal's screen as a test reads it back: the bytes the display writes are
// applied as a terminal that wraps at its rows' ends applies them, and a resize rewraps the
// lines as tmux does, or cuts the rows as xterm does, so that a test sees what a person would.
// The columns a character takes are the model's own, as tmux 3.3a was seen to draw them, not the
// program's.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "utf8.h"

// The columns tmux 3.3a gives a character, for the characters the tests use: none for the
// combining marks, the variation selectors, the joiners and Hangul's vowels and finals; two for
// CJK, Hangul's leading jamo and syllables, the emoji and their skin tones; one for the rest, a
// regional indicator among them.
inline int modelColumns(long code)
{
    const auto in = [code](long first, long last) { return code >= first && code <= last; };
    if (in(0x300, 0x36f) || in(0x483, 0x489) || in(0x1160, 0x11ff) || in(0x200b, 0x200f) ||
        in(0x20d0, 0x20ff) || in(0xfe00, 0xfe0f) || in(0xfe20, 0xfe2f)) {
        return 0;
    }
    if (in(0x1100, 0x115f) || in(0x2e80, 0xa4cf) || in(0xac00, 0xd7a3) || in(0xf900, 0xfaff) ||
        in(0xff00, 0xff60) || in(0x1f300, 0x1f64f) || in(0x1f900, 0x1f9ff)) {
        return 2;
    }
    return 1;
}

// Whether modelColumns is sure of the character: Latin, Greek and Cyrillic with their marks, and
// the ranges it names.
inline bool modelKnows(long code)
{
    return code < 0x0370 || (code >= 0x0400 && code <= 0x0489) || modelColumns(code) != 1;
}

class ScreenModel {
public:
    // How a resize treats the rows: wrapped again to the new width (tmux), or cut (xterm).
    enum class Resizes { rewrap, cut };

    struct Cell {
        std::string glyph;       // a letter and its marks; empty when nothing was written
        bool widePart = false;   // the right half of a wide letter
        bool padding = false;    // left blank at a row's end by a wide letter moved down
        bool faint = false;      // SGR 2
        bool underline = false;  // SGR 4
        // Written since its row was last erased from the row's start: as tmux keeps a row, such
        // a cell counts when the row is wrapped again, blank or not, so that an erase from the
        // middle of a row leaves blanks that a resize wraps as it wraps letters.
        bool touched = false;
    };

    ScreenModel(std::size_t columns, std::size_t rows, Resizes resizes = Resizes::rewrap)
        : columns_(columns),
          rows_(rows, std::vector<Cell>(columns)),
          wrapped_(rows),
          resizes_(resizes)
    {
    }

    std::size_t columns() const { return columns_; }
    std::size_t row() const { return y_; }
    std::size_t column() const { return x_; }
    const std::vector<Cell>& cells(std::size_t row) const { return rows_[row]; }
    bool wrapped(std::size_t row) const { return wrapped_[row]; }
    std::size_t height() const { return rows_.size(); }
    // The rows in the history above the screen, oldest first, and a row of the history and the
    // screen together, counted from the history's first.
    std::size_t historyRows() const { return history_.size(); }
    const std::vector<Cell>& anyRow(std::size_t row) const
    {
        return row < history_.size() ? history_[row] : rows_[row - history_.size()];
    }
    bool anyWrapped(std::size_t row) const
    {
        return row < history_.size() ? historyWrapped_[row] : wrapped_[row - history_.size()];
    }

    // Applies bytes as the terminal would.
    void feed(std::string_view bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const char c = bytes[at];
            if (c == '\033' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
                std::size_t end = at + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) {
                    ++end;
                }
                control(bytes.substr(at + 2, end - at - 2), bytes[end]);
                at = end + 1;
                continue;
            }
            if (c == '\r') {
                x_ = 0;
                pending_ = false;
                ++at;
                continue;
            }
            if (c == '\n') {
                // tmux keeps the row joined to the next as it was: only an erase from the row's
                // start parts them.
                lineFeed();
                ++at;
                continue;
            }
            const Utf8 letter = decodeUtf8(bytes.substr(at), false);
            const std::size_t length = letter.length > 0 ? letter.length : 1;
            const int width = letter.code < 0 ? 1 : modelColumns(letter.code);
            // A wide character after a zero-width joiner is drawn in the cell before, as one.
            const bool joined = width == 2 && lastJoiner_;
            lastJoiner_ = letter.code == 0x200d;
            put(std::string(bytes.substr(at, length)), joined ? 0 : width);
            at += length;
        }
    }

    // Puts the screen's first count rows into the history above it, as tmux does when a narrowed
    // screen's rows would push the cursor down: the cursor goes up with the rows.
    void scrollIntoHistory(std::size_t count)
    {
        // Stops once the cursor is on the top row: with the cursor on row 2, a count of 3 moves
        // two rows. A blank row is added below for each one taken, so the height stays the same.
        for (std::size_t k = 0; k < count && y_ > 0; ++k) {
            history_.push_back(rows_.front());
            historyWrapped_.push_back(wrapped_.front());
            rows_.erase(rows_.begin());
            wrapped_.erase(wrapped_.begin());
            rows_.emplace_back(columns_);
            wrapped_.push_back(false);
            --y_;
        }
    }

    // A resize to the given width, the lines rewrapped (the history's too) and the cursor kept on
    // its letter and, as tmux keeps it, on its row of the screen where the rows above allow: the
    // rows above it go into the history, or come back from it.
    void resize(std::size_t columns)
    {
        if (columns == columns_) {
            return;  // only a change of width wraps the rows again
        }
        if (resizes_ == Resizes::cut) {
            cut(columns);
            return;
        }
        const std::size_t height = rows_.size();
        rows_.insert(rows_.begin(), history_.begin(), history_.end());
        wrapped_.insert(wrapped_.begin(), historyWrapped_.begin(), historyWrapped_.end());
        y_ += history_.size();
        history_.clear();
        historyWrapped_.clear();
        struct Line {
            std::vector<Cell> cells;  // the letters, left halves only
            std::size_t cursor = static_cast<std::size_t>(-1);
        };
        std::vector<Line> lines(1);
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            // A row's cells are those written since it was last erased from its start, blank or
            // not (tmux's used cells), all of them when it goes on into the next.
            std::size_t used = columns_;
            if (!wrapped_[r]) {
                while (used > 0 && !rows_[r][used - 1].touched) {
                    --used;
                }
            }
            for (std::size_t k = 0; k < columns_; ++k) {
                if (r == y_ && k == (pending_ ? columns_ : x_)) {
                    lines.back().cursor = lines.back().cells.size();
                }
                if (k < used && !rows_[r][k].widePart && !rows_[r][k].padding) {
                    lines.back().cells.push_back(rows_[r][k]);
                }
            }
            if (r == y_ && pending_) {
                lines.back().cursor = lines.back().cells.size();
            }
            if (!wrapped_[r] && r + 1 < rows_.size()) {
                lines.emplace_back();
            }
        }
        columns_ = columns;
        rows_.assign(1, std::vector<Cell>(columns));
        wrapped_.assign(1, false);
        x_ = 0;
        y_ = 0;
        pending_ = false;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            for (std::size_t k = 0; k <= lines[n].cells.size(); ++k) {
                if (k == lines[n].cursor) {
                    // After a full row: at the next row's start, or, at the line's end, waiting to
                    // wrap on the row's end (tmux keeps it on the line's last row).
                    if (x_ == columns_ && k < lines[n].cells.size()) {
                        wrapped_.back() = true;
                        newRow();
                    }
                    cursorRow_ = rows_.size() - 1;
                    cursorColumn_ = x_;
                }
                if (k == lines[n].cells.size()) {
                    break;
                }
                const Cell& cell = lines[n].cells[k];
                const std::size_t width = letterWidth(cell.glyph);
                if (x_ + width > columns_ && x_ > 0) {
                    for (std::size_t p = x_; p < columns_; ++p) {
                        rows_.back()[p].padding = true;
                    }
                    wrapped_.back() = true;
                    newRow();
                }
                rows_.back()[x_] = cell;
                if (width == 2 && x_ + 1 < columns_) {
                    rows_.back()[x_ + 1].widePart = true;
                }
                x_ += width;
                if (x_ >= columns_ && k + 1 < lines[n].cells.size()) {
                    wrapped_.back() = true;
                    newRow();
                }
            }
            if (n + 1 < lines.size()) {
                newRow();
            }
        }
        // The screen shows the last rows, as many as it has (tmux's history is the rest), and the
        // cursor stays on its letter, or goes to the screen's top corner when that went above it.
        const std::size_t shownFrom = rows_.size() > height ? rows_.size() - height : 0;
        const auto from = static_cast<std::ptrdiff_t>(shownFrom);
        history_.assign(rows_.begin(), rows_.begin() + from);
        historyWrapped_.assign(wrapped_.begin(), wrapped_.begin() + from);
        scrolled_ = std::min(scrolled_, history_.size());
        rows_.erase(rows_.begin(), rows_.begin() + from);
        wrapped_.erase(wrapped_.begin(), wrapped_.begin() + from);
        rows_.resize(height, std::vector<Cell>(columns));
        wrapped_.resize(height);
        const bool above = cursorRow_ < shownFrom;
        pending_ = !above && cursorColumn_ == columns_;
        x_ = above ? 0 : pending_ ? columns_ - 1 : cursorColumn_;
        y_ = above ? 0 : cursorRow_ - shownFrom;
    }

    // A resize to the given width and height: the height changed first, then the width as above,
    // as tmux 3.3a makes it. Seen there: a lower screen drops its rows below the cursor, blank or
    // not, and where that is not enough puts its top rows into the history, the cursor going up
    // with them; a taller one brings back above the rows that went into the history by scrolling
    // or by a lowering (not those a rewrap or a clear put there), the cursor going down with them,
    // and adds empty rows below. xterm 379 (under Xvfb, its screen printed with all its saved
    // lines) was seen to do the same, but for a clear, which it puts nothing of into its history,
    // so that the rows scrolled there before it still come back; the model clears as tmux does.
    void resize(std::size_t columns, std::size_t rows)
    {
        const std::size_t height = rows_.size();
        if (rows < height) {
            const std::size_t dropped = std::min(height - rows, height - 1 - y_);
            rows_.resize(height - dropped);
            wrapped_.resize(height - dropped);
            while (rows_.size() > rows) {
                history_.push_back(rows_.front());
                historyWrapped_.push_back(wrapped_.front());
                rows_.erase(rows_.begin());
                wrapped_.erase(wrapped_.begin());
                --y_;
                ++scrolled_;
            }
        }
        for (std::size_t k = height; k < rows; ++k) {
            if (scrolled_ > 0) {
                --scrolled_;
                rows_.insert(rows_.begin(), history_.back());
                fitWidth(rows_.front());  // a row cut at another width (xterm) is cut at this one
                wrapped_.insert(wrapped_.begin(), historyWrapped_.back());
                history_.pop_back();
                historyWrapped_.pop_back();
                ++y_;
            } else {
                rows_.emplace_back(columns_);
                wrapped_.push_back(false);
            }
        }
        resize(columns);
    }

    // The column, from 1, that the terminal answers a query of the cursor's place with: while the
    // next letter would wrap, tmux answers one past the last column, xterm the last.
    std::size_t answeredColumn() const
    {
        return x_ + (pending_ && resizes_ == Resizes::rewrap ? 2 : 1);
    }

    // The columns of a cell's glyph.
    static std::size_t letterWidth(const std::string& glyph)
    {
        const Utf8 letter = decodeUtf8(glyph, false);
        return letter.code >= 0 && modelColumns(letter.code) == 2 ? 2 : 1;
    }

private:
    // A resize as xterm makes it: each row cut at the new width or widened with empty cells, no
    // row moved, the cursor kept on its row and at most in the last column.
    void cut(std::size_t columns)
    {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            rows_[r].resize(columns);
            if (columns > 0 && rows_[r][columns - 1].glyph.empty() == false && columns < columns_ &&
                letterWidth(rows_[r][columns - 1].glyph) == 2) {
                rows_[r][columns - 1] = Cell{};  // a wide letter cut in half is not drawn
            }
            if (columns != columns_) {
                wrapped_[r] = false;
            }
        }
        columns_ = columns;
        x_ = x_ < columns ? x_ : columns - 1;
        pending_ = false;
    }

    // Cuts a row at the screen's width, or widens it with empty cells: a wide letter cut in half is
    // not drawn.
    void fitWidth(std::vector<Cell>& row) const
    {
        if (row.size() > columns_ && columns_ > 0 && !row[columns_ - 1].glyph.empty() &&
            letterWidth(row[columns_ - 1].glyph) == 2) {
            row[columns_ - 1] = Cell{};
        }
        row.resize(columns_);
    }

    // Unlike lineFeed, this lets rows_ grow past the screen's height and leaves y_ alone; resize
    // trims the rows and sets the cursor at its end.
    void newRow()
    {
        rows_.emplace_back(columns_);
        wrapped_.push_back(false);
        x_ = 0;
    }

    void lineFeed()
    {
        pending_ = false;
        if (y_ + 1 == rows_.size()) {
            ++scrolled_;
            history_.push_back(rows_.front());
            historyWrapped_.push_back(wrapped_.front());
            rows_.erase(rows_.begin());
            wrapped_.erase(wrapped_.begin());
            rows_.emplace_back(columns_);
            wrapped_.push_back(false);
        } else {
            ++y_;
        }
    }

    void put(const std::string& glyph, int width)
    {
        if (width == 0) {
            const std::size_t left = pending_ ? x_ : (x_ > 0 ? x_ - 1 : 0);
            Cell& cell =
                rows_[y_][left].widePart && left > 0 ? rows_[y_][left - 1] : rows_[y_][left];
            cell.glyph += glyph;
            cell.touched = true;
            return;
        }
        if (pending_) {
            wrapped_[y_] = true;
            x_ = 0;
            lineFeed();
        }
        if (width == 2 && x_ + 2 > columns_ && columns_ > 1) {
            rows_[y_][x_].padding = true;
            wrapped_[y_] = true;
            x_ = 0;
            lineFeed();
        }
        Cell& cell = rows_[y_][x_];
        cell = Cell{glyph, false, false, faint_, underline_, true};
        if (width == 2 && x_ + 1 < columns_) {
            rows_[y_][x_ + 1] = Cell{"", true, false, faint_, underline_, true};
        }
        x_ += static_cast<std::size_t>(width);
        if (x_ >= columns_) {
            x_ = columns_ - 1;
            pending_ = true;
        }
    }

    // An erase of the whole screen puts its rows, to the last that holds a letter, into the
    // history first, as tmux's scroll-on-clear does.
    void clearIntoHistory()
    {
        std::size_t used = rows_.size();
        while (used > 0 && std::all_of(rows_[used - 1].begin(), rows_[used - 1].end(),
                                       [](const Cell& cell) { return cell.glyph.empty(); })) {
            --used;
        }
        for (std::size_t r = 0; r < used; ++r) {
            history_.push_back(rows_[r]);
            historyWrapped_.push_back(wrapped_[r]);
        }
        scrolled_ = 0;
    }

    // Erases row r from column from to its end as tmux 3.3a was seen to: from the row's start, the
    // row is emptied and parted from the row above and from the next (what is written on it later
    // is a line of its own); from its middle, the cells erased are blanks that still count, and
    // the row stays joined to its neighbours as it was.
    void erase(std::size_t r, std::size_t from)
    {
        for (std::size_t k = from; k < columns_; ++k) {
            const bool touched = from > 0 && rows_[r][k].touched;
            rows_[r][k] = Cell{};
            rows_[r][k].touched = touched;
        }
        if (from == 0) {
            wrapped_[r] = false;
            if (r > 0) {
                wrapped_[r - 1] = false;
            } else if (!historyWrapped_.empty()) {
                historyWrapped_.back() = false;
            }
        }
    }

    void control(std::string_view parameters, char final)
    {
        std::size_t n = 0;
        bool given = false;
        for (const char c : parameters) {
            if (c >= '0' && c <= '9') {
                n = n * 10 + static_cast<std::size_t>(c - '0');
                given = true;
            }
        }
        const std::size_t count = given && n > 0 ? n : 1;
        switch (final) {
            case 'A':
                y_ = y_ >= count ? y_ - count : 0;
                break;
            case 'B':
                y_ = y_ + count < rows_.size() ? y_ + count : rows_.size() - 1;
                break;
            case 'C':
                x_ = x_ + count < columns_ ? x_ + count : columns_ - 1;
                break;
            case 'D':
                x_ = x_ >= count ? x_ - count : 0;
                break;
            case 'J':
                if ((x_ == 0 && y_ == 0) || parameters == "2") {
                    clearIntoHistory();
                }
                for (std::size_t r = y_; r < rows_.size(); ++r) {
                    erase(r, r == y_ ? x_ : 0);
                }
                break;
            case 'K':
                erase(y_, x_);
                break;
            case 'H':
                x_ = 0;
                y_ = 0;
                break;
            case 'm':
                if (parameters.empty() || parameters == "0") {
                    faint_ = false;
                    underline_ = false;
                }
                for (std::size_t k = 0; k < parameters.size(); ++k) {
                    const bool first = k == 0 || parameters[k - 1] == ';';
                    const bool last = k + 1 == parameters.size() || parameters[k + 1] == ';';
                    if (first && last && parameters[k] == '2') {
                        faint_ = true;
                    } else if (first && last && parameters[k] == '4') {
                        underline_ = true;
                    }
                }
                break;
            default:
                break;
        }
        if (final == 'J' && parameters == "2") {
            for (std::size_t r = 0; r < rows_.size(); ++r) {
                rows_[r].assign(columns_, Cell{});
                wrapped_[r] = false;
            }
        }
        pending_ = pending_ && final == 'm';  // a move or an erase ends the wait to wrap
    }

    std::size_t columns_;
    std::vector<std::vector<Cell>> rows_;
    std::vector<bool> wrapped_;  // the row goes on into the next
    std::vector<std::vector<Cell>> history_;
    std::vector<bool> historyWrapped_;
    // The history's last rows that a taller screen brings back: scrolled or lowered into it since
    // the last clear.
    std::size_t scrolled_ = 0;
    std::size_t x_ = 0;
    std::size_t y_ = 0;
    bool pending_ = false;  // a letter was written in the last column: the next wraps
    bool faint_ = false;
    bool underline_ = false;
    bool lastJoiner_ = false;  // the last character written was a zero-width joiner
    Resizes resizes_;
    // Where resize found the cursor's new place, kept apart because x_ is its writing position
    // until the layout is done.
    std::size_t cursorRow_ = 0;
    std::size_t cursorColumn_ = 0;
};
