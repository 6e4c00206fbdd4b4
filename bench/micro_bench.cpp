// Microbenchmarks of the work every command and every view does. Commands run as the shell runs
// them, on one world kept from command to command.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "comando.h"
#include "plano.h"
#include "world_list.h"

namespace {

// A full world: ten rectangles, some on the floor, some stacked on others.
constexpr Rectangle kFull[MAX_RECTANGLES] = {
    {0, 0, 6, 3},  {2, 3, 4, 2},  {10, 0, 5, 5}, {10, 5, 5, 2},  {20, 0, 8, 1},
    {21, 1, 3, 6}, {40, 0, 4, 4}, {40, 4, 4, 4}, {60, 0, 10, 2}, {65, 2, 3, 3},
};

struct FullWorld {
    FullWorld()
    {
        for (const Rectangle& r : kFull) {
            world.append(createRectangle(r.x, r.y, r.width, r.height));
        }
        world.gravityPass();
    }

    World world;
};

void runLine(const char* text, World& world, OutBuf& out)
{
    char line[COMMAND_SIZE];
    std::strcpy(line, text);
    runComando(line, world, out);
}

// The plain pass, as defined, over the full world's list.
void BM_GravityPassPlainSettled(benchmark::State& state)
{
    Rectangle records[MAX_RECTANGLES];
    Rectangle* entries[MAX_RECTANGLES];
    for (int k = 0; k < MAX_RECTANGLES; ++k) {
        records[k] = kFull[k];
        entries[k] = &records[k];
    }
    for (auto _ : state) {
        gravityPass(entries, MAX_RECTANGLES);
        benchmark::DoNotOptimize(records[9].y);
    }
}
BENCHMARK(BM_GravityPassPlainSettled);

// The world's pass after a change, which must look at the world again.
void BM_GravityPassChangedSettled(benchmark::State& state)
{
    FullWorld w;
    for (auto _ : state) {
        w.world.set(9, w.world[9]);
        w.world.gravityPass();
        benchmark::DoNotOptimize(w.world[9].y);
    }
}
BENCHMARK(BM_GravityPassChangedSettled);

void BM_GravityPassFalling(benchmark::State& state)
{
    FullWorld w;
    for (auto _ : state) {
        for (int k = 0; k < w.world.count(); ++k) {
            Rectangle raised = w.world[k];
            raised.y = PLANO_HEIGHT - raised.height;
            w.world.set(k, raised);
        }
        w.world.gravityPass();
        benchmark::DoNotOptimize(w.world[9].y);
    }
}
BENCHMARK(BM_GravityPassFalling);

void BM_RunComandoCreate(benchmark::State& state)
{
    FullWorld w;
    w.world.remove(9);
    TextOut out;
    for (auto _ : state) {
        runLine("create 72,20+4,3\n", w.world, out);
        w.world.remove(9);  // back to nine
        out.clear();
    }
}
BENCHMARK(BM_RunComandoCreate);

void BM_RunComandoMove(benchmark::State& state)
{
    FullWorld w;
    TextOut out;
    for (auto _ : state) {
        runLine("moveright 20,0+1\n", w.world, out);
        runLine("moveleft 21,0+1\n", w.world, out);
        out.clear();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_RunComandoMove);

void BM_RunComandoMerge(benchmark::State& state)
{
    FullWorld w;
    TextOut out;
    for (auto _ : state) {
        runLine("merge 41,1+41,5\n", w.world, out);
        // Split the pair again: the merged one back to its height, the absorbed one re-made.
        w.world.set(6, kFull[6]);
        w.world.append(createRectangle(40, 4, 4, 4));
        out.clear();
    }
}
BENCHMARK(BM_RunComandoMerge);

void BM_PrintPlano(benchmark::State& state)
{
    FullWorld w;
    char canvas[PLANO_CELLS];
    TextOut out;
    for (auto _ : state) {
        printPlano(w.world.entries(), w.world.count(), canvas, out);
        out.clear();
    }
    state.SetBytesProcessed(state.iterations() * PLANO_HEIGHT * (PLANO_WIDTH + 1));
}
BENCHMARK(BM_PrintPlano);

}  // namespace

BENCHMARK_MAIN();
