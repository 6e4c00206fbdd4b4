// width: the columns and rows a line takes at a terminal, as the line editor draws it.
#pragma once

#include <cstddef>
#include <string_view>

// Text is UTF-8, read a character at a time (never widened whole: a line can be very long); a byte
// that is not UTF-8 takes a column.

// The row, counted from the first, that the cursor is on after text is drawn from the start of a
// row on a terminal of the given width: control characters as ^X, tabs to the next stop, and a
// wide letter that does not fit at the end of a row drawn at the start of the next.
std::size_t cursorRow(std::string_view text, std::size_t columns);

// The row the cursor is on after text, drawn from the start of a row at the width drawnColumns,
// once a terminal that rewraps its lines has rewrapped it to the width columns. A row that a wide
// letter did not fit at the end of was ended by the line editor, and the terminal keeps its end
// as a line's end; a row that text filled goes on into the next, and is rewrapped with it.
std::size_t cursorRowRewrapped(std::string_view text, std::size_t drawnColumns,
                               std::size_t columns);
