#include "editor.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answers.h"
#include "display.h"
#include "reader.h"
#include "session.h"
#include "signals.h"
#include "terminal.h"
#include "termkind.h"

namespace {

// How long a terminal's answer to a query is waited for, in milliseconds: long enough for a slow
// link (an answer half a second late is still the one drawn from, and a line drawn without it
// may be left above the new one); one that answers the attributes alone ends the wait at once.
constexpr int kAnswerWaitMs = 1000;

// Lines typed at a terminal: the loop reads a key (reader.h), feeds it to the line's session
// (session.h), carries out what the session answers, and draws the line (display.h) when no key
// waits. Everything bound for the terminal, the shell's text with it, is gathered in the shell's
// one output buffer (terminal.h), written once before each wait for a key and once the line is
// done: the shell's text and the prompt drawn after it go in one write.
//
// The terminal is held (terminal.h) from the first prompt on, and handed back to the shell only
// where the terminal's own keys are wanted: before a typed line runs (a menu answer, or the empty
// line that runs a typed batch), at a stop and at the end. Through a pasted run the modes stay
// the editor's, with no change between its lines, and the terminal is read between them, so that
// a key acts at once.
//
// Ctrl-C is one event, LineSession::interrupt, which drops the line, and at the batch prompt the
// batch; each source differs only in what of the input read ahead goes with it:
// - the key, typed while a line is edited: nothing;
// - its byte in a paste: the whole paste, read to its end first (reader.h);
// - its byte typed while a paste's lines run: the rest of the paste and what was typed before it
//   (KeyReader::readUrgentKey);
// - SIGINT (kill -INT) while the program holds the terminal: the paste and everything read ahead,
//   as the terminal drops what was typed ahead at its own Ctrl-C;
// - SIGINT while the terminal is the shell's (the terminal's Ctrl-C while a typed batch runs or
//   the program prints): the terminal has thrown away what was typed ahead, and the reader drops
//   what it had read ahead too, and nothing else: the next prompt comes as usual;
// - where the terminal's own line editing serves, its Ctrl-C (cooked.h).
class EditorInput : public Input {
public:
    EditorInput(int in, FdOutBuf& out, std::span<const std::string_view> keywords)
        : out_(out.stream()),
          outFd_(out.fd()),
          suspendIgnored_(isIgnored(SIGTSTP)),
          quitIgnored_(isIgnored(SIGQUIT)),
          interrupts_(true),
          terminal_(out),
          hold_(in, terminal_),
          reader_(in, KeyReader::Waits{}),
          display_(terminal_),
          session_(keywords, emphasisHere())
    {
        terminal_.hideCursorWhileWriting(hidesCursorHere());
        if (const Rewraps rewraps = rewrapsHere(); rewraps != Rewraps::unknown) {
            display_.supposeResizes(rewraps == Rewraps::yes);
            asksStart_ = true;
        }
    }

    // An answer still to come is waited for before the terminal goes back to the shell.
    ~EditorInput() override { awaitLateAnswer(); }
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
        session_.setPrompt(text);
    }

    // The shell's output is sent with the first drawing of the line, once the terminal is held.
    // The menu's prompt, read past by an empty line, is asked again and so drawn again. A line
    // dropped at the menu is read again; one dropped in a batch ends the batch as an empty line
    // would, and the shell learns that it was dropped.
    bool refill() override
    {
        if (!out_) {
            return false;
        }
        if (!hold_.held()) {
            if (consumeNote(Noted::interrupt)) {
                reader_.dropTypedAhead();
            }
            reader_.readTypedAhead();
            hold_.acquire();
        }
        for (;;) {
            seeToUrgentKeys();
            session_.begin(expected());
            hold_.setBracketedPaste(true);
            const Answer ended = readLine();
            hold_.setBracketedPaste(false);
            terminal_.write();
            if (ended == Answer::dropped) {
                if (expected() == Prompt::menu) {
                    continue;
                }
                dropBatch();
                return true;
            }
            if (ended == Answer::inputEnded) {
                inputEnded_ = true;
                return false;
            }
            bytes_ = session_.commitLine();
            bytes_ += '\n';
            setBuffer(bytes_.data(), bytes_.data() + bytes_.size());
            // A typed line that runs something gives the terminal back for its run.
            if (!reader_.pasting() && (expected() == Prompt::menu || bytes_.size() == 1)) {
                awaitLateAnswer();
                hold_.release();
            }
            return true;
        }
    }

private:
    // Between two lines of a paste: Ctrl-Z and Ctrl-\ typed meanwhile act before the next line;
    // Ctrl-C drops the rest of the paste and is the next key.
    void seeToUrgentKeys()
    {
        for (;;) {
            switch (reader_.readUrgentKey()) {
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

    // Feeds the session what the signals noted and the keys read, and carries out its answers,
    // until the line is done; the line is drawn whenever no key is at hand, once for keys that
    // came at once, and what was gathered for the terminal written before the wait for a key.
    Answer readLine()
    {
        bool drawn = false;  // what the line shows is drawn, and the reader will wait
        for (;;) {
            if (drawn) {
                terminal_.write();
            }
            std::optional<Answer> answer = noted();
            if (!answer) {
                ReadKey key;
                switch (reader_.next(key, drawn)) {
                    case KeyReader::Result::idle:
                        draw();
                        askStart();
                        drawn = true;
                        continue;
                    case KeyReader::Result::signal:
                        continue;
                    case KeyReader::Result::failure:
                        failRead(errno);
                        [[fallthrough]];
                    case KeyReader::Result::end:
                        answer = session_.endInput();
                        break;
                    case KeyReader::Result::key:
                        answer = session_.press(key.key, std::move(key.text));
                        drawn = false;
                        break;
                }
            }
            if (carryOut(*answer)) {
                return *answer;
            }
        }
    }

    // The events the signal handlers noted. A stop asked from outside: as Ctrl-Z, for this
    // program alone. A SIGINT: the interrupt, with everything read ahead of it. A continue after
    // a stop that this editor did not make (a SIGSTOP): the editor's modes back once the program
    // is in the foreground, and the line drawn anew; a continue of a program that was not
    // stopped draws nothing. A resize, or a width that differs from the one drawn for: the line
    // drawn again for the new width.
    std::optional<Answer> noted()
    {
        if (consumeNote(Noted::stop)) {
            suspend(false);
        }
        if (consumeNote(Noted::interrupt)) {
            reader_.dropTypedAhead();
            return session_.interrupt();
        }
        if (consumeNote(Noted::resume) && hold_.lost()) {
            hold_.reacquire();
            return session_.resume();
        }
        if (consumeNote(Noted::resize) || resizedSinceDrawn(width())) {
            return session_.resize();
        }
        return std::nullopt;
    }

    // Carries out what the session answered; true when the line is done with.
    bool carryOut(Answer answer)
    {
        switch (answer) {
            case Answer::draw:
                return false;
            case Answer::redraw:
                redrawForWidth();
                return false;
            case Answer::drawAnew:
                display_.forget();
                draw();
                return false;
            case Answer::clearScreen:
                display_.clearScreen();
                return false;
            case Answer::showList:
                draw();
                display_.showBelow(session_.list() + "\r\n");
                return false;
            case Answer::lineDone:
                finishLine("", true);
                return true;
            case Answer::dropped:
                finishLine("^C", true);
                return true;
            case Answer::inputEnded:
                // Ctrl-D in a batch leaves the cursor on its line: the batch's output starts on
                // a fresh one. (At the menu, the shell itself ends the unanswered prompt's line.)
                finishLine("", session_.prompt() == Prompt::batch);
                return true;
            case Answer::stop:
                suspend(true);
                return false;
            case Answer::quit:
                quit();
                return false;
        }
        return false;
    }

    // Resized, the line's rows may be wrapped again or not, and may start above the screen's top:
    // where the terminal says the cursor is tells the display which (display.h). An answer that
    // comes after another resize is of no use: the terminal is asked again.
    void redrawForWidth()
    {
        for (bool resized = true; resized;) {
            const int columns = width();
            CursorPlace place;
            if (display_.drawnColumns() != 0 && resizedSinceDrawn(columns)) {
                const std::optional<CursorPlace> asked = settledPlace(columns);
                if (!asked) {
                    continue;
                }
                place = *asked;
                asksStart_ = asksStart_ || place.row > 0;
            }
            draw(place, columns);
            resized = consumeNote(Noted::resize);
        }
    }

    // The terminal as the queries after a resize ask it: the queries written at once, and their
    // answers and the resize signal each waited for as long as a slow link may take.
    class AskedTerminal final : public AnsweringTerminal {
    public:
        AskedTerminal(const Display& display, TerminalOutput& terminal, KeyReader& reader, int fd)
            : display_(display), terminal_(terminal), reader_(reader), fd_(fd)
        {
        }

        KeyReader::CursorAnswer ask() override
        {
            display_.askCursorPlace();
            terminal_.write();
            return reader_.awaitCursorPlace(kAnswerWaitMs);
        }
        int columns() const override { return terminalColumns(fd_); }
        int rows() const override { return terminalRows(fd_); }
        bool awaitResize() override { return reader_.awaitSignal(kAnswerWaitMs); }

    private:
        const Display& display_;
        TerminalOutput& terminal_;
        KeyReader& reader_;
        int fd_;
    };

    // Where the cursor is, as the terminal answers, once its answer holds for the width given,
    // or nothing when the width changed meanwhile (answers.h).
    std::optional<CursorPlace> settledPlace(int columns)
    {
        AskedTerminal asked(display_, terminal_, reader_, outFd_);
        return ::settledPlace(asked, columns);
    }

    int width() const { return terminalColumns(outFd_); }

    // Whether the screen is of another size than the line was drawn for: its width given, or its
    // height.
    bool resizedSinceDrawn(int columns) const
    {
        const auto rows = static_cast<std::size_t>(terminalRows(outFd_));
        return display_.drawnColumns() != static_cast<std::size_t>(columns) ||
               (display_.drawnRows() != 0 && display_.drawnRows() != rows);
    }

    // Where a fresh line starts is asked with its first drawing, on a terminal known to answer,
    // where the display does not know it; the answer is taken when it has come, before the next
    // drawing, and waited for before the terminal is handed back (a terminal that does not answer
    // then is asked no more).
    void askStart()
    {
        if (asksStart_ && display_.askStart()) {
            reader_.askedWithoutWaiting();
        }
    }

    void takeLateAnswer()
    {
        if (const std::optional<KeyReader::CursorAnswer> answer = reader_.lateAnswer()) {
            const auto rows = static_cast<int>(display_.drawnRows());
            if (const auto place =
                    placeOnScreenOf(*answer, static_cast<int>(display_.drawnColumns()), rows)) {
                display_.startAnswered(*place);
            }
        }
    }

    void awaitLateAnswer()
    {
        if (asksStart_ && !reader_.awaitLateAnswer(kAnswerWaitMs)) {
            asksStart_ = false;
        }
    }

    // The line drawn as it stands, for the terminal's width or the given one (once read), the
    // cursor where the terminal said it is after a resize.
    void draw(CursorPlace place = {}, int columns = 0)
    {
        takeLateAnswer();
        display_.draw(session_.frame(), columns > 0 ? columns : width(), place,
                      static_cast<std::size_t>(terminalRows(outFd_)));
    }

    // The line drawn as it is, without what was shown beside it, then left: marker shown after
    // it, and the row ended when newline.
    void finishLine(std::string_view marker, bool newline)
    {
        display_.draw(session_.plainFrame(), width(), {},
                      static_cast<std::size_t>(terminalRows(outFd_)));
        display_.finish(marker, newline);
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
        if ((wholeJob && suspendIgnored_) || !hold_.haveShellModes()) {
            return;
        }
        finishLine(wholeJob ? "^Z" : "", false);
        awaitLateAnswer();
        if (!hold_.stop(SIGTSTP, wholeJob)) {
            finishLine("", true);
        }
    }

    // Ctrl-\ quits the whole job, as the terminal's own key would. Ignored at start, it stays
    // ignored.
    void quit()
    {
        if (quitIgnored_ || !hold_.haveShellModes()) {
            return;
        }
        finishLine("^\\", false);
        awaitLateAnswer();
        hold_.release();
        setDisposition(SIGQUIT, SIG_DFL);
        static_cast<void>(::kill(0, SIGQUIT));
    }

    std::ostream& out_;
    int outFd_;
    bool suspendIgnored_;
    bool quitIgnored_;
    // Ctrl-C never ends the program at a terminal: while a line is edited or a paste runs it is
    // an interrupt of the line, and while the program prints or runs a typed batch its signal is
    // only noted, to drop what was read ahead of it. Ignored at start, it stays ignored.
    NotedInterrupts interrupts_;
    TerminalOutput terminal_;
    TerminalHold hold_;
    KeyReader reader_;
    Display display_;
    LineSession session_;
    bool inputEnded_ = false;
    bool asksStart_ = false;  // the terminal is known to answer the query of the cursor's place
    std::string bytes_;       // the line read, in UTF-8
};

}  // namespace

std::unique_ptr<Input> openTerminalInput(int in, FdOutBuf& out,
                                         std::span<const std::string_view> keywords)
{
    return std::make_unique<EditorInput>(in, out, keywords);
}

std::unique_ptr<Input> openTerminalInput(FdOutBuf& out, std::span<const std::string_view> keywords)
{
    if (!editingWanted()) {
        return nullptr;
    }
    editInUtf8();
    return openTerminalInput(STDIN_FILENO, out, keywords);
}
