#include "plano.h"

#include <cstdint>
#include <cstring>
#include <ostream>

void startPlano(char canvas[])
{
    std::memset(canvas, ' ', PLANO_CELLS);
}

namespace {

// Rows are drawn in a work area whose rows have room for one more block of lanes past the last
// column, so that a block of cells can be read and written whole wherever the rectangle starts.
constexpr int kRowStride = PLANO_WIDTH + LANE_COUNT;
using WorkRows = char[PLANO_HEIGHT][kRowStride];

// Edge rows are all border, and so are the side columns; what is left is interior, so that a
// rectangle one cell wide or high is all border. The rectangle's cells are written a block of
// LANE_COUNT columns at a time, each block blended into the row so that the cells past the
// rectangle keep what they had. The world's rectangles have positive sizes inside the plane, so
// every cell written lies on the plane.
void drawRectangle(const Rectangle& r, WorkRows& rows)
{
    const Lane border = Lane{} + 'X';
    const Lane interior = Lane{} + 'O';
    const Lane lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto width = static_cast<std::int8_t>(r.width);
    const int top = r.y + r.height - 1;
    for (int start = 0; start < r.width; start += LANE_COUNT) {
        const Lane column = lane + static_cast<std::int8_t>(start);
        const Lane inside = column < width;
        const Lane side = (column == 0) | (column == static_cast<std::int8_t>(width - 1));
        const Lane middle = (side & border) | (~side & interior);
        for (int row = r.y; row <= top; ++row) {
            const Lane edge = Lane{} - static_cast<std::int8_t>((row == r.y) | (row == top));
            const Lane cells = (edge & border) | (~edge & middle);
            char* at = &rows[PLANO_HEIGHT - 1 - row][r.x + start];
            Lane old;
            std::memcpy(&old, at, sizeof old);
            const Lane blended = (inside & cells) | (~inside & old);
            std::memcpy(at, &blended, sizeof blended);
        }
    }
}

}  // namespace

void printPlano(Rectangle* const rectangles[], int rectangleCount, char canvas[], std::ostream& out)
{
    WorkRows rows;
    std::memset(rows, ' ', sizeof rows);
    for (int k = 0; k < rectangleCount; ++k) {
        drawRectangle(*rectangles[k], rows);
    }
    char text[PLANO_HEIGHT * (PLANO_WIDTH + 1)];
    for (int row = 0; row < PLANO_HEIGHT; ++row) {
        std::memcpy(canvas + row * PLANO_WIDTH, rows[row], PLANO_WIDTH);
        std::memcpy(text + row * (PLANO_WIDTH + 1), rows[row], PLANO_WIDTH);
        text[row * (PLANO_WIDTH + 1) + PLANO_WIDTH] = '\n';
    }
    out.write(text, sizeof text);
}
