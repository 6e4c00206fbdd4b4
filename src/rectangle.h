// rectangle: the rectangle record, the world that owns the rectangles, and gravity.
#pragma once

#include <cassert>
#include <cstdint>

#include "lanes.h"

// The plane is PLANO_WIDTH columns (0 at the left) by PLANO_HEIGHT rows (0 is the floor).
constexpr int PLANO_WIDTH = 80;
constexpr int PLANO_HEIGHT = 25;

// The world list holds at most this many rectangles.
constexpr int MAX_RECTANGLES = 10;
static_assert(MAX_RECTANGLES <= LANE_COUNT);

// A rectangle covers columns x to x+width-1 and rows y to y+height-1; its top is y+height.
struct Rectangle {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// A new heap record filled from the arguments, or nullptr when no memory can be had.
Rectangle* createRectangle(int x, int y, int width, int height);

// Releases a record obtained from createRectangle.
void freeRectangle(Rectangle* rect);

// Whether the world list is as every command leaves it: 0 to MAX_RECTANGLES entries, each a
// distinct rectangle of positive size inside the plane.
bool worldIsValid(const Rectangle* const rectangles[], int rectangleCount);

// The sides of the world's rectangles, lane k for entry k: columns left to right-1, rows bottom
// to top-1. A lane past the count is empty, and no test of a point, rectangle or fall passes on it.
struct WorldLanes {
    Lane left{};
    Lane right{};
    Lane bottom{127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
    Lane top{};
};

// The world list together with its lanes and whether it is settled, changed only through its
// own operations, so that the lanes always match the list. It owns its rectangles, and keeps up to
// MAX_RECTANGLES of the records it lets go of, to fill again before it asks for a new one.
class World {
public:
    World() = default;
    // Takes over the entries of a valid world list; handBack() hands them back. The tests' plain
    // forms of the commands lend a list to a World so.
    World(Rectangle* const rectangles[], int rectangleCount);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int count() const { return count_; }
    const Rectangle* const* entries() const { return entries_; }
    const Rectangle& operator[](int k) const { return *entries_[k]; }
    const WorldLanes& lanes() const { return lanes_; }

    // Appends rect, a new record inside the plane, when there is room.
    void append(Rectangle* rect);
    // Appends a rectangle inside the plane, when there is room, in a record let go of before or,
    // when there is none, a new one. Returns false, the world unchanged, when no memory can be had.
    bool add(const Rectangle& rect);
    // Gives entry k the place and size of rect, which lies inside the plane.
    void set(int k, const Rectangle& rect);
    // Lets go of entry k; later entries move down one place.
    void remove(int k);
    // The gravity pass; returns whether any rectangle moved. A world that has not changed since
    // a pass left it settled is not looked at again.
    bool gravityPass() { return !settled_ && fall(); }
    // Lets go of every entry and empties the world.
    void clear();
    // Stores the entries in rectangles, empties the world without releasing them, and returns
    // their number.
    int handBack(Rectangle* rectangles[]);

    // Whether the world is valid and its lanes match its list.
    bool consistent() const;

    // A number that the merge alert keeps with the world, such as its count of mergeable pairs,
    // or -1 when the world has changed since it was kept.
    int keptPairs() const { return keptPairs_; }
    void keepPairs(int pairs) const { keptPairs_ = pairs; }

private:
    bool fall();
    // Keeps rect to be filled again, or releases it when as many are kept as a world holds.
    void letGo(Rectangle* rect);

    Rectangle* entries_[MAX_RECTANGLES]{};
    int count_ = 0;
    Rectangle* spares_[MAX_RECTANGLES]{};
    int spareCount_ = 0;
    WorldLanes lanes_;
    bool settled_ = true;
    mutable int keptPairs_ = -1;
};
