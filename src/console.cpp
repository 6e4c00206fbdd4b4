#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#endif

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

std::string FdOutBuf::takePendingLine()
{
    char* start = pptr();
    while (start > pbase() && start[-1] != '\n') {
        --start;
    }
    std::string line(start, pptr());
    pbump(-static_cast<int>(line.size()));
    return line;
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c)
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

int FdOutBuf::sync()
{
    return drain() ? 0 : -1;
}

// Most texts fit in what is left of the buffer: copy them at once.
std::streamsize FdOutBuf::xsputn(const char* text, std::streamsize count)
{
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    return std::streambuf::xsputn(text, count);
}

// A long scripted run's output goes out in pieces as large as the input lets it, since the
// buffer is also sent before every read of the input.
bool FdOutBuf::drain()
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

// Before each read, which may wait for the user, the output is flushed so that the prompt is on
// screen.
bool FdInput::refill()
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

// A larger pipe takes the output in fewer and larger pieces, with fewer wake-ups of the program
// at its other end. Only a pipe is touched, and only made larger; one that cannot grow is left
// as it is.
void enlargePipe(int fd)
{
    constexpr int wanted = 1 << 20;
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    if (size > 0 && size < wanted) {
        ::fcntl(fd, F_SETPIPE_SZ, wanted);
    }
}

#ifdef RETANGULOS_LIBEDIT
namespace {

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

// Whether both ends are terminals that can be edited on.
bool editingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

}  // namespace

std::unique_ptr<Input> openTerminalInput(FdOutBuf& outBuf, std::ostream& out)
{
    if (!editingWanted()) {
        return nullptr;
    }
    // So that "retângulos" is edited and shown as UTF-8; without the locale, it is shown as bytes.
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    return std::make_unique<EditorInput>(outBuf, out);
}
#else
std::unique_ptr<Input> openTerminalInput(FdOutBuf&, std::ostream&)
{
    return nullptr;
}
#endif
