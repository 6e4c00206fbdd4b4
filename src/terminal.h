// terminal: holding the terminal and handing it back to the shell (the shell's modes and the
// editor's, the editing signals and bracketed paste with them, the wait for the foreground, the
// terminal put back when a signal ends the program), its size, and the one buffer of what is
// written to it.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

#include "console.h"
#include "signals.h"

// The width in columns of the terminal fd is open on; 80 where it does not tell, or tells 0.
int terminalColumns(int fd);

// The height in rows of the terminal fd is open on, or 0 when it does not tell.
int terminalRows(int fd);

// What is bound for the terminal (the shell's text, the line drawn, bracketed paste's switches),
// gathered in the shell's own output buffer through a pass of the editor's loop and written at
// once; what fills the buffer (a line of megabytes drawn) is written as it comes, so that it is
// never held whole a second time. A write that fails leaves the shell's stream failed, as any
// failed write of its text does.
class TerminalOutput {
public:
    // The buffer that the shell's text is gathered in, which writes to the terminal.
    explicit TerminalOutput(FdOutBuf& buffer) : buffer_(buffer) {}

    // The terminal's file descriptor.
    int fd() const { return buffer_.fd(); }
    // Adds bytes to what is gathered.
    void append(std::string_view bytes);
    // Hides the cursor while what is appended here is written (ESC [ ?25 l before it, ESC [ ?25 h
    // after it, in the same write), so that a redraw does not show it moving; for a terminal that
    // knows how (termkind.h).
    void hideCursorWhileWriting(bool hide) { hideCursor_ = hide; }
    // Writes the bytes gathered, the shell's with them, and forgets them; a terminal that is gone
    // takes none.
    void write();

private:
    FdOutBuf& buffer_;
    bool hideCursor_ = false;
    bool hidden_ = false;  // the cursor's hiding is gathered, and its showing is not
};

// Holding the terminal, as one thing taken from the shell and handed back to it: the editor's
// modes, the editing signals (signals.h) and bracketed paste, and the terminal put back by the
// termination cleanup should a signal end the program meanwhile. The modes are set on in, the
// terminal's input; bracketed paste is switched through out, which is written before the
// terminal is handed back. There is one at a time.
class TerminalHold {
public:
    TerminalHold(int in, TerminalOutput& out);
    // Hands the terminal back.
    ~TerminalHold();
    TerminalHold(const TerminalHold&) = delete;
    TerminalHold& operator=(const TerminalHold&) = delete;

    // Whether the program holds the terminal.
    bool held() const { return held_; }
    // Whether the terminal has modes to keep (in is a terminal).
    bool haveShellModes() const { return haveShell_; }

    // Takes the terminal, unless it holds it already: the editing signals in place, the modes it
    // has now kept as the shell's, and the editor's set: no echo, no line editing or signal keys
    // of the terminal's own, CR and LF as typed, no flow control (Ctrl-S and Ctrl-Q are keys),
    // output as the shell had it. From the background the program's whole job stops until a shell
    // gives it the terminal (stopUntilForeground, signals.h), as a read there would stop it.
    void acquire();
    // Hands the terminal back: bracketed paste off, what out gathered written, the shell's modes
    // back (unless the program is in the background, where the shell holds the terminal in its
    // own), the signals as they were.
    void release();
    // Stops the program with signal as stopWith does (signals.h), the terminal handed over for the
    // stop and taken again, bracketed paste as it was, once the program is continued in the
    // foreground. Returns whether it was stopped.
    bool stop(int signal, bool wholeJob);
    // Turns the terminal's bracketed paste on (only while a line is read) or off, while held.
    void setBracketedPaste(bool on);
    // Whether, while held, the terminal's modes are not the editor's any more: a shell changed
    // them while the program was stopped, or the program is in the background.
    bool lost() const;
    // Takes the terminal again after lost(): the modes it has now are the shell's; bracketed paste
    // as it was.
    void reacquire();

private:
    void setEditingModes();
    void restoreShellModes();

    int in_;
    TerminalOutput& out_;
    std::optional<EditingSignals> signals_;
    termios editing_{};
    bool held_ = false;
    bool haveShell_ = false;
    bool pasteOn_ = false;
};
