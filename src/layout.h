// layout: the cells a line takes on a terminal of a given width, the prompt, the typed text and
// the hint beside it laid out a glyph (letters.h) at a time as the terminal lays them out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The parts of a line, in the order they are drawn.
enum class Part { prompt, text, hint };

// How a cell is drawn: as typed, faint (the hint), or marked (the text from the mark on).
enum class Look { plain, faint, marked };

// What a line is drawn from: the prompt, the typed text marked from the byte markFrom on, and the
// hint (empty when none is drawn).
struct LineParts {
    std::string_view prompt;
    std::string_view text;
    std::string_view hint;
    std::size_t markFrom = std::string_view::npos;
};

// A glyph, or a run of characters of one column, as drawn: its bytes, its width, where it starts,
// the byte of its part it starts at, and whether a wide glyph that did not fit at a row's end moved
// it to the next row.
struct Cell {
    std::string bytes;
    std::size_t width = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t start = 0;
    Part part = Part::prompt;
    Look look = Look::plain;
    bool movedDown = false;
    // Characters of one column each, width of them (a control character's ^X, a tab's spaces),
    // which the terminal wraps one at a time, not one glyph of width columns.
    bool narrow = false;
    bool operator==(const Cell& other) const { return bytes == other.bytes && look == other.look; }
};

// The cells of a line, one at a time, laid out on a terminal of the given width. A glyph is one
// cell (one of no columns with no glyph of its part before it has a space of its own); a control
// character is drawn as ^X, a tab as spaces to the next stop (one space in the hint), and bytes
// that are not UTF-8 are not drawn. The hint is laid out after the text on its last row, and cut
// where it would reach the row's last column, so that the cursor is never left waiting to wrap.
// Nothing is held but where it is (and the half of a ^X cut at a row's end): a copy of a layout
// goes on from where the original was.
class Layout {
public:
    Layout(const LineParts& parts, std::size_t columns) : parts_(parts), columns_(columns) {}

    // Lays out the next cell in cell; false when there is none.
    bool next(Cell& cell);

    // Known once the text is laid out: its cells with the prompt's, and where it ends.
    std::size_t textCells() const { return textCells_; }
    std::size_t endRow() const { return endRow_; }
    std::size_t endColumn() const { return endColumn_; }

private:
    std::string_view source() const;
    Look lookAt(std::size_t at) const;
    void drawGlyph(std::string_view text, Cell& cell);
    bool place(Cell& cell);
    void partEnds();

    LineParts parts_;
    std::size_t columns_;
    int part_ = 0;  // a Part, or 3 past the hint
    std::size_t at_ = 0;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::size_t cells_ = 0;
    std::size_t textCells_ = 0;
    std::size_t endRow_ = 0;
    std::size_t endColumn_ = 0;
    std::string held_;  // the X of a control character's ^X cut at a row's end, to come next
    std::size_t heldStart_ = 0;
};

// Where a line laid out ends, and where its cursor goes: on the cell of the first letter at or
// after the byte cursor of the text, or after the text.
struct Extent {
    std::size_t cells = 0;      // the prompt's, the text's and the hint's
    std::size_t textCells = 0;  // the prompt's and the text's
    std::size_t endRow = 0;     // after the text's last cell
    std::size_t endColumn = 0;
    std::size_t cursorCell = 0;  // textCells at the end
    std::size_t cursorRow = 0;
    std::size_t cursorColumn = 0;
};
Extent extentOf(const LineParts& parts, std::size_t columns, std::size_t cursor);

// Where the cursor of a line laid out for drawnColumns is once a terminal that wraps its lines
// again has rewrapped them to columns: the rows of the line above it, and its column. The
// terminal's line is taken to start at the cell from, at a row's start.
struct Rewrapped {
    std::size_t rowsAbove = 0;
    std::size_t column = 0;
};
Rewrapped rewrappedCursor(const LineParts& parts, std::size_t drawnColumns, const Extent& drawn,
                          std::size_t columns, std::size_t from = 0);

// The cells of a line laid out for drawnColumns that a terminal rewrapping its rows to columns
// puts above the row given: each cell's width, and 0 where one of the terminal's lines ends; from
// the cell from on, as rewrappedCursor takes it, to the cell until, where what the terminal holds
// of the line ends.
std::vector<std::size_t> rewrappedAbove(const LineParts& parts, std::size_t drawnColumns,
                                        const Extent& drawn, std::size_t columns, std::size_t row,
                                        std::size_t from = 0,
                                        std::size_t until = static_cast<std::size_t>(-1));

// The rows that cells given as rewrappedAbove gives them take on a terminal of the given width,
// and those of them on the rows above the row given.
std::size_t rowsOf(const std::vector<std::size_t>& cells, std::size_t columns);
std::vector<std::size_t> cellsAbove(const std::vector<std::size_t>& cells, std::size_t columns,
                                    std::size_t row);
