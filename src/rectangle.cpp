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

namespace {

// Whether r has positive sizes and lies inside the plane, the sums taken exactly.
bool liesInPlane(const Rectangle& r)
{
    return (r.x >= 0) & (r.y >= 0) & (r.width > 0) & (r.height > 0) &
           (std::int64_t{r.x} + r.width <= PLANO_WIDTH) &
           (std::int64_t{r.y} + r.height <= PLANO_HEIGHT);
}

// Sets lane k from rect, which lies inside the plane: every side of such a rectangle lies within
// 0 to 80, so it fits in a byte.
void setLane(WorldLanes& lanes, int k, const Rectangle& rect)
{
    lanes.left[k] = static_cast<std::int8_t>(rect.x);
    lanes.right[k] = static_cast<std::int8_t>(rect.x + rect.width);
    lanes.bottom[k] = static_cast<std::int8_t>(rect.y);
    lanes.top[k] = static_cast<std::int8_t>(rect.y + rect.height);
}

// The lanes of a valid world list.
WorldLanes lanesOf(const Rectangle* const rectangles[], int rectangleCount)
{
    assert(worldIsValid(rectangles, rectangleCount));
    WorldLanes lanes;
    const int count = std::min(rectangleCount, MAX_RECTANGLES);  // never more lanes than there are
    for (int k = 0; k < count; ++k) {
        setLane(lanes, k, *rectangles[k]);
    }
    return lanes;
}

}  // namespace

bool worldIsValid(const Rectangle* const rectangles[], int rectangleCount)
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

World::World(Rectangle* const rectangles[], int rectangleCount)
    : count_(rectangleCount), lanes_(lanesOf(rectangles, rectangleCount)), settled_(false)
{
    std::copy(rectangles, rectangles + rectangleCount, entries_);
}

World::~World()
{
    for (int k = 0; k < count_; ++k) {
        freeRectangle(entries_[k]);
    }
    for (int k = 0; k < spareCount_; ++k) {
        freeRectangle(spares_[k]);
    }
}

void World::letGo(Rectangle* rect)
{
    if (spareCount_ < MAX_RECTANGLES) {
        spares_[spareCount_++] = rect;
    } else {
        freeRectangle(rect);
    }
}

bool World::add(const Rectangle& rect)
{
    Rectangle* record = nullptr;
    if (spareCount_ > 0) {
        record = spares_[--spareCount_];
        *record = rect;
    } else {
        record = createRectangle(rect.x, rect.y, rect.width, rect.height);
        if (record == nullptr) {
            return false;
        }
    }
    append(record);
    return true;
}

void World::append(Rectangle* rect)
{
    assert(count_ < MAX_RECTANGLES && rect != nullptr && liesInPlane(*rect));
    entries_[count_] = rect;
    setLane(lanes_, count_, *rect);
    ++count_;
    settled_ = false;
    keptPairs_ = -1;
}

void World::set(int k, const Rectangle& rect)
{
    assert(k >= 0 && k < count_ && liesInPlane(rect));
    *entries_[k] = rect;
    setLane(lanes_, k, rect);
    settled_ = false;
    keptPairs_ = -1;
}

// The lanes move down with the entries, and the last one becomes empty again.
void World::remove(int k)
{
    assert(k >= 0 && k < count_);
    letGo(entries_[k]);
    std::copy(entries_ + k + 1, entries_ + count_, entries_ + k);
    const WorldLanes empty;
    for (Lane WorldLanes::*side :
         {&WorldLanes::left, &WorldLanes::right, &WorldLanes::bottom, &WorldLanes::top}) {
        Lane& lane = lanes_.*side;
        for (int j = k; j + 1 < count_; ++j) {
            lane[j] = lane[j + 1];
        }
        lane[count_ - 1] = (empty.*side)[count_ - 1];
    }
    --count_;
    settled_ = false;
    keptPairs_ = -1;
}

// The pass makes the same falls as the plain definition (gravity, in tests/world_list.cpp) on
// each rectangle in turn, all the other rectangles looked at at once in the lanes. Each fall
// updates the lanes, so the falls after it see the rectangle where it landed. A rectangle never
// holds itself up, since its bottom is not below its own, and an empty lane never holds one up.
//
// A rectangle is held where it rests by any rectangle sharing a column whose bottom lies below
// its own and whose top does not; once it has had its turn, it can lose that hold only to a
// rectangle later in the list falling away from under it. So when each rectangle that falls
// held up none before it in the list, every rectangle is still held and the world is settled:
// another pass would move nothing until the world changes.
bool World::fall()
{
    assert(consistent());
    bool moved = false;
    bool settled = true;
    WorldLanes& l = lanes_;
    // A rectangle on the floor cannot fall, and it stays there while the others fall, so only
    // those above it at the start take their turn, in list order as before. Lanes past the count
    // are empty, their bottoms above the floor, and are masked off.
    const unsigned entries = (1u << count_) - 1;
    for (unsigned above = laneBits(l.bottom > 0) & entries; above != 0; above &= above - 1) {
        const int k = std::countr_zero(above);
        const std::int8_t y = l.bottom[k];
        const std::int8_t top = l.top[k];
        const Lane columns = (l.left < l.right[k]) & (l.right > l.left[k]);
        const Lane holds = (l.bottom < y) & columns;
        const Lane lower = l.top < y;
        const Lane restsAt = ((l.top & lower) | ((Lane{} + y) & ~lower)) & holds;
        const int rest = laneMax(restsAt);
        if (rest < y) {
            const Lane heldUp = (LANE_INDEX < static_cast<std::int8_t>(k)) & columns &
                                (l.bottom > y) & (l.bottom <= top);
            settled = settled && laneBits(heldUp) == 0;
            entries_[k]->y = rest;
            l.top[k] = static_cast<std::int8_t>(top - (y - rest));
            l.bottom[k] = static_cast<std::int8_t>(rest);
            moved = true;
        }
    }
    settled_ = settled;
    if (moved) {
        keptPairs_ = -1;
    }
    return moved;
}

void World::clear()
{
    for (int k = 0; k < count_; ++k) {
        letGo(entries_[k]);
    }
    count_ = 0;
    lanes_ = WorldLanes{};
    settled_ = true;
    keptPairs_ = -1;
}

int World::handBack(Rectangle* rectangles[])
{
    const int count = count_;
    std::copy(entries_, entries_ + count, rectangles);
    count_ = 0;
    lanes_ = WorldLanes{};
    settled_ = true;
    keptPairs_ = -1;
    return count;
}

bool World::consistent() const
{
    if (!worldIsValid(entries_, count_)) {
        return false;
    }
    const WorldLanes fresh = lanesOf(entries_, count_);
    const Lane same = (fresh.left == lanes_.left) & (fresh.right == lanes_.right) &
                      (fresh.bottom == lanes_.bottom) & (fresh.top == lanes_.top);
    return laneBits(same) == (1u << LANE_COUNT) - 1;
}
