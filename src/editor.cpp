#include "editor.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "completion.h"
#include "display.h"
#include "hints.h"
#include "keys.h"
#include "line.h"
#include "reader.h"
#include "signals.h"
#include "terminal.h"
#include "termkind.h"

namespace {

// How long a terminal's answer to a query is waited for, in milliseconds.
constexpr int kAnswerWaitMs = 200;

// Lines typed at a terminal, read a key at a time (reader.h), each key applied to the line
// (line.h) and the line drawn (display.h). Up and Down walk the earlier lines typed at the same
// prompt in this run (the menu's and the batch's kept apart, empty lines not kept); Tab completes
// a keyword at the batch prompt; Ctrl-C drops the line, and at the batch prompt the whole batch;
// Ctrl-D on an empty line ends the input; a paste is text. History stays in memory; no file is
// read or written.
//
// The terminal is held (terminal.h) from the first prompt on, and handed back to the shell only
// where the terminal's own keys are wanted: before a typed line runs (a menu answer, or the empty
// line that runs a typed batch), at a stop and at the end. Through a pasted run the modes stay
// the editor's, with no change between its lines, and the terminal is read between them, so that
// a key acts at once.
//
// Ctrl-C has one path from each of its sources, and all but the last end in the key Ctrl-C read
// at a line, which drops that line, and at the batch prompt the batch:
// - the key, typed while a line is edited;
// - its byte in a paste: the reader drops the whole paste, read to its end first, and gives the
//   key (reader.h);
// - its byte typed while a paste's lines run: read between two lines, it drops the rest of the
//   paste and what was typed before it, and is the next key (KeyReader::takeUrgent);
// - SIGINT (kill -INT) while the program holds the terminal: it stops the wait for a key, and is
//   the key; one that came while a paste's lines ran drops the rest of the paste first;
// - SIGINT while the terminal is the shell's (the terminal's Ctrl-C while a typed batch runs or
//   the program prints): the terminal has thrown away what was typed ahead, and the reader drops
//   what it had read ahead too, and nothing else: the next prompt comes as usual;
// - where the terminal's own line editing serves, its Ctrl-C (cooked.h).
class EditorInput : public Input {
public:
    EditorInput(int in, int out, std::ostream& shellOut, std::span<const std::string_view> keywords)
        : keywords_(keywords),
          out_(shellOut),
          outFd_(out),
          suspendIgnored_(isIgnored(SIGTSTP)),
          quitIgnored_(isIgnored(SIGQUIT)),
          modes_(in, out),
          reader_(in, KeyReader::Waits{}),
          display_(out),
          emphasis_(emphasisHere())
    {
        setTerminationCleanup(restoreTerminalFromSignal);
    }

    ~EditorInput() override
    {
        modes_.handOver();
        signals_.reset();
    }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

    bool editsLines() const override { return true; }

protected:
    // The prompt the shell hands over is drawn with the line, not printed. Once the input has
    // ended (Ctrl-D in a batch) no line is read to draw it with: it is printed as piped.
    void showPrompt(std::string_view text, std::ostream& out) override
    {
        if (inputEnded_) {
            Input::showPrompt(text, out);
            return;
        }
        prompt_ = text;
    }

    // The shell's output is sent first. The menu's prompt, read past by an empty line, is asked
    // again and so drawn again. A line dropped at the menu is read again; one dropped in a batch
    // ends the batch as an empty line would, and the shell learns that it was dropped.
    bool refill() override
    {
        out_.flush();
        if (!out_) {
            return false;
        }
        const bool interrupted = take(Noted::interrupt);
        if (!modes_.held()) {
            if (interrupted) {
                reader_.dropTypedAhead();
            }
            reader_.takeTypedAhead();
            signals_.emplace();
            modes_.take();
        } else if (interrupted) {
            reader_.interrupt();
        }
        LineHistory& history = expected() == Prompt::batch ? batchHistory_ : menuHistory_;
        for (;;) {
            seeToUrgentKeys();
            history_ = &history;
            history.restart();
            lastTab_.clear();
            line_ = EditedLine{{}, 0, std::move(line_.cut)};
            modes_.setBracketedPaste(true);
            const Ended ended = readLine();
            modes_.setBracketedPaste(false);
            if (ended == Ended::dropped) {
                if (expected() == Prompt::menu) {
                    continue;
                }
                dropBatch();
                return true;
            }
            if (ended == Ended::input) {
                inputEnded_ = true;
                return false;
            }
            history.add(line_.text);
            bytes_ = std::move(line_.text);
            bytes_ += '\n';
            setBuffer(bytes_.data(), bytes_.data() + bytes_.size());
            // A typed line that runs something gives the terminal back for its run.
            if (!reader_.pasting() && (expected() == Prompt::menu || bytes_.size() == 1)) {
                modes_.handOver();
                signals_.reset();
            }
            return true;
        }
    }

private:
    enum class Ended { line, dropped, input };

    // Between two lines of a paste: Ctrl-Z and Ctrl-\ typed meanwhile act before the next line;
    // Ctrl-C drops the rest of the paste and is the next key.
    void seeToUrgentKeys()
    {
        for (;;) {
            switch (reader_.takeUrgent()) {
                case Key::suspend:
                    suspend(true);
                    continue;
                case Key::quit:
                    quit();
                    continue;
                default:
                    return;
            }
        }
    }

    // Reads keys and acts on each until the line is done; the line is drawn whenever no key is
    // at hand, once for keys that came at once.
    Ended readLine()
    {
        bool drawn = false;  // what the line shows is drawn
        for (;;) {
            if (const std::optional<Ended> ended = serviceSignals()) {
                return *ended;
            }
            switch (reader_.next(key_, drawn)) {
                case KeyReader::Result::idle:
                    draw();
                    drawn = true;
                    continue;
                case KeyReader::Result::signal:
                    continue;
                case KeyReader::Result::failure:
                    failRead(errno);
                    [[fallthrough]];
                case KeyReader::Result::end:
                    return endInput();
                case KeyReader::Result::key:
                    break;
            }
            if (const std::optional<Ended> ended = act()) {
                return *ended;
            }
            drawn = false;
        }
    }

    // A stop asked from outside: as Ctrl-Z, for this program alone. A SIGINT: as Ctrl-C. A
    // continue after a stop that this editor did not make (a SIGSTOP): the editor's modes back
    // once the program is in the foreground, and the line drawn again on the line the shell left
    // the cursor on; a continue of a program that was not stopped draws nothing. A resize: the
    // line drawn again for the new width.
    std::optional<Ended> serviceSignals()
    {
        if (take(Noted::stop)) {
            suspend(false);
        }
        if (take(Noted::interrupt)) {
            return interruptLine();
        }
        if (take(Noted::resume) && modes_.lost()) {
            modes_.takeAgain();
            modes_.setBracketedPaste(true);
            display_.forget();
            draw();
        }
        // Resized, the line's rows may be wrapped again or not, and may start above the screen's
        // top: where the terminal says the cursor is tells the display which (display.h). An
        // answer that comes after another resize is of no use: the terminal is asked again.
        for (bool resized = take(Noted::resize);;) {
            const int columns = width();
            if (!resized && display_.drawnColumns() == static_cast<std::size_t>(columns)) {
                break;
            }
            CursorPlace place;
            if (display_.drawnColumns() != 0 &&
                display_.drawnColumns() != static_cast<std::size_t>(columns)) {
                display_.askCursorPlace();
                const KeyReader::CursorAnswer answer = reader_.takeCursorPlace(kAnswerWaitMs);
                if (width() != columns) {
                    continue;
                }
                place = {answer.row, answer.column};
            }
            draw(place, columns);
            resized = take(Noted::resize);
        }
        return std::nullopt;
    }

    // Right, End and the word moves to the right at the end of the line take the suggestion shown
    // there, or a word of it; none is taken where the terminal shows no faint text.
    bool takeShownSuggestion(Key key)
    {
        if (!emphasis_.faint || line_.cursor != line_.text.size() ||
            (key != Key::right && key != Key::end && key != Key::wordRight)) {
            return false;
        }
        return takeSuggestion(line_, suggestion(history_->entries(), line_.text), key);
    }

    // The terminal's width; 80 columns where it does not tell.
    int width() const
    {
        const int columns = terminalColumns(outFd_);
        return columns > 0 ? columns : 80;
    }

    // The terminal's height in rows, or 0 where it does not tell.
    std::size_t height() const { return static_cast<std::size_t>(terminalRows(outFd_)); }

    // The line drawn as it stands, with what it shows beside its text (hints.h) as far as the
    // terminal can show it apart from typed text (termkind.h), for the terminal's width or the
    // given one (once read), the cursor where the terminal said it is after a resize.
    void draw(CursorPlace place = {}, int columns = 0) { drawLine(true, place, columns); }

    // The line drawn, with or without what it shows beside its text.
    void drawLine(bool hints, CursorPlace place, int columns)
    {
        Frame frame;
        frame.prompt = prompt_;
        frame.text = line_.text;
        frame.cursor = line_.cursor;
        if (hints && (emphasis_.faint || emphasis_.marks)) {
            const LineHints shown =
                lineHints(line_.text, line_.cursor, expected(), history_->entries());
            frame.hint = emphasis_.faint ? shown.faint : std::string_view{};
            frame.markFrom = emphasis_.marks ? shown.mark : kNoMark;
        }
        frame.shade = emphasis_.colour                     ? Shade::colour
                      : emphasis_.faint || emphasis_.marks ? Shade::plain
                                                           : Shade::none;
        display_.draw(frame, columns > 0 ? columns : width(), place, height());
    }

    // The line drawn as it is, without what was shown beside it, then left: marker shown after
    // it, and the row ended when newline.
    void finishLine(std::string_view marker, bool newline)
    {
        drawLine(false, {}, 0);
        display_.finish(marker, newline);
    }

    // Ctrl-D in a batch leaves the cursor on its line: the batch's output starts on a fresh one.
    // (At the menu, the shell itself ends the unanswered prompt's line.)
    Ended endInput()
    {
        finishLine("", expected() == Prompt::batch);
        return Ended::input;
    }

    std::optional<Ended> act()
    {
        switch (key_.key) {
            case Key::text:
                takeText(line_, std::move(key_.text));
                return std::nullopt;
            case Key::enter:
                finishLine("", true);
                return Ended::line;
            case Key::interrupt:
                return interruptLine();
            case Key::complete:
                complete();
                return std::nullopt;
            case Key::suspend:
                suspend(true);
                return std::nullopt;
            case Key::quit:
                quit();
                return std::nullopt;
            case Key::clearScreen:
                display_.clearScreen();
                return std::nullopt;
            case Key::endOrDelete:
                if (line_.text.empty()) {
                    return endInput();
                }
                editLine(line_, Key::deleteNext);
                return std::nullopt;
            case Key::historyBack:
            case Key::historyForward: {
                std::string text = line_.text;
                const bool moved =
                    key_.key == Key::historyBack ? history_->back(text) : history_->forward(text);
                if (moved) {
                    line_.text = std::move(text);
                    line_.cursor = line_.text.size();
                }
                return std::nullopt;
            }
            default:
                if (!takeShownSuggestion(key_.key)) {
                    editLine(line_, key_.key);
                }
                return std::nullopt;
        }
    }

    // Ctrl-C: the line is marked "^C" at its end, as shells mark it, and dropped.
    Ended interruptLine()
    {
        finishLine("^C", true);
        return Ended::dropped;
    }

    // Ctrl-Z stops the whole job, as the terminal's own key would (a wrapper that runs the
    // program, a shell script, strace, stops with it, and the shell's prompt comes back); a stop
    // asked from outside stops this program alone. The key is shown at the end of the line, and
    // the terminal handed back. Once continued, and in the foreground, the editor's modes come
    // back and the prompt and the line are drawn again, on the line the shell left the cursor
    // on, for the terminal's width then. A SIGTSTP that the program was started with ignored
    // stays ignored; where no shell can continue it (no job control), the stop does not happen,
    // and the line is drawn again below.
    void suspend(bool wholeJob)
    {
        if ((wholeJob && suspendIgnored_) || !modes_.haveShellModes()) {
            return;
        }
        finishLine(wholeJob ? "^Z" : "", false);
        modes_.handOver();
        const bool stopped = stopWith(SIGTSTP, wholeJob);
        modes_.take();
        if (!stopped) {
            finishLine("", true);
        }
    }

    // Ctrl-\ quits the whole job, as the terminal's own key would. Ignored at start, it stays
    // ignored.
    void quit()
    {
        if (quitIgnored_ || !modes_.haveShellModes()) {
            return;
        }
        finishLine("^\\", false);
        modes_.handOver();
        setDisposition(SIGQUIT, SIG_DFL);
        static_cast<void>(::kill(0, SIGQUIT));
    }

    // Tab at the batch prompt: the keyword's rest, or their common part; a Tab that cannot add to
    // it, pressed again, lists the candidates.
    void complete()
    {
        if (expected() != Prompt::batch) {
            return;
        }
        const std::string_view text = line_.text;
        const Completion completion =
            completeKeyword(keywords_, text.substr(0, line_.cursor), text.substr(line_.cursor));
        if (completion.candidates.empty()) {
            return;
        }
        if (!completion.added.empty()) {
            insertText(line_, completion.added);
            lastTab_ = line_.text;
            return;
        }
        if (lastTab_ != line_.text) {
            lastTab_ = line_.text;
            return;
        }
        std::string list;
        for (const std::string_view keyword : completion.candidates) {
            list.append(list.empty() ? "" : "  ").append(keyword);
        }
        draw();
        display_.showBelow(list + "\r\n");
    }

    std::span<const std::string_view> keywords_;  // in the order a second Tab lists them
    std::ostream& out_;
    int outFd_;
    bool suspendIgnored_;
    bool quitIgnored_;
    std::optional<EditingSignals> signals_;  // while the terminal is held
    TerminalModes modes_;
    KeyReader reader_;
    Display display_;
    Emphasis emphasis_;
    LineHistory menuHistory_;
    LineHistory batchHistory_;
    LineHistory* history_ = &menuHistory_;
    ReadKey key_;  // the key just read
    EditedLine line_;
    std::string prompt_;
    bool inputEnded_ = false;
    std::string bytes_;    // the line read, in UTF-8
    std::string lastTab_;  // the line as the last Tab left it
};

}  // namespace

std::unique_ptr<Input> openTerminalInput(int in, int out, std::ostream& shellOut,
                                         std::span<const std::string_view> keywords)
{
    // Ctrl-C never ends the program at a terminal: while a line is edited or a paste runs it is
    // a key, and while the program prints or runs a typed batch its signal is only noted, to drop
    // what was read ahead of it. Ignored at start, it stays ignored.
    if (!isIgnored(SIGINT)) {
        setDisposition(SIGINT, noteInterrupt, true);
    }
    return std::make_unique<EditorInput>(in, out, shellOut, keywords);
}

std::unique_ptr<Input> openTerminalInput(std::ostream& out,
                                         std::span<const std::string_view> keywords)
{
    if (!editingWanted()) {
        return nullptr;
    }
    editInUtf8();
    return openTerminalInput(STDIN_FILENO, STDOUT_FILENO, out, keywords);
}
