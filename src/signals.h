// signals: what the signal handlers leave for the line editor, the handlers in place while a line
// is edited, a stop of the program, and the one function that sets a signal's disposition.
#pragma once

#include <csignal>
#include <cstddef>

// Sets what signal does: a handler function, SIG_DFL or SIG_IGN. A caught signal interrupts the
// call it comes in, unless restart is true. The action before is put in *before when it is given.
// Returns false when the system refuses.
bool setDisposition(int signal, void (*handler)(int), bool restart = false,
                    struct sigaction* before = nullptr);

// Whether signal is ignored now (as the program may have been started with it).
bool isIgnored(int signal);

// What the handlers note, for the program to see to when it can.
enum class Noted { resize, resume, stop, interrupt };

// Whether the signal was noted since the note was last consumed; the note is forgotten then.
bool consumeNote(Noted what);

// While it lives, SIGINT is noted (Noted::interrupt) and does nothing else, unless it was ignored,
// which it stays; at its end it does what it did before. A read it comes in is made again when
// restart is true, and returns at once otherwise.
class NotedInterrupts {
public:
    explicit NotedInterrupts(bool restart);
    ~NotedInterrupts();
    NotedInterrupts(const NotedInterrupts&) = delete;
    NotedInterrupts& operator=(const NotedInterrupts&) = delete;

private:
    struct sigaction before_ {};
    bool set_ = false;
};

// Sets what a termination signal runs before the program ends by it, while EditingSignals are in
// place: calls that are async-signal-safe and cannot wait (the terminal put back).
void setTerminationCleanup(void (*cleanup)());

// The handlers in place while the program holds the terminal, the ones before back at its end: a
// resize, a continue and a stop asked from outside (SIGTSTP) are noted; a termination signal
// (SIGHUP, SIGTERM, SIGQUIT) and a fatal one (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) run the
// termination cleanup and then end the program as by default. None restarts a read, so that the
// reader sees a signal at once. A signal that was ignored stays ignored. The noted ones, and
// SIGINT (noted while NotedInterrupts lives), are held but in waitForInput and in a stop, so
// that one that comes just before the wait for the terminal cuts it short.
class EditingSignals {
public:
    EditingSignals();
    ~EditingSignals();
    EditingSignals(const EditingSignals&) = delete;
    EditingSignals& operator=(const EditingSignals&) = delete;

private:
    struct Saved {
        int signal = 0;
        struct sigaction action {};
    };
    Saved saved_[11];
    std::size_t count_ = 0;
    sigset_t before_{};
};

// Waits until fd has input, for waitMs milliseconds at most (-1: as long as it takes), as poll
// does: -1 with errno EINTR when a signal came first. While a line is edited, a noted signal
// that comes after the editor has seen to the notes cuts this wait short, however soon before it
// the signal came.
int waitForInput(int fd, int waitMs);

// While it lives, SIGTTOU is unblocked and at its default action (a stop), and the termination
// signals are at their default, so that a stop that the kernel makes in a call (a change of the
// terminal's modes from the background) stops the whole job, and a termination signal ends it at
// once while it is stopped. Those ignored stay ignored.
class StopsAtDefault {
public:
    StopsAtDefault();
    ~StopsAtDefault();
    StopsAtDefault(const StopsAtDefault&) = delete;
    StopsAtDefault& operator=(const StopsAtDefault&) = delete;

private:
    struct sigaction before_[4]{};
    bool set_[4] = {};
    sigset_t mask_{};
};

// Stops the program with signal, its whole job when wholeJob (as the terminal's own key or a read
// in the background stops it), signal and the termination signals at their default while it is
// stopped, so that a termination signal ends it at once. Returns whether it was stopped and has
// been continued; where no shell could continue it (no job control), the stop does not happen.
bool stopWith(int signal, bool wholeJob);
