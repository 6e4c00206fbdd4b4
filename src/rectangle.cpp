#include "rectangle.h"

#include <algorithm>
#include <new>

Rectangle* createRectangle(int x, int y, int width, int height)
{
    Rectangle* rect = new (std::nothrow) Rectangle;
    if (rect != nullptr) {
        *rect = Rectangle{x, y, width, height};
    }
    return rect;
}

void freeRectangle(Rectangle* rect)
{
    delete rect;
}

// Falling row by row, rect stops at the first row beneath it that lies inside a rectangle
// sharing one of its columns. For one such rectangle o starting below rect's bottom row
// (o.y < rect.y), that first row is min(rect.y, o.top) - 1, so rect rests at min(rect.y,
// o.top); one that starts level with or above rect's bottom row is never entered. The fall
// ends at the highest such resting place, or on the floor.
void gravity(Rectangle* rect, Rectangle* const rectangles[], int rectangleCount)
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

void gravityPass(Rectangle* const rectangles[], int rectangleCount)
{
    for (int k = 0; k < rectangleCount; ++k) {
        gravity(rectangles[k], rectangles, rectangleCount);
    }
}

void removeRectangle(Rectangle* rect, Rectangle* rectangles[], int& rectangleCount)
{
    Rectangle** end = rectangles + rectangleCount;
    Rectangle** entry = std::find(rectangles, end, rect);
    if (entry == end) {
        return;
    }
    freeRectangle(*entry);
    std::copy(entry + 1, end, entry);
    --rectangleCount;
}

void freeAllRectangles(Rectangle* const rectangles[], int rectangleCount)
{
    for (int k = 0; k < rectangleCount; ++k) {
        freeRectangle(rectangles[k]);
    }
}

bool worldIsValid(Rectangle* const rectangles[], int rectangleCount)
{
    if (rectangleCount < 0 || rectangleCount > MAX_RECTANGLES) {
        return false;
    }
    for (int k = 0; k < rectangleCount; ++k) {
        const Rectangle* r = rectangles[k];
        if (r == nullptr || r->width <= 0 || r->height <= 0 || r->x < 0 || r->y < 0 ||
            std::int64_t{r->x} + r->width > PLANO_WIDTH ||
            std::int64_t{r->y} + r->height > PLANO_HEIGHT ||
            std::find(rectangles, rectangles + k, r) != rectangles + k) {
            return false;
        }
    }
    return true;
}
