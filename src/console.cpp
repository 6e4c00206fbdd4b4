#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#endif

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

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
            writeError_ = n < 0 ? errno : EIO;  // a write of nothing is a failure as well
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
        if (n < 0) {
            failRead(errno);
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

void reportError(std::string_view message)
{
    std::string line = "retangulos: ";
    line.append(message).append("\n");
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    static_cast<void>(written);  // nothing is left to tell a failure of standard error to
}

void reportFailure(const char* what, int error)
{
    std::string message = what;
    message.append(": ").append(std::strerror(error));
    reportError(message);
}

#ifdef RETANGULOS_LIBEDIT
namespace {

// Lines typed at a terminal, read through libedit: the arrow keys, Home, End and Backspace edit
// the line; Up and Down walk the earlier lines typed at the same prompt in this run (the menu's
// and the batch's are kept apart, and empty lines are not kept); Tab completes a keyword at the
// batch prompt; Ctrl-C drops the line, and at the batch prompt the whole batch; Ctrl-D on an
// empty line ends the input. History stays in memory; no file is read or written.
class EditorInput : public Input {
public:
    EditorInput(FdOutBuf& outBuf, std::ostream& out, std::span<const std::string_view> keywords)
        : keywords_(keywords),
          outBuf_(outBuf),
          out_(out),
          editor_(el_init("retangulos", stdin, stdout, stderr)),
          menuHistory_(history_init()),
          batchHistory_(history_init())
    {
        for (History* history : {menuHistory_, batchHistory_}) {
            HistEvent event;
            ::history(history, &event, H_SETSIZE, 1000);
        }
        el_set(editor_, EL_EDITOR, "emacs");
        el_set(editor_, EL_SIGNAL, 1);
        // While a line is edited, Ctrl-C reaches the editor as a key instead of a signal.
        el_set(editor_, EL_SETTY, "-d", "-isig", nullptr);
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, &EditorInput::prompt);
        // The wide forms keep the names as given, where the narrow ones would copy them for good.
        el_wset(editor_, EL_ADDFN, L"retangulos-interrupt", L"drop the line, or the batch",
                &EditorInput::onInterrupt);
        el_set(editor_, EL_BIND, "^C", "retangulos-interrupt", nullptr);
        el_wset(editor_, EL_ADDFN, L"retangulos-complete", L"complete a command's keyword",
                &EditorInput::onComplete);
        el_set(editor_, EL_BIND, "^I", "retangulos-complete", nullptr);
    }
    ~EditorInput() override
    {
        el_end(editor_);
        history_end(menuHistory_);
        history_end(batchHistory_);
    }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

    bool atTerminal() const override { return true; }

protected:
    // The text written after the last newline (the menu's "Escolha uma opcao: ") is not
    // printed but handed to the editor as its prompt, so that it is drawn once and the editor
    // knows where the line starts; everything before it is sent first. A line dropped at the
    // menu is read again; one dropped in a batch ends the batch as an empty line would, and the
    // shell learns that it was dropped.
    bool refill() override
    {
        prompt_ = outBuf_.takePendingLine();
        out_.flush();
        History* history = expected() == Prompt::batch ? batchHistory_ : menuHistory_;
        el_set(editor_, EL_HIST, ::history, history);
        for (;;) {
            lastTab_.clear();
            int count = 0;
            errno = 0;
            const char* line = out_ ? el_gets(editor_, &count) : nullptr;
            if (std::exchange(dropped_, false)) {
                if (expected() == Prompt::menu) {
                    continue;
                }
                interrupt();
                static constexpr char kEmptyLine[] = "\n";
                setBuffer(kEmptyLine, kEmptyLine + 1);
                return true;
            }
            if (line == nullptr || count <= 0) {
                if (count < 0 && errno == EINTR) {
                    continue;
                }
                if (count < 0 && errno != 0) {
                    failRead(errno);
                }
                return false;
            }
            line_.assign(line, static_cast<std::size_t>(count));
            const std::string entry = line_.substr(0, line_.find_last_not_of('\n') + 1);
            if (!entry.empty()) {
                HistEvent event;
                ::history(history, &event, H_ENTER, entry.c_str());
            }
            setBuffer(line_.data(), line_.data() + line_.size());
            return true;
        }
    }

private:
    static EditorInput& of(EditLine* editor)
    {
        void* self = nullptr;
        el_get(editor, EL_CLIENTDATA, &self);
        return *static_cast<EditorInput*>(self);
    }

    static char* prompt(EditLine* editor) { return of(editor).prompt_.data(); }

    // Ctrl-C: the line is marked "^C" at its end, as shells mark it, shown, and ended by the
    // newline pushed back as the next key, and then dropped.
    static unsigned char onInterrupt(EditLine* editor, int)
    {
        of(editor).dropped_ = true;
        const LineInfo* line = el_line(editor);
        el_cursor(editor, static_cast<int>(line->lastchar - line->cursor));
        static_cast<void>(el_insertstr(editor, "^C"));
        el_push(editor, "\n");
        return CC_REFRESH;
    }

    // Tab at the batch prompt, the cursor at the end of the line's first word: a word that
    // starts one keyword becomes it and a space; one that starts several becomes their common
    // part, and a Tab that cannot add to it, pressed again, lists them.
    static unsigned char onComplete(EditLine* editor, int)
    {
        EditorInput& self = of(editor);
        if (self.expected() != Prompt::batch) {
            return CC_NORM;
        }
        const LineInfo* line = el_line(editor);
        const std::string_view before(line->buffer,
                                      static_cast<std::size_t>(line->cursor - line->buffer));
        const std::size_t start = std::min(before.find_first_not_of(' '), before.size());
        const std::string_view word = before.substr(start);
        if (word.find(' ') != std::string_view::npos ||
            (line->cursor < line->lastchar && *line->cursor != ' ')) {
            return CC_ERROR;
        }
        std::string_view common;
        int matches = 0;
        for (std::string_view keyword : self.keywords_) {
            if (keyword.starts_with(word)) {
                std::size_t same = 0;
                while (matches > 0 && same < common.size() && common[same] == keyword[same]) {
                    ++same;
                }
                common = matches == 0 ? keyword : common.substr(0, same);
                ++matches;
            }
        }
        if (matches == 0) {
            return CC_ERROR;
        }
        std::string added(common.substr(word.size()));
        if (matches == 1) {
            added += ' ';
        }
        const std::string state(line->buffer, line->lastchar);
        if (!added.empty()) {
            static_cast<void>(el_insertstr(editor, added.c_str()));
            const LineInfo* now = el_line(editor);
            self.lastTab_.assign(now->buffer, now->lastchar);
            return CC_REFRESH;
        }
        if (self.lastTab_ != state) {
            self.lastTab_ = state;
            return CC_REFRESH_BEEP;
        }
        std::string list;
        for (std::string_view keyword : self.keywords_) {
            if (keyword.starts_with(word)) {
                list.append(list.empty() ? "\n" : "  ").append(keyword);
            }
        }
        list += '\n';
        // The list goes where the editor draws; a failure to show it leaves the line as it is.
        static_cast<void>(std::fputs(list.c_str(), stdout));
        static_cast<void>(std::fflush(stdout));
        return CC_REDISPLAY;
    }

    std::span<const std::string_view> keywords_;  // in the order a second Tab lists them
    FdOutBuf& outBuf_;
    std::ostream& out_;
    EditLine* editor_;
    History* menuHistory_;
    History* batchHistory_;
    std::string prompt_;
    std::string line_;
    bool dropped_ = false;
    std::string lastTab_;  // the line as the last Tab left it
};

// Whether both ends are terminals that can be edited on.
bool editingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

}  // namespace

std::unique_ptr<Input> openTerminalInput(FdOutBuf& outBuf, std::ostream& out,
                                         std::span<const std::string_view> keywords)
{
    if (!editingWanted()) {
        return nullptr;
    }
    // So that "retângulos" is edited and shown as UTF-8; without the locale, it is shown as bytes.
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    return std::make_unique<EditorInput>(outBuf, out, keywords);
}
#else
std::unique_ptr<Input> openTerminalInput(FdOutBuf&, std::ostream&,
                                         std::span<const std::string_view>)
{
    return nullptr;
}
#endif
