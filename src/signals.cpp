#include "signals.h"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <iterator>

namespace {

volatile std::sig_atomic_t noted[4] = {};

volatile std::sig_atomic_t& flag(Noted what)
{
    return noted[static_cast<int>(what)];
}

void onResize(int)
{
    flag(Noted::resize) = 1;
}
void onResume(int)
{
    flag(Noted::resume) = 1;
}
void onStop(int)
{
    flag(Noted::stop) = 1;
}
void onInterrupt(int)
{
    flag(Noted::interrupt) = 1;
}

// The end of the program from outside while a line is edited: the terminal as the shell gave
// it, then the signal's own action, which comes as soon as the handler returns (the signal is
// held while it runs). Only calls that are async-signal-safe and cannot wait.
void (*volatile terminationCleanup)() = nullptr;

void onTerminate(int signal)
{
    if (void (*cleanup)() = terminationCleanup) {
        cleanup();
    }
    setDisposition(signal, SIG_DFL);
    static_cast<void>(::raise(signal));
}

constexpr int kTerminations[] = {SIGHUP, SIGTERM, SIGQUIT};
constexpr int kStopsAtDefault[] = {SIGTTOU, SIGHUP, SIGTERM, SIGQUIT};

// While a line is edited, a noted signal is held everywhere but in the wait for the terminal (and
// in a stop): one that came between the editor's look at the notes and the wait would otherwise
// be noted and then waited with, until the next key (after fg, a line neither drawn again nor in
// the editor's modes). Held, it comes in the wait, which ppoll opens to it and no sooner.
sigset_t waitMask;
bool holding = false;

}  // namespace

void setTerminationCleanup(void (*cleanup)())
{
    terminationCleanup = cleanup;
}

bool setDisposition(int signal, void (*handler)(int), bool restart, struct sigaction* before)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    return sigaction(signal, &action, before) == 0;
}

bool isIgnored(int signal)
{
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

bool consumeNote(Noted what)
{
    if (flag(what) == 0) {
        return false;
    }
    flag(what) = 0;
    return true;
}

NotedInterrupts::NotedInterrupts(bool restart)
    : set_(!isIgnored(SIGINT) && setDisposition(SIGINT, onInterrupt, restart, &before_))
{
}

NotedInterrupts::~NotedInterrupts()
{
    if (set_) {
        sigaction(SIGINT, &before_, nullptr);
    }
}

EditingSignals::EditingSignals()
{
    for (const Noted what : {Noted::resize, Noted::resume, Noted::stop}) {
        flag(what) = 0;
    }
    const struct {
        int signal;
        void (*handler)(int);
    } handlers[] = {{SIGWINCH, onResize},   {SIGCONT, onResume},    {SIGTSTP, onStop},
                    {SIGHUP, onTerminate},  {SIGTERM, onTerminate}, {SIGQUIT, onTerminate},
                    {SIGSEGV, onTerminate}, {SIGBUS, onTerminate},  {SIGFPE, onTerminate},
                    {SIGILL, onTerminate},  {SIGABRT, onTerminate}};
    for (const auto& [signal, handler] : handlers) {
        Saved& saved = saved_[count_];
        if (isIgnored(signal) || !setDisposition(signal, handler, false, &saved.action)) {
            continue;
        }
        saved.signal = signal;
        ++count_;
    }
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGWINCH, SIGCONT, SIGTSTP, SIGINT}) {
        sigaddset(&held, signal);
    }
    sigprocmask(SIG_BLOCK, &held, &before_);
    waitMask = before_;
    holding = true;
}

// What came while held is noted first, then the handlers go, as it would have been unheld.
EditingSignals::~EditingSignals()
{
    holding = false;
    sigprocmask(SIG_SETMASK, &before_, nullptr);
    for (std::size_t k = 0; k < count_; ++k) {
        sigaction(saved_[k].signal, &saved_[k].action, nullptr);
    }
}

StopsAtDefault::StopsAtDefault()
{
    for (std::size_t k = 0; k < std::size(kStopsAtDefault); ++k) {
        set_[k] = !isIgnored(kStopsAtDefault[k]) &&
                  setDisposition(kStopsAtDefault[k], SIG_DFL, false, &before_[k]);
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &stop, &mask_);
}

StopsAtDefault::~StopsAtDefault()
{
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
    for (std::size_t k = 0; k < std::size(kStopsAtDefault); ++k) {
        if (set_[k]) {
            sigaction(kStopsAtDefault[k], &before_[k], nullptr);
        }
    }
}

// A stopped process takes a signal that it catches only once it is continued: while it is
// stopped, the termination signals are at their default, so that the system ends it at once
// (kill %1 ends a stopped job as it ends cat).
bool stopWith(int signal, bool wholeJob)
{
    if (isIgnored(signal)) {
        return false;
    }
    struct sigaction before[std::size(kTerminations) + 1]{};
    bool set[std::size(kTerminations) + 1] = {};
    for (std::size_t k = 0; k < std::size(kTerminations); ++k) {
        set[k] = !isIgnored(kTerminations[k]) &&
                 setDisposition(kTerminations[k], SIG_DFL, false, &before[k]);
    }
    set[std::size(kTerminations)] =
        setDisposition(signal, SIG_DFL, false, &before[std::size(kTerminations)]);
    flag(Noted::resume) = 0;
    sigset_t held;
    sigprocmask(SIG_SETMASK, holding ? &waitMask : nullptr, &held);
    static_cast<void>(wholeJob ? ::kill(0, signal) : ::raise(signal));
    sigprocmask(SIG_SETMASK, &held, nullptr);
    const bool resumed = consumeNote(Noted::resume);
    for (std::size_t k = 0; k <= std::size(kTerminations); ++k) {
        if (set[k]) {
            const int which = k < std::size(kTerminations) ? kTerminations[k] : signal;
            sigaction(which, &before[k], nullptr);
        }
    }
    return resumed;
}

int waitForInput(int fd, int waitMs)
{
    pollfd in{fd, POLLIN, 0};
    if (!holding) {
        return poll(&in, 1, waitMs);
    }
    const timespec wait{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1000000L};
#ifdef RETANGULOS_HAVE_PPOLL
    return ppoll(&in, 1, waitMs < 0 ? nullptr : &wait, &waitMask);
#else
    // Where there is no ppoll (macOS), POSIX's pselect opens the wait to the held signals alike,
    // and returns as poll does.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    return pselect(fd + 1, &ready, nullptr, nullptr, waitMs < 0 ? nullptr : &wait, &waitMask);
#endif
}
