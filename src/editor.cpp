#include "editor.h"

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "completion.h"
#include "keys.h"
#include "libedit_line.h"
#include "line.h"
#include "reader.h"
#include "signals.h"
#include "terminal.h"
#include "termkind.h"
#include "utf8.h"
#include "width.h"

namespace {

// The characters of UTF-8 text, as libedit counts its line.
int characterCount(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// Lines typed at a terminal: libedit draws them, the keys are the program's own (reader.h,
// line.h); Up and Down walk the earlier lines typed at the same prompt in this run (the menu's and
// the batch's kept apart, empty lines not kept); Tab completes a keyword at the batch prompt;
// Ctrl-C drops the line, and at the batch prompt the whole batch; Ctrl-D on an empty line ends
// the input; a paste is text. History stays in memory; no file is read or written.
class EditorInput : public Input, private LineOwner {
public:
    EditorInput(FdOutBuf& outBuf, std::ostream& out, std::span<const std::string_view> keywords)
        : keywords_(keywords),
          outBuf_(outBuf),
          out_(out),
          suspendIgnored_(isIgnored(SIGTSTP)),
          quitIgnored_(isIgnored(SIGQUIT))
    {
    }

    bool editsLines() const override { return true; }

protected:
    // The text written after the last newline (the menu's "Escolha uma opcao: ") is not
    // printed but handed to the editor as its prompt, so that it is drawn once and the editor
    // knows where the line starts; everything before it is sent first. The menu's prompt, read
    // past by an empty line, is asked again and so drawn again. A line dropped at the menu is read
    // again; one dropped in a batch ends the batch as an empty line would, and the shell learns
    // that it was dropped. A Ctrl-C while the program ran (SIGINT) drops the rest of a paste and
    // what was read ahead; a Ctrl-D typed then ends the input once the lines before it are taken.
    // Bracketed paste is on only while a line is read.
    bool refill() override
    {
        std::string pending = outBuf_.takePendingLine();
        if (!pending.empty() || expected() == Prompt::batch) {
            prompt_ = std::move(pending);
        }
        out_.flush();
        if (take(Noted::interrupt)) {
            reader_.dropTypedAhead();
        }
        reader_.takeTypedAhead();
        LineHistory& history = expected() == Prompt::batch ? batchHistory_ : menuHistory_;
        for (;;) {
            history_ = &history;
            history.restart();
            lastTab_.clear();
            modes_.keepShellModes();
            int count = 0;
            errno = 0;
            const wchar_t* line = nullptr;
            if (out_) {
                const EditingSignals signals;
                modes_.takeBack();
                line = line_.read(count);
                setBracketedPaste(false);
            }
            if (std::exchange(dropped_, false)) {
                if (expected() == Prompt::menu) {
                    continue;
                }
                dropBatch();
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
            bytes_.clear();
            appendUtf8(bytes_, std::wstring_view(line, static_cast<std::size_t>(count)));
            history.add(bytes_.substr(0, bytes_.find_last_not_of('\n') + 1));
            setBuffer(bytes_.data(), bytes_.data() + bytes_.size());
            return true;
        }
    }

private:
    char* prompt() override { return prompt_.data(); }

    // Reads the terminal until a whole key is there, and gives libedit its code (1), or 0 at
    // the end of input, or -1 with errno when the read fails. A resize, a continue and a stop
    // from outside are seen to first.
    int nextCode(wchar_t& code) override
    {
        modes_.keepEditingModes();
        for (;;) {
            if (std::exchange(enterNext_, false)) {
                code = L'\n';
                return 1;
            }
            serviceSignals();
            switch (reader_.next(key_)) {
                case KeyReader::Result::signal:
                    continue;
                case KeyReader::Result::end:
                    errno = 0;
                    return 0;
                case KeyReader::Result::failure:
                    return -1;
                case KeyReader::Result::key:
                    break;
            }
            code = key_.key == Key::enter         ? L'\n'
                   : key_.key == Key::clearScreen ? L'\f'
                                                  : kProgramKey;
            return 1;
        }
    }

    // A resize: the line is drawn again for the new width. A continue after a stop that this
    // editor did not make (a SIGSTOP): the editor's modes back once the program is in the
    // foreground, and the line drawn again on the line the shell left the cursor on; a continue
    // of a program that was not stopped draws nothing. A stop asked from outside: as Ctrl-Z, for
    // this program alone.
    void serviceSignals()
    {
        if (take(Noted::stop)) {
            suspend(false);
        }
        if (take(Noted::resume) && modes_.editingModesLost()) {
            modes_.takeBack();
            line_.drawAgain("\r");
        }
        const bool wasResized = take(Noted::resize);
        const int columns = terminalColumns();
        if ((wasResized || columns != line_.drawnColumns()) && columns > 0) {
            redrawForWidth(columns);
        }
    }

    // A terminal that rewraps its lines on a resize (most do, tmux among them) has put the
    // prompt's first row above the cursor by as many rows as the prompt and the text before the
    // cursor, drawn for the old width, take rewrapped to the new one (width.h): the cursor goes
    // there, everything below is cleared, and the line is drawn at the new width.
    void redrawForWidth(int columns)
    {
        std::string before = prompt_;
        appendUtf8(before, line_.text().substr(0, line_.cursor()));
        const int drawn = line_.drawnColumns() > 0 ? line_.drawnColumns() : columns;
        const std::size_t up = cursorRowRewrapped(before, static_cast<std::size_t>(drawn),
                                                  static_cast<std::size_t>(columns));
        std::string move = "\r";
        if (up > 0) {
            move += "\033[" + std::to_string(up) + "A";
        }
        line_.drawAgain(move + "\033[J");
    }

    EditedLine current() const
    {
        EditedLine edited;
        appendUtf8(edited.text, line_.text().substr(0, line_.cursor()));
        edited.cursor = edited.text.size();
        appendUtf8(edited.text, line_.text().substr(line_.cursor()));
        edited.cut = cut_;
        return edited;
    }

    // Changes the line as change(EditedLine&) does and shows it: a move of the cursor alone, or the
    // line put in anew.
    template <typename Change>
    unsigned char edit(Change change)
    {
        EditedLine line = current();
        const std::string before = line.text;
        const std::size_t cursorBefore = line.cursor;
        change(line);
        cut_ = line.cut;
        if (line.text == before) {
            const std::string_view text = line.text;
            line_.moveCursor(
                line.cursor >= cursorBefore
                    ? characterCount(text.substr(cursorBefore, line.cursor - cursorBefore))
                    : -characterCount(text.substr(line.cursor, cursorBefore - line.cursor)));
            return CC_CURSOR;
        }
        line_.replace(line.text, line.cursor);
        return CC_REFRESH;
    }

    unsigned char act() override
    {
        switch (key_.key) {
            case Key::text:
                return edit([this](EditedLine& line) { insertText(line, key_.text); });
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
            case Key::endOrDelete:
                return line_.text().empty() ? CC_EOF : editWith(Key::deleteNext);
            case Key::historyBack:
            case Key::historyForward: {
                std::string text = current().text;
                const bool moved =
                    key_.key == Key::historyBack ? history_->back(text) : history_->forward(text);
                if (!moved) {
                    return CC_NORM;
                }
                line_.replace(text, text.size());
                return CC_REFRESH;
            }
            default:
                return editWith(key_.key);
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
        line_.append(L"^C");
        enterNext_ = true;
        return CC_REFRESH;
    }

    // The key is shown as the terminal shows it, at the end of the line (the line's rest is
    // written again to get there), and the terminal goes back to the modes the shell gave it,
    // with bracketed paste off.
    void leaveTerminal(const char* marker)
    {
        std::string shown;
        appendUtf8(shown, line_.text().substr(line_.cursor()));
        showNow(shown + marker);
        modes_.handOver();
    }

    // Ctrl-Z stops the whole job, as the terminal's own key would (a wrapper that runs the
    // program, a shell script, strace, stops with it, and the shell's prompt comes back); a stop
    // asked from outside stops this program alone. Once continued, and in the foreground, the
    // editor's modes come back and the prompt and the line are drawn again, on the line the shell
    // left the cursor on, for the terminal's width then. A SIGTSTP that the program was started
    // with ignored stays ignored; where no shell can continue it (no job control), the stop does
    // not happen, and the line is drawn again below.
    void suspend(bool wholeJob)
    {
        if ((wholeJob && suspendIgnored_) || !modes_.haveShellModes()) {
            return;
        }
        leaveTerminal(wholeJob ? "^Z" : "");
        const bool stopped = stopWith(SIGTSTP, wholeJob);
        modes_.takeBack();
        line_.drawAgain(stopped ? "\r" : "\r\n");
    }

    // Ctrl-\ quits the whole job, as the terminal's own key would. Ignored at start, it stays
    // ignored.
    void quit()
    {
        if (quitIgnored_ || !modes_.haveShellModes()) {
            return;
        }
        leaveTerminal("^\\");
        setDisposition(SIGQUIT, SIG_DFL);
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
        const std::string_view text = line.text;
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
        line_.showBelow(list + '\n');
        return CC_NORM;
    }

    std::span<const std::string_view> keywords_;  // in the order a second Tab lists them
    FdOutBuf& outBuf_;
    std::ostream& out_;
    bool suspendIgnored_;
    bool quitIgnored_;
    TerminalModes modes_;
    KeyReader reader_{STDIN_FILENO, KeyReader::Waits{}};
    LibeditLine line_{*this, drawnAs()};
    LineHistory menuHistory_;
    LineHistory batchHistory_;
    LineHistory* history_ = &menuHistory_;
    ReadKey key_;  // the key just read
    std::string cut_;
    bool enterNext_ = false;
    std::string prompt_;
    std::string bytes_;  // the line read, in UTF-8
    bool dropped_ = false;
    std::string lastTab_;  // the line as the last Tab left it
};

}  // namespace

std::unique_ptr<Input> openTerminalInput(FdOutBuf& outBuf, std::ostream& out,
                                         std::span<const std::string_view> keywords)
{
    if (!editingWanted()) {
        return nullptr;
    }
    editInUtf8();
    // Ctrl-C never ends the program at a terminal: while a line is edited it is a key, and while
    // the program prints or runs a batch its signal is only noted, to drop what was read ahead
    // of it. Ignored at start, it stays ignored.
    if (!isIgnored(SIGINT)) {
        setDisposition(SIGINT, noteInterrupt, true);
    }
    return std::make_unique<EditorInput>(outBuf, out, keywords);
}
#else
std::unique_ptr<Input> openTerminalInput(FdOutBuf&, std::ostream&,
                                         std::span<const std::string_view>)
{
    return nullptr;
}
#endif
