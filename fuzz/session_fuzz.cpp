// The whole shell on arbitrary standard input, one menu answer at a time. After every answer
// the world must hold at most 10 rectangles, each of positive size inside the plane; a view must
// be exactly 25 lines of 80 characters; the session must end with "Saindo...". The shell itself
// asserts the world after every command of a batch.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "main.h"
#include "string_input.h"

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isPlanePrintout(std::string_view text)
{
    constexpr std::size_t lineSize = PLANO_WIDTH + 1;
    if (text.size() != PLANO_HEIGHT * lineSize) {
        return false;
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const bool ok = k % lineSize == PLANO_WIDTH ? c == '\n' : c == ' ' || c == 'X' || c == 'O';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StringInput in(std::string(reinterpret_cast<const char*>(data), size));
    Shell shell;
    startPlano(shell.canvas);
    constexpr std::string_view prompt = "Escolha uma opcao: ";
    for (;;) {
        TextOut out;
        const int answer = runMenuStep(in, shell, out);
        const std::string text = out.str();
        require(shell.world.consistent(), "world after an answer");
        require(text.starts_with("\nMenu:\n") && text.find(prompt) != std::string::npos,
                "menu before every answer");
        if (answer == 2) {
            const std::string_view view =
                std::string_view(text).substr(text.find(prompt) + prompt.size());
            require(isPlanePrintout(view), "a view is 25 lines of 80 characters");
        }
        if (answer == 4) {
            require(text.ends_with("Saindo...\n"), "the session ends with Saindo...");
            break;
        }
    }
    return 0;
}
