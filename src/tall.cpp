// The window of rows that a line taller than the screen shows.
#include <algorithm>

#include "display.h"
#include "display_codes.h"

// A line taller than the screen shows a window of its rows, the cursor's among them. When the
// cursor leaves it upwards (or the line shrinks), or after a resize that left the screen all the
// line's, the window is drawn anew from the screen's top corner, the top row erased from its
// start: it is no longer joined to the rows above it, which the terminal keeps as a copy of the
// line's start in its history (stale_, where one that rewraps its rows brings them back). When
// the cursor leaves it downwards, the rows below are written on, and the terminal's own scrolling
// pushes the rows above into the history, still joined to the line. Gives the last row of the
// line to write, and where the drawing starts anew, first and anew say so.
std::size_t Display::showWindow(std::string& out, const LineParts& parts, std::size_t columns,
                                const Extent& now, bool resized, std::size_t& first, bool& anew)
{
    if (screenRows_ == 0) {
        return static_cast<std::size_t>(-1);
    }
    const std::size_t window = windowFor(now);
    if (resized && !anew_) {
        // Drawn again from where the line was found: on to the window's last row.
        return window >= hidden_ ? window + screenRows_ - 1 : static_cast<std::size_t>(-1);
    }
    if (window < hidden_ || anew_) {
        if (!anew_) {
            const std::size_t staleRows = rowsOf(stale_, columns);
            keepPushed(columns, staleRows + hidden_ - joinedRow_, staleRows);
            endStale();
            moveTo(out, hidden_, 0);
        }
        anew_ = false;
        row_ = window;
        column_ = 0;
        hidden_ = window;
        top_ = -signedRows(window);
        atTop_ = true;
        partTop_ = true;
        first = cellOfRow(parts, columns, window);
        joined_ = first;
        joinedRow_ = window;
        anew = true;
    }
    const std::size_t last = window + screenRows_ - 1;
    const auto below = static_cast<std::size_t>(signedRows(screenRows_) - top_);
    if (!anew && below <= last) {  // rows the window takes below the screen's bottom
        first = std::min(first, cellOfRow(parts, columns, below));
    }
    return last;
}

// The window of rows a line taller than the screen shows: the one shown, moved the least that
// brings the cursor's row into it, from the line's first row while the cursor is in the first
// screenful, and filled to the screen's bottom with rows of the line.
std::size_t Display::windowFor(const Extent& now) const
{
    const std::size_t rows = now.endRow + 1;
    if (rows <= screenRows_ || now.cursorRow < screenRows_) {
        return 0;
    }
    std::size_t window = std::min(hidden_, now.cursorRow);
    window = std::max(window, now.cursorRow + 1 - screenRows_);
    return std::min(window, rows - screenRows_);
}

// Before the line is left, the rows of a line taller than the screen below the window shown are
// written, so that its end is on the screen and what follows comes below it.
void Display::showEnd(std::string& out)
{
    if (screenRows_ == 0 || drawn_.cells == 0 || drawn_.endRow < hidden_ + screenRows_) {
        return;
    }
    const LineParts parts = drawnParts();
    Frame frame;
    frame.shade = drawnShade_;
    write(out, frame, parts, columns_, cellOfRow(parts, columns_, hidden_ + screenRows_), drawn_,
          false, static_cast<std::size_t>(-1));
}

// The first cell of the row given, or the line's cells when it has fewer rows.
std::size_t Display::cellOfRow(const LineParts& parts, std::size_t columns, std::size_t row)
{
    Layout layout(parts, columns);
    Cell cell;
    std::size_t k = 0;
    while (layout.next(cell) && cell.row < row) {
        ++k;
    }
    return k;
}

// Keeps as stale_ what of the earlier drawings and of the terminal's line that holds this one
// (rewrapped to columns) is on the pushed rows above the screen's top, the earlier drawings'
// staleRows first.
void Display::keepPushed(std::size_t columns, std::size_t pushed, std::size_t staleRows)
{
    if (pushed <= staleRows) {
        stale_ = cellsAbove(stale_, columns, pushed);
        return;
    }
    std::size_t empty = 0;
    const std::vector<std::size_t> line =
        rewrappedAbove(drawnParts(), columns_, drawn_, columns, pushed - staleRows, joined_,
                       cellsLeftAfterResize(empty));
    if (!stale_.empty() && !line.empty()) {
        stale_.push_back(0);
    }
    stale_.insert(stale_.end(), line.begin(), line.end());
}

// Keeps as stale_ the rows given, each a line of its own as wide as the screen: what a terminal
// that cuts its rows keeps above the line, the same rows whatever its width.
void Display::keepRows(std::size_t rows, std::size_t columns)
{
    stale_.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) {
            stale_.push_back(0);
        }
        stale_.insert(stale_.end(), columns, 1);
    }
}

// The rows a drawing scrolled above the screen's top, the line's top_ having been topShown before
// it, are in the terminal's history, where a taller screen finds them.
void Display::scrolledAbove(std::ptrdiff_t topShown)
{
    if (top_ < topShown) {
        restorable_ += std::min(static_cast<std::size_t>(topShown - top_), kMany - restorable_);
    }
}

// A redraw from the first cell of a row writes the cell before it again, to join the row above to
// it; where that cell is above the screen's top it cannot, and where the drawing before ended that
// row with a line end (its text filled the row), the rows above stay a line of their own in the
// terminal's history: a copy of the line's start, the line going on from the cell first, on the
// row given.
void Display::keepParted(std::size_t columns, std::size_t first, std::size_t row)
{
    if (drawn_.cells == 0 || drawn_.textCells != first || drawn_.endColumn != 0 ||
        drawn_.endRow != row || row < joinedRow_) {
        return;
    }
    const std::size_t staleRows = rowsOf(stale_, columns);
    keepPushed(columns, staleRows + row - joinedRow_, staleRows);
    endStale();
    joined_ = first;
    joinedRow_ = row;
}

// The copy kept ends where the top row, drawn anew, begins: not with a line end, which would be
// a row of its own.
void Display::endStale()
{
    if (!stale_.empty() && stale_.back() == 0) {
        stale_.pop_back();
    }
}

// After a resize, a line that is taller than the screen at the new width is drawn anew from the
// screen's top corner, where the screen is all the line's: on a terminal that rewraps its rows,
// when more rows of it (and of earlier drawings above it) are above the cursor than the screen
// has there, those that it pushed above the top kept as a copy; and where the line started at the
// screen's top or above it, on one that cuts its rows, or on any when narrowed.
bool Display::tallAfterResize(std::string& out, std::size_t columns, std::size_t up,
                              std::size_t staleRows, CursorPlace place)
{
    if (screenRows_ == 0 ||
        extentOf(drawnParts(), columns, drawnText_.size()).endRow + 1 <= screenRows_) {
        return false;
    }
    const std::size_t onScreen = place.row > 0 ? place.row - 1 : 0;
    const bool pushed = place.row > 0 && up + staleRows > onScreen;
    if (resizes_ == Resizes::rewrap && pushed) {
        keepPushed(columns, up + staleRows - onScreen, staleRows);
        endStale();
    } else if (resizes_ == Resizes::keep && place.row > 0) {
        if (!pushed) {
            return false;  // the line's first row is on the screen, below what was brought back
        }
        keepRows(up + staleRows - onScreen, columns);
    } else if ((resizes_ != Resizes::keep && columns > columns_) || top_ > 0 ||
               (place.row > 0 && onScreen > up + staleRows)) {
        // A narrowed screen holds more rows of the line, whichever the terminal, and a taller one
        // may have brought back rows from above the line.
        return false;
    }
    out += "\033[H";
    anew_ = true;
    hidden_ = 0;
    row_ = 0;
    column_ = 0;
    top_ = 0;
    drawn_ = Extent{};
    return true;
}
