// pty_pair: a terminal as a pty pair for the tests, not the test's controlling one: the test
// types at one end, the code under test reads keys (and draws) at the other.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

class PtyPair {
public:
    PtyPair() : typed_(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (typed_ >= 0 && grantpt(typed_) == 0 && unlockpt(typed_) == 0) {
            terminal_ = ::open(ptsname(typed_), O_RDWR | O_NOCTTY);
        }
    }
    ~PtyPair()
    {
        ::close(terminal_);
        ::close(typed_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Whether the system gave a pty pair (a build's sandbox may have none).
    bool opened() const { return terminal_ >= 0; }
    // The end the code under test reads and writes, as its terminal.
    int terminal() const { return terminal_; }
    // The end the test types at and reads what was drawn from.
    int typedEnd() const { return typed_; }

private:
    int typed_;
    int terminal_ = -1;
};
