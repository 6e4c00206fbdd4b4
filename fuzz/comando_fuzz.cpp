// The interpreter alone on arbitrary lines: the input is cut at newlines into stored lines as
// the shell would keep them (at most 499 characters, ending at a NUL), each run in turn on one
// world. After every command the world must hold at most 10 rectangles, each of positive size
// inside the plane, and its view must be 25 lines of 80 characters. A second world runs the same
// lines on one world kept from line to line, as the shell keeps it: it must print the same texts,
// end up the same, and keep its lanes current.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "comando.h"
#include "plano.h"
#include "world_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rectangle* rectangles[MAX_RECTANGLES];
    int rectangleCount = 0;
    World kept;
    char canvas[PLANO_CELLS];
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    while (start < size) {
        std::size_t length = 0;
        while (start + length < size && length < COMMAND_SIZE - 1) {
            if (text[start + length++] == '\n') {
                break;
            }
        }
        char line[COMMAND_SIZE] = {};
        std::memcpy(line, text + start, length);
        start += length;

        char copy[COMMAND_SIZE];
        std::memcpy(copy, line, COMMAND_SIZE);

        std::ostringstream out;
        runComando(line, rectangles, rectangleCount, out);
        std::ostringstream keptOut;
        runComando(copy, kept, keptOut);
        bool same = out.str() == keptOut.str() && rectangleCount == kept.count();
        for (int k = 0; same && k < rectangleCount; ++k) {
            const Rectangle& r = *rectangles[k];
            const Rectangle& t = kept[k];
            same = r.x == t.x && r.y == t.y && r.width == t.width && r.height == t.height;
        }
        TextOut view;
        printPlano(rectangles, rectangleCount, canvas, view);
        if (!same || !kept.consistent() || !worldIsValid(rectangles, rectangleCount) ||
            view.str().size() != PLANO_HEIGHT * (PLANO_WIDTH + 1)) {
            std::fprintf(stderr, "broken world after: %s\n", line);
            std::abort();
        }
    }
    for (int k = 0; k < rectangleCount; ++k) {
        freeRectangle(rectangles[k]);
    }
    return 0;
}
