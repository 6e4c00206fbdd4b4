#include "plano.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "lanes.h"
#include "text.h"

void startPlano(char canvas[])
{
    std::memset(canvas, ' ', PLANO_CELLS);
}

namespace {

// The text of the plane: PLANO_HEIGHT rows of PLANO_WIDTH cells and a newline, followed by room
// for one more block of lanes, so that a block of cells can be read and written whole wherever
// a rectangle starts.
constexpr int kRowLength = PLANO_WIDTH + 1;
constexpr int kTextSize = PLANO_HEIGHT * kRowLength;
using PlaneText = char[kTextSize + LANE_COUNT];

// Writes the lanes of cells that inside selects at at, the others keeping what they had.
void blendCells(char* at, Lane inside, Lane cells)
{
    Lane old;
    std::memcpy(&old, at, sizeof old);
    const Lane blended = (inside & cells) | (~inside & old);
    std::memcpy(at, &blended, sizeof blended);
}

// Edge rows are all border, and so are the side columns; what is left is interior, so that a
// rectangle one cell wide or high is all border. The rectangle's cells are written a block of
// LANE_COUNT columns at a time, from its top row down, each block blended into the text so that
// the cells and newlines past the rectangle keep what they had. The world's rectangles have
// positive sizes inside the plane, so every cell written lies on the plane.
void drawRectangle(const Rectangle& r, char* text)
{
    const Lane border = Lane{} + 'X';
    const Lane interior = Lane{} + 'O';
    const auto width = static_cast<std::int8_t>(r.width);
    char* topRow = &text[(PLANO_HEIGHT - r.y - r.height) * kRowLength + r.x];
    for (int start = 0; start < r.width; start += LANE_COUNT) {
        const Lane column = LANE_INDEX + static_cast<std::int8_t>(start);
        const Lane inside = column < width;
        const Lane side = (column == 0) | (column == static_cast<std::int8_t>(width - 1));
        const Lane middle = (side & border) | (~side & interior);
        char* at = topRow + start;
        blendCells(at, inside, border);
        for (int row = 1; row < r.height - 1; ++row) {
            at += kRowLength;
            blendCells(at, inside, middle);
        }
        if (r.height > 1) {
            blendCells(at + kRowLength, inside, border);
        }
    }
}

// The text of an empty plane.
constexpr std::array<char, kTextSize> kEmptyText = [] {
    std::array<char, kTextSize> text{};
    for (std::size_t k = 0; k < text.size(); ++k) {
        text[k] = k % kRowLength == PLANO_WIDTH ? '\n' : ' ';
    }
    return text;
}();

}  // namespace

void printPlano(const Rectangle* const rectangles[], int rectangleCount, char canvas[], OutBuf& out)
{
    // The text is made where it is to be printed, in the output buffer, when it has the room.
    PlaneText local;
    char* room = out.room(sizeof(PlaneText));
    char* text = room != nullptr ? room : local;
    std::memcpy(text, kEmptyText.data(), kTextSize);
    for (int k = 0; k < rectangleCount; ++k) {
        drawRectangle(*rectangles[k], text);
    }
    for (std::size_t row = 0; row < PLANO_HEIGHT; ++row) {
        std::memcpy(canvas + row * PLANO_WIDTH, text + row * kRowLength, PLANO_WIDTH);
    }
    if (room != nullptr) {
        out.commit(kTextSize);
    } else {
        out.append({local, kTextSize});
    }
}
