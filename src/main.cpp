#include "main.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

#include "comando.h"
#include "console.h"
#include "cooked.h"
#include "editor.h"
#include "lanes.h"
#include "plano.h"
#include "rectangle.h"
#include "text.h"

namespace {

constexpr std::string_view kMenu =
    "\nMenu:\n"
    "1. Inserir comandos\n"
    "2. Ver o mundo dos retangulos\n"
    "3. Reset mundo dos retangulos\n"
    "4. Sair\n";
constexpr std::string_view kMenuPrompt = "Escolha uma opcao: ";
constexpr std::string_view kBatchPrompt =
    "Insira os comandos separados por ENTER (pressione ENTER em uma linha vazia para "
    "confirmar):\n";
constexpr std::string_view kBatchFull =
    "Erro: Limite de 10 comandos por lote atingido. Linha ignorada.\n";
constexpr std::string_view kGravityApplied = "Gravidade aplicada.\n";
constexpr std::string_view kReset = "Mundo dos retângulos resetado.\n";
constexpr std::string_view kExit = "Saindo...\n";
constexpr std::string_view kInvalidAnswer = "Opcao invalida!\n";
constexpr std::string_view kBatchDropped = "Lote cancelado: nenhum comando foi executado.\n";

enum class Answer { number, outOfRange, notANumber, end };

// Reads the menu answer as "%d" would: white space (line ends too) is skipped, then an
// optionally signed decimal number. Every digit is consumed, however many there are; a
// number outside the 32-bit range is reported as such.
Answer readAnswer(Input& in, int& answer)
{
    // Nearly every answer is one digit at the start of its line: read at once, as the loop reads
    // it, the newline left for the line's end.
    if (in.available() >= 2 && digitValue(in.data()[0]) <= 9 && in.data()[1] == '\n') {
        answer = in.data()[0] - '0';
        in.skip(1);
        return Answer::number;
    }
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
    for (int c = in.peek(); c != -1; c = in.peek()) {
        if (c == '\n') {  // nearly always: the answer ends its line
            in.skip(1);
            return;
        }
        const void* newline = std::memchr(in.data(), '\n', in.available());
        if (newline != nullptr) {
            in.skip(static_cast<std::size_t>(static_cast<const char*>(newline) - in.data()) + 1);
            return;
        }
        in.skip(in.available());
    }
}

// Reads at most size-1 bytes into line, up to and including a newline, and ends them with a
// NUL. Returns false, storing nothing, when the input has ended before any byte. Every byte of
// line up to LANE_COUNT past the NUL, or up to its end, is written, so that the keyword's end can
// be looked for a block at a time.
bool readLine(Input& in, char line[], std::size_t size)
{
    // Most lines are short: when both the window and the slot hold a block, a newline among the
    // block's bytes is found in a few steps, and the block is copied whole, followed by a block
    // of NULs; the bytes after the end of the line are never read.
    constexpr std::size_t half = sizeof(Lane);
    if (size >= 3 * half && in.available() >= 2 * half) {
        Lane first;
        Lane second;
        std::memcpy(&first, in.data(), half);
        std::memcpy(&second, in.data() + half, half);
        const unsigned newlines = laneBits(first == '\n') | laneBits(second == '\n') << half;
        if (newlines != 0) {
            const auto count = static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
            std::memcpy(line, in.data(), 2 * half);
            std::memset(line + 2 * half, '\0', half);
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
    std::memset(line + length, '\0', std::min(half + 1, size - length));
    return length > 0;
}

// Answer 1: the whole batch is read before any of it runs. The end of input completes the
// batch as an empty line would. Lines are read straight into their slots; a stored line ends at
// its first NUL byte, as any C string does, and what follows it in the slot is never read. A
// batch the user drops at a terminal (Ctrl-C) runs none of its lines.
void runBatch(Input& in, World& world, OutBuf& out)
{
    char batch[MAX_COMMANDS][COMMAND_SIZE];
    int batchCount = 0;
    char refused[COMMAND_SIZE];

    discardLine(in);
    printText(out, kBatchPrompt);
    in.expect(Prompt::batch, "", out);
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
    if (in.takeInterrupt()) {
        printText(out, kBatchDropped);
        return;
    }
    runComandos(batch, batchCount, world, out);
    printText(out, kGravityApplied);
    alertaSobreposicao(world, out);
}

}  // namespace

// The steps of an answer are copied into it (flatten): the shell's code makes no call of its own.
[[gnu::flatten]] int runMenuStep(Input& in, Shell& shell, OutBuf& out)
{
    printText(out, kMenu);
    in.expect(Prompt::menu, kMenuPrompt, out);
    int answer = 0;
    switch (readAnswer(in, answer)) {
        case Answer::end:
            if (in.editsLines()) {
                printText(out, "\n");  // the prompt is left unanswered on its line
            }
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

int runShell(Input& in, OutBuf& out)
{
    Shell shell;
    startPlano(shell.canvas);
    while (out.stream() && runMenuStep(in, shell, out) != 4) {
    }
    shell.world.clear();
    out.stream().flush();
    return out.stream() ? 0 : 1;
}

#ifndef RETANGULOS_NO_ENTRY
#include "licence.h"  // kLicence, made from LICENSE when configuring

namespace {

// The usage, the command list between its two parts.
constexpr std::string_view kUsage =
    "Uso: retangulos [-h | --help | --version] [--]\n"
    "\n"
    "Um mundo de retângulos sob gravidade num plano de 80 por 25 caracteres.\n"
    "A sessão é lida da entrada padrão: respostas ao menu e lotes de comandos,\n"
    "uma linha cada.\n"
    "\n"
    "Menu:\n"
    "  1  inserir um lote de comandos, até 10 linhas, terminado por uma linha vazia\n"
    "  2  ver o plano\n"
    "  3  esvaziar o mundo\n"
    "  4  sair (o fim da entrada também sai)\n"
    "\n"
    "Comandos:\n";
constexpr std::string_view kUsageAfterCommands =
    "\n"
    "Opções:\n"
    "  -h, --help     mostra esta ajuda e sai\n"
    "  --version      mostra a versão e a licença e sai\n"
    "  --             termina as opções\n"
    "\n"
    "Manual: man retangulos, uma vez instalado; nas fontes, man -l man/retangulos.1\n";
// Followed by the copyright line and the licence, kLicence.
constexpr std::string_view kVersion = "retangulos " RETANGULOS_VERSION "\n";

// An unknown argument's report: the argument stands between the two.
constexpr std::string_view kUnknownArgument = "argumento desconhecido: '";
constexpr std::string_view kUnknownArgumentHint = "' (veja retangulos --help)";

// The options, looked at before anything is read; "--" ends them, and the program takes no other
// argument. Returns the exit status when they end the run (help, version, an unknown argument),
// or -1 when the shell is to run.
int runOptions(int argc, char* argv[], std::ostream& out)
{
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (!optionsEnded && argument == "--version") {
            version = true;
        } else {
            std::string message(kUnknownArgument);
            message.append(argument).append(kUnknownArgumentHint);
            reportError(message);
            return 2;
        }
    }
    if (!help && !version) {
        return -1;
    }
    if (help) {
        printText(out, kUsage);
        printCommandList(out);
        printText(out, kUsageAfterCommands);
    } else {
        printText(out, kVersion);
        printText(out, kLicence);
    }
    out.flush();
    return out ? 0 : 1;
}

// What failed, in the report of a failed write or read.
constexpr std::string_view kWriteFailed = "escrita na saída padrão";
constexpr std::string_view kReadFailed = "leitura da entrada padrão";
constexpr std::string_view kMemoryFailed = "reserva de memória";

// The input that standard input is: a terminal edited on by the program where it can be, one in
// the terminal's own line editing where not, or a file or pipe. The last two are static, as the
// output's buffer is: their blocks of input need no memory that may not be there.
Input& openInput(FdOutBuf& outBuf, std::unique_ptr<Input>& terminal)
{
    static std::optional<CookedTerminalInput> cooked;
    static std::optional<PipedInput> piped;
    terminal = openTerminalInput(outBuf, COMMAND_KEYWORDS);
    if (terminal != nullptr) {
        return *terminal;
    }
    if (isatty(STDIN_FILENO)) {
        return cooked.emplace(STDIN_FILENO, outBuf.stream());
    }
    enlargePipe(STDOUT_FILENO);
    return piped.emplace(STDIN_FILENO, outBuf.stream());
}

// The C++ runtime sets aside, as it starts, about 71 KiB for the exceptions that tell of memory
// that cannot be had (a nothrow allocation, a rectangle's record among them, goes through one
// too); where even that could not be had, the first allocation to fail would abort the program
// instead of being told. Memory of a little more than that, had and given back at once, shows
// that the reserve is there.
bool runtimeHasItsReserve()
{
    constexpr std::size_t kReserve = std::size_t{96} << 10;
    void* volatile room = std::malloc(kReserve);  // volatile: had, not assumed
    const bool had = room != nullptr;
    std::free(room);
    return had;
}

}  // namespace

// A failed read ends the input as its end does, and a failed write ends the run; either is told
// on standard error once the output is flushed, and makes the exit status 1. So does memory that
// cannot be had for the shell's own needs (a rectangle's record is not one of them: the command
// reports it), what was written flushed and the terminal handed back, and memory so short at the
// start that a failure could not be told later, before anything is written.
int main(int argc, char* argv[])
{
    if (!runtimeHasItsReserve()) {
        reportFailure(kMemoryFailed, ENOMEM);
        return 1;
    }
    static FdOutBuf outBuf(STDOUT_FILENO);  // static, for the size of its buffer
    std::ostream& out = outBuf.stream();
    int status = runOptions(argc, argv, out);
    int readError = 0;
    if (status < 0) {
        try {
            std::unique_ptr<Input> terminal;
            Input& in = openInput(outBuf, terminal);
            status = runShell(in, outBuf);
            readError = in.readError();
        } catch (const std::bad_alloc&) {
            out.flush();
            reportFailure(kMemoryFailed, ENOMEM);
            status = 1;
        }
    }
    if (outBuf.writeError() != 0) {
        reportFailure(kWriteFailed, outBuf.writeError());
        status = 1;
    }
    if (readError != 0) {
        reportFailure(kReadFailed, readError);
        status = 1;
    }
    return status;
}
#endif
