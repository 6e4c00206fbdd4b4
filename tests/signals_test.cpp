#include "signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "handler_of.h"

namespace {

// The signals the editor's handlers take while the terminal is held.
constexpr int kHandled[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGHUP, SIGTERM, SIGQUIT,
                            SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL, SIGABRT};

// Puts each of kHandled back as it was when the test began.
class Dispositions : public testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t k = 0; k < std::size(kHandled); ++k) {
            ASSERT_EQ(0, sigaction(kHandled[k], nullptr, &before_[k]));
        }
    }
    void TearDown() override
    {
        for (std::size_t k = 0; k < std::size(kHandled); ++k) {
            sigaction(kHandled[k], &before_[k], nullptr);
        }
    }

private:
    struct sigaction before_[std::size(kHandled)]{};
};

// What becomes of a job in the background that waits for the foreground: whether it was seen
// stopped, and what stopUntilForeground gave it (true only once it held the foreground).
struct BackgroundJob {
    bool stopped = false;
    bool returned = false;
    bool ran = false;  // the session, its terminal and the job could be made
};

// Runs a session of its own on a pty pair, the pty its controlling terminal, and in it a job of
// its own process group, in the background, that waits for the foreground with the editing
// signals in place, SIGTTOU ignored where asked. The session's leader, as a shell, gives the job
// the terminal and continues it once it has seen it stopped.
BackgroundJob runInBackground(bool ttouIgnored)
{
    const pid_t leader = fork();
    if (leader == 0) {
        const int pty = posix_openpt(O_RDWR | O_NOCTTY);
        if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0 || setsid() < 0) {
            _exit(100);
        }
        const int terminal = ::open(ptsname(pty), O_RDWR);  // the session's terminal now
        std::signal(SIGTTOU, SIG_IGN);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            std::signal(SIGTTOU, ttouIgnored ? SIG_IGN : SIG_DFL);
            const EditingSignals signals;
            const bool foreground = stopUntilForeground(terminal);
            _exit(foreground && tcgetpgrp(terminal) == getpgrp() ? 1 : 0);
        }
        setpgid(job, job);
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(100);
        }
        const bool stopped = WIFSTOPPED(status);
        if (stopped) {
            tcsetpgrp(terminal, job);
            ::kill(-job, SIGCONT);
            waitpid(job, &status, 0);
        }
        _exit(WIFEXITED(status) ? (stopped ? 2 : 0) + WEXITSTATUS(status) : 100);
    }
    int status = 0;
    if (leader < 0 || waitpid(leader, &status, 0) != leader || !WIFEXITED(status) ||
        WEXITSTATUS(status) >= 100) {
        return {};
    }
    return {(WEXITSTATUS(status) & 2) != 0, (WEXITSTATUS(status) & 1) != 0, true};
}

}  // namespace

// A job in the background stops until a shell gives it the terminal, and then holds the
// foreground; with SIGTTOU ignored, as a shell without job control starts it, it does not stop.
TEST(StopUntilForeground, StopsUntilGivenTheTerminalUnlessSigttouIsIgnored)
{
    const struct {
        bool ignored;
        bool stopped;
        bool returned;
    } cases[] = {{false, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        const BackgroundJob job = runInBackground(c.ignored);
        if (!job.ran) {
            GTEST_SKIP() << "no pty pair or session of its own here";
        }
        EXPECT_EQ(c.stopped, job.stopped) << "SIGTTOU ignored: " << c.ignored;
        EXPECT_EQ(c.returned, job.returned) << "SIGTTOU ignored: " << c.ignored;
    }
}

TEST_F(Dispositions, TellsAnIgnoredSignalFromOneThatIsNot)
{
    ASSERT_TRUE(setDisposition(SIGHUP, SIG_IGN));
    EXPECT_TRUE(isIgnored(SIGHUP));
    ASSERT_TRUE(setDisposition(SIGHUP, testHandler));
    EXPECT_FALSE(isIgnored(SIGHUP));
    ASSERT_TRUE(setDisposition(SIGHUP, SIG_DFL));
    EXPECT_FALSE(isIgnored(SIGHUP));
}

// While the terminal is held the signals are the editor's, but one ignored stays ignored; once
// it is handed back, every one does what it did before, with none ignored or one.
TEST_F(Dispositions, EditingSignalsKeepTheIgnoredAndPutBackTheRest)
{
    for (const int ignored : {0, SIGTERM}) {
        for (const int signal : kHandled) {
            ASSERT_TRUE(setDisposition(signal, signal == ignored ? SIG_IGN : testHandler));
        }
        {
            const EditingSignals held;
            EXPECT_EQ(ignored != 0, isIgnored(SIGTERM));
            EXPECT_NE(testHandler, handlerOf(SIGHUP));
            EXPECT_NE(testHandler, handlerOf(SIGWINCH));
        }
        for (const int signal : kHandled) {
            EXPECT_EQ(signal == ignored ? SIG_IGN : testHandler, handlerOf(signal))
                << "signal " << signal << ", ignored " << ignored;
        }
    }
}

// SIGINT is noted while NotedInterrupts lives, and does what it did before at its end; ignored,
// it stays ignored.
TEST(NotedInterrupts, PutsBackWhatSigintDidBefore)
{
    struct sigaction before {};
    ASSERT_EQ(0, sigaction(SIGINT, nullptr, &before));
    for (void (*was)(int) : {testHandler, SIG_IGN}) {
        ASSERT_TRUE(setDisposition(SIGINT, was));
        {
            const NotedInterrupts noted(false);
            EXPECT_EQ(was == SIG_IGN, isIgnored(SIGINT));
            if (was != SIG_IGN) {
                EXPECT_NE(was, handlerOf(SIGINT));
                ASSERT_EQ(0, ::raise(SIGINT));
                EXPECT_TRUE(consumeNote(Noted::interrupt));
            }
        }
        EXPECT_EQ(was, handlerOf(SIGINT));
    }
    sigaction(SIGINT, &before, nullptr);
}
