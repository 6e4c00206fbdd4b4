// rectangle: the rectangle record, the world list that owns the rectangles, and gravity.
#pragma once

#include <cstdint>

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

// Lowers rect as far as the floor or the rectangles beneath it allow: it comes to rest on the
// floor or with its bottom row directly above the top row of the highest rectangle below it
// that shares a column with it. Changes no other field and no other rectangle.
void gravity(Rectangle* rect, Rectangle* const rectangles[], int rectangleCount);

// The gravity pass: every rectangle, in list order, falls once as gravity would lower it. A
// rectangle resting on one later in the list is left hanging when that one falls, until the
// next pass. Returns whether any rectangle moved.
bool gravityPass(Rectangle* const rectangles[], int rectangleCount);

// Removes the first entry holding rect, releasing it; later entries move down one place.
void removeRectangle(Rectangle* rect, Rectangle* rectangles[], int& rectangleCount);

// Releases entries 0 to rectangleCount-1 in order. The caller resets the count.
void freeAllRectangles(Rectangle* const rectangles[], int rectangleCount);

// Whether the world list is as every command leaves it: 0 to MAX_RECTANGLES entries, each a
// distinct rectangle of positive size inside the plane.
bool worldIsValid(Rectangle* const rectangles[], int rectangleCount);
