#include "display.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "display_codes.h"
#include "terminal.h"

namespace {

constexpr std::string_view kPlain = "\033[m";
constexpr std::string_view kEraseBelow = "\033[J";
constexpr std::string_view kEraseRow = "\033[K";

std::string_view lookOn(Look look, Shade shade)
{
    if (look == Look::faint) {
        return shade == Shade::colour ? "\033[2;90m" : "\033[2m";
    }
    return shade == Shade::colour ? "\033[4;31m" : "\033[4m";
}

// What is written at once: a redraw of an ordinary line is one write, the first drawing of a line
// of megabytes is written in pieces of about this size.
constexpr std::size_t kPiece = std::size_t{1} << 16;

}  // namespace

// A frame is drawn in three steps: the new line laid out (layout.h) to know where its text ends
// and where the cursor goes, the first cell that differs from what is on the screen found, and
// from there the rest written: the cursor goes there, everything below is erased and the rest is
// written, all in one write (pieces of 64 KiB for a line longer than that). At the screen's top
// corner the screen is not erased below at once: an erase from there is of the whole screen,
// which tmux takes for a clear and scrolls into its history, the rows of the line with it; the
// rows below the top row are erased from the next row's start (where the screen's height is
// known), and the top row alone or, when the line goes on into it from above the screen, it is
// written over, erased where the new drawing leaves it, as what follows is at the end. A row that
// the text fills to its end is left by the terminal's own wrap when more follows, and by a line end
// when the text ends there, so that the cursor is never left past a row's last column; a wide glyph
// that does not fit at a row's end is put on the next row after a line end too, as the terminal
// would. A redraw that would start at a row's start writes the cell before it again, so that the
// row above ends as the new drawing ends it (wrapped into the next, or ended by a line end) and
// keeps nothing of the old one after that cell. Nothing of the line is held but its text: the
// layouts are made again from it.
void Display::draw(const Frame& frame, int columnsGiven, CursorPlace place, std::size_t screenRows)
{
    const std::size_t columns = columnsGiven > 0 ? static_cast<std::size_t>(columnsGiven) : 80;
    std::string out;
    screenRows_ = screenRows;
    // A change of height moves rows between the screen and the history above it as a change of
    // width does, without wrapping them again: the cursor's place tells where the line went.
    const bool resized =
        !fresh_ && columns_ != 0 &&
        (columns != columns_ || (screenRows > 0 && drawnRows_ > 0 && screenRows != drawnRows_));
    if (resized) {
        startAfterResize(out, columns, place);
    }
    if (fresh_) {
        restorable_ = cleared_ ? 0 : kMany;
        startFresh(out, place);
    }
    const bool shaded = frame.shade != Shade::none;
    const LineParts parts{frame.prompt, frame.text, shaded ? frame.hint : std::string_view(),
                          shaded ? frame.markFrom : std::string_view::npos};
    const Extent now = extentOf(parts, columns, frame.cursor);
    std::size_t first = firstDifference(parts, columns);
    bool anew = false;
    const std::size_t last = showWindow(out, parts, columns, now, resized, first, anew);
    const std::size_t from =
        anew ? first : joinedStart(parts, columns, fromRowStart(parts, columns, first, now));
    const std::ptrdiff_t topShown = top_;
    if (resized || anew || first < now.cells || first < drawn_.cells) {
        write(out, frame, parts, columns, from, now, anew, last);
    }
    moveTo(out, now.cursorRow, now.cursorColumn);
    send(out);
    scrolledAbove(topShown);
    // A copy that must grow is let go first: the line is not held twice, nor in room for two.
    if (drawnText_.capacity() < parts.text.size()) {
        std::string().swap(drawnText_);
    }
    drawnPrompt_.assign(parts.prompt);
    drawnText_.assign(parts.text);
    drawnHint_.assign(parts.hint);
    drawnMarkFrom_ = parts.markFrom;
    drawnShade_ = frame.shade;
    drawn_ = now;
    columns_ = columns;
    drawnRows_ = screenRows;
    atTop_ = false;
    partTop_ = false;
}

void Display::startFresh(std::string& out, CursorPlace place)
{
    out += atTop_ ? "" : "\r";
    // On the cursor's row, where it is told; else at most at the screen's bottom row (rows written
    // below it scroll it up).
    const bool told = place.row > 0 && place.row <= screenRows_;
    const std::size_t row = told ? place.row : screenRows_;
    top_ = atTop_ || screenRows_ == 0 ? 0 : signedRows(row) - 1;
    startGuessed_ = !atTop_ && !told && screenRows_ > 0;
    drawn_ = Extent{};
    row_ = 0;
    column_ = 0;
    fresh_ = false;
}

// Where a redraw from the cell first starts instead: from the start of its row where the row
// drawn reached further than the new one does. An erase from the row's middle leaves the cells
// after it blank but still counted (tmux), so that a resize would wrap them as letters; only one
// from the row's start lets them go.
std::size_t Display::fromRowStart(const LineParts& parts, std::size_t columns, std::size_t first,
                                  const Extent& now) const
{
    if (first == 0 || drawn_.cells == 0) {
        return first;
    }
    Layout layout(parts, columns);
    Cell cell;
    std::size_t row = now.endRow;
    std::size_t column = now.endColumn;
    for (std::size_t k = 0; layout.next(cell); ++k) {
        if (k == first) {
            row = cell.row;
            column = cell.column;
            break;
        }
    }
    Layout again(parts, columns);
    std::size_t start = 0;  // the first cell of the row
    std::size_t reach = 0;  // where the new drawing ends the row
    bool more = false;
    while ((more = again.next(cell)) && cell.row <= row) {
        start += cell.row < row ? 1 : 0;
        reach = cell.row == row ? cell.column + cell.width : reach;
    }
    if (column == 0 || (more && !cell.movedDown) || reach >= columns) {
        return first;
    }
    Layout was(drawnParts(), columns_);
    std::size_t reached = 0;
    while (was.next(cell) && cell.row <= row + 1) {
        if (cell.row == row) {
            reached = cell.column + cell.width;
        } else if (cell.row == row + 1 && !cell.movedDown) {
            reached = columns;  // the row drawn went on into the next
        }
    }
    return reached > reach ? start : first;
}

// Where a redraw from the cell first starts so that the erase before it parts no rows that the
// new drawing joins: one that starts a row writes the cell before it again (write), for the
// terminal's wrap to join the row above to it, and where that cell starts a row of its own (a
// wide letter filling a row of two columns, a row of one), the erase at it would part the rows
// above, so the redraw starts before the run of such cells.
std::size_t Display::joinedStart(const LineParts& parts, std::size_t columns,
                                 std::size_t first) const
{
    Layout layout(parts, columns);
    Cell cell;
    std::size_t run = 0;  // the cells up to here that each start a row the row above wraps into
    for (std::size_t k = 0; k < first && layout.next(cell); ++k) {
        run = cell.column == 0 && cell.row > 0 && !cell.movedDown ? run + 1 : 0;
    }
    const bool rowStart = layout.next(cell) ? cell.column == 0 && cell.row > 0 : run > 0;
    return rowStart && run > 0 && run < first ? first - run : first;
}

// The cells that are drawn already and stay as they are: the new line and the one drawn laid out
// side by side to the first that differs.
std::size_t Display::firstDifference(const LineParts& parts, std::size_t columns) const
{
    if (drawn_.cells == 0) {
        return 0;
    }
    Layout now(parts, columns);
    Layout was(drawnParts(), columns_);
    Cell cell;
    Cell old;
    std::size_t first = 0;
    while (now.next(cell) && was.next(old) && cell == old) {
        ++first;
    }
    return first;
}

// Erases what an earlier drawing left from row r, column c on, where the rest of the line is
// written; whether all of it is erased so, or what follows must erase each row it leaves. Above
// the line's rows on screen is the screen's top when some are hidden. An erase below from the top
// corner would put the whole screen into the history (tmux): there the rows below the top row are
// erased from the next row's start, and the top row alone, or, when it goes on from rows of the
// line above the screen, written over, so that it stays joined to them. A screen just cleared has
// nothing to erase.
bool Display::eraseFrom(std::string& out, std::size_t r, std::size_t c)
{
    if (std::exchange(cleared_, false)) {
        return true;
    }
    const bool atCorner = (atTop_ || top_ <= 0) && r == hidden_ && c == 0;
    const bool belowErased = !atCorner || screenRows_ > 1;
    const bool parted = hidden_ == 0 || partTop_;
    if (!atCorner) {
        out += kEraseBelow;
    } else {
        out += parted ? kEraseRow : "";
        out += belowErased ? "\033[B\033[J\033[A" : "";
    }
    return !atCorner || (belowErased && parted);
}

// Writes the line from its cell first (from the one before it when first starts a row, and from
// the screen's top row when first is above it) to its end, and erases what is left of the old one.
void Display::write(std::string& out, const Frame& frame, const LineParts& parts,
                    std::size_t columns, std::size_t first, const Extent& now, bool anew,
                    std::size_t last)
{
    Layout from(parts, columns);
    Cell cell;
    Cell held;  // the cell first, while the one before it is written again
    bool holding = false;
    bool have = from.next(cell);
    for (std::size_t k = 0; have && k < first; ++k) {
        held = cell;
        have = from.next(cell);
    }
    const bool rowStart =
        have ? cell.column == 0 && cell.row > 0 : now.endColumn == 0 && now.endRow > 0;
    const bool rejoin = !anew && first > 0 && first <= now.textCells && rowStart;
    if (rejoin) {
        --first;
        std::swap(cell, held);
        holding = have;
        have = true;
    }
    const bool beforeShown = !rejoin || cell.row >= hidden_;
    const auto step = [&] {
        if (holding) {
            cell = held;
            holding = false;
            return true;
        }
        return from.next(cell);
    };
    while (have && cell.row < hidden_) {
        ++first;
        have = step();
    }
    if (!beforeShown) {
        keepParted(columns, first, have ? cell.row : now.endRow);
    }
    const std::size_t r = have ? cell.row : now.endRow;
    const std::size_t c = have ? cell.column : now.endColumn;
    if (r > last) {
        return;  // what changed is below the rows shown
    }
    moveTo(out, r, c);
    const bool erased = eraseFrom(out, r, c);
    const bool written = have;
    std::size_t lastRow = 0;
    std::size_t lastEnd = 0;
    Look look = Look::plain;
    for (std::size_t k = first; have && cell.row <= last; ++k, have = step()) {
        if (k > first && k < now.textCells && cell.movedDown) {
            out += erased ? "" : kEraseRow;
            out += "\r\n";
        }
        if (cell.look != look) {
            out += look != Look::plain ? kPlain : "";
            out += cell.look != Look::plain ? lookOn(cell.look, frame.shade) : "";
            look = cell.look;
        }
        out += cell.bytes;
        if (k + 1 == now.textCells && now.endColumn == 0 && now.endRow > 0 && cell.row < last) {
            out += look != Look::plain ? kPlain : "";
            look = Look::plain;
            out += "\r\n";
        }
        lastRow = cell.row;
        lastEnd = cell.column + cell.width;
        if (out.size() >= kPiece) {
            send(out);
            out.clear();
        }
    }
    out += look != Look::plain ? kPlain : "";
    // Stopped at the last row shown, the line going on below it: with more cells, or with the
    // row its cursor goes to after a text that filled the last row shown.
    const bool cut = have || now.endRow > last;
    if (cut) {
        // Nothing is written past the bottom row's last cell, so that the screen does not scroll.
        out += lastEnd < columns ? (erased ? "" : kEraseRow) : "\r";
        lastEnd = lastEnd < columns ? lastEnd : 0;
    } else {
        out += erased ? "" : kEraseBelow;
    }
    if (written) {
        wrote(now, cut, lastRow, lastEnd);
    }
}

// Where a write leaves the cursor: after the text, or after the hint or the last row shown, on
// the cell given.
void Display::wrote(const Extent& now, bool cut, std::size_t lastRow, std::size_t lastEnd)
{
    const bool hinted = now.cells > now.textCells;
    row_ = hinted || cut ? lastRow : now.endRow;
    column_ = hinted || cut ? lastEnd : now.endColumn;
    reached();
}

LineParts Display::drawnParts() const
{
    return LineParts{drawnPrompt_, drawnText_, drawnHint_, drawnMarkFrom_};
}

void Display::forget()
{
    drawn_ = Extent{};
    // A line of megabytes is let go with it; an ordinary one keeps its room for the next.
    for (std::string* kept : {&drawnPrompt_, &drawnText_, &drawnHint_}) {
        kept->clear();
        if (kept->capacity() > kPiece) {
            kept->shrink_to_fit();
        }
    }
    columns_ = 0;
    hidden_ = 0;
    joined_ = 0;
    joinedRow_ = 0;
    anew_ = false;
    startGuessed_ = false;
    asked_.open = false;
    stale_.clear();
    fresh_ = true;
    cleared_ = false;
}

void Display::clearScreen()
{
    send("\033[H\033[2J");
    forget();
    atTop_ = true;
    cleared_ = true;
}

void Display::showBelow(std::string_view text)
{
    std::string out;
    showEnd(out);
    moveTo(out, drawn_.endRow, drawn_.endColumn);
    out += kEraseBelow;
    if (drawn_.endColumn > 0 || drawn_.endRow == 0) {
        out += "\r\n";
    }
    out += text;
    send(out);
    forget();
}

void Display::finish(std::string_view marker, bool newline)
{
    std::string out;
    const bool drawn = drawn_.cells > 0;
    if (drawn) {
        showEnd(out);
        moveTo(out, drawn_.endRow, drawn_.endColumn);
        out += kEraseBelow;
    }
    out += marker;
    if (newline && (!marker.empty() || drawn_.endColumn > 0 || drawn_.endRow == 0 || !drawn)) {
        out += "\r\n";
    }
    send(out);
    forget();
}

// Moves the cursor within what is drawn, never above the screen's top: along its row, or up or
// down to the row's start and then right. A row below the screen's bottom (the row after a text
// that fills a tall line's last row shown) is reached by line ends from the bottom row, which
// scroll the screen as the terminal's own wrap would.
void Display::moveTo(std::string& out, std::size_t row, std::size_t column)
{
    if (row < hidden_) {
        row = hidden_;
        column = 0;
    }
    const std::ptrdiff_t bottom = signedRows(screenRows_) - 1 - top_;  // the line's row there
    const std::size_t scrolled =
        screenRows_ > 0 && bottom >= 0 && signedRows(row) > bottom && row > row_
            ? row - std::max(row_, static_cast<std::size_t>(bottom))
            : 0;
    if (row == row_) {
        if (column < column_) {
            appendNumbered(out, column_ - column, 'D');
        } else {
            appendNumbered(out, column - column_, 'C');
        }
    } else {
        const std::size_t down = row > row_ ? row - row_ - scrolled : 0;
        appendNumbered(out, row_ > row ? row_ - row : down, row_ > row ? 'A' : 'B');
        for (std::size_t k = 0; k < scrolled; ++k) {
            out += '\n';
        }
        out += '\r';
        appendNumbered(out, column, 'C');
    }
    row_ = row;
    column_ = column;
    if (scrolled > 0) {
        reached();
    }
}

// The rows written to the lowest the cursor has been on: past the screen's bottom row the screen
// scrolled, and the line's first rows went above its top.
void Display::reached()
{
    if (screenRows_ == 0) {
        return;
    }
    asked_.lowest = std::max(asked_.lowest, row_);
    const auto lowest = signedRows(screenRows_) - 1 - signedRows(row_);
    top_ = lowest < top_ ? lowest : top_;
    hidden_ = top_ < 0 ? static_cast<std::size_t>(-top_) : 0;
}

void Display::send(const std::string& bytes) const
{
    if (output_ != nullptr) {
        output_->append(bytes);
        return;
    }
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
