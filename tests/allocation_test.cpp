// A build in which the allocation of a rectangle's record can be made to fail. Rectangles are
// made with the nothrow form of new; the replacement here fails while failNothrowAllocations is
// set and otherwise takes the memory from the ordinary operator new, which the ordinary delete
// releases.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>

#include "main.h"
#include "string_input.h"

namespace {
bool failNothrowAllocations = false;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNothrowAllocations) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

const std::string kNoMemory = "Erro: Memória insuficiente para criar o retângulo.\n";
const std::string kCreated = "Retângulo criado com sucesso.\n";

// Runs one menu answer with allocations failing or not, and returns what it printed.
std::string step(Input& in, Shell& shell, bool failing)
{
    std::ostringstream out;
    failNothrowAllocations = failing;
    runMenuStep(in, shell, out);
    failNothrowAllocations = false;
    return out.str();
}

TEST(Allocation, FailedRecordIsReportedAndWorldUnchanged)
{
    StringInput in(
        "1\ncreate 0,0+3,3\n\n"
        "1\ncreate 0,0+3,3\n\n"
        "1\ncreate 10,5+3,3\n\n");
    Shell shell;
    startPlano(shell.canvas);
    const World& world = shell.world;

    EXPECT_NE(std::string::npos, step(in, shell, true).find(kNoMemory));
    EXPECT_EQ(0, world.count());

    EXPECT_NE(std::string::npos, step(in, shell, false).find(kCreated));
    ASSERT_EQ(1, world.count());
    const Rectangle* const first = world.entries()[0];

    const std::string refused = step(in, shell, true);
    EXPECT_NE(std::string::npos, refused.find(kNoMemory + "Gravidade aplicada.\n")) << refused;
    ASSERT_EQ(1, world.count());
    EXPECT_EQ(first, world.entries()[0]);
    EXPECT_EQ(0, first->x);
    EXPECT_EQ(0, first->y);
    EXPECT_EQ(3, first->width);
    EXPECT_EQ(3, first->height);
    // Leaks of the failed creates would be reported by the sanitizer and valgrind runs.
}

}  // namespace
