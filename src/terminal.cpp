#include "terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "signals.h"

namespace {

constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";

// What a handler that ends the program needs to put the terminal back: the shell's modes, and
// the terminal opened anew without blocking, so that a write while output is paused (Ctrl-S, or
// tcflow) fails at once instead of waiting. Standard output's own flags are the shell's too, and
// stay as they are.
termios shellModes{};
volatile std::sig_atomic_t shellModesKept = 0;
int quietOutput = -1;

bool inForeground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// A change of modes that a signal interrupts (the continue of a job) is made again.
void setModes(const termios& modes)
{
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

}  // namespace

void showNow(std::string_view text)
{
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), stdout));
    static_cast<void>(std::fflush(stdout));
}

int terminalColumns()
{
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void setBracketedPaste(bool on)
{
    showNow(on ? kPasteOn : kPasteOff);
}

void restoreTerminalFromSignal()
{
    if (!inForeground()) {
        return;
    }
    if (shellModesKept != 0) {
        static_cast<void>(tcsetattr(STDIN_FILENO, TCSANOW, &shellModes));
    }
    if (quietOutput >= 0) {
        const ssize_t written = ::write(quietOutput, kPasteOff.data(), kPasteOff.size());
        static_cast<void>(written);  // paused, or gone: the terminal keeps it on
    }
}

TerminalModes::TerminalModes()
{
    const char* name = ttyname(STDOUT_FILENO);
    quietOutput =
        ::open(name != nullptr ? name : "/dev/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

TerminalModes::~TerminalModes()
{
    shellModesKept = 0;
    if (quietOutput >= 0) {
        static_cast<void>(::close(std::exchange(quietOutput, -1)));
    }
}

bool TerminalModes::keepShellModes()
{
    shellModesKept = 0;
    haveShell_ = tcgetattr(STDIN_FILENO, &shellModes) == 0;
    shellModesKept = haveShell_ ? 1 : 0;
    haveEditing_ = false;
    return haveShell_;
}

void TerminalModes::keepEditingModes()
{
    if (!haveEditing_) {
        haveEditing_ = tcgetattr(STDIN_FILENO, &editing_) == 0;
    }
}

bool TerminalModes::editingModesLost() const
{
    termios now{};
    return haveEditing_ &&
           (!inForeground() || (tcgetattr(STDIN_FILENO, &now) == 0 && !sameModes(now, editing_)));
}

void TerminalModes::handOver()
{
    setBracketedPaste(false);
    if (haveEditing_) {
        static_cast<void>(tcgetattr(STDIN_FILENO, &editing_));
    }
    setModes(shellModes);
}

// Set from the background, the modes would stop the program (SIGTTOU) inside the call, with the
// handlers in place, where a termination signal would wait for a continue: the program stops
// itself first, as a read there would, and sets the modes once a shell has given it the terminal.
void TerminalModes::takeBack()
{
    while (!inForeground() && stopWith(SIGTTIN, true)) {
    }
    if (haveEditing_) {
        setModes(editing_);
    }
    setBracketedPaste(true);
}
