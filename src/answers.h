// answers: the terminal's answers to the display's queries after a resize, and the cursor's place
// taken from them once they hold.
#pragma once

#include <optional>

#include "display.h"
#include "reader.h"

// How many times the terminal is asked, at most, for an answer that holds after a resize; past
// them the line is drawn as where no answer came.
constexpr int kAnswerRounds = 4;

// The terminal as settledPlace asks it: its answers, its pty's size and the resize signal, with no
// file descriptor in sight, so that a test can script them.
class AnsweringTerminal {
public:
    AnsweringTerminal() = default;
    AnsweringTerminal(const AnsweringTerminal&) = delete;
    AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

    // Asks the terminal its size and the cursor's place (Display::askCursorPlace), and gives what
    // it answered in time (KeyReader::awaitCursorPlace): 0s for what did not come.
    virtual KeyReader::CursorAnswer ask() = 0;

    // The size the terminal's pty holds now.
    virtual int columns() const = 0;
    virtual int rows() const = 0;

    // Waits a while for the signal that the pty was resized; true when it came.
    virtual bool awaitResize() = 0;

protected:
    ~AnsweringTerminal() = default;
};

// Where the cursor is, as the terminal answers, once its answer holds for the given width, or
// nothing when the pty's width changed meanwhile (the caller asks again for the new one). An
// answer is true of the screen when it was sent, which behind a slow link may have changed since,
// and the pty may be told a resize later than the screen takes it (tmux holds back a resize that
// follows another by a quarter of a second): where the terminal tells its size, it is asked again
// until two answers in a row agree on the size and the place and the size is the pty's, in either
// order (tmux answers columns first). A size that is not the pty's waits a while for the pty to be
// told: nothing where its width then differs, the unknown place {0, 0} otherwise. A terminal that
// does not tell its size is asked once.
std::optional<CursorPlace> settledPlace(AnsweringTerminal& terminal, int columns);

// The cursor's place of an answer read late, where it is of a screen of the size given, or does
// not tell its size; nothing where it is of a screen of another size (resized since).
std::optional<CursorPlace> placeOnScreenOf(const KeyReader::CursorAnswer& answer, int columns,
                                           int rows);
