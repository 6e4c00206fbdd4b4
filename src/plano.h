// plano: the 25 by 80 character canvas and the text rendering of the world.
#pragma once

#include <iosfwd>

#include "rectangle.h"
#include "text.h"

// The canvas holds PLANO_HEIGHT rows of PLANO_WIDTH one-byte cells, row after row, with no
// terminator. Canvas row 0 shows world row 24; the floor is the last row.
constexpr int PLANO_CELLS = PLANO_WIDTH * PLANO_HEIGHT;

// Sets every cell of the canvas to a space.
void startPlano(char canvas[]);

// Draws every rectangle in list order onto a cleared canvas, 'X' borders and 'O' interiors, a
// later rectangle overwriting an earlier one cell by cell, then prints the 25 rows, each of 80
// characters and a newline, in one write to out.
void printPlano(const Rectangle* const rectangles[], int rectangleCount, char canvas[],
                OutBuf& out);
