#include "rectangle.h"

#include <algorithm>
#include <limits>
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

// The pass makes the same falls as calling gravity on each rectangle in turn, on copies of the
// fields kept in byte arrays: a world inside the plane fits in bytes, and sixteen bytes are
// scanned at once. Each fall updates the copies, so the falls after it see the rectangle where it
// landed. A lane past the count has its bottom at the largest value and so never holds another
// up; a rectangle never holds itself up, since its bottom is not below its own. A world that does
// not fit in bytes, which no command makes, falls one rectangle at a time.
bool gravityPass(Rectangle* const rectangles[], int rectangleCount)
{
    constexpr int lanes = 16;
    static_assert(MAX_RECTANGLES <= lanes);
    constexpr std::int8_t never = std::numeric_limits<std::int8_t>::max();
    alignas(16) std::int8_t left[lanes];
    alignas(16) std::int8_t right[lanes];
    alignas(16) std::int8_t bottom[lanes];
    alignas(16) std::int8_t top[lanes];
    bool fits = true;
    for (int k = 0; k < rectangleCount; ++k) {
        const Rectangle& r = *rectangles[k];
        fits = fits & (r.x >= 0) & (r.y >= 0) & (r.width > 0) & (r.height > 0) &
               (std::int64_t{r.x} + r.width <= PLANO_WIDTH) &
               (std::int64_t{r.y} + r.height <= PLANO_HEIGHT);
        // Kept only when they fit; the sums are exact either way.
        left[k] = static_cast<std::int8_t>(r.x);
        right[k] = static_cast<std::int8_t>(std::int64_t{r.x} + r.width);
        bottom[k] = static_cast<std::int8_t>(r.y);
        top[k] = static_cast<std::int8_t>(std::int64_t{r.y} + r.height);
    }
    if (!fits) {
        bool moved = false;
        for (int k = 0; k < rectangleCount; ++k) {
            const std::int32_t before = rectangles[k]->y;
            gravity(rectangles[k], rectangles, rectangleCount);
            moved = moved || rectangles[k]->y != before;
        }
        return moved;
    }
    for (int k = rectangleCount; k < lanes; ++k) {
        left[k] = right[k] = top[k] = 0;
        bottom[k] = never;
    }
    bool moved = false;
    for (int k = 0; k < rectangleCount; ++k) {
        const std::int8_t y = bottom[k];
        if (y == 0) {
            continue;
        }
        const std::int8_t kLeft = left[k];
        const std::int8_t kRight = right[k];
        std::int8_t rest = 0;
        for (int o = 0; o < lanes; ++o) {
            // All ones where o holds the rectangle up, so that no lane branches.
            const auto holds = static_cast<std::int8_t>(
                -((bottom[o] < y) & (left[o] < kRight) & (kLeft < right[o])));
            rest = std::max(rest, static_cast<std::int8_t>(std::min(y, top[o]) & holds));
        }
        if (rest < y) {
            rectangles[k]->y = rest;
            top[k] = static_cast<std::int8_t>(top[k] - (y - rest));
            bottom[k] = rest;
            moved = true;
        }
    }
    return moved;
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
