#include "editor.h"

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <utility>

#include "completion.h"
#include "keys.h"
#include "line.h"

namespace {

// libedit draws the line and holds its text; the program reads the keys itself (keys.h) and says
// what each does (line.h). It hands libedit one of three codes a key: Enter, Ctrl-L, or the code
// bound to the program's one function, which acts on the key just read. No other code reaches
// libedit, so none of its own bindings (its command prompt, its searches, its vi keys) can be.
constexpr wchar_t kProgramKey = 1;
constexpr const wchar_t* kProgramFunction = L"retangulos-key";

// A sequence broken off between two reads is waited for this long before it is taken as it is.
constexpr int kSequenceWaitMs = 100;

constexpr const char* kPasteOn = "\033[?2004h";
constexpr const char* kPasteOff = "\033[?2004l";

// What the signal handlers leave for the reader, and what a fatal one needs to put the terminal
// back: there is one editor at a time.
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t stopAsked = 0;
termios normalModes{};
volatile std::sig_atomic_t haveNormalModes = 0;

void onResize(int)
{
    resized = 1;
}
void onContinue(int)
{
    continued = 1;
}
void onStop(int)
{
    stopAsked = 1;
}

// The end of the program from outside while a line is edited: the terminal as the shell gave it,
// and then the signal's own action. Only async-signal-safe calls.
void onFatal(int signal)
{
    if (haveNormalModes != 0) {
        static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &normalModes));
    }
    const ssize_t written = ::write(STDOUT_FILENO, kPasteOff, std::strlen(kPasteOff));
    static_cast<void>(written);  // the terminal may be gone
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(std::raise(signal));
}

bool ignoredAtStart(int signal)
{
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// The handlers in place while a line is edited; the ones before are back once it is. None
// restarts the read, so that the reader sees a resize or a continue at once. A signal that was
// ignored stays ignored.
class EditingSignals {
public:
    EditingSignals()
    {
        resized = 0;
        continued = 0;
        stopAsked = 0;
        install(SIGWINCH, onResize);
        install(SIGCONT, onContinue);
        install(SIGTSTP, onStop);
        for (int fatal : {SIGHUP, SIGTERM, SIGQUIT}) {
            install(fatal, onFatal);
        }
    }
    ~EditingSignals()
    {
        for (std::size_t k = 0; k < count_; ++k) {
            sigaction(saved_[k].signal, &saved_[k].action, nullptr);
        }
    }
    EditingSignals(const EditingSignals&) = delete;
    EditingSignals& operator=(const EditingSignals&) = delete;

private:
    void install(int signal, void (*handler)(int))
    {
        Saved& saved = saved_[count_];
        if (sigaction(signal, nullptr, &saved.action) != 0 || saved.action.sa_handler == SIG_IGN) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        saved.signal = signal;
        sigaction(signal, &action, nullptr);
        ++count_;
    }

    struct Saved {
        int signal = 0;
        struct sigaction action {};
    };
    Saved saved_[6];
    std::size_t count_ = 0;
};

void show(const char* text)
{
    static_cast<void>(std::fputs(text, stdout));
    static_cast<void>(std::fflush(stdout));
}

int terminalColumns()
{
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

// The columns text takes as libedit draws it: control characters as ^X, tabs to the next stop.
std::size_t columnsOf(std::wstring_view text, std::size_t column)
{
    for (const wchar_t c : text) {
        if (c == L'\t') {
            column += 8 - column % 8;
        } else if (c < 0x20 || c == 0x7f) {
            column += 2;
        } else {
            const int width = wcwidth(c);
            column += width >= 0 ? static_cast<std::size_t>(width) : 1;
        }
    }
    return column;
}

std::wstring widen(std::string_view utf8)
{
    std::wstring text;
    for (std::size_t k = 0; k < utf8.size();) {
        const DecodedKey c = decodeKey(utf8.substr(k), KeyMode::literal, false);
        if (c.key == Key::text) {
            text += c.text;
        }
        k += c.length;
    }
    return text;
}

void appendUtf8(std::string& out, wchar_t wide)
{
    const auto c = static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(wide));
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static constexpr unsigned char kLead[] = {0, 0, 0xc0, 0xe0, 0xf0};
    out += static_cast<char>(kLead[length] | (c >> (6 * (length - 1))));
    for (int k = length - 2; k >= 0; --k) {
        out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
    }
}

// Lines typed at a terminal: libedit draws them, the keys are the program's own (keys.h, line.h);
// Up and Down walk the earlier lines typed at the same prompt in this run (the menu's and the
// batch's kept apart, empty lines not kept); Tab completes a keyword at the batch prompt; Ctrl-C
// drops the line, and at the batch prompt the whole batch; Ctrl-D on an empty line ends the input;
// a paste is text. History stays in memory; no file is read or written.
class EditorInput : public Input {
public:
    EditorInput(FdOutBuf& outBuf, std::ostream& out, std::span<const std::string_view> keywords)
        : keywords_(keywords),
          outBuf_(outBuf),
          out_(out),
          errors_(open_memstream(&errorText_, &errorSize_)),
          editor_(el_init("retangulos", stdin, stdout, errors_ != nullptr ? errors_ : stderr)),
          suspendIgnored_(ignoredAtStart(SIGTSTP)),
          quitIgnored_(ignoredAtStart(SIGQUIT))
    {
        // A TERM with no description here (a new terminal's name over ssh) is taken as xterm,
        // which every terminal emulator follows; libedit's word on it stays unshown.
        if (errors_ != nullptr && std::fflush(errors_) == 0 && errorSize_ > 0) {
            el_set(editor_, EL_TERMINAL, "xterm");
        }
        el_set(editor_, EL_EDITOR, "emacs");
        // While a line is edited, Ctrl-C, Ctrl-Z and Ctrl-\ reach the editor as keys instead of
        // signals, so that they can act on the line first; CR and LF come as typed, so that a
        // paste's CR LF is one line end; Ctrl-S and Ctrl-Q are keys (of no use), not the
        // terminal's flow control, which the program's output keeps.
        el_set(editor_, EL_SETTY, "-d", "-isig", "-icrnl", "-inlcr", "-ixon", nullptr);
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, &EditorInput::prompt);
        el_wset(editor_, EL_GETCFN, &EditorInput::readCode);
        el_wset(editor_, EL_ADDFN, kProgramFunction, L"the key just read, as the program has it",
                &EditorInput::onKey);
        el_wset(editor_, EL_BIND, L"^A", kProgramFunction, nullptr);
        el_wset(editor_, EL_BIND, L"^J", L"ed-newline", nullptr);
        el_wset(editor_, EL_BIND, L"^L", L"ed-clear-screen", nullptr);
    }
    ~EditorInput() override
    {
        el_end(editor_);
        if (errors_ != nullptr) {
            static_cast<void>(std::fclose(errors_));
        }
        std::free(errorText_);
    }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

    bool atTerminal() const override { return true; }

protected:
    // The text written after the last newline (the menu's "Escolha uma opcao: ") is not
    // printed but handed to the editor as its prompt, so that it is drawn once and the editor
    // knows where the line starts; everything before it is sent first. The menu's prompt, read
    // past by an empty line, is asked again and so drawn again. A line dropped at the menu is read
    // again; one dropped in a batch ends the batch as an empty line would, and the shell learns
    // that it was dropped. Bracketed paste is on only while a line is read.
    bool refill() override
    {
        std::string pending = outBuf_.takePendingLine();
        if (!pending.empty() || expected() == Prompt::batch) {
            prompt_ = std::move(pending);
        }
        out_.flush();
        LineHistory& history = expected() == Prompt::batch ? batchHistory_ : menuHistory_;
        for (;;) {
            history_ = &history;
            history.restart();
            lastTab_.clear();
            // The modes the shell gave the terminal, which the editor puts back between lines.
            haveNormalModes = 0;
            haveNormalModes_ = tcgetattr(STDIN_FILENO, &normalModes) == 0;
            haveNormalModes = haveNormalModes_ ? 1 : 0;
            haveEditingModes_ = false;
            columns_ = terminalColumns();
            int count = 0;
            errno = 0;
            const wchar_t* line = nullptr;
            if (out_) {
                const EditingSignals signals;
                show(kPasteOn);
                line = el_wgets(editor_, &count);
                show(kPasteOff);
            }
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
                if (count < 0 && errno != 0) {
                    failRead(errno);
                }
                // Ctrl-D in a batch leaves the cursor on its line: the batch's output starts on a
                // fresh one. (At the menu, the shell itself ends the unanswered prompt's line.)
                if (expected() == Prompt::batch) {
                    out_.put('\n');
                }
                return false;
            }
            const std::wstring_view typed(line, static_cast<std::size_t>(count));
            history.add(std::wstring(typed.substr(0, typed.find_last_not_of(L'\n') + 1)));
            line_.clear();
            for (const wchar_t c : typed) {
                appendUtf8(line_, c);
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
    static int readCode(EditLine* editor, wchar_t* code) { return of(editor).nextCode(*code); }
    static unsigned char onKey(EditLine* editor, wint_t) { return of(editor).act(); }

    // Reads the terminal until a whole key is there, and gives libedit its code (1), or 0 at
    // the end of input, or -1 with errno when the read fails. A resize, a continue and a stop
    // from outside are seen to first.
    int nextCode(wchar_t& code)
    {
        if (!haveEditingModes_) {
            haveEditingModes_ = tcgetattr(STDIN_FILENO, &editingModes_) == 0;
        }
        for (;;) {
            if (std::exchange(enterNext_, false)) {
                code = L'\n';
                return 1;
            }
            serviceSignals();
            if (!input_.empty()) {
                const DecodedKey key = decodeKey(input_, mode_, !ended_ && !waited_);
                if (key.length == 0) {
                    waitForMore();
                    continue;
                }
                waited_ = false;
                input_.erase(0, key.length);
                if (take(key, code)) {
                    return 1;
                }
                continue;
            }
            if (ended_) {
                errno = 0;
                return 0;
            }
            char bytes[4096];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return -1;
            }
            ended_ = n == 0;
            input_.append(bytes, static_cast<std::size_t>(n));
        }
    }

    // Whether a key is one for libedit to act on, and which code it gets; a paste's marks and
    // Ctrl-V change how the next bytes are read. Text that follows at once is taken with it.
    bool take(const DecodedKey& key, wchar_t& code)
    {
        const KeyMode mode =
            std::exchange(mode_, mode_ == KeyMode::literal ? KeyMode::keys : mode_);
        switch (key.key) {
            case Key::pasteStart:
                mode_ = KeyMode::pasting;
                return false;
            case Key::pasteEnd:
                mode_ = KeyMode::keys;
                return false;
            case Key::literalNext:
                mode_ = KeyMode::literal;
                return false;
            case Key::ignored:
                return false;
            case Key::enter:
                code = L'\n';
                return true;
            case Key::clearScreen:
                code = L'\f';
                return true;
            case Key::text:
                text_.assign(1, key.text);
                while (mode != KeyMode::literal && !input_.empty()) {
                    const DecodedKey next = decodeKey(input_, mode_, true);
                    if (next.key != Key::text || next.length == 0) {
                        break;
                    }
                    text_ += next.text;
                    input_.erase(0, next.length);
                }
                break;
            default:
                break;
        }
        key_ = key.key;
        code = kProgramKey;
        return true;
    }

    // A key broken off between two reads: the rest is waited for a moment, then the key is
    // taken as far as it came.
    void waitForMore()
    {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, kSequenceWaitMs) <= 0 || (in.revents & POLLIN) == 0) {
            waited_ = true;
            return;
        }
        char bytes[4096];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            input_.append(bytes, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ended_ = true;
        } else if (errno != EINTR) {
            waited_ = true;
        }
    }

    // A resize: the line is drawn again for the new width. A continue after a stop that this
    // editor did not make (a SIGSTOP): the editor's modes back, and the line drawn again on the
    // line the shell left the cursor on; a continue of a program that was not stopped draws
    // nothing. A stop asked from outside: as Ctrl-Z, for this program alone.
    void serviceSignals()
    {
        if (std::exchange(stopAsked, 0) != 0) {
            suspend(false);
        }
        if (std::exchange(continued, 0) != 0 && haveEditingModes_) {
            termios now{};
            if (tcgetattr(STDIN_FILENO, &now) == 0 && !sameModes(now, editingModes_)) {
                static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &editingModes_));
                show(kPasteOn);
                drawAgainBelow();
            }
        }
        const bool wasResized = std::exchange(resized, 0) != 0;
        const int columns = terminalColumns();
        if ((wasResized || columns != columns_) && columns > 0) {
            redrawForWidth(columns);
        }
    }

    // The prompt and the line drawn anew from the start of the cursor's row, for the terminal's
    // present size.
    void drawAgainBelow()
    {
        show("\r");
        el_resize(editor_);
        el_wset(editor_, EL_REFRESH);
        columns_ = terminalColumns();
    }

    // A terminal that rewraps its lines on a resize (most do, tmux among them) has put the
    // prompt's first row as many rows above the cursor as the prompt and the text before the
    // cursor fill at the new width: the cursor goes there, everything below is cleared, and the
    // line is drawn at the new width.
    void redrawForWidth(int columns)
    {
        const LineInfoW* line = el_wline(editor_);
        const std::size_t before = columnsOf(
            std::wstring_view(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)),
            columnsOf(widen(prompt_), 0));
        std::string move = "\r";
        if (const std::size_t up = before / static_cast<std::size_t>(columns); up > 0) {
            move += "\033[" + std::to_string(up) + "A";
        }
        move += "\033[J";
        show(move.c_str());
        el_resize(editor_);
        el_wset(editor_, EL_REFRESH);
        columns_ = columns;
    }

    EditedLine current() const
    {
        const LineInfoW* line = el_wline(editor_);
        EditedLine edited;
        edited.text.assign(line->buffer, line->lastchar);
        edited.cursor = static_cast<std::size_t>(line->cursor - line->buffer);
        edited.cut = cut_;
        return edited;
    }

    // Puts text in the editor's line, the cursor at the given place.
    void replaceLine(const std::wstring& text, std::size_t cursor)
    {
        const LineInfoW* line = el_wline(editor_);
        el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
        el_wdeletestr(editor_, static_cast<int>(el_wline(editor_)->lastchar - line->buffer));
        if (!text.empty()) {
            static_cast<void>(el_winsertstr(editor_, text.c_str()));
        }
        el_cursor(editor_, -static_cast<int>(text.size() - cursor));
    }

    // Changes the line as change(EditedLine&) does and shows it: a move of the cursor alone, or the
    // line put in anew.
    template <typename Change>
    unsigned char edit(Change change)
    {
        EditedLine line = current();
        const std::wstring before = line.text;
        const std::size_t cursorBefore = line.cursor;
        change(line);
        cut_ = line.cut;
        if (line.text == before) {
            el_cursor(editor_, static_cast<int>(line.cursor) - static_cast<int>(cursorBefore));
            return CC_CURSOR;
        }
        replaceLine(line.text, line.cursor);
        return CC_REFRESH;
    }

    unsigned char act()
    {
        switch (key_) {
            case Key::text:
                return edit([this](EditedLine& line) { insertText(line, text_); });
            case Key::interrupt:
                return interruptLine();
            case Key::complete:
                return complete();
            case Key::suspend:
                suspend(true);
                return CC_NORM;
            case Key::quit:
                quit();
                return CC_NORM;
            case Key::endOrDelete: {
                const LineInfoW* line = el_wline(editor_);
                return line->buffer == line->lastchar ? CC_EOF : editWith(Key::deleteNext);
            }
            case Key::historyBack:
            case Key::historyForward: {
                std::wstring text = current().text;
                const bool moved =
                    key_ == Key::historyBack ? history_->back(text) : history_->forward(text);
                if (!moved) {
                    return CC_NORM;
                }
                replaceLine(text, text.size());
                return CC_REFRESH;
            }
            default:
                return editWith(key_);
        }
    }

    unsigned char editWith(Key key)
    {
        return edit([key](EditedLine& line) { editLine(line, key); });
    }

    // Ctrl-C: the line is marked "^C" at its end, as shells mark it, shown, ended by an Enter
    // read next, and then dropped.
    unsigned char interruptLine()
    {
        dropped_ = true;
        const LineInfoW* line = el_wline(editor_);
        el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
        static_cast<void>(el_winsertstr(editor_, L"^C"));
        enterNext_ = true;
        return CC_REFRESH;
    }

    // The key is shown as the terminal shows it, at the end of the line (the line's rest is
    // written again to get there), and the terminal goes back to the modes the shell gave it,
    // with bracketed paste off.
    void leaveTerminal(const char* marker)
    {
        std::string shown;
        if (marker != nullptr) {
            const LineInfoW* line = el_wline(editor_);
            for (const wchar_t* c = line->cursor; c < line->lastchar; ++c) {
                appendUtf8(shown, *c);
            }
            shown += marker;
        }
        shown += kPasteOff;
        show(shown.c_str());
        if (haveEditingModes_) {
            static_cast<void>(tcgetattr(STDIN_FILENO, &editingModes_));
        }
        static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &normalModes));
    }

    // Ctrl-Z stops the whole job, as the terminal's own key would (a wrapper that runs the
    // program, a shell script, strace, stops with it, and the shell's prompt comes back); a stop
    // asked from outside stops this program alone. Once continued, the editor's modes come back
    // and the prompt and the line are drawn again, on the line the shell left the cursor on, for
    // the terminal's width then. A SIGTSTP that the program was started with ignored stays
    // ignored; where no shell can continue it (no job control), the stop does not happen, and the
    // line is drawn again below.
    void suspend(bool wholeJob)
    {
        if ((wholeJob && suspendIgnored_) || !haveNormalModes_) {
            return;
        }
        leaveTerminal(wholeJob ? "^Z" : nullptr);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        struct sigaction given {};
        sigaction(SIGTSTP, &byDefault, &given);
        continued = 0;
        static_cast<void>(wholeJob ? ::kill(0, SIGTSTP) : std::raise(SIGTSTP));
        sigaction(SIGTSTP, &given, nullptr);
        if (haveEditingModes_) {
            static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &editingModes_));
        }
        show(kPasteOn);
        if (std::exchange(continued, 0) == 0) {
            show("\r\n");
        }
        drawAgainBelow();
    }

    // Ctrl-\ quits the whole job, as the terminal's own key would. Ignored at start, it stays
    // ignored.
    void quit()
    {
        if (quitIgnored_ || !haveNormalModes_) {
            return;
        }
        leaveTerminal("^\\");
        static_cast<void>(std::signal(SIGQUIT, SIG_DFL));
        static_cast<void>(::kill(0, SIGQUIT));
    }

    // Tab at the batch prompt: the keyword's rest, or their common part; a Tab that cannot add to
    // it, pressed again, lists the candidates.
    unsigned char complete()
    {
        if (expected() != Prompt::batch) {
            return CC_NORM;
        }
        const EditedLine line = current();
        const std::wstring_view text = line.text;
        const Completion completion =
            completeKeyword(keywords_, text.substr(0, line.cursor), text.substr(line.cursor));
        if (completion.candidates.empty()) {
            return CC_ERROR;
        }
        if (!completion.added.empty()) {
            const unsigned char shown =
                edit([&completion](EditedLine& edited) { insertText(edited, completion.added); });
            lastTab_ = current().text;
            return shown;
        }
        if (lastTab_ != line.text) {
            lastTab_ = line.text;
            return CC_REFRESH_BEEP;
        }
        std::string list;
        for (const std::string_view keyword : completion.candidates) {
            list.append(list.empty() ? "\n" : "  ").append(keyword);
        }
        list += '\n';
        show(list.c_str());
        el_wset(editor_, EL_REFRESH);
        return CC_NORM;
    }

    std::span<const std::string_view> keywords_;  // in the order a second Tab lists them
    FdOutBuf& outBuf_;
    std::ostream& out_;
    // What the editor would tell on standard error (an unknown TERM) is kept in memory and never
    // shown: standard error carries the program's own failure lines alone.
    char* errorText_ = nullptr;
    std::size_t errorSize_ = 0;
    std::FILE* errors_;
    EditLine* editor_;
    bool suspendIgnored_;
    bool quitIgnored_;
    bool haveNormalModes_ = false;
    termios editingModes_{};
    bool haveEditingModes_ = false;
    int columns_ = 0;  // the width the line was last drawn for
    LineHistory menuHistory_;
    LineHistory batchHistory_;
    LineHistory* history_ = &menuHistory_;
    std::string input_;  // bytes read and not yet taken as keys
    KeyMode mode_ = KeyMode::keys;
    bool ended_ = false;   // the terminal's end of input was read
    bool waited_ = false;  // the rest of a broken-off key was waited for in vain
    Key key_ = Key::ignored;
    std::wstring text_;  // the text of a Key::text
    std::wstring cut_;
    bool enterNext_ = false;
    std::string prompt_;
    std::string line_;
    bool dropped_ = false;
    std::wstring lastTab_;  // the line as the last Tab left it
};

// Whether both ends are terminals that can be edited on.
bool editingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

bool localeIsUtf8()
{
    const char* set = nl_langinfo(CODESET);
    return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0;
}

// Typed text is edited as UTF-8, the encoding of the program's own texts and so of any terminal
// that shows them, whatever the locale says: in another character set (the C locale of many
// containers and ssh sessions) libedit would draw every character that is not ASCII as a code.
// Only the locale's character classes are set.
void editInUtf8()
{
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
        if (localeIsUtf8()) {
            return;
        }
        static_cast<void>(std::setlocale(LC_CTYPE, name));
    }
}

}  // namespace

std::unique_ptr<Input> openTerminalInput(FdOutBuf& outBuf, std::ostream& out,
                                         std::span<const std::string_view> keywords)
{
    if (!editingWanted()) {
        return nullptr;
    }
    editInUtf8();
    // Ctrl-C never ends the program at a terminal: while a line is edited it is a key, and while
    // the program prints or runs a batch its signal is ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, nullptr);
    return std::make_unique<EditorInput>(outBuf, out, keywords);
}
#else
std::unique_ptr<Input> openTerminalInput(FdOutBuf&, std::ostream&,
                                         std::span<const std::string_view>)
{
    return nullptr;
}
#endif
