#include "layout.h"

#include "letters.h"

namespace {

constexpr int kPastHint = 3;

bool isControl(long code)
{
    return code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0);
}

// Puts a cell of the given width at (row, column) on a terminal of the given width: a wide glyph
// that does not fit at the row's end goes to the next.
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

// Puts a cell at (row, column) as advance does, a run of characters of one column one at a time.
void advanceOver(std::size_t& row, std::size_t& column, const Cell& cell, std::size_t columns)
{
    for (std::size_t k = 0; k < (cell.narrow ? cell.width : 1); ++k) {
        advance(row, column, cell.narrow ? 1 : cell.width, columns);
    }
}

// Whether the cell, put at column, starts on the next row.
bool goesDown(std::size_t column, const Cell& cell, std::size_t columns)
{
    return !cell.narrow && column > 0 && column + cell.width > columns;
}

// The rows that cells laid out up to (row, column) take: a full last row does not start another.
std::size_t rowsTaken(std::size_t row, std::size_t column)
{
    return row + (column > 0 || row == 0 ? 1 : 0);
}

// Cells of known widths as a terminal rewraps them to its width, a width of 0 ending one of its
// lines: the rows of the lines ended so far, and the place reached in the line going on.
struct Rewrap {
    std::size_t columns;
    std::size_t rows = 0;
    std::size_t r = 0;
    std::size_t c = 0;

    void endLine()
    {
        rows += rowsTaken(r, c);
        r = 0;
        c = 0;
    }
    void step(std::size_t width)
    {
        if (width == 0) {
            endLine();
        } else {
            advance(r, c, width, columns);
        }
    }
};

}  // namespace

bool Layout::next(Cell& cell)
{
    if (!held_.empty()) {
        cell.bytes.swap(held_);
        held_.clear();
        cell.width = 1;
        cell.narrow = true;
        cell.start = heldStart_;
        cell.part = static_cast<Part>(part_);
        cell.look = lookAt(heldStart_);
        place(cell);
        ++cells_;
        return true;
    }
    while (part_ < kPastHint) {
        const std::string_view text = source();
        if (at_ >= text.size()) {
            partEnds();
            continue;
        }
        const Glyph glyph = glyphAt(text, at_);
        if (glyph.code < 0) {
            at_ += glyph.length;
            continue;
        }
        cell.start = at_;
        cell.part = static_cast<Part>(part_);
        cell.look = lookAt(at_);
        drawGlyph(text, cell);
        // A control character's ^X that does not fit at the row's end is cut there, as the
        // terminal wraps it: its X begins the next row, a cell of its own, so that a row never
        // starts inside a cell.
        if (cell.narrow && cell.width == 2 && cell.part != Part::hint && column_ + 2 > columns_) {
            held_.assign(cell.bytes, 1);
            heldStart_ = cell.start;
            cell.bytes.resize(1);
            cell.width = 1;
        }
        if (!place(cell)) {
            part_ = kPastHint;
            return false;
        }
        ++cells_;
        return true;
    }
    return false;
}

std::string_view Layout::source() const
{
    return part_ == 0 ? parts_.prompt : part_ == 1 ? parts_.text : parts_.hint;
}

Look Layout::lookAt(std::size_t at) const
{
    if (part_ == static_cast<int>(Part::hint)) {
        return Look::faint;
    }
    return part_ == static_cast<int>(Part::text) && at >= parts_.markFrom ? Look::marked
                                                                          : Look::plain;
}

// The glyph at at_, as it is drawn, up to the mark's start when that falls inside it (what follows
// is drawn on a space of its own); a control character as ^X, with its marks on the X.
void Layout::drawGlyph(std::string_view text, Cell& cell)
{
    const Glyph glyph = glyphAt(text, at_);
    std::size_t length = glyph.length;
    if (part_ == static_cast<int>(Part::text) && parts_.markFrom > at_ &&
        parts_.markFrom < at_ + length) {
        length = parts_.markFrom - at_;
    }
    const std::string_view bytes = text.substr(at_, length);
    at_ += length;
    cell.narrow = glyph.code == '\t' || isControl(glyph.code);
    if (glyph.code == '\t') {
        if (part_ == static_cast<int>(Part::hint)) {
            cell.bytes.assign(1, ' ');
            cell.width = 1;
        } else {
            const std::size_t stop = 8 - column_ % 8;
            cell.width = stop < columns_ - column_ ? stop : columns_ - column_;
            cell.bytes.assign(cell.width, ' ');
        }
        return;
    }
    if (isControl(glyph.code)) {
        const auto code =
            static_cast<char>(glyph.code < 0x80 ? glyph.code ^ 0x40 : glyph.code - 0x40);
        const std::size_t character = glyph.code < 0x80 ? 1 : 2;
        cell.bytes = {'^', code};  // never a control sent
        cell.bytes.append(bytes.substr(character));
        cell.width = 2;
        return;
    }
    // A glyph of no columns with nothing before it is drawn on a space.
    cell.bytes.assign(glyph.width == 0 ? 1 : 0, ' ');
    cell.bytes.append(bytes.data(), bytes.size());
    cell.width = glyph.width > 0 ? glyph.width : 1;
}

// Puts the cell at the next place, as the terminal would; false for a hint's cell that does not
// fit, since the row's last column stays free.
bool Layout::place(Cell& cell)
{
    if (part_ == static_cast<int>(Part::hint)) {
        if (column_ + cell.width >= columns_) {
            return false;
        }
        cell.movedDown = false;
        cell.row = row_;
        cell.column = column_;
        column_ += cell.width;
        return true;
    }
    cell.movedDown = goesDown(column_, cell, columns_);
    cell.row = cell.movedDown ? row_ + 1 : row_;
    cell.column = cell.movedDown ? 0 : column_;
    advanceOver(row_, column_, cell, columns_);
    return true;
}

void Layout::partEnds()
{
    if (part_ == static_cast<int>(Part::text)) {
        textCells_ = cells_;
        endRow_ = row_;
        endColumn_ = column_;
    }
    ++part_;
    at_ = 0;
}

Extent extentOf(const LineParts& parts, std::size_t columns, std::size_t cursor)
{
    Extent extent;
    Layout layout(parts, columns);
    Cell cell;
    bool found = false;
    for (; layout.next(cell); ++extent.cells) {
        if (!found && cell.part == Part::text && cell.start >= cursor) {
            found = true;
            extent.cursorCell = extent.cells;
            extent.cursorRow = cell.row;
            extent.cursorColumn = cell.column;
        }
    }
    extent.textCells = layout.textCells();
    extent.endRow = layout.endRow();
    extent.endColumn = layout.endColumn();
    if (!found || extent.cursorCell >= extent.textCells) {
        extent.cursorCell = extent.textCells;
        extent.cursorRow = extent.endRow;
        extent.cursorColumn = extent.endColumn;
    }
    return extent;
}

// The cells before the cursor are laid out again at the new width, one line of the terminal at a
// time: a line ends where a wide glyph was moved to the next row, and after a text that filled
// its last row (the line end that took the cursor below it).
Rewrapped rewrappedCursor(const LineParts& parts, std::size_t drawnColumns, const Extent& drawn,
                          std::size_t columns, std::size_t from)
{
    std::size_t rows = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    const auto lineEnds = [&] {
        rows += rowsTaken(row, column);
        row = 0;
        column = 0;
    };
    Layout layout(parts, drawnColumns);
    Cell cell;
    for (std::size_t k = 0; k < drawn.cursorCell && layout.next(cell); ++k) {
        if (k < from) {
            continue;
        }
        if (cell.movedDown && k > from) {
            lineEnds();
        }
        advanceOver(row, column, cell, columns);
    }
    if (drawn.cursorCell < drawn.textCells ? layout.next(cell) && cell.movedDown
                                           : drawn.endColumn == 0 && drawn.endRow > 0) {
        lineEnds();
    }
    return {rows + row, column};
}

std::vector<std::size_t> rewrappedAbove(const LineParts& parts, std::size_t drawnColumns,
                                        const Extent& drawn, std::size_t columns, std::size_t row,
                                        std::size_t from, std::size_t until)
{
    std::vector<std::size_t> cells;
    std::size_t rows = 0;  // of the terminal's lines before this one
    std::size_t r = 0;
    std::size_t c = 0;
    Layout layout(parts, drawnColumns);
    Cell cell;
    for (std::size_t k = 0; k < until && layout.next(cell); ++k) {
        if (k < from) {
            continue;
        }
        const bool ended = (cell.movedDown && k > from) ||
                           (k == drawn.textCells && drawn.endColumn == 0 && drawn.endRow > 0);
        if (ended) {
            rows += rowsTaken(r, c);
            r = 0;
            c = 0;
            cells.push_back(0);  // where it ends on the row given, that row is a line of its own
            if (rows >= row) {
                break;
            }
        }
        // A run of characters of one column (a control character's ^X) wraps a character at a
        // time: the row given may start inside it.
        bool reached = false;
        for (std::size_t n = 0; n < (cell.narrow ? cell.width : 1) && !reached; ++n) {
            const std::size_t width = cell.narrow ? 1 : cell.width;
            reached = rows + r + (goesDown(c, cell, columns) ? 1 : 0) >= row;
            if (!reached) {
                cells.push_back(width);
                advance(r, c, width, columns);
            }
        }
        if (reached) {
            break;
        }
    }
    return cells;
}

std::size_t rowsOf(const std::vector<std::size_t>& cells, std::size_t columns)
{
    Rewrap walk{columns};
    for (const std::size_t width : cells) {
        walk.step(width);
    }
    return walk.rows + (cells.empty() ? 0 : rowsTaken(walk.r, walk.c));
}

std::vector<std::size_t> cellsAbove(const std::vector<std::size_t>& cells, std::size_t columns,
                                    std::size_t row)
{
    std::vector<std::size_t> above;
    Rewrap walk{columns};
    for (const std::size_t width : cells) {
        if (width == 0) {
            walk.endLine();
            if (walk.rows >= row) {
                above.push_back(0);
                break;
            }
        } else if (walk.rows + walk.r + (walk.c > 0 && walk.c + width > columns ? 1 : 0) >= row) {
            break;
        } else {
            walk.step(width);
        }
        above.push_back(width);
    }
    return above;
}
