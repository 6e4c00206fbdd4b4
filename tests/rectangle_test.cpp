#include "rectangle.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world_list.h"

namespace {

// The records of a small world list for one test, with no world around them.
struct Records {
    explicit Records(const std::vector<Rectangle>& rects)
    {
        for (const Rectangle& r : rects) {
            entries[count++] = createRectangle(r.x, r.y, r.width, r.height);
        }
    }
    ~Records()
    {
        for (int k = 0; k < count; ++k) {
            freeRectangle(entries[k]);
        }
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    Rectangle* entries[MAX_RECTANGLES] = {};
    int count = 0;
};

// A world made of the given rectangles, appended in order.
void fill(World& world, const std::vector<Rectangle>& rects)
{
    for (const Rectangle& r : rects) {
        world.append(createRectangle(r.x, r.y, r.width, r.height));
    }
}

// The plain definition of a fall: one row at a time, stopping at the first rectangle that
// shares a column and holds the row the bottom edge would enter.
void referenceGravity(Rectangle* r, Rectangle* const rectangles[], int count)
{
    int limit = r->y;
    for (int d = 1; d <= limit; ++d) {
        for (int k = 0; k < count; ++k) {
            const Rectangle* o = rectangles[k];
            if (o == r) {
                continue;
            }
            const bool columns = r->x < o->x + o->width && o->x < r->x + r->width;
            const bool row = o->y <= r->y - d && r->y - d < o->y + o->height;
            if (columns && row) {
                limit = d - 1;
                break;
            }
        }
    }
    r->y -= limit;
}

TEST(Rectangle, CreateFillsFieldsInOrder)
{
    Rectangle* r = createRectangle(1, 2, 3, 4);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1, r->x);
    EXPECT_EQ(2, r->y);
    EXPECT_EQ(3, r->width);
    EXPECT_EQ(4, r->height);
    freeRectangle(r);
}

TEST(Gravity, FallsOntoFloorOrSharedColumns)
{
    // A is x 10, y 0, 6 wide, 3 high; the second rectangle falls alone in a world with A.
    struct Case {
        const char* what;
        Rectangle falling;
        int wantY;
    } cases[] = {
        {"shares columns 12-15 with A", {12, 12, 4, 2}, 3},
        {"starts right after A's last column", {16, 12, 4, 2}, 0},
        {"ends right before A's first column", {6, 12, 4, 2}, 0},
        {"wide, overhanging A on both sides", {0, 20, 30, 1}, 3},
        {"one shared column at A's left edge", {7, 9, 4, 1}, 3},
        {"already inside A's rows, row below taken", {12, 1, 2, 2}, 1},
        {"inside A's top row, row below taken", {14, 2, 2, 2}, 2},
    };
    for (const Case& c : cases) {
        Records w({{10, 0, 6, 3}, c.falling});
        gravity(w.entries[1], w.entries, w.count);
        EXPECT_EQ(c.wantY, w.entries[1]->y) << c.what;
        EXPECT_EQ(c.falling.x, w.entries[1]->x) << c.what;
        EXPECT_EQ(c.falling.width, w.entries[1]->width) << c.what;
        EXPECT_EQ(c.falling.height, w.entries[1]->height) << c.what;
        EXPECT_EQ(0, w.entries[0]->y) << c.what;
    }
}

TEST(Gravity, OtherStartingLevelOrAboveBottomIsNoObstacle)
{
    for (int otherY : {5, 6}) {
        Records w({{0, otherY, 2, 2}, {0, 5, 2, 4}});
        gravity(w.entries[1], w.entries, w.count);
        EXPECT_EQ(0, w.entries[1]->y) << "other at y " << otherY;
    }
}

TEST(Gravity, LoneRectangleReachesFloor)
{
    Records w({{10, 5, 6, 3}});
    gravity(w.entries[0], w.entries, w.count);
    EXPECT_EQ(0, w.entries[0]->y);
}

TEST(Gravity, PassLeavesUpperHangingWhenItRestsOnALaterOne)
{
    // The upper one is listed first: it lands on the lower one's old top, then the lower one
    // falls to the floor, and the upper one hangs until the next pass.
    Records w({{0, 20, 2, 2}, {0, 10, 2, 3}});
    gravityPass(w.entries, w.count);
    EXPECT_EQ(13, w.entries[0]->y);
    EXPECT_EQ(0, w.entries[1]->y);
    gravityPass(w.entries, w.count);
    EXPECT_EQ(3, w.entries[0]->y);
}

TEST(Gravity, PassReportsWhetherAnythingMoved)
{
    Records w({{0, 0, 2, 2}, {0, 2, 2, 2}});
    EXPECT_FALSE(gravityPass(w.entries, w.count));
    w.entries[1]->y = 5;
    EXPECT_TRUE(gravityPass(w.entries, w.count));
    EXPECT_EQ(2, w.entries[1]->y);
    EXPECT_FALSE(gravityPass(nullptr, 0));
}

TEST(Gravity, PassOutsideThePlaneFallsTheSameWay)
{
    // No command makes such a world; the pass still follows the same rule on it.
    Records w({{1000, 50, 5, 5}, {1002, 10, 3, 3}});
    EXPECT_TRUE(gravityPass(w.entries, w.count));
    EXPECT_EQ(13, w.entries[0]->y);
    EXPECT_EQ(0, w.entries[1]->y);
    EXPECT_TRUE(gravityPass(w.entries, w.count));
    EXPECT_EQ(3, w.entries[0]->y);

    Records far({{2147483600, 100, 100, 5}, {2147483600, 10, 100, 1}});
    EXPECT_TRUE(gravityPass(far.entries, far.count));
    EXPECT_EQ(11, far.entries[0]->y);
}

// The falls of gravity and of the world's pass against the plain definition, on random worlds
// that moves leave overlapping and hanging: a move between passes, mirrored on a plain copy,
// unsettles the world, and a world the pass took to be settled must not move under the plain
// rule either.
TEST(Gravity, FallsAgreeWithRowByRowFall)
{
    std::mt19937 random(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 20000; ++round) {
        const int count = pick(1, MAX_RECTANGLES);
        std::vector<Rectangle> rects;
        for (int k = 0; k < count; ++k) {
            const int width = pick(1, 12);
            const int height = pick(1, 8);
            rects.push_back(
                {pick(0, PLANO_WIDTH - width), pick(0, PLANO_HEIGHT - height), width, height});
        }
        World world;
        fill(world, rects);
        Records single(rects);
        Records plain(rects);
        for (int step = 0; step < 6; ++step) {
            if (pick(0, 2) == 0) {
                const int k = pick(0, count - 1);
                Rectangle moved = world[k];
                moved.x = pick(0, PLANO_WIDTH - moved.width);
                world.set(k, moved);
                single.entries[k]->x = moved.x;
                plain.entries[k]->x = moved.x;
            }
            const bool moved = world.gravityPass();
            bool plainMoved = false;
            for (int k = 0; k < count; ++k) {
                const int before = plain.entries[k]->y;
                gravity(single.entries[k], single.entries, single.count);
                referenceGravity(plain.entries[k], plain.entries, plain.count);
                plainMoved = plainMoved || plain.entries[k]->y != before;
            }
            ASSERT_EQ(plainMoved, moved) << "round " << round << " step " << step;
            ASSERT_TRUE(world.consistent()) << "round " << round << " step " << step;
            for (int k = 0; k < count; ++k) {
                ASSERT_EQ(plain.entries[k]->y, world[k].y)
                    << "pass, round " << round << " step " << step << " entry " << k;
                ASSERT_EQ(plain.entries[k]->y, single.entries[k]->y)
                    << "gravity, round " << round << " step " << step << " entry " << k;
            }
        }
    }
}

TEST(World, ChangesKeepListOrderAndLanes)
{
    World w;
    fill(w, {{0, 0, 1, 1}, {2, 0, 1, 1}, {4, 0, 1, 1}});
    const Rectangle* first = w.entries()[0];
    const Rectangle* third = w.entries()[2];
    w.remove(1);
    ASSERT_EQ(2, w.count());
    EXPECT_EQ(first, w.entries()[0]);
    EXPECT_EQ(third, w.entries()[1]);
    EXPECT_TRUE(w.consistent());

    w.set(1, Rectangle{70, 20, 10, 5});
    EXPECT_EQ(70, w[1].x);
    EXPECT_EQ(5, w[1].height);
    EXPECT_TRUE(w.consistent());
    EXPECT_TRUE(w.gravityPass());
    EXPECT_EQ(0, w[1].y);
    EXPECT_FALSE(w.gravityPass());

    w.remove(0);
    w.remove(0);
    EXPECT_EQ(0, w.count());
    EXPECT_TRUE(w.consistent());
    w.append(createRectangle(3, 3, 2, 2));
    EXPECT_EQ(3, w[0].x);
    EXPECT_TRUE(w.consistent());
    w.clear();
    EXPECT_EQ(0, w.count());
    EXPECT_TRUE(w.consistent());
    EXPECT_FALSE(w.gravityPass());
}

TEST(World, TakesOverAndHandsBackAList)
{
    Rectangle* list[MAX_RECTANGLES] = {createRectangle(0, 9, 2, 2), createRectangle(5, 9, 2, 2)};
    World w(list, 2);
    EXPECT_TRUE(w.consistent());
    EXPECT_TRUE(w.gravityPass());  // a list taken over is not taken to be settled
    Rectangle* back[MAX_RECTANGLES] = {};
    ASSERT_EQ(2, w.handBack(back));
    EXPECT_EQ(list[0], back[0]);
    EXPECT_EQ(list[1], back[1]);
    EXPECT_EQ(0, w.count());
    EXPECT_EQ(0, back[0]->y);
    freeRectangle(back[0]);
    freeRectangle(back[1]);
}

TEST(World, ValidityOfAList)
{
    Rectangle inside{0, 0, 80, 25};
    Rectangle tooWide{1, 0, 80, 25};
    Rectangle empty{3, 3, 0, 2};
    Rectangle farOut{2147483600, 0, 100, 1};
    const Rectangle* ok[] = {&inside};
    const Rectangle* twice[] = {&inside, &inside};
    const Rectangle* wide[] = {&tooWide};
    const Rectangle* none[] = {&empty};
    const Rectangle* far[] = {&farOut};
    EXPECT_TRUE(worldIsValid(ok, 1));
    EXPECT_TRUE(worldIsValid(ok, 0));
    EXPECT_FALSE(worldIsValid(twice, 2));
    EXPECT_FALSE(worldIsValid(wide, 1));
    EXPECT_FALSE(worldIsValid(none, 1));
    EXPECT_FALSE(worldIsValid(far, 1));
    EXPECT_FALSE(worldIsValid(ok, -1));
    EXPECT_FALSE(worldIsValid(ok, MAX_RECTANGLES + 1));
}

}  // namespace
