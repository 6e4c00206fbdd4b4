// terminal: the terminal's modes and its handoff to the shell: the shell's modes and the editor's,
// bracketed paste on and off, the wait for the foreground, and the terminal put back when a signal
// ends the program.
#pragma once

#include <termios.h>

#include <string_view>

// Writes text to the terminal (standard output) at once.
void showNow(std::string_view text);

// The terminal's width in columns, or 0 when it does not tell.
int terminalColumns();

// Turns the terminal's bracketed paste on (only while a line is read) or off.
void setBracketedPaste(bool on);

// Puts the shell's modes back and turns bracketed paste off, for a signal handler that ends the
// program: only calls that cannot wait, so nothing is written while the terminal's output is
// paused, and nothing is set while the program is in the background.
void restoreTerminalFromSignal();

// The terminal's modes as the shell gave them and as the editor sets them, on standard input.
// There is one at a time.
class TerminalModes {
public:
    TerminalModes();
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // Keeps the modes the terminal has now as the shell's, before a line is read; false when it
    // has none.
    bool keepShellModes();
    bool haveShellModes() const { return haveShell_; }
    // Keeps the modes the terminal has now as the editor's, the first time it is called for a
    // line (once the editor has set them).
    void keepEditingModes();
    // Whether the terminal's modes are not the editor's any more: a shell changed them while the
    // program was stopped, or the program is in the background.
    bool editingModesLost() const;

    // Bracketed paste off and the shell's modes back, before the program stops or quits.
    void handOver();
    // Waits, stopped as a read in the background would stop it, until the program is in the
    // foreground; then the editor's modes are set again, and bracketed paste is on.
    void takeBack();

private:
    termios editing_{};
    bool haveShell_ = false;
    bool haveEditing_ = false;
};
