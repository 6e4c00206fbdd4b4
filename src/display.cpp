#include "display.h"

#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <utility>

#include "terminal.h"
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

// What a line is drawn from: the prompt, the typed text marked from the byte markFrom on, and the
// hint (empty when none is drawn).
struct Parts {
    std::string_view prompt;
    std::string_view text;
    std::string_view hint;
    std::size_t markFrom = std::string_view::npos;
};

// A letter, or a run of cells, as drawn: its bytes, its width, whether a wide letter that did not
// fit at a row's end moved it to the next row, its attribute, where it is, and the byte of its
// part it starts at.
struct Cell {
    std::string bytes;
    std::size_t width = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t start = 0;
    int part = 0;  // 0 the prompt, 1 the text, 2 the hint
    bool movedDown = false;
    char attribute = 0;  // 0 plain, 'h' hint, 'm' marked
    bool operator==(const Cell& other) const
    {
        return bytes == other.bytes && attribute == other.attribute;
    }
};

// The columns a letter that is not a control character takes: 0 for a mark drawn on the letter
// before it, -1 for one that is not printable. Every letter of ASCII takes one, which is the most
// of a long pasted line: it is known without asking.
int widthOf(long code)
{
    return code < 0x7f ? 1 : wcwidth(static_cast<wchar_t>(code));
}

// The letter at a byte of text; ASCII, the most of a long pasted line, is read at once.
Utf8 letterAt(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte < 0x80 ? Utf8{byte, 1} : decodeUtf8(text.substr(at), false);
}

bool isControl(long code)
{
    return code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0);
}

// The cells of a line, one at a time, laid out on a terminal of the given width. A letter and the
// marks of no width that follow it are one cell (a mark with no letter of its part before it has a
// space of its own); a control character is drawn as ^X, a tab as spaces to the next stop (one
// space in the hint), and bytes that are not UTF-8 are not drawn. The hint is laid out after the
// text on its last row, and cut where it would reach the row's last column. Nothing is held but
// where it is: a copy of a layout goes on from where the original was.
class Layout {
public:
    Layout(const Parts& parts, std::size_t columns) : parts_(parts), columns_(columns) {}

    // Lays out the next cell in cell; false when there is none.
    bool next(Cell& cell)
    {
        while (part_ < 3) {
            const std::string_view text = source();
            if (at_ >= text.size()) {
                if (part_ == 1) {
                    textCells_ = cells_;
                    endRow_ = row_;
                    endColumn_ = column_;
                }
                ++part_;
                at_ = 0;
                continue;
            }
            const Utf8 c = letterAt(text, at_);
            const std::size_t length = c.length > 0 ? c.length : 1;
            if (c.code < 0) {
                at_ += length;
                continue;
            }
            cell.start = at_;
            cell.part = part_;
            cell.attribute = attributeAt(at_);
            const std::string_view bytes = text.substr(at_, length);
            at_ += length;
            if (c.code == '\t') {
                if (part_ == 2) {
                    cell.bytes.assign(1, ' ');
                    cell.width = 1;
                } else {
                    const std::size_t stop = 8 - column_ % 8;
                    cell.width = stop < columns_ - column_ ? stop : columns_ - column_;
                    cell.bytes.assign(cell.width, ' ');
                }
            } else {
                if (c.code < 0x20 || c.code == 0x7f) {
                    cell.bytes = {'^', static_cast<char>(c.code ^ 0x40)};
                    cell.width = 2;
                } else if (c.code >= 0x80 && c.code < 0xa0) {
                    cell.bytes = {'^',
                                  static_cast<char>(c.code - 0x40)};  // never a C1 control sent
                    cell.width = 2;
                } else {
                    // A mark with no letter before it is drawn on a space.
                    const int width = widthOf(c.code);
                    cell.bytes.assign(width == 0 ? 1 : 0, ' ');
                    cell.bytes.append(bytes.data(), bytes.size());
                    cell.width = width > 0 ? static_cast<std::size_t>(width) : 1;
                }
                takeMarks(text, cell);
            }
            if (!place(cell)) {
                part_ = 3;
                return false;
            }
            ++cells_;
            return true;
        }
        return false;
    }

    // Known once the text is laid out: its cells with the prompt's, and where it ends.
    std::size_t textCells() const { return textCells_; }
    std::size_t endRow() const { return endRow_; }
    std::size_t endColumn() const { return endColumn_; }

private:
    std::string_view source() const
    {
        return part_ == 0 ? parts_.prompt : part_ == 1 ? parts_.text : parts_.hint;
    }

    char attributeAt(std::size_t at) const
    {
        if (part_ == 2) {
            return kHint;
        }
        return part_ == 1 && at >= parts_.markFrom ? kMarked : char{0};
    }

    // The marks of no width after the cell's letter, of its attribute, go with it; bytes that are
    // not UTF-8 between them are passed over.
    void takeMarks(std::string_view text, Cell& cell)
    {
        while (at_ < text.size()) {
            const Utf8 c = letterAt(text, at_);
            const std::size_t length = c.length > 0 ? c.length : 1;
            if (c.code >= 0) {
                if (c.code == '\t' || isControl(c.code) || widthOf(c.code) != 0 ||
                    attributeAt(at_) != cell.attribute) {
                    return;
                }
                cell.bytes.append(text.substr(at_, length));
            }
            at_ += length;
        }
    }

    // Puts the cell at the next place, as the terminal would; false for a hint's cell that does not
    // fit, since the row's last column stays free: the cursor is never left waiting to wrap.
    bool place(Cell& cell)
    {
        if (part_ == 2) {
            if (column_ + cell.width >= columns_) {
                return false;
            }
            cell.movedDown = false;
            cell.row = row_;
            cell.column = column_;
            column_ += cell.width;
            return true;
        }
        cell.movedDown = column_ > 0 && column_ + cell.width > columns_;
        if (cell.movedDown) {
            ++row_;
            column_ = 0;
        }
        cell.row = row_;
        cell.column = column_;
        column_ += cell.width;
        if (column_ >= columns_) {
            ++row_;
            column_ = 0;
        }
        return true;
    }

    Parts parts_;
    std::size_t columns_;
    int part_ = 0;
    std::size_t at_ = 0;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::size_t cells_ = 0;
    std::size_t textCells_ = 0;
    std::size_t endRow_ = 0;
    std::size_t endColumn_ = 0;
};

// What is written at once: a redraw of an ordinary line is one write, the first drawing of a line
// of megabytes is written in pieces of about this size.
constexpr std::size_t kPiece = std::size_t{1} << 16;

}  // namespace

// A frame is drawn from the first cell that differs from what is on the screen: the cursor goes
// there, everything below is erased, the rest is written, and what follows it erased again, all
// in one write (pieces of 64 KiB for a line longer than that). At the screen's top corner nothing
// is erased first: an erase from there is of the whole screen, which tmux takes for a clear and
// scrolls into its history, the rows of the line with it; what was drawn is written over. A row
// that the text fills to its end is left by the terminal's own wrap when more follows, and by a
// line end when the text ends there, so that the cursor is never left past a row's last column; a
// wide letter that does not fit at a row's end is put on the next row after a line end too, as the
// terminal would. A redraw that would start at a row's start writes the letter before it again,
// so that the row above ends as the new drawing ends it (wrapped into the next, or ended by a line
// end) and keeps nothing of the old one after that letter. What was drawn is kept, so that
// a resize finds the rows the terminal rewrapped the line into.
void Display::draw(const Frame& frame, int columnsGiven, std::size_t screenRow,
                   std::size_t screenRows)
{
    const std::size_t columns = columnsGiven > 0 ? static_cast<std::size_t>(columnsGiven) : 80;
    std::string out;
    const auto signedRows = [](std::size_t n) { return static_cast<std::ptrdiff_t>(n); };
    screenRows_ = screenRows;
    const bool rewrapped = !fresh_ && columns_ != 0 && columns != columns_;
    if (rewrapped) {
        const std::size_t up = rowsAboveRewrapped(columns);
        // Without the cursor's row the screen's height bounds what is above it.
        const std::size_t above = screenRow > 0    ? screenRow - 1
                                  : screenRows > 0 ? screenRows - 1
                                                   : up;
        const std::size_t reachable = above < up ? above : up;
        top_ = signedRows(above) - signedRows(up);
        out += '\r';
        appendNumbered(out, reachable, 'A');
        drawnCells_ = 0;
        hidden_ = up - reachable;
        row_ = hidden_;
        column_ = 0;
        atTop_ = screenRow > 0 && reachable == screenRow - 1;
    }
    if (fresh_) {
        out += atTop_ ? "" : "\r";
        // At most at the screen's bottom row; rows written below it scroll it up.
        top_ = atTop_ || screenRows == 0 ? 0 : signedRows(screenRows) - 1;
        drawnCells_ = 0;
        row_ = 0;
        column_ = 0;
        fresh_ = false;
    }
    const bool shaded = frame.shade != Shade::none;
    constexpr std::size_t none = std::string_view::npos;
    const Parts parts{frame.prompt, frame.text, shaded ? frame.hint : std::string_view(),
                      shaded ? frame.markFrom : none};

    // The cells that are drawn already are passed over, the new line laid out to its end to know
    // where its text ends and where the cursor goes, and then laid out again from the first cell
    // that differs as it is written: nothing of the line is held but its text.
    Layout now(parts, columns);
    Layout was(Parts{drawnPrompt_, drawnText_, drawnHint_, drawnMarkFrom_}, columns_);
    Layout beforeFirst = now;  // the layout before the cell first, and before the one before it
    Layout beforePrevious = now;
    Cell cell;
    Cell old;
    std::size_t first = 0;
    std::size_t cursorCell = none;
    std::size_t cursorRow = 0;
    std::size_t cursorColumn = 0;
    const auto atCursor = [&](const Cell& c, std::size_t k) {
        if (cursorCell == none && c.part == 1 && c.start >= frame.cursor) {
            cursorCell = k;
            cursorRow = c.row;
            cursorColumn = c.column;
        }
    };
    bool haveNew = now.next(cell);
    bool haveOld = drawnCells_ > 0 && was.next(old);
    while (haveNew && haveOld && cell == old) {
        atCursor(cell, first);
        beforePrevious = beforeFirst;
        beforeFirst = now;
        ++first;
        haveNew = now.next(cell);
        haveOld = was.next(old);
    }
    bool differs = haveNew || haveOld;
    std::size_t firstRow = 0;
    std::size_t firstColumn = 0;
    std::size_t cells = first;
    if (haveNew) {
        firstRow = cell.row;
        firstColumn = cell.column;
        do {
            atCursor(cell, cells);
            ++cells;
        } while (now.next(cell));
    }
    const std::size_t textCells = now.textCells();
    const std::size_t endRow = now.endRow();
    const std::size_t endColumn = now.endColumn();
    if (!haveNew) {
        firstRow = endRow;
        firstColumn = endColumn;
    }
    if (cursorCell == none || cursorCell >= textCells) {
        cursorCell = textCells;
        cursorRow = endRow;
        cursorColumn = endColumn;
    }

    // A line that shrinks to fit the screen while its start is in the history above the screen is
    // drawn anew from the screen's top corner, where its start now is.
    if (screenRows > 0 && hidden_ > 0 && !rewrapped && endRow < screenRows && endRow < endRow_) {
        moveTo(out, hidden_, 0);
        row_ = 0;
        column_ = 0;
        hidden_ = 0;
        top_ = 0;
        atTop_ = true;
        first = 0;
        beforeFirst = Layout(parts, columns);
        differs = true;
    }
    if (differs) {
        Layout from = beforeFirst;
        if (first > 0 && first <= textCells && firstColumn == 0 && firstRow > 0) {
            --first;
            from = beforePrevious;
        }
        bool have = from.next(cell);
        while (have && cell.row < hidden_) {
            ++first;
            have = from.next(cell);
        }
        const std::size_t r = have ? cell.row : endRow;
        const std::size_t c = have ? cell.column : endColumn;
        moveTo(out, r, c);
        // Above the line's rows on screen is the screen's top when some are hidden.
        if (!(atTop_ || hidden_ > 0) || r != hidden_ || c != 0) {
            out += kEraseBelow;
        }
        const bool written = have;
        std::size_t lastRow = 0;
        std::size_t lastEnd = 0;
        char attribute = 0;
        for (std::size_t k = first; have; ++k, have = from.next(cell)) {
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
            lastRow = cell.row;
            lastEnd = cell.column + cell.width;
            if (out.size() >= kPiece) {
                send(out);
                out.clear();
            }
        }
        if (attribute != 0) {
            out += kPlain;
        }
        out += kEraseBelow;
        if (written) {
            row_ = cells == textCells ? endRow : lastRow;
            column_ = cells == textCells ? endColumn : lastEnd;
            reached();
        }
    }
    moveTo(out, cursorRow, cursorColumn);
    send(out);
    // A copy that must grow is let go first: the line is not held twice, nor in room for two.
    if (drawnText_.capacity() < parts.text.size()) {
        std::string().swap(drawnText_);
    }
    drawnPrompt_.assign(parts.prompt);
    drawnText_.assign(parts.text);
    drawnHint_.assign(parts.hint);
    drawnMarkFrom_ = parts.markFrom;
    drawnCells_ = cells;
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
    drawnCells_ = 0;
    textCells_ = 0;
    // A line of megabytes is let go with it; an ordinary one keeps its room for the next.
    for (std::string* kept : {&drawnPrompt_, &drawnText_, &drawnHint_}) {
        kept->clear();
        if (kept->capacity() > kPiece) {
            kept->shrink_to_fit();
        }
    }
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
    if (drawnCells_ > 0) {
        moveTo(out, endRow_, endColumn_);
        out += kEraseBelow;
    }
    out += marker;
    if (newline && (!marker.empty() || endColumn_ > 0 || endRow_ == 0 || drawnCells_ == 0)) {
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
    Layout drawn(Parts{drawnPrompt_, drawnText_, drawnHint_, drawnMarkFrom_}, columns_);
    Cell cell;
    for (std::size_t k = 0; k < cursorCell_ && drawn.next(cell); ++k) {
        if (cell.movedDown) {
            lineEnds();
        }
        advance(row, column, cell.width, columns);
    }
    if (cursorCell_ < textCells_ ? drawn.next(cell) && cell.movedDown
                                 : endColumn_ == 0 && endRow_ > 0) {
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

// The rows written to the lowest the cursor has been on: past the screen's bottom row the screen
// scrolled, and the line's first rows went above its top.
void Display::reached()
{
    if (screenRows_ == 0) {
        return;
    }
    const auto lowest =
        static_cast<std::ptrdiff_t>(screenRows_) - 1 - static_cast<std::ptrdiff_t>(row_);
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
