#include "display.h"

#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <utility>

#include "utf8.h"

namespace {

constexpr std::string_view kPlain = "\033[m";
constexpr std::string_view kEraseBelow = "\033[J";
constexpr std::string_view kEraseRow = "\033[K";
constexpr char kHint = 'h';
constexpr char kMarked = 'm';

std::string_view attributeOn(char attribute, Shade shade)
{
    if (attribute == kHint) {
        return shade == Shade::colour ? "\033[2;90m" : "\033[2m";
    }
    return shade == Shade::colour ? "\033[4;31m" : "\033[4m";
}

void appendNumbered(std::string& out, std::size_t count, char final)
{
    if (count > 0) {
        out += "\033[";
        out += std::to_string(count);
        out += final;
    }
}

// The rows that cells laid out up to (row, column) take: a full last row does not start another.
std::size_t rowsTaken(std::size_t row, std::size_t column)
{
    return row + (column > 0 || row == 0 ? 1 : 0);
}

// Puts a cell of the given width at (row, column) on a terminal of the given width: a wide letter
// that does not fit at the row's end goes to the next. Returns whether it went so.
void advance(std::size_t& row, std::size_t& column, std::size_t width, std::size_t columns)
{
    if (column > 0 && column + width > columns) {
        ++row;
        column = 0;
    }
    column += width;
    if (column >= columns) {
        ++row;
        column = 0;
    }
}

// The cells of text, in UTF-8, with the given attribute from the byte markFrom on: a letter and
// the marks of no width that follow it are one cell (a mark with no letter of the text before it
// has a space of its own); a control character is drawn as ^X (a tab
// is laid out later), and bytes that are not UTF-8 are not drawn. Gives the cell the byte cursor
// falls in, when it is in text.
void addCells(std::vector<Display::Cell>& cells, std::string_view text, char attribute,
              std::size_t markFrom, std::size_t cursor, std::size_t& cursorCell)
{
    const std::size_t first = cells.size();
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8 c = decodeUtf8(text.substr(at), false);
        const std::size_t length = c.length > 0 ? c.length : 1;
        const std::string_view bytes = text.substr(at, length);
        const char shown = at >= markFrom ? kMarked : attribute;
        if (at >= cursor && cursorCell == std::string_view::npos) {
            cursorCell = cells.size();
        }
        at += length;
        if (c.code < 0) {
            continue;
        }
        Display::Cell cell;
        cell.attribute = shown;
        if (c.code == '\t') {
            cell.bytes = "\t";
        } else if (c.code < 0x20 || c.code == 0x7f) {
            cell.bytes = {'^', static_cast<char>(c.code ^ 0x40)};
            cell.width = 2;
        } else if (c.code >= 0x80 && c.code < 0xa0) {
            cell.bytes = {'^', static_cast<char>(c.code - 0x40)};  // never a C1 control sent
            cell.width = 2;
        } else {
            const int width = wcwidth(static_cast<wchar_t>(c.code));
            if (width == 0 && cells.size() > first && cells.back().attribute == shown &&
                cells.back().bytes != "\t") {
                cells.back().bytes.append(bytes);
                continue;
            }
            // A mark with no letter before it is drawn on a space.
            cell.bytes.assign(width == 0 ? 1 : 0, ' ');
            cell.bytes.append(bytes.data(), bytes.size());
            cell.width = width > 0 ? static_cast<std::size_t>(width) : 1;
        }
        cells.push_back(std::move(cell));
    }
}

}  // namespace

// A frame is drawn from the first cell that differs from what is on the screen: the cursor goes
// there, everything below is erased, the rest is written, and what follows it erased again, all
// in one write. At the screen's top corner nothing is erased first: an erase from there is of the
// whole screen, which tmux takes for a clear and scrolls into its history, the rows of the line
// with it; what was drawn is written over. A row that the
// text fills to its end is left by the terminal's own wrap when more follows, and by a line end
// when the text ends there, so that the cursor is never left past a row's last column; a wide
// letter that does not fit at a row's end is put on the next row after a line end too, as the
// terminal would. A redraw that would start at a row's start writes the letter before it again,
// so that the row above ends as the new drawing ends it (wrapped into the next, or ended by a line
// end) and keeps nothing of the old one after that letter. What was drawn is kept, so that
// a resize finds the rows the terminal rewrapped the line into.
void Display::draw(const Frame& frame, int columnsGiven, std::size_t screenRow)
{
    const std::size_t columns = columnsGiven > 0 ? static_cast<std::size_t>(columnsGiven) : 80;
    std::string out;
    if (!fresh_ && columns_ != 0 && columns != columns_) {
        const std::size_t up = rowsAboveRewrapped(columns);
        const std::size_t reachable = screenRow > 0 && screenRow - 1 < up ? screenRow - 1 : up;
        out += '\r';
        appendNumbered(out, reachable, 'A');
        drawn_.clear();
        hidden_ = up - reachable;
        row_ = hidden_;
        column_ = 0;
        atTop_ = screenRow > 0 && reachable == screenRow - 1;
    }
    if (fresh_) {
        out += atTop_ ? "" : "\r";
        drawn_.clear();
        row_ = 0;
        column_ = 0;
        fresh_ = false;
    }
    const bool shaded = frame.shade != Shade::none;
    constexpr std::size_t none = std::string_view::npos;
    std::vector<Cell> cells;
    std::size_t cursorCell = none;
    std::size_t unused = none;
    addCells(cells, frame.prompt, 0, none, none, unused);
    addCells(cells, frame.text, 0, shaded ? frame.markFrom : none, frame.cursor, cursorCell);
    const std::size_t textCells = cells.size();
    if (cursorCell == none) {
        cursorCell = textCells;
    }

    std::size_t row = 0;
    std::size_t column = 0;
    for (Cell& cell : cells) {
        if (cell.bytes == "\t") {
            const std::size_t stop = 8 - column % 8;
            cell.width = stop < columns - column ? stop : columns - column;
            cell.bytes.assign(cell.width, ' ');
        }
        cell.movedDown = column > 0 && column + cell.width > columns;
        if (cell.movedDown) {
            ++row;
            column = 0;
        }
        cell.row = row;
        cell.column = column;
        column += cell.width;
        if (column >= columns) {
            ++row;
            column = 0;
        }
    }
    const std::size_t endRow = row;
    const std::size_t endColumn = column;
    if (shaded && !frame.hint.empty()) {
        addCells(cells, frame.hint, kHint, none, none, unused);
        for (std::size_t k = textCells; k < cells.size(); ++k) {
            Cell& cell = cells[k];
            if (cell.bytes == "\t") {
                cell.bytes = " ";
                cell.width = 1;
            }
            // The last column stays free: the cursor is never left waiting to wrap.
            if (column + cell.width >= columns) {
                cells.resize(k);
                break;
            }
            cell.row = row;
            cell.column = column;
            column += cell.width;
        }
    }
    auto startOf = [&](std::size_t k) {
        return k < cells.size() ? std::pair(cells[k].row, cells[k].column)
                                : std::pair(endRow, endColumn);
    };

    std::size_t first = 0;
    while (first < cells.size() && first < drawn_.size() && cells[first] == drawn_[first]) {
        ++first;
    }
    if (first < cells.size() || first < drawn_.size()) {
        if (first > 0 && first <= textCells) {
            const auto [r, c] = startOf(first);
            if (c == 0 && r > 0) {
                --first;
            }
        }
        while (first < cells.size() && cells[first].row < hidden_) {
            ++first;
        }
        const auto [r, c] = startOf(first);
        moveTo(out, r, c);
        if (!atTop_ || r != hidden_ || c != 0) {
            out += kEraseBelow;
        }
        char attribute = 0;
        for (std::size_t k = first; k < cells.size(); ++k) {
            const Cell& cell = cells[k];
            if (k > first && k < textCells && cell.movedDown) {
                out += kEraseRow;
                out += "\r\n";
            }
            if (cell.attribute != attribute) {
                out += attribute != 0 ? kPlain : "";
                if (cell.attribute != 0) {
                    out += attributeOn(cell.attribute, frame.shade);
                }
                attribute = cell.attribute;
            }
            out += cell.bytes;
            if (k + 1 == textCells && endColumn == 0 && endRow > 0) {
                out += attribute != 0 ? kPlain : "";
                attribute = 0;
                out += "\r\n";
            }
        }
        if (attribute != 0) {
            out += kPlain;
        }
        out += kEraseBelow;
        if (first < cells.size()) {
            const Cell& last = cells.back();
            row_ = cells.size() == textCells ? endRow : last.row;
            column_ = cells.size() == textCells ? endColumn : last.column + last.width;
        }
    }
    const auto [r, c] = cursorCell < textCells ? startOf(cursorCell) : std::pair(endRow, endColumn);
    moveTo(out, r, c);
    send(out);
    drawn_ = std::move(cells);
    textCells_ = textCells;
    endRow_ = endRow;
    endColumn_ = endColumn;
    cursorCell_ = cursorCell;
    columns_ = columns;
    atTop_ = false;
}

void Display::askCursorPlace() const
{
    send("\033[6n");
}

void Display::forget()
{
    drawn_.clear();
    textCells_ = 0;
    columns_ = 0;
    hidden_ = 0;
    fresh_ = true;
}

void Display::clearScreen()
{
    send("\033[H\033[2J");
    forget();
    atTop_ = true;
}

void Display::showBelow(std::string_view text)
{
    std::string out;
    moveTo(out, endRow_, endColumn_);
    out += kEraseBelow;
    if (endColumn_ > 0 || endRow_ == 0) {
        out += "\r\n";
    }
    out += text;
    send(out);
    forget();
}

void Display::finish(std::string_view marker, bool newline)
{
    std::string out;
    if (!drawn_.empty()) {
        moveTo(out, endRow_, endColumn_);
        out += kEraseBelow;
    }
    out += marker;
    if (newline && (!marker.empty() || endColumn_ > 0 || endRow_ == 0 || drawn_.empty())) {
        out += "\r\n";
    }
    send(out);
    forget();
}

// The cells before the cursor are laid out again at the new width, one line of the terminal at a
// time: a line ends where a wide letter was moved to the next row, and after a text that filled
// its last row (the line end that took the cursor below it).
std::size_t Display::rowsAboveRewrapped(std::size_t columns) const
{
    std::size_t rows = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    const auto lineEnds = [&] {
        rows += rowsTaken(row, column);
        row = 0;
        column = 0;
    };
    for (std::size_t k = 0; k < cursorCell_; ++k) {
        if (drawn_[k].movedDown) {
            lineEnds();
        }
        advance(row, column, drawn_[k].width, columns);
    }
    if (cursorCell_ < textCells_ ? drawn_[cursorCell_].movedDown : endColumn_ == 0 && endRow_ > 0) {
        lineEnds();
    }
    return rows + row;
}

// Moves the cursor within what is drawn, never above the screen's top: along its row, or up or
// down to the row's start and then right.
void Display::moveTo(std::string& out, std::size_t row, std::size_t column)
{
    if (row < hidden_) {
        row = hidden_;
        column = 0;
    }
    if (row == row_) {
        if (column < column_) {
            appendNumbered(out, column_ - column, 'D');
        } else {
            appendNumbered(out, column - column_, 'C');
        }
    } else {
        appendNumbered(out, row_ > row ? row_ - row : row - row_, row_ > row ? 'A' : 'B');
        out += '\r';
        appendNumbered(out, column, 'C');
    }
    row_ = row;
    column_ = column;
}

void Display::send(const std::string& bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the terminal is gone: the reads will tell
        }
        sent += static_cast<std::size_t>(n);
    }
}
