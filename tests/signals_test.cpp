#include "signals.h"

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace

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
