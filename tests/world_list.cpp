#include "world_list.h"

#include <algorithm>
#include <cstdint>

#include "comando.h"

// Falling row by row, rect stops at the first row beneath it that lies inside a rectangle
// sharing one of its columns. For one such rectangle o starting below rect's bottom row
// (o.y < rect.y), that first row is min(rect.y, o.top) - 1, so rect rests at min(rect.y,
// o.top); one that starts level with or above rect's bottom row is never entered. The fall
// ends at the highest such resting place, or on the floor. The sums are exact, so that the fall
// is defined for any rectangles.
void gravity(Rectangle* rect, const Rectangle* const rectangles[], int rectangleCount)
{
    const std::int64_t left = rect->x;
    const std::int64_t right = left + rect->width;
    std::int64_t rest = 0;
    for (int k = 0; k < rectangleCount; ++k) {
        const Rectangle* o = rectangles[k];
        if (o == rect || o->y >= rect->y || o->height <= 0) {
            continue;
        }
        const std::int64_t oLeft = o->x;
        if (left < oLeft + o->width && oLeft < right) {
            const std::int64_t top = std::int64_t{o->y} + o->height;
            rest = std::max(rest, std::min<std::int64_t>(rect->y, top));
        }
    }
    if (rest < rect->y) {
        rect->y = static_cast<std::int32_t>(rest);
    }
}

bool gravityPass(Rectangle* const rectangles[], int rectangleCount)
{
    bool moved = false;
    for (int k = 0; k < rectangleCount; ++k) {
        const std::int32_t before = rectangles[k]->y;
        gravity(rectangles[k], rectangles, rectangleCount);
        moved = moved || rectangles[k]->y != before;
    }
    return moved;
}

namespace {

// Lends the entries of a valid world list to a World for the while of act, and takes them back.
// Returns their number after act.
template <typename Act>
int onWorld(Rectangle* const rectangles[], int rectangleCount, Rectangle* back[], Act act)
{
    World world(rectangles, rectangleCount);
    act(world);
    return world.handBack(back);
}

}  // namespace

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out)
{
    rectangleCount = onWorld(rectangles, rectangleCount, rectangles,
                             [&](World& world) { runComando(line, world, out); });
}

bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out)
{
    bool moved = false;
    Rectangle* back[MAX_RECTANGLES];
    onWorld(rectangles, rectangleCount, back, [&](World& world) {
        TextOut text;
        moved = moverRetangulo(world, x, y, p, direction, text);
        out << text.str();
    });
    return moved;
}

Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y)
{
    int found = -1;
    Rectangle* back[MAX_RECTANGLES];
    onWorld(rectangles, rectangleCount, back,
            [&](World& world) { found = buscarRetanguloPorCoordenadas(world, x, y); });
    return found < 0 ? nullptr : rectangles[found];
}

void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out)
{
    Rectangle* back[MAX_RECTANGLES];
    onWorld(rectangles, rectangleCount, back, [&](World& world) {
        TextOut text;
        alertaSobreposicao(world, text);
        out << text.str();
    });
}
