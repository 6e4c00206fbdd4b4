#include "main.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#endif

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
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
        runComando(batch[k], world.rectangles, world.rectangleCount, world.tracking, out);
        assert(worldIsValid(world.rectangles, world.rectangleCount));
        assert(lanesMatch(world.rectangles, world.rectangleCount, world.tracking.lanes));
    }
    printText(out, kGravityApplied);
    alertaSobreposicao(world.rectangles, world.rectangleCount, world.tracking, out);
}

}  // namespace

int runMenuStep(Input& in, World& world, std::ostream& out)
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
            runBatch(in, world, out);
            return 1;
        case 2:
            printPlano(world.rectangles, world.rectangleCount, world.canvas, out);
            return 2;
        case 3:
            freeAllRectangles(world.rectangles, world.rectangleCount);
            world.rectangleCount = 0;
            world.tracking = Tracking{};
            startPlano(world.canvas);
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
    World world;
    startPlano(world.canvas);
    while (out && runMenuStep(in, world, out) != 4) {
    }
    freeAllRectangles(world.rectangles, world.rectangleCount);
    out.flush();
    return out ? 0 : 1;
}

namespace {

// Standard output, written in large blocks: a long scripted run's output goes out in pieces as
// large as the input lets it, since the buffer is also sent before every read of the input. A
// write that fails leaves the stream bad, and the shell stops.
class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

    // Takes back the text written after the last newline and not yet sent, and returns it.
    std::string takePendingLine()
    {
        char* start = pptr();
        while (start > pbase() && start[-1] != '\n') {
            --start;
        }
        std::string line(start, pptr());
        pbump(-static_cast<int>(line.size()));
        return line;
    }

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

    // Most texts fit in what is left of the buffer: copy them at once.
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (count <= epptr() - pptr()) {
            std::memcpy(pptr(), text, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        return std::streambuf::xsputn(text, count);
    }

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
    char buffer_[1 << 19];
};

// Standard input, read in large blocks. Before each read, which may wait for the user, the
// output is flushed so that the prompt is on screen. A failed output ends the input.
class FdInput : public Input {
public:
    FdInput(int fd, std::ostream& out) : fd_(fd), out_(out) {}

protected:
    bool refill() override
    {
        out_.flush();
        while (out_) {
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            setBuffer(buffer_, buffer_ + n);
            return true;
        }
        return false;
    }

private:
    int fd_;
    std::ostream& out_;
    char buffer_[1 << 16];
};

#ifdef RETANGULOS_LIBEDIT
// Lines typed at a terminal, read through libedit: the arrow keys, Home, End and Backspace
// edit the line, Up and Down walk the lines typed in this run (empty ones are not kept), and
// Ctrl-D on an empty line ends the input. History stays in memory; no file is read or written.
class EditorInput : public Input {
public:
    EditorInput(FdOutBuf& outBuf, std::ostream& out)
        : outBuf_(outBuf),
          out_(out),
          editor_(el_init("retangulos", stdin, stdout, stderr)),
          history_(history_init())
    {
        HistEvent event;
        ::history(history_, &event, H_SETSIZE, 1000);
        el_set(editor_, EL_EDITOR, "emacs");
        el_set(editor_, EL_SIGNAL, 1);
        el_set(editor_, EL_HIST, ::history, history_);
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, &EditorInput::prompt);
    }
    ~EditorInput() override
    {
        el_end(editor_);
        history_end(history_);
    }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

    // Whether both ends are terminals that can be edited on.
    static bool wanted()
    {
        const char* term = std::getenv("TERM");
        return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
               std::strcmp(term, "dumb") != 0;
    }

protected:
    // The text written after the last newline (the menu's "Escolha uma opcao: ") is not
    // printed but handed to the editor as its prompt, so that it is drawn once and the editor
    // knows where the line starts; everything before it is sent first.
    bool refill() override
    {
        prompt_ = outBuf_.takePendingLine();
        out_.flush();
        int count = 0;
        const char* line = out_ ? el_gets(editor_, &count) : nullptr;
        if (line == nullptr || count <= 0) {
            return false;
        }
        line_.assign(line, static_cast<std::size_t>(count));
        const std::string entry = line_.substr(0, line_.find_last_not_of('\n') + 1);
        if (!entry.empty()) {
            HistEvent event;
            ::history(history_, &event, H_ENTER, entry.c_str());
        }
        setBuffer(line_.data(), line_.data() + line_.size());
        return true;
    }

private:
    static char* prompt(EditLine* editor)
    {
        void* self = nullptr;
        el_get(editor, EL_CLIENTDATA, &self);
        return static_cast<EditorInput*>(self)->prompt_.data();
    }

    FdOutBuf& outBuf_;
    std::ostream& out_;
    EditLine* editor_;
    History* history_;
    std::string prompt_;
    std::string line_;
};
#endif

}  // namespace

#ifndef RETANGULOS_NO_ENTRY
namespace {

// A long scripted run writes far more than a pipe holds by default. A larger pipe takes the
// output in fewer and larger pieces, with fewer wake-ups of the program at its other end. Only a
// pipe is touched, and only made larger; one that cannot grow is left as it is.
void enlargePipe(int fd)
{
    constexpr int wanted = 1 << 20;
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    if (size > 0 && size < wanted) {
        ::fcntl(fd, F_SETPIPE_SZ, wanted);
    }
}

}  // namespace

int main()
{
    static FdOutBuf outBuf(STDOUT_FILENO);  // static, for the size of its buffer
    std::ostream out(&outBuf);
#ifdef RETANGULOS_LIBEDIT
    if (EditorInput::wanted()) {
        std::setlocale(LC_CTYPE, "");  // so that "retângulos" is edited and shown as UTF-8
        EditorInput in(outBuf, out);
        return runShell(in, out);
    }
#endif
    enlargePipe(STDOUT_FILENO);
    FdInput in(STDIN_FILENO, out);
    return runShell(in, out);
}
#endif
