#include "editor.h"

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The editor functions the program adds, each named once. Names, keys and bindings go to libedit
// in its wide forms, which keep them as given, where the narrow ones would copy them for good.
constexpr const wchar_t* kInterrupt = L"retangulos-interrupt";
constexpr const wchar_t* kComplete = L"retangulos-complete";
constexpr const wchar_t* kSuspend = L"retangulos-suspend";
constexpr const wchar_t* kQuit = L"retangulos-quit";
constexpr const wchar_t* kNothing = L"retangulos-nothing";

struct Binding {
    const wchar_t* keys;
    const wchar_t* function;
};

// Every key bound here, beyond libedit's emacs keys (Left, Right, Backspace, Up and Down through
// the history, Ctrl-B, Ctrl-F, Ctrl-D, Ctrl-T, Ctrl-Y). One key reaches the program in the
// several forms terminals send it (xterm, tmux and screen, rxvt, the Linux console), and each form
// is bound: an unbound one would leave the tail of its sequence ("~", "5~", ";5D") in the line.
// Keys the program has no use for are bound to do nothing.
constexpr Binding kBindings[] = {
    // Ctrl-C, Tab, Ctrl-Z and Ctrl-\, which reach the editor as keys while a line is edited.
    {L"^C", kInterrupt},
    {L"^I", kComplete},
    {L"^Z", kSuspend},
    {L"^\\", kQuit},
    // The line, as a shell edits it.
    {L"^A", L"ed-move-to-beg"},
    {L"^E", L"ed-move-to-end"},
    {L"^K", L"ed-kill-line"},              // from the cursor to the end
    {L"^U", L"vi-kill-line-prev"},         // from the start to the cursor
    {L"^W", L"ed-delete-prev-word"},       // the word before the cursor
    {L"^L", L"ed-clear-screen"},           // the screen cleared, the line drawn at its top
    {L"\033[3~", L"ed-delete-next-char"},  // Delete
    // Home and End.
    {L"\033[H", L"ed-move-to-beg"},
    {L"\033OH", L"ed-move-to-beg"},
    {L"\033[1~", L"ed-move-to-beg"},
    {L"\033[7~", L"ed-move-to-beg"},
    {L"\033[F", L"ed-move-to-end"},
    {L"\033OF", L"ed-move-to-end"},
    {L"\033[4~", L"ed-move-to-end"},
    {L"\033[8~", L"ed-move-to-end"},
    // A word to the left and to the right: Ctrl and Alt with the arrows, Alt-b and Alt-f.
    {L"\033[1;5D", L"ed-prev-word"},
    {L"\033[1;5C", L"em-next-word"},
    {L"\033[1;3D", L"ed-prev-word"},
    {L"\033[1;3C", L"em-next-word"},
    {L"\033\033[D", L"ed-prev-word"},
    {L"\033\033[C", L"em-next-word"},
    {L"\033[5D", L"ed-prev-word"},
    {L"\033[5C", L"em-next-word"},
    {L"\033Od", L"ed-prev-word"},
    {L"\033Oc", L"em-next-word"},
    {L"\033b", L"ed-prev-word"},
    {L"\033f", L"em-next-word"},
    // Insert, PageUp, PageDown, F1 to F12.
    {L"\033[2~", kNothing},
    {L"\033[5~", kNothing},
    {L"\033[6~", kNothing},
    {L"\033OP", kNothing},
    {L"\033OQ", kNothing},
    {L"\033OR", kNothing},
    {L"\033OS", kNothing},
    {L"\033[11~", kNothing},
    {L"\033[12~", kNothing},
    {L"\033[13~", kNothing},
    {L"\033[14~", kNothing},
    {L"\033[[A", kNothing},
    {L"\033[[B", kNothing},
    {L"\033[[C", kNothing},
    {L"\033[[D", kNothing},
    {L"\033[[E", kNothing},
    {L"\033[15~", kNothing},
    {L"\033[17~", kNothing},
    {L"\033[18~", kNothing},
    {L"\033[19~", kNothing},
    {L"\033[20~", kNothing},
    {L"\033[21~", kNothing},
    {L"\033[23~", kNothing},
    {L"\033[24~", kNothing},
};

bool ignoredAtStart(int signal)
{
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Lines typed at a terminal, read through libedit, with the keys of the table above; Up and Down
// walk the earlier lines typed at the same prompt in this run (the menu's and the batch's are kept
// apart, and empty lines are not kept); Tab completes a keyword at the batch prompt; Ctrl-C drops
// the line, and at the batch prompt the whole batch; Ctrl-D on an empty line ends the input.
// History stays in memory; no file is read or written.
class EditorInput : public Input {
public:
    EditorInput(FdOutBuf& outBuf, std::ostream& out, std::span<const std::string_view> keywords)
        : keywords_(keywords),
          outBuf_(outBuf),
          out_(out),
          errors_(open_memstream(&errorText_, &errorSize_)),
          editor_(el_init("retangulos", stdin, stdout, errors_ != nullptr ? errors_ : stderr)),
          menuHistory_(history_init()),
          batchHistory_(history_init()),
          suspendIgnored_(ignoredAtStart(SIGTSTP)),
          quitIgnored_(ignoredAtStart(SIGQUIT))
    {
        for (History* history : {menuHistory_, batchHistory_}) {
            HistEvent event;
            ::history(history, &event, H_SETSIZE, 1000);
        }
        el_set(editor_, EL_EDITOR, "emacs");
        // libedit's handlers serve the signals sent from outside while a line is edited: a stop
        // and a continue, a resize, the end of the program, each with the terminal's modes kept.
        el_set(editor_, EL_SIGNAL, 1);
        // While a line is edited, Ctrl-C, Ctrl-Z and Ctrl-\ reach the editor as keys instead of
        // signals, so that they can act on the line first.
        el_set(editor_, EL_SETTY, "-d", "-isig", nullptr);
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, &EditorInput::prompt);
        el_wset(editor_, EL_ADDFN, kInterrupt, L"drop the line, or the batch",
                &EditorInput::onInterrupt);
        el_wset(editor_, EL_ADDFN, kComplete, L"complete a command's keyword",
                &EditorInput::onComplete);
        el_wset(editor_, EL_ADDFN, kSuspend, L"stop, as Ctrl-Z stops a program",
                &EditorInput::onSuspend);
        el_wset(editor_, EL_ADDFN, kQuit, L"quit, as Ctrl-\\ quits a program",
                &EditorInput::onQuit);
        el_wset(editor_, EL_ADDFN, kNothing, L"a key with no use here", &EditorInput::onNothing);
        for (const Binding& binding : kBindings) {
            el_wset(editor_, EL_BIND, binding.keys, binding.function, nullptr);
        }
    }
    ~EditorInput() override
    {
        el_end(editor_);
        history_end(menuHistory_);
        history_end(batchHistory_);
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
    // that it was dropped.
    bool refill() override
    {
        std::string pending = outBuf_.takePendingLine();
        if (!pending.empty() || expected() == Prompt::batch) {
            prompt_ = std::move(pending);
        }
        out_.flush();
        History* history = expected() == Prompt::batch ? batchHistory_ : menuHistory_;
        el_set(editor_, EL_HIST, ::history, history);
        for (;;) {
            lastTab_.clear();
            // The modes the shell gave the terminal, which the editor puts back between lines.
            haveNormalModes_ = tcgetattr(STDIN_FILENO, &normalModes_) == 0;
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
                // Ctrl-D in a batch leaves the cursor on its line: the batch's output starts on a
                // fresh one. (At the menu, the shell itself ends the unanswered prompt's line.)
                if (expected() == Prompt::batch) {
                    out_.put('\n');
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

    static unsigned char onSuspend(EditLine* editor, int)
    {
        return of(editor).raiseInNormalModes(SIGTSTP);
    }
    static unsigned char onQuit(EditLine* editor, int)
    {
        return of(editor).raiseInNormalModes(SIGQUIT);
    }
    static unsigned char onNothing(EditLine*, int) { return CC_NORM; }

    // Ctrl-Z and Ctrl-\ send their signals as the terminal would, with the terminal back in the
    // modes the shell gave it: Ctrl-\ ends the program, and Ctrl-Z stops it until the shell
    // continues it; then the editor's modes come back and the prompt and the line are drawn
    // again, on the line the shell left the cursor on. Meanwhile the signal and SIGCONT act by
    // default, so libedit's handlers for the signals sent from outside stay in place for a second
    // and a third Ctrl-Z on the same line. A signal that the program was started with ignored
    // stays ignored. Where no shell can continue it (no job control), a stop does not happen.
    unsigned char raiseInNormalModes(int signal)
    {
        if ((signal == SIGTSTP ? suspendIgnored_ : quitIgnored_) || !haveNormalModes_) {
            return CC_NORM;
        }
        termios editing{};
        const bool haveEditing = tcgetattr(STDIN_FILENO, &editing) == 0;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        struct sigaction given {};
        struct sigaction onContinue {};
        sigaction(signal, &byDefault, &given);
        sigaction(SIGCONT, &byDefault, &onContinue);
        // The key is shown as the terminal shows it, at the end of the line (the line's rest is
        // written again to get there), before the shell's word on the stop.
        const LineInfo* line = el_line(editor_);
        std::string shown(line->cursor, line->lastchar);
        shown += signal == SIGTSTP ? "^Z" : "^\\";
        static_cast<void>(std::fputs(shown.c_str(), stdout));
        static_cast<void>(std::fflush(stdout));
        static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &normalModes_));
        static_cast<void>(std::raise(signal));
        if (haveEditing) {
            static_cast<void>(tcsetattr(STDIN_FILENO, TCSADRAIN, &editing));
        }
        sigaction(SIGCONT, &onContinue, nullptr);
        sigaction(signal, &given, nullptr);
        return CC_REDISPLAY;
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
    // What the editor would tell on standard error (an unknown TERM, on which it goes on with
    // basic settings) is kept in memory and never shown: standard error carries the program's own
    // failure lines alone.
    char* errorText_ = nullptr;
    std::size_t errorSize_ = 0;
    std::FILE* errors_;
    EditLine* editor_;
    History* menuHistory_;
    History* batchHistory_;
    bool suspendIgnored_;
    bool quitIgnored_;
    termios normalModes_{};
    bool haveNormalModes_ = false;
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

bool localeIsUtf8()
{
    const char* set = nl_langinfo(CODESET);
    return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0;
}

// Typed text is edited as UTF-8, the encoding of the program's own texts and so of any terminal
// that shows them, whatever the locale says: in another character set (the C locale of many
// containers and ssh sessions) the editor would drop every byte that is not ASCII. Only the
// locale's character classes are set.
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
