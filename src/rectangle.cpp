#include "rectangle.h"

#include <algorithm>
#include <bit>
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

namespace {

// Whether r has positive sizes and lies inside the plane, the sums taken exactly.
bool liesInPlane(const Rectangle& r)
{
    return (r.x >= 0) & (r.y >= 0) & (r.width > 0) & (r.height > 0) &
           (std::int64_t{r.x} + r.width <= PLANO_WIDTH) &
           (std::int64_t{r.y} + r.height <= PLANO_HEIGHT);
}

// The largest of the lanes, all of which are 0 or more.
std::int8_t laneMax(Lane values)
{
#if defined(RETANGULOS_SSE2_LANES)
    // Halves folded onto each other: the values are not negative, so unsigned bytes order alike.
    __m128i v = std::bit_cast<__m128i>(values);
    v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
    return static_cast<std::int8_t>(_mm_cvtsi128_si32(v));
#else
    std::int8_t most = 0;
    for (int k = 0; k < LANE_COUNT; ++k) {
        most = std::max(most, values[k]);
    }
    return most;
#endif
}

}  // namespace

bool fillLanes(Rectangle* const rectangles[], int rectangleCount, WorldLanes& lanes)
{
    lanes = WorldLanes{};
    bool fits = true;
    for (int k = 0; k < rectangleCount; ++k) {
        const Rectangle& r = *rectangles[k];
        fits = fits && liesInPlane(r);
        if (fits) {
            setLane(lanes, k, r);
        }
    }
    return fits;
}

void setLane(WorldLanes& lanes, int k, const Rectangle& rect)
{
    lanes.left[k] = static_cast<std::int8_t>(rect.x);
    lanes.right[k] = static_cast<std::int8_t>(rect.x + rect.width);
    lanes.bottom[k] = static_cast<std::int8_t>(rect.y);
    lanes.top[k] = static_cast<std::int8_t>(rect.y + rect.height);
}

void removeLane(WorldLanes& lanes, int k, int count)
{
    const WorldLanes empty;
    for (Lane WorldLanes::*side :
         {&WorldLanes::left, &WorldLanes::right, &WorldLanes::bottom, &WorldLanes::top}) {
        Lane& lane = lanes.*side;
        for (int j = k; j + 1 < count; ++j) {
            lane[j] = lane[j + 1];
        }
        lane[count - 1] = (empty.*side)[count - 1];
    }
}

bool lanesMatch(Rectangle* const rectangles[], int rectangleCount, const WorldLanes& lanes)
{
    WorldLanes fresh;
    if (!fillLanes(rectangles, rectangleCount, fresh)) {
        return false;
    }
    const Lane same = (fresh.left == lanes.left) & (fresh.right == lanes.right) &
                      (fresh.bottom == lanes.bottom) & (fresh.top == lanes.top);
    return laneBits(same) == (1u << LANE_COUNT) - 1;
}

// A world that does not fit in lanes, which no command makes, falls one rectangle at a time.
bool gravityPass(Rectangle* const rectangles[], int rectangleCount)
{
    WorldLanes lanes;
    if (fillLanes(rectangles, rectangleCount, lanes)) {
        return gravityPass(rectangles, rectangleCount, lanes).moved;
    }
    bool moved = false;
    for (int k = 0; k < rectangleCount; ++k) {
        const std::int32_t before = rectangles[k]->y;
        gravity(rectangles[k], rectangles, rectangleCount);
        moved = moved || rectangles[k]->y != before;
    }
    return moved;
}

// The pass makes the same falls as calling gravity on each rectangle in turn, all the other
// rectangles looked at at once. Each fall updates the lanes, so the falls after it see the
// rectangle where it landed. A rectangle never holds itself up, since its bottom is not below
// its own, and an empty lane never holds one up.
//
// A rectangle is held where it rests by any rectangle sharing a column whose bottom lies below
// its own and whose top does not; once it has had its turn, it can lose that hold only to a
// rectangle later in the list falling away from under it. So when each rectangle that falls
// held up none before it in the list, every rectangle is still held and the world is settled.
PassOutcome gravityPass(Rectangle* const rectangles[], int rectangleCount, WorldLanes& lanes)
{
    PassOutcome outcome{false, true};
    for (int k = 0; k < rectangleCount; ++k) {
        const std::int8_t y = lanes.bottom[k];
        const std::int8_t top = lanes.top[k];
        const Lane columns = (lanes.left < lanes.right[k]) & (lanes.right > lanes.left[k]);
        const Lane holds = (lanes.bottom < y) & columns;
        const Lane lower = lanes.top < y;
        const Lane restsAt = ((lanes.top & lower) | ((Lane{} + y) & ~lower)) & holds;
        const std::int8_t rest = laneMax(restsAt);
        if (rest < y) {
            const Lane heldUp = (LANE_INDEX < static_cast<std::int8_t>(k)) & columns &
                                (lanes.bottom > y) & (lanes.bottom <= top);
            outcome.settled = outcome.settled && laneBits(heldUp) == 0;
            rectangles[k]->y = rest;
            lanes.top[k] = static_cast<std::int8_t>(top - (y - rest));
            lanes.bottom[k] = rest;
            outcome.moved = true;
        }
    }
    return outcome;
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
        if (r == nullptr || !liesInPlane(*r) ||
            std::find(rectangles, rectangles + k, r) != rectangles + k) {
            return false;
        }
    }
    return true;
}
