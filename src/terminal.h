// terminal: the terminal's modes and its handoff to the shell: the shell's modes and the editor's,
// bracketed paste on and off with them, the wait for the foreground, the terminal's width, and the
// terminal put back when a signal ends the program.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

// The width in columns of the terminal fd is open on, or 0 when it does not tell.
int terminalColumns(int fd);

// The height in rows of the terminal fd is open on, or 0 when it does not tell.
int terminalRows(int fd);

// Puts the shell's modes back and turns bracketed paste off, for a signal handler that ends the
// program: only calls that cannot wait, so nothing is written while the terminal's output is
// paused, and nothing is set while the program is in the background.
void restoreTerminalFromSignal();

// What is bound for the terminal (the line drawn, bracketed paste's switches), gathered through a
// pass of the editor's loop and written at once; what grows past 64 KiB (a line of megabytes
// drawn) is written as it comes, so that it is never held whole a second time.
class TerminalOutput {
public:
    explicit TerminalOutput(int fd) : fd_(fd) {}

    // The terminal's file descriptor.
    int fd() const { return fd_; }
    // Adds bytes to what is gathered.
    void append(std::string_view bytes);
    // Writes the bytes gathered and forgets them; a terminal that is gone takes none.
    void write();

private:
    int fd_;
    std::string bytes_;
};

// The one owner of the terminal's modes: it takes the terminal from the shell (the editor's modes
// and bracketed paste on) and hands it back (the shell's modes, bracketed paste off). The modes
// are set on in, the terminal's input; bracketed paste is switched through out, which is written
// before the terminal is handed back. There is one at a time.
class TerminalModes {
public:
    TerminalModes(int in, TerminalOutput& out);
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // Whether the program holds the terminal.
    bool held() const { return held_; }
    // Whether the terminal has modes to keep (in is a terminal).
    bool haveShellModes() const { return haveShell_; }

    // Takes the terminal, unless it holds it already: its modes now are kept as the shell's, and
    // the editor's set: no echo, no line editing or signal keys of the terminal's own, CR and LF
    // as typed, no flow control (Ctrl-S and Ctrl-Q are keys), output as the shell had it. From the
    // background the kernel stops the program's whole job in the very call that sets the modes, as
    // a read there would, until a shell gives it the terminal: a check and a stop in one step.
    void take();
    // Hands the terminal back, if it holds it: bracketed paste off, what out gathered written, the
    // shell's modes back.
    void handOver();
    // Turns the terminal's bracketed paste on (only while a line is read) or off, while held.
    void setBracketedPaste(bool on);
    // Whether, while held, the terminal's modes are not the editor's any more: a shell changed
    // them while the program was stopped, or the program is in the background.
    bool lost() const;
    // Takes the terminal again after lost(): the modes it has now are the shell's.
    void takeAgain();

private:
    int in_;
    TerminalOutput& out_;
    termios editing_{};
    bool held_ = false;
    bool haveShell_ = false;
    bool pasteOn_ = false;
};
