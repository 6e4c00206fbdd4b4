#include "plano.h"

#include <cstring>
#include <ostream>

void startPlano(char canvas[])
{
    std::memset(canvas, ' ', PLANO_CELLS);
}

namespace {

char* cell(char canvas[], int row, int column)
{
    return canvas + (PLANO_HEIGHT - 1 - row) * PLANO_WIDTH + column;
}

// Edges first, interior last, so a rectangle one cell wide or high is all border. The world's
// rectangles have positive sizes inside the plane, so every cell written is on the canvas.
void drawRectangle(const Rectangle& r, char canvas[])
{
    const int top = r.y + r.height - 1;
    const int right = r.x + r.width - 1;
    std::memset(cell(canvas, r.y, r.x), 'X', static_cast<std::size_t>(r.width));
    std::memset(cell(canvas, top, r.x), 'X', static_cast<std::size_t>(r.width));
    for (int row = r.y; row <= top; ++row) {
        *cell(canvas, row, r.x) = 'X';
        *cell(canvas, row, right) = 'X';
    }
    if (r.width > 2) {
        for (int row = r.y + 1; row < top; ++row) {
            std::memset(cell(canvas, row, r.x + 1), 'O', static_cast<std::size_t>(r.width - 2));
        }
    }
}

}  // namespace

void printPlano(Rectangle* const rectangles[], int rectangleCount, char canvas[], std::ostream& out)
{
    startPlano(canvas);
    for (int k = 0; k < rectangleCount; ++k) {
        drawRectangle(*rectangles[k], canvas);
    }
    char text[PLANO_HEIGHT * (PLANO_WIDTH + 1)];
    for (int row = 0; row < PLANO_HEIGHT; ++row) {
        std::memcpy(text + row * (PLANO_WIDTH + 1), canvas + row * PLANO_WIDTH, PLANO_WIDTH);
        text[row * (PLANO_WIDTH + 1) + PLANO_WIDTH] = '\n';
    }
    out.write(text, sizeof text);
}
