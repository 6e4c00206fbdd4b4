// rectangle: the rectangle record, the world list that owns the rectangles, and gravity.
#pragma once

#include <bit>
#include <cstdint>

// Lanes are worked on with SSE2 where the machine has it; RETANGULOS_PORTABLE_LANES asks for the
// plain loops that stand in for it elsewhere.
#if defined(__SSE2__) && !defined(RETANGULOS_PORTABLE_LANES)
#define RETANGULOS_SSE2_LANES 1
#include <emmintrin.h>
#endif

// The plane is PLANO_WIDTH columns (0 at the left) by PLANO_HEIGHT rows (0 is the floor).
constexpr int PLANO_WIDTH = 80;
constexpr int PLANO_HEIGHT = 25;

// The world list holds at most this many rectangles.
constexpr int MAX_RECTANGLES = 10;

// A rectangle covers columns x to x+width-1 and rows y to y+height-1; its top is y+height.
struct Rectangle {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// Obtains a new heap record filled from the arguments, or returns nullptr when no memory can
// be had.
Rectangle* createRectangle(int x, int y, int width, int height);

// Releases a record obtained from createRectangle.
void freeRectangle(Rectangle* rect);

// Sixteen signed bytes side by side, compared and combined all at once.
using Lane = std::int8_t __attribute__((vector_size(16)));
constexpr int LANE_COUNT = 16;
static_assert(MAX_RECTANGLES <= LANE_COUNT);

// Each lane's own index, 0 to LANE_COUNT-1.
constexpr Lane LANE_INDEX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The world's sides in lanes, lane k for entry k of the world list: columns left to right-1 and
// rows bottom to top-1. Only a world inside the plane fits in bytes. A lane past the count is
// empty: its bottom, the largest value, lies above every row, so that no test of a point, a
// rectangle or a fall on the plane ever passes on it.
struct WorldLanes {
    Lane left{};
    Lane right{};
    Lane bottom{127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
    Lane top{};
};

// Fills lanes from the world list and returns true, or returns false, leaving them unusable,
// when a rectangle does not lie inside the plane.
bool fillLanes(Rectangle* const rectangles[], int rectangleCount, WorldLanes& lanes);

// Sets lane k from rect, which lies inside the plane.
void setLane(WorldLanes& lanes, int k, const Rectangle& rect);

// Removes lane k of the first count, moving the later ones down one place as removeRectangle
// moves the entries, and empties lane count-1.
void removeLane(WorldLanes& lanes, int k, int count);

// Whether lanes are what fillLanes would make of the world list now.
bool lanesMatch(Rectangle* const rectangles[], int rectangleCount, const WorldLanes& lanes);

// Bit k is set for every lane k of mask that is all ones; mask holds only all-ones and zero
// lanes, as comparisons make them.
inline unsigned laneBits(Lane mask)
{
#if defined(RETANGULOS_SSE2_LANES)
    return static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(mask)));
#else
    unsigned bits = 0;
    for (int k = 0; k < LANE_COUNT; ++k) {
        bits |= static_cast<unsigned>(mask[k] & 1) << k;
    }
    return bits;
#endif
}

// Lane k of the result is lane k+Count of values, and the last Count lanes are 0.
template <int Count>
Lane laneShift(Lane values)
{
#if defined(RETANGULOS_SSE2_LANES)
    return std::bit_cast<Lane>(_mm_srli_si128(std::bit_cast<__m128i>(values), Count));
#else
    Lane shifted{};
    for (int k = 0; k + Count < LANE_COUNT; ++k) {
        shifted[k] = values[k + Count];
    }
    return shifted;
#endif
}

// Lowers rect as far as the floor or the rectangles beneath it allow: it comes to rest on the
// floor or with its bottom row directly above the top row of the highest rectangle below it
// that shares a column with it. Changes no other field and no other rectangle.
void gravity(Rectangle* rect, Rectangle* const rectangles[], int rectangleCount);

// The gravity pass: every rectangle, in list order, falls once as gravity would lower it. A
// rectangle resting on one later in the list is left hanging when that one falls, until the
// next pass. Returns whether any rectangle moved.
bool gravityPass(Rectangle* const rectangles[], int rectangleCount);

// What a pass did: whether any rectangle moved, and whether it left the world settled, so that
// another pass would move nothing.
struct PassOutcome {
    bool moved;
    bool settled;
};

// The same pass over a world whose lanes are at hand, keeping them as the rectangles land. The
// world is left settled unless a rectangle that moved had held up one before it in the list,
// which the pass has already left behind and which may hang until the next pass.
PassOutcome gravityPass(Rectangle* const rectangles[], int rectangleCount, WorldLanes& lanes);

// Removes the first entry holding rect, releasing it; later entries move down one place.
void removeRectangle(Rectangle* rect, Rectangle* rectangles[], int& rectangleCount);

// Releases entries 0 to rectangleCount-1 in order. The caller resets the count.
void freeAllRectangles(Rectangle* const rectangles[], int rectangleCount);

// Whether the world list is as every command leaves it: 0 to MAX_RECTANGLES entries, each a
// distinct rectangle of positive size inside the plane.
bool worldIsValid(Rectangle* const rectangles[], int rectangleCount);
