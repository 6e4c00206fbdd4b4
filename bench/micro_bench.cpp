// Microbenchmarks of the work every command and every view does. Commands run as the shell runs
// them, on a world tracked from command to command; a benchmark that changes the world itself
// between commands keeps the world's lanes with it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "comando.h"
#include "plano.h"

namespace {

// A full world: ten rectangles, some on the floor, some stacked on others.
struct FullWorld {
    FullWorld()
    {
        const Rectangle rects[MAX_RECTANGLES] = {
            {0, 0, 6, 3},  {2, 3, 4, 2},  {10, 0, 5, 5}, {10, 5, 5, 2},  {20, 0, 8, 1},
            {21, 1, 3, 6}, {40, 0, 4, 4}, {40, 4, 4, 4}, {60, 0, 10, 2}, {65, 2, 3, 3},
        };
        for (const Rectangle& r : rects) {
            entries[count++] = createRectangle(r.x, r.y, r.width, r.height);
        }
        startTracking(entries, count, tracking);
    }
    ~FullWorld() { freeAllRectangles(entries, count); }

    Rectangle* entries[MAX_RECTANGLES] = {};
    int count = 0;
    Tracking tracking;
};

void runLine(const char* text, FullWorld& w, std::ostream& out)
{
    char line[COMMAND_SIZE];
    std::strcpy(line, text);
    runComando(line, w.entries, w.count, w.tracking, out);
}

// A benchmark that changes the world itself must leave its lanes as the world is.
void checkLanes(const FullWorld& w, benchmark::State& state)
{
    if (!lanesMatch(w.entries, w.count, w.tracking.lanes)) {
        state.SkipWithError("the world's lanes fell out of date");
    }
}

void BM_GravityPassSettled(benchmark::State& state)
{
    FullWorld w;
    for (auto _ : state) {
        gravityPass(w.entries, w.count);
        benchmark::DoNotOptimize(w.entries[9]->y);
    }
}
BENCHMARK(BM_GravityPassSettled);

void BM_GravityPassFalling(benchmark::State& state)
{
    FullWorld w;
    for (auto _ : state) {
        for (int k = 0; k < w.count; ++k) {
            w.entries[k]->y = 25 - w.entries[k]->height;
        }
        gravityPass(w.entries, w.count);
        benchmark::DoNotOptimize(w.entries[9]->y);
    }
}
BENCHMARK(BM_GravityPassFalling);

void BM_RunComandoCreate(benchmark::State& state)
{
    FullWorld w;
    removeRectangle(w.entries[9], w.entries, w.count);
    startTracking(w.entries, w.count, w.tracking);
    std::ostringstream out;
    for (auto _ : state) {
        runLine("create 72,20+4,3\n", w, out);
        removeLane(w.tracking.lanes, 9, w.count);  // back to nine
        removeRectangle(w.entries[9], w.entries, w.count);
        out.seekp(0);
    }
    checkLanes(w, state);
}
BENCHMARK(BM_RunComandoCreate);

void BM_RunComandoMove(benchmark::State& state)
{
    FullWorld w;
    std::ostringstream out;
    for (auto _ : state) {
        runLine("moveright 20,0+1\n", w, out);
        runLine("moveleft 21,0+1\n", w, out);
        out.seekp(0);
    }
    state.SetItemsProcessed(2 * state.iterations());
    checkLanes(w, state);
}
BENCHMARK(BM_RunComandoMove);

void BM_RunComandoMerge(benchmark::State& state)
{
    FullWorld w;
    std::ostringstream out;
    for (auto _ : state) {
        runLine("merge 41,1+41,5\n", w, out);
        // Split the pair again: the merged one back to its height, the absorbed one re-made.
        w.entries[6]->height = 4;
        setLane(w.tracking.lanes, 6, *w.entries[6]);
        w.entries[w.count] = createRectangle(40, 4, 4, 4);
        setLane(w.tracking.lanes, w.count, *w.entries[w.count]);
        ++w.count;
        out.seekp(0);
    }
    checkLanes(w, state);
}
BENCHMARK(BM_RunComandoMerge);

void BM_PrintPlano(benchmark::State& state)
{
    FullWorld w;
    char canvas[PLANO_CELLS];
    std::ostringstream out;
    for (auto _ : state) {
        printPlano(w.entries, w.count, canvas, out);
        out.seekp(0);
    }
    state.SetBytesProcessed(state.iterations() * PLANO_HEIGHT * (PLANO_WIDTH + 1));
}
BENCHMARK(BM_PrintPlano);

}  // namespace

BENCHMARK_MAIN();
