#include "main.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <streambuf>
#include <string_view>

#include "comando.h"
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

constexpr int kEnd = std::char_traits<char>::eof();

void print(std::ostream& out, std::string_view text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool isFormatSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

enum class Answer { number, outOfRange, notANumber, end };

// Reads the menu answer as "%d" would: white space (line ends too) is skipped, then an
// optionally signed decimal number. Every digit is consumed, however many there are; a
// number outside the 32-bit range is reported as such.
Answer readAnswer(std::streambuf& in, int& answer)
{
    int c = in.sgetc();
    while (isFormatSpace(c)) {
        c = in.snextc();
    }
    if (c == kEnd) {
        return Answer::end;
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        c = in.snextc();
    }
    if (!isDigit(c)) {
        return Answer::notANumber;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; isDigit(c); c = in.snextc()) {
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
void discardLine(std::streambuf& in)
{
    for (int c = in.sbumpc(); c != kEnd && c != '\n'; c = in.sbumpc()) {
    }
}

// Reads at most size-1 characters into line, up to and including a newline, and ends them
// with a NUL. Returns false, storing nothing, when the input has ended before any character.
bool readLine(std::streambuf& in, char line[], int size)
{
    int length = 0;
    while (length < size - 1) {
        const int c = in.sbumpc();
        if (c == kEnd) {
            break;
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    line[length] = '\0';
    return length > 0;
}

// Answer 1: the whole batch is read before any of it runs. The end of input completes the
// batch as an empty line would.
void runBatch(std::streambuf& in, World& world, std::ostream& out)
{
    char batch[MAX_COMMANDS][COMMAND_SIZE] = {};
    int batchCount = 0;
    char line[COMMAND_SIZE];

    discardLine(in);
    print(out, kBatchPrompt);
    while (readLine(in, line, COMMAND_SIZE) && line[0] != '\n') {
        if (batchCount == MAX_COMMANDS) {
            print(out, kBatchFull);
            continue;
        }
        // A stored line ends at its first NUL byte, as any C string does.
        std::strcpy(batch[batchCount++], line);
    }
    for (int k = 0; k < batchCount; ++k) {
        runComando(batch[k], world.rectangles, world.rectangleCount, out);
        assert(worldIsValid(world.rectangles, world.rectangleCount));
    }
    print(out, kGravityApplied);
    alertaSobreposicao(world.rectangles, world.rectangleCount, out);
}

}  // namespace

int runMenuStep(std::streambuf& in, World& world, std::ostream& out)
{
    print(out, kMenu);
    int answer = 0;
    switch (readAnswer(in, answer)) {
        case Answer::end:
            answer = 4;
            break;
        case Answer::notANumber:
            print(out, kInvalidAnswer);
            discardLine(in);
            return 0;
        case Answer::outOfRange:
            print(out, kInvalidAnswer);
            return 0;
        case Answer::number:
            break;
    }
    switch (answer) {
        case 1:
            runBatch(in, world, out);
            return 1;
        case 2:
            printPlano(world.rectangles, world.rectangleCount, world.canvas, out);
            return 2;
        case 3:
            freeAllRectangles(world.rectangles, world.rectangleCount);
            world.rectangleCount = 0;
            startPlano(world.canvas);
            print(out, kReset);
            return 3;
        case 4:
            print(out, kExit);
            return 4;
        default:
            print(out, kInvalidAnswer);
            return 0;
    }
}

int runShell(std::istream& input, std::ostream& out)
{
    std::streambuf& in = *input.rdbuf();
    World world;
    startPlano(world.canvas);
    while (out && runMenuStep(in, world, out) != 4) {
    }
    freeAllRectangles(world.rectangles, world.rectangleCount);
    out.flush();
    return out ? 0 : 1;
}

namespace {

// Standard output, written in large blocks. A write that fails leaves the stream bad, and the
// shell stops.
class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        const char* p = pbase();
        while (p < pptr()) {
            const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            p += n;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return true;
    }

    int fd_;
    char buffer_[1 << 16];
};

// Standard input, read in large blocks. Before each read, which may wait for the user, the
// output is flushed so that the prompt is on screen. The end of input is final: nothing is
// read after it, so a terminal's Ctrl-D is never waited past.
class FdInBuf : public std::streambuf {
public:
    FdInBuf(int fd, std::ostream& out) : fd_(fd), out_(out) { setg(buffer_, buffer_, buffer_); }

protected:
    int_type underflow() override
    {
        out_.flush();
        while (!ended_ && out_) {
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        ended_ = true;
        return traits_type::eof();
    }

private:
    int fd_;
    std::ostream& out_;
    bool ended_ = false;
    char buffer_[1 << 16];
};

}  // namespace

#ifndef RETANGULOS_NO_ENTRY
int main()
{
    FdOutBuf outBuf(STDOUT_FILENO);
    std::ostream out(&outBuf);
    FdInBuf inBuf(STDIN_FILENO, out);
    std::istream in(&inBuf);
    return runShell(in, out);
}
#endif
