#include "main.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string_view>

#include "comando.h"
#include "console.h"
#include "lanes.h"
#include "plano.h"
#include "rectangle.h"

namespace {

constexpr std::string_view kMenu =
    "\nMenu:\n"
    "1. Inserir comandos\n"
    "2. Ver o mundo dos retangulos\n"
    "3. Reset mundo dos retangulos\n"
    "4. Sair\n"
    "Escolha uma opcao: ";
constexpr std::string_view kBatchPrompt =
    "Insira os comandos separados por ENTER (pressione ENTER em uma linha vazia para "
    "confirmar):\n";
constexpr std::string_view kBatchFull =
    "Erro: Limite de 10 comandos por lote atingido. Linha ignorada.\n";
constexpr std::string_view kGravityApplied = "Gravidade aplicada.\n";
constexpr std::string_view kReset = "Mundo dos retângulos resetado.\n";
constexpr std::string_view kExit = "Saindo...\n";
constexpr std::string_view kInvalidAnswer = "Opcao invalida!\n";

enum class Answer { number, outOfRange, notANumber, end };

// Reads the menu answer as "%d" would: white space (line ends too) is skipped, then an
// optionally signed decimal number. Every digit is consumed, however many there are; a
// number outside the 32-bit range is reported as such.
Answer readAnswer(Input& in, int& answer)
{
    while (isFormatSpace(in.peek())) {
        in.skip(1);
    }
    int c = in.peek();
    if (c == -1) {
        return Answer::end;
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        in.skip(1);
        c = in.peek();
    }
    if (digitValue(c) > 9) {
        return Answer::notANumber;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; digitValue(c) <= 9; c = in.peek()) {
        in.skip(1);
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return Answer::outOfRange;
    }
    answer = static_cast<int>(value);
    return Answer::number;
}

// Throws away input up to and including the next newline, or up to the end of input.
void discardLine(Input& in)
{
    while (in.peek() != -1) {
        const void* newline = std::memchr(in.data(), '\n', in.available());
        if (newline != nullptr) {
            in.skip(static_cast<std::size_t>(static_cast<const char*>(newline) - in.data()) + 1);
            return;
        }
        in.skip(in.available());
    }
}

// Reads at most size-1 bytes into line, up to and including a newline, and ends them with a
// NUL. Returns false, storing nothing, when the input has ended before any byte.
bool readLine(Input& in, char line[], std::size_t size)
{
    // Most lines are short: when both the window and the slot hold a block, a newline among the
    // block's bytes is found in a few steps, and the block is copied whole; the bytes after the
    // end of the line are never read.
    constexpr std::size_t half = sizeof(Lane);
    if (size > 2 * half && in.available() >= 2 * half) {
        Lane first;
        Lane second;
        std::memcpy(&first, in.data(), half);
        std::memcpy(&second, in.data() + half, half);
        const unsigned newlines = laneBits(first == '\n') | laneBits(second == '\n') << half;
        if (newlines != 0) {
            const auto count = static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
            std::memcpy(line, in.data(), 2 * half);
            line[count] = '\0';
            in.skip(count);
            return true;
        }
    }
    std::size_t length = 0;
    while (length < size - 1 && in.peek() != -1) {
        std::size_t count = std::min(size - 1 - length, in.available());
        const void* newline = std::memchr(in.data(), '\n', count);
        if (newline != nullptr) {
            count = static_cast<std::size_t>(static_cast<const char*>(newline) - in.data()) + 1;
        }
        std::memcpy(line + length, in.data(), count);
        in.skip(count);
        length += count;
        if (newline != nullptr) {
            break;
        }
    }
    line[length] = '\0';
    return length > 0;
}

// Answer 1: the whole batch is read before any of it runs. The end of input completes the
// batch as an empty line would. Lines are read straight into their slots; a stored line ends at
// its first NUL byte, as any C string does, and what follows it in the slot is never read.
void runBatch(Input& in, World& world, std::ostream& out)
{
    char batch[MAX_COMMANDS][COMMAND_SIZE];
    int batchCount = 0;
    char refused[COMMAND_SIZE];

    discardLine(in);
    printText(out, kBatchPrompt);
    for (;;) {
        char* line = batchCount < MAX_COMMANDS ? batch[batchCount] : refused;
        if (!readLine(in, line, COMMAND_SIZE) || line[0] == '\n') {
            break;
        }
        if (batchCount == MAX_COMMANDS) {
            printText(out, kBatchFull);
            continue;
        }
        ++batchCount;
    }
    for (int k = 0; k < batchCount; ++k) {
        runComando(batch[k], world, out);
        assert(world.consistent());
    }
    printText(out, kGravityApplied);
    alertaSobreposicao(world, out);
}

}  // namespace

int runMenuStep(Input& in, Shell& shell, std::ostream& out)
{
    printText(out, kMenu);
    int answer = 0;
    switch (readAnswer(in, answer)) {
        case Answer::end:
            answer = 4;
            break;
        case Answer::notANumber:
            printText(out, kInvalidAnswer);
            discardLine(in);
            return 0;
        case Answer::outOfRange:
            printText(out, kInvalidAnswer);
            return 0;
        case Answer::number:
            break;
    }
    switch (answer) {
        case 1:
            runBatch(in, shell.world, out);
            return 1;
        case 2:
            printPlano(shell.world.entries(), shell.world.count(), shell.canvas, out);
            return 2;
        case 3:
            shell.world.clear();
            startPlano(shell.canvas);
            printText(out, kReset);
            return 3;
        case 4:
            printText(out, kExit);
            return 4;
        default:
            printText(out, kInvalidAnswer);
            return 0;
    }
}

int runShell(Input& in, std::ostream& out)
{
    Shell shell;
    startPlano(shell.canvas);
    while (out && runMenuStep(in, shell, out) != 4) {
    }
    shell.world.clear();
    out.flush();
    return out ? 0 : 1;
}

#ifndef RETANGULOS_NO_ENTRY
int main()
{
    static FdOutBuf outBuf(STDOUT_FILENO);  // static, for the size of its buffer
    std::ostream out(&outBuf);
    if (std::unique_ptr<Input> in = openTerminalInput(outBuf, out)) {
        return runShell(*in, out);
    }
    enlargePipe(STDOUT_FILENO);
    FdInput in(STDIN_FILENO, out);
    return runShell(in, out);
}
#endif
