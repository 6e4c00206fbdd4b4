// A build in which the allocation of a rectangle's record can be made to fail, and the memory the
// program holds is counted. Rectangles are made with the nothrow form of new; the replacement here
// fails while failNothrowAllocations is set and otherwise takes the memory from operator new,
// which counts what it gives, as delete counts what it takes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "display.h"
#include "line.h"
#include "main.h"
#include "reader.h"
#include "string_input.h"

namespace {
bool failNothrowAllocations = false;
std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> mostHeldBytes{0};  // the most held at once since it was last set
}  // namespace

void* operator new(std::size_t size)
{
    void* memory = std::malloc(size > 0 ? size : 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t held = heldBytes += malloc_usable_size(memory);
    for (std::size_t most = mostHeldBytes; held > most;) {
        mostHeldBytes.compare_exchange_weak(most, held);
    }
    return memory;
}

void operator delete(void* memory) noexcept
{
    if (memory != nullptr) {
        heldBytes -= malloc_usable_size(memory);
        std::free(memory);
    }
}

void operator delete(void* memory, std::size_t) noexcept
{
    ::operator delete(memory);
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
    TextOut out;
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

// A record the world let go of (a merge's, a reset's) is filled again by a later create, which then
// needs no memory; once none is left, a create that finds no memory is refused as before.
TEST(Allocation, LetGoRecordIsFilledAgain)
{
    StringInput in(
        "1\ncreate 0,0+3,3\ncreate 0,3+3,3\nmerge 1,1+1,4\n\n"
        "1\ncreate 10,0+3,3\ncreate 20,0+3,3\n\n"
        "3\n"
        "1\ncreate 10,0+3,3\ncreate 20,0+3,3\ncreate 30,0+3,3\n\n");
    Shell shell;
    startPlano(shell.canvas);
    const World& world = shell.world;

    ASSERT_NE(std::string::npos, step(in, shell, false).find("Retângulos unidos com sucesso.\n"));
    ASSERT_EQ(1, world.count());

    const std::string second = step(in, shell, true);
    EXPECT_NE(std::string::npos, second.find(kCreated + kNoMemory)) << second;
    EXPECT_EQ(2, world.count());

    step(in, shell, true);  // the reset lets go of both records
    const std::string third = step(in, shell, true);
    EXPECT_NE(std::string::npos, third.find(kCreated + kCreated + kNoMemory)) << third;
    EXPECT_EQ(2, world.count());
}

// A one-line paste costs its size: read, it is held at most twice for a moment (its blocks as they
// came, and the one piece they are put in), then once as the key's text and once as the line,
// which takes its line end without moving.
TEST(Allocation, APastedLineIsHeldOnce)
{
    constexpr std::size_t kSize = 4 << 20;
    constexpr std::size_t kSlack = 1 << 20;
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(nullptr, terminal);
    {
        const std::string pasted = "\033[200~" + std::string(kSize, 'a') + "\033[201~\r";
        ASSERT_EQ(pasted.size(), std::fwrite(pasted.data(), 1, pasted.size(), terminal));
    }
    ASSERT_EQ(0, std::fflush(terminal));
    std::rewind(terminal);
    KeyReader reader(fileno(terminal), KeyReader::Waits{});
    ReadKey key;
    const std::size_t before = heldBytes;
    mostHeldBytes = before;
    ASSERT_EQ(KeyReader::Result::key, reader.next(key));
    EXPECT_EQ(kSize, key.text.size());
    EXPECT_GE(2 * kSize + kSlack, mostHeldBytes - before);
    EXPECT_GE(kSize + kSlack, heldBytes - before);

    EditedLine line;
    takeText(line, std::move(key.text));
    EXPECT_GE(kSize + kSlack, heldBytes - before);
    const char* const memory = line.text.data();
    line.text += '\n';
    EXPECT_EQ(memory, line.text.data());
    std::fclose(terminal);
}

// A drawn line costs its size too: what was drawn is kept as its text, the first drawing of a long
// line is written in pieces, a longer one is copied where the shorter was let go first, and the
// line done, its copy is let go.
TEST(Allocation, ADrawnLineIsHeldOnce)
{
    constexpr std::size_t kSize = 4 << 20;
    constexpr std::size_t kSlack = 1 << 20;
    const int terminal = ::open("/dev/null", O_WRONLY);
    ASSERT_LE(0, terminal);
    std::string text(kSize, 'a');
    text.reserve(kSize + 1);
    const std::size_t before = heldBytes;
    {
        Display display(terminal);
        mostHeldBytes = before;
        Frame frame;
        frame.prompt = "> ";
        frame.text = text;
        frame.cursor = text.size();
        display.draw(frame, 80);
        EXPECT_GE(kSize + kSlack, mostHeldBytes - before);
        text.replace(kSize / 2, 1, "\xc3\xa9");
        frame.text = text;
        frame.cursor = 1;
        frame.hint = "hint";
        display.draw(frame, 80);
        EXPECT_GE(kSize + kSlack, mostHeldBytes - before);
        display.finish("", true);
        EXPECT_GE(kSlack, heldBytes - before);
    }
    ::close(terminal);
}

}  // namespace
