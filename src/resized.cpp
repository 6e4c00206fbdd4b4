// Where the line is on the screen: where a fresh line started, as the terminal tells it late,
// and after the terminal was resized, and from where it is drawn again.
#include <algorithm>
#include <utility>

#include "display.h"
#include "display_codes.h"

void Display::askCursorPlace() const
{
    send("\033[18t\033[6n\033[c");
}

// Asked once a line, and only where its first row was guessed.
bool Display::askStart()
{
    if (!std::exchange(startGuessed_, false) || columns_ == 0 || top_ < 0) {
        return false;
    }
    askCursorPlace();
    asked_ = AskedStart{true, row_, column_, top_, row_};
    return true;
}

// The cursor was on the line's row asked_.row when the terminal answered: the line started that
// many rows above, and went up since by the rows the cursor went below the screen's bottom. An
// answer that puts it lower than it can be, or the cursor in another column, is of something else.
void Display::startAnswered(CursorPlace place)
{
    if (!std::exchange(asked_.open, false) || place.row == 0 || place.row > screenRows_ ||
        place.column != asked_.column + 1 || top_ < 0) {
        return;
    }
    const std::ptrdiff_t top = signedRows(place.row - 1) - signedRows(asked_.row);
    if (top < 0 || top > asked_.top) {
        return;
    }
    top_ = std::min(top, signedRows(screenRows_) - 1 - signedRows(asked_.lowest));
}

// After a resize the terminal has either wrapped the line's rows again to the new width (tmux,
// VTE), or left each row where it was, cut at the new width (xterm); and either may have pushed
// rows above the screen's top. The cursor's place tells them apart: its column is the one the
// rewrapped line puts it in, or the one it had (at most the last), and its row bounds the rows
// above it that are still on the screen. Where the column fits both, or neither, what an earlier
// resize showed is taken, and where nothing was shown yet, the fewer rows of the two: too few
// leave rows of the old line above the new one, too many would erase the output above it. Without
// an answer (it is late, or never comes) the same holds, the cursor taken to be as low as the
// screen allows. A change of height comes first, before any rewrap: a lower screen drops its rows
// below the cursor, the line's among them, and a taller one brings rows back from the history
// above, or adds empty ones below (cellsLeftAfterResize, restorableAfterResize). The whole line is
// then drawn again from the row reached.
void Display::startAfterResize(std::string& out, std::size_t columns, CursorPlace place)
{
    startGuessed_ = false;  // a late answer to the start's query is of the screen before
    asked_.open = false;
    const std::size_t restorable = restorableAfterResize(columns, place);
    std::size_t up = rowsUpAfterResize(columns, place);
    restorable_ = restorable;
    if (resizes_ == Resizes::keep && place.row > 0) {
        keepRows(rowsOf(stale_, columns_), columns);  // a terminal that cuts them keeps their rows
    } else if (resizes_ != Resizes::rewrap || place.row == 0) {
        stale_.clear();  // only the cursor's row tells whether they came back
    }
    // The rows of earlier drawings, pushed above the screen, that the terminal brought back above
    // the line are the display's to erase with it, once the cursor's row shows they are all on
    // the screen.
    const std::size_t staleRows = rowsOf(stale_, columns);
    if (staleRows > 0 && up + staleRows <= place.row - 1) {
        up += staleRows;
        stale_.clear();
    }
    if (tallAfterResize(out, columns, up, stale_.empty() ? 0 : staleRows, place)) {
        return;
    }
    const bool below =
        startBelowPushedRows(out, columns, up, stale_.empty() ? 0 : staleRows, place);
    joined_ = 0;  // the line is drawn again from its first row
    joinedRow_ = 0;
    if (below) {
        return;
    }
    const std::size_t reachable = place.row > 0 ? std::min(up, place.row - 1) : up;
    out += '\r';
    appendNumbered(out, reachable, 'A');
    // Rows of a line taller than the screen that the terminal pushed above its top, where no
    // cursor goes, are left as they are, and the line goes on from them, though never from so far
    // down that it would end above the screen's bottom row: a line that ended on a row of its own
    // (its last row full) loses that row when rewrapped, and then fills the screen from one of its
    // rows already in the history.
    hidden_ = up - reachable;
    if (hidden_ > 0 && screenRows_ > 0) {
        const std::size_t rows = extentOf(drawnParts(), columns, drawnText_.size()).endRow + 1;
        hidden_ = std::min(hidden_, rows > screenRows_ ? rows - screenRows_ : 0);
        up = reachable + hidden_;
    }
    if (place.row > 0) {
        top_ = signedRows(place.row - 1) - signedRows(up);
    } else {
        top_ = screenRows_ > up ? signedRows(screenRows_ - 1 - up) : 0;
    }
    atTop_ = place.row > 0 && reachable == place.row - 1;
    row_ = hidden_;
    column_ = 0;
    drawn_ = Extent{};
}

// The rows of the line above the cursor after a resize, as far as they can be told.
std::size_t Display::rowsUpAfterResize(std::size_t columns, CursorPlace place)
{
    Rewrapped rewrapped = rewrappedCursor(drawnParts(), columns_, drawn_, columns, joined_);
    // A cursor that the rewrapped line puts at the start of a row after a full one, at the line's
    // end, tmux keeps at the end of the full row, waiting to wrap, and answers one column past it.
    // Without an answer it may be either: the fewer rows are taken.
    const bool waiting =
        place.column == columns + 1 || (place.row == 0 && drawn_.cursorCell == drawn_.cells);
    if (waiting && rewrapped.column == 0 && rewrapped.rowsAbove > 0) {
        rewrapped = Rewrapped{rewrapped.rowsAbove - 1, columns};
    }
    if (resizes_ == Resizes::rewrap && place.row == 1 && place.column == 1) {
        return rowsAboveTopRow(columns, rewrapped);
    }
    const std::size_t keptColumn = std::min(column_, columns - 1);
    Resizes seen = resizes_;
    if (place.row > 0 && place.column > 0) {
        const bool asRewrapped = place.column - 1 == rewrapped.column;
        const bool asKept = place.column - 1 == keptColumn;
        if (asRewrapped != asKept) {
            seen = asRewrapped ? Resizes::rewrap : Resizes::keep;
            resizes_ = seen;
        } else if (!asRewrapped) {
            seen = Resizes::unknown;
        }
    }
    // A terminal that cuts its rows keeps those of the line above the cursor from where it was
    // last drawn anew.
    const std::size_t kept = row_ - std::min(row_, joinedRow_);
    return seen == Resizes::rewrap ? rewrapped.rowsAbove
           : seen == Resizes::keep ? kept
                                   : std::min(rewrapped.rowsAbove, kept);
}

// A terminal that rewraps its rows (tmux) shows the last of them, as many as the screen has: the
// cursor keeps its row when as many rows follow it, and goes up when more do (the rest of a line
// and the empty rows below it), and when the screen cannot hold them all, its own place is above
// the screen's top and the terminal puts it in the top corner, on a row of the line further
// down. The rows of the line above the screen's top row, then, or above the cursor's.
std::size_t Display::rowsAboveTopRow(std::size_t columns, const Rewrapped& rewrapped) const
{
    std::size_t empty = 0;
    const std::size_t until = cellsLeftAfterResize(empty);
    const std::size_t rows = rowsOf(rewrappedAbove(drawnParts(), columns_, drawn_, columns,
                                                   static_cast<std::size_t>(-1), joined_, until),
                                    columns);
    // A taller screen adds empty rows below for those it cannot bring back from the history.
    const std::size_t taller = screenRows_ > drawnRows_ ? screenRows_ - drawnRows_ : 0;
    empty += taller - std::min(taller, restorable_);
    if (screenRows_ == 0 || rows < rewrapped.rowsAbove + 1 ||
        rows - rewrapped.rowsAbove + empty <= screenRows_) {
        return rewrapped.rowsAbove;
    }
    return rows + empty - screenRows_;
}

// What the terminal holds of the line once the screen's height changed, before it rewraps it: the
// rows drawn with a cell on them (a line taller than the screen to its window's last), of which a
// lower screen drops those below the cursor, the empty ones first, then the line's last. Gives the
// first cell after those left, and the empty rows below them in empty, not counting those a taller
// screen adds.
std::size_t Display::cellsLeftAfterResize(std::size_t& empty) const
{
    const std::size_t height = drawnRows_ > 0 ? drawnRows_ : screenRows_;
    std::size_t last = drawn_.endRow;
    // A text that filled its last row ended it with a line end: the row after it, where the cursor
    // is not, holds nothing but a hint, and is for the terminal an empty row below the line.
    if (last > 0 && drawn_.endColumn == 0 && drawn_.cells == drawn_.textCells && row_ < last) {
        --last;
    }
    if (height > 0) {
        last = std::min(last, hidden_ + height - 1);
    }
    const std::ptrdiff_t below = signedRows(height) - 1 - top_ - signedRows(last);
    empty = below > 0 ? static_cast<std::size_t>(below) : 0;
    if (screenRows_ > 0 && screenRows_ < height) {
        const std::size_t dropped =
            std::min(height - screenRows_, empty + (last > row_ ? last - row_ : 0));
        last -= dropped > empty ? dropped - empty : 0;
        empty -= std::min(empty, dropped);
    }
    return cellOfRow(drawnParts(), columns_, last + 1);
}

// The rows of the terminal's history that a taller screen brings back above (tmux's scrolled rows)
// once it is resized: a lower screen adds its top rows that it pushed there, past those below the
// cursor that it drops; a taller one takes away those it brought back, and where the cursor's row
// shows more rows below it than the line and the empty rows below it take, it had fewer than it
// had room for, and none are left.
std::size_t Display::restorableAfterResize(std::size_t columns, CursorPlace place) const
{
    const std::size_t height = drawnRows_;
    const std::ptrdiff_t cursorRow = top_ + signedRows(row_);
    if (screenRows_ == 0 || height == 0 || screenRows_ == height || cursorRow < 0 ||
        signedRows(height) <= cursorRow) {
        return restorable_;
    }
    const std::size_t below = height - 1 - static_cast<std::size_t>(cursorRow);
    if (screenRows_ < height) {
        const std::size_t lower = height - screenRows_;
        const std::size_t pushed = lower > below ? lower - below : 0;
        return restorable_ + std::min(pushed, kMany - restorable_);
    }
    const bool rewraps = columns != columns_ && resizes_ != Resizes::keep;
    if (place.row <= 1 || place.row > screenRows_ || (rewraps && resizes_ != Resizes::rewrap)) {
        return restorable_;  // how many came back is not known: as many as it had room for
    }
    std::size_t empty = 0;
    const std::size_t until = cellsLeftAfterResize(empty);
    std::size_t lineBelow = 0;  // the line's rows below the cursor's
    if (rewraps) {
        Rewrapped rewrapped = rewrappedCursor(drawnParts(), columns_, drawn_, columns, joined_);
        if (place.column == columns + 1 && rewrapped.column == 0 && rewrapped.rowsAbove > 0) {
            --rewrapped.rowsAbove;
        }
        const std::size_t rows =
            rowsOf(rewrappedAbove(drawnParts(), columns_, drawn_, columns,
                                  static_cast<std::size_t>(-1), joined_, until),
                   columns);
        lineBelow = rows > rewrapped.rowsAbove ? rows - 1 - rewrapped.rowsAbove : 0;
    } else {
        lineBelow = below > empty ? below - empty : 0;
    }
    const std::size_t taller = screenRows_ - height;
    if (screenRows_ - place.row > lineBelow + empty) {
        return 0;
    }
    return restorable_ - std::min(restorable_, taller);
}

// A terminal that keeps the cursor's row when narrowed (tmux) pushes the rows above into its
// history, though the screen has room below: the line would then show only its rows from the
// cursor's on. Where it fits below the screen's top row, it is drawn whole from the next row
// instead; the top row, which goes on from the rows pushed, is filled with spaces, which keeps it
// joined to them (tmux parts a row from its neighbours only when it is erased from its start, as
// the row below then is) and makes its cells known (an erase from its middle would leave blanks
// that tmux still counts), so that what was pushed stays a line of its own, with the spaces, not
// joined to the new drawing when it comes back. What it holds is kept, to be erased once it is
// back on the screen. A line exactly as tall as the screen
// scrolls that row above the top as it is drawn.
bool Display::startBelowPushedRows(std::string& out, std::size_t columns, std::size_t up,
                                   std::size_t staleRows, CursorPlace place)
{
    if (place.row == 0 || up + staleRows <= place.row - 1 || screenRows_ == 0) {
        return false;
    }
    const Extent wrapped = extentOf(drawnParts(), columns, drawnText_.size());
    if (wrapped.endRow + 1 > screenRows_) {
        return false;
    }
    // What stays above the screen is of the earlier drawings, and of this one where it reaches.
    const std::size_t pushed = up + staleRows - (place.row - 1);
    if (resizes_ == Resizes::keep) {
        keepRows(pushed + 1, columns);  // and the top row
    } else if (resizes_ != Resizes::rewrap) {
        stale_.clear();
    } else {
        keepPushed(columns, pushed, staleRows);
        if (pushed == staleRows && stale_.back() != 0) {
            stale_.push_back(0);  // the top row is the line's first, a line of its own
        }
    }
    if (resizes_ != Resizes::keep) {
        stale_.insert(stale_.end(), columns, 1);  // the spaces that the top row keeps
    }
    out += '\r';
    appendNumbered(out, place.row - 1, 'A');
    out.append(columns, ' ');
    out += "\r\n";
    top_ = 1;
    hidden_ = 0;
    row_ = 0;
    column_ = 0;
    atTop_ = false;
    drawn_ = Extent{};
    return true;
}
