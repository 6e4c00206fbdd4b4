#include "terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>

#include "signals.h"

namespace {

constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";
constexpr std::string_view kHideCursor = "\033[?25l";
constexpr std::string_view kShowCursor = "\033[?25h";

// What a handler that ends the program needs to put the terminal back: the terminal, the shell's
// modes, and the terminal opened anew without blocking, so that a write while output is paused
// (Ctrl-S, or tcflow) fails at once instead of waiting. Standard output's own flags are the
// shell's too, and stay as they are.
int modesFd = -1;
termios shellModes{};
volatile std::sig_atomic_t shellModesKept = 0;
int quietOutput = -1;

// A terminal that is not the program's controlling one (a pty pair a test opened) has no
// foreground to wait for.
bool inForeground(int fd)
{
    const pid_t group = tcgetpgrp(fd);
    return group == getpgrp() || (group < 0 && errno == ENOTTY);
}

// A change of modes that a signal interrupts (the continue of a job) is made again. From the
// background the kernel sends the whole job SIGTTOU, which stops it, at its default action here,
// inside the call; once continued the call is made again, and stops it again while it is still
// in the background.
bool setModes(int fd, const termios& modes)
{
    const StopsAtDefault stops;
    int result = 0;
    while ((result = tcsetattr(fd, TCSANOW, &modes)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

termios editingModes(termios modes)
{
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Puts the shell's modes back and turns bracketed paste off, for a signal handler that ends the
// program: only calls that cannot wait, so nothing is written while the terminal's output is
// paused, and nothing is set while the program is in the background.
void restoreTerminalFromSignal()
{
    if (modesFd < 0 || !inForeground(modesFd)) {
        return;
    }
    if (shellModesKept != 0) {
        static_cast<void>(tcsetattr(modesFd, TCSANOW, &shellModes));
    }
    if (quietOutput >= 0) {
        const ssize_t written = ::write(quietOutput, kPasteOff.data(), kPasteOff.size());
        static_cast<void>(written);  // paused, or gone: the terminal keeps it on
    }
}

}  // namespace

void TerminalOutput::append(std::string_view bytes)
{
    if (hideCursor_ && !hidden_) {
        buffer_.append(kHideCursor);
        hidden_ = true;
    }
    buffer_.append(bytes);
}

void TerminalOutput::write()
{
    if (hidden_) {
        buffer_.append(kShowCursor);
        hidden_ = false;
    }
    buffer_.stream().flush();
}

int terminalColumns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

int terminalRows(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

TerminalHold::TerminalHold(int in, TerminalOutput& out) : in_(in), out_(out)
{
    const char* name = ttyname(out.fd());
    quietOutput = name != nullptr ? ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    modesFd = in;
    setTerminationCleanup(restoreTerminalFromSignal);
}

TerminalHold::~TerminalHold()
{
    release();
    setTerminationCleanup(nullptr);
    shellModesKept = 0;
    modesFd = -1;
    if (quietOutput >= 0) {
        static_cast<void>(::close(std::exchange(quietOutput, -1)));
    }
}

void TerminalHold::acquire()
{
    if (held_) {
        return;
    }
    if (!signals_) {
        signals_.emplace();
    }
    setEditingModes();
}

void TerminalHold::release()
{
    restoreShellModes();
    signals_.reset();
}

// The signals stay in place through the stop: stopWith needs the continue noted.
bool TerminalHold::stop(int signal, bool wholeJob)
{
    const bool paste = pasteOn_;
    restoreShellModes();
    const bool stopped = stopWith(signal, wholeJob);
    setEditingModes();
    setBracketedPaste(paste);
    return stopped;
}

void TerminalHold::setBracketedPaste(bool on)
{
    if (held_ && on != pasteOn_) {
        pasteOn_ = on;
        out_.append(on ? kPasteOn : kPasteOff);
    }
}

bool TerminalHold::lost() const
{
    termios now{};
    return held_ &&
           (!inForeground(in_) || (tcgetattr(in_, &now) == 0 && !sameModes(now, editing_)));
}

// The shell that changed the modes may have turned bracketed paste off as well: it is sent again.
void TerminalHold::reacquire()
{
    const bool paste = pasteOn_;
    held_ = false;
    pasteOn_ = false;
    setEditingModes();
    setBracketedPaste(paste);
}

// The modes are read once the program is in the foreground: those a shell gave it then. Where the
// program could not stop itself, the kernel's stop in the call that sets the modes is left to act.
void TerminalHold::setEditingModes()
{
    termios now{};
    if (!inForeground(in_) && !stopUntilForeground(in_) && tcgetattr(in_, &now) == 0) {
        setModes(in_, now);
    }
    shellModesKept = 0;
    haveShell_ = tcgetattr(in_, &shellModes) == 0;
    if (!haveShell_) {
        return;
    }
    shellModesKept = 1;
    editing_ = editingModes(shellModes);
    held_ = true;
    setModes(in_, editing_);
}

// In the background the shell holds the terminal, in its own modes: nothing is set.
void TerminalHold::restoreShellModes()
{
    setBracketedPaste(false);
    out_.write();
    if (!held_) {
        return;
    }
    held_ = false;
    if (inForeground(in_)) {
        setModes(in_, shellModes);
    }
}
