#include "plano.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws rects in the order given and returns the printout.
std::string render(std::vector<Rectangle> rects)
{
    Rectangle* entries[MAX_RECTANGLES];
    int count = 0;
    for (Rectangle& r : rects) {
        entries[count++] = &r;
    }
    char canvas[PLANO_CELLS];
    TextOut out;
    printPlano(entries, count, canvas, out);
    return out.str();
}

// The printed character at world row `row`, column `column`.
char at(const std::string& printout, int row, int column)
{
    return printout.at(
        static_cast<std::size_t>((PLANO_HEIGHT - 1 - row) * (PLANO_WIDTH + 1) + column));
}

// The printed line showing world row `row`, without its newline and trailing spaces.
std::string line(const std::string& printout, int row)
{
    std::string text = printout.substr(
        static_cast<std::size_t>((PLANO_HEIGHT - 1 - row) * (PLANO_WIDTH + 1)), PLANO_WIDTH);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The printout is made in the output buffer when its room holds it, with a block of lanes to
// spare, and apart otherwise: either way it follows the text before it, and the canvas is alike.
TEST(Plano, PrintsAlikeInTheBuffersRoomOrApart)
{
    std::vector<Rectangle> rects = {{0, 0, 80, 3}, {70, 20, 10, 5}, {3, 4, 1, 1}, {60, 2, 20, 1}};
    const std::string want = "before" + render(rects) + "after";
    constexpr std::size_t fits = 6 + PLANO_HEIGHT * (PLANO_WIDTH + 1) + 16;
    for (const std::size_t roomSize : {std::size_t{64}, fits - 1, fits, std::size_t{4096}}) {
        Rectangle* entries[MAX_RECTANGLES];
        for (std::size_t k = 0; k < rects.size(); ++k) {
            entries[k] = &rects[k];
        }
        char canvas[PLANO_CELLS];
        TextOut out(roomSize);
        out.append("before");
        printPlano(entries, static_cast<int>(rects.size()), canvas, out);
        out.append("after");
        EXPECT_EQ(want, out.str()) << roomSize;
        std::string rows;
        for (int row = PLANO_HEIGHT - 1; row >= 0; --row) {
            rows +=
                std::string(canvas + (PLANO_HEIGHT - 1 - row) * PLANO_WIDTH, PLANO_WIDTH) + '\n';
        }
        EXPECT_EQ(render(rects), rows) << roomSize;
    }
}

TEST(Plano, StartPlanoClearsEveryCell)
{
    char canvas[PLANO_CELLS];
    std::fill(canvas, canvas + PLANO_CELLS, '#');
    startPlano(canvas);
    EXPECT_EQ(std::string(PLANO_CELLS, ' '), std::string(canvas, PLANO_CELLS));
}

TEST(Plano, EmptyWorldIs25LinesOf80Spaces)
{
    std::string want;
    for (int k = 0; k < PLANO_HEIGHT; ++k) {
        want += std::string(PLANO_WIDTH, ' ') + '\n';
    }
    EXPECT_EQ(want, render({}));
}

// A middle row of a rectangle drawn from column 0: border, interior, border.
std::string middleRow(int width)
{
    std::string row(static_cast<std::size_t>(width), 'O');
    row.front() = row.back() = 'X';
    return row;
}

TEST(Plano, DrawsBordersAndInteriors)
{
    struct Case {
        const char* what;
        Rectangle rect;
        std::vector<std::string> rowsFromY;  // the lines of world rows y, y+1, ...
    } cases[] = {
        {"1x1", {3, 0, 1, 1}, {"   X"}},
        {"a row", {0, 4, 5, 1}, {"XXXXX"}},
        {"a column",
         {79, 0, 1, 3},
         {std::string(79, ' ') + "X", std::string(79, ' ') + "X", std::string(79, ' ') + "X"}},
        {"2x2", {1, 1, 2, 2}, {" XX", " XX"}},
        {"5x3", {0, 0, 5, 3}, {"XXXXX", "XOOOX", "XXXXX"}},
        {"reaching the top line", {2, 22, 3, 3}, {"  XXX", "  XOX", "  XXX"}},
        // Cells are drawn sixteen columns at a time: widths at and across those steps.
        {"16 wide, ending at the last column of the floor",
         {64, 0, 16, 2},
         {std::string(64, ' ') + std::string(16, 'X'),
          std::string(64, ' ') + std::string(16, 'X')}},
        {"17 wide", {0, 3, 17, 3}, {std::string(17, 'X'), middleRow(17), std::string(17, 'X')}},
        {"the whole width",
         {0, 0, 80, 3},
         {std::string(80, 'X'), middleRow(80), std::string(80, 'X')}},
    };
    for (const Case& c : cases) {
        const std::string printout = render({c.rect});
        ASSERT_EQ(static_cast<std::size_t>(PLANO_HEIGHT * (PLANO_WIDTH + 1)), printout.size());
        for (int row = 0; row < PLANO_HEIGHT; ++row) {
            const int k = row - c.rect.y;
            const std::string want = k >= 0 && k < static_cast<int>(c.rowsFromY.size())
                                         ? c.rowsFromY[static_cast<std::size_t>(k)]
                                         : "";
            EXPECT_EQ(want, line(printout, row)) << c.what << ", row " << row;
        }
    }
}

TEST(Plano, LaterRectangleOverwritesEarlierCellByCell)
{
    const Rectangle a{0, 0, 4, 4};
    const Rectangle b{2, 2, 4, 4};
    const std::string aFirst = render({a, b});
    EXPECT_EQ('O', at(aFirst, 3, 3));  // A's top-right corner, inside B
    EXPECT_EQ('X', at(aFirst, 2, 2));  // inside A, B's bottom-left corner
    EXPECT_EQ("XXXX", line(aFirst, 0));
    EXPECT_EQ("XOXXXX", line(aFirst, 2));
    const std::string bFirst = render({b, a});
    EXPECT_EQ('X', at(bFirst, 3, 3));
    EXPECT_EQ('O', at(bFirst, 2, 2));
    EXPECT_EQ("XXXXOX", line(bFirst, 3));
}

}  // namespace
