#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "handler_of.h"
#include "pty_pair.h"
#include "signals.h"
#include "terminal.h"

namespace {

// A pty pair whose written bytes are read back as they come, and the terminal's modes.
class Hold : public testing::Test {
protected:
    void SetUp() override
    {
        if (!pty.opened()) {
            GTEST_SKIP() << "no pty pair here";
        }
        ::fcntl(pty.typedEnd(), F_SETFL, O_NONBLOCK);
        ASSERT_EQ(0, sigaction(SIGWINCH, nullptr, &winchBefore_));
        ASSERT_EQ(0, sigaction(SIGTSTP, nullptr, &stopBefore_));
        ASSERT_TRUE(setDisposition(SIGWINCH, testHandler));
    }
    void TearDown() override
    {
        sigaction(SIGWINCH, &winchBefore_, nullptr);
        sigaction(SIGTSTP, &stopBefore_, nullptr);
    }

    std::string written() const
    {
        std::string bytes;
        char block[4096];
        ssize_t n = 0;
        while ((n = ::read(pty.typedEnd(), block, sizeof block)) > 0) {
            bytes.append(block, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    bool canonical() const
    {
        termios modes{};
        EXPECT_EQ(0, tcgetattr(pty.terminal(), &modes));
        return (modes.c_lflag & ICANON) != 0;
    }

    PtyPair pty;
    FdOutBuf shellOut{pty.terminal()};  // the shell's output, which the terminal's goes through

private:
    struct sigaction winchBefore_ {};
    struct sigaction stopBefore_ {};
};

}  // namespace

// The modes, the signals and bracketed paste are taken together and given back together, what
// was gathered for the terminal written before the modes go back.
TEST_F(Hold, TakesAndHandsBackTheModesTheSignalsAndPasteAsOne)
{
    TerminalOutput out(shellOut);
    TerminalHold hold(pty.terminal(), out);
    hold.acquire();
    EXPECT_TRUE(hold.held());
    EXPECT_FALSE(canonical());
    EXPECT_NE(testHandler, handlerOf(SIGWINCH)) << "the resize is not noted while held";
    hold.setBracketedPaste(true);
    out.append("line");
    hold.release();
    EXPECT_FALSE(hold.held());
    EXPECT_TRUE(canonical());
    EXPECT_EQ(testHandler, handlerOf(SIGWINCH));
    EXPECT_EQ("\033[?2004hline\033[?2004l", written());
    hold.release();
    EXPECT_EQ("", written()) << "handed back twice";
}

// A stop gives the terminal back for its time and takes it again, bracketed paste with it; with
// SIGTSTP ignored the stop does not happen, but the terminal is handed over and taken all the
// same.
TEST_F(Hold, TakesTheTerminalAgainAfterAStop)
{
    ASSERT_TRUE(setDisposition(SIGTSTP, SIG_IGN));
    TerminalOutput out(shellOut);
    TerminalHold hold(pty.terminal(), out);
    hold.acquire();
    hold.setBracketedPaste(true);
    EXPECT_FALSE(hold.stop(SIGTSTP, false));
    EXPECT_TRUE(hold.held());
    EXPECT_FALSE(canonical());
    out.write();
    EXPECT_EQ("\033[?2004h\033[?2004l\033[?2004h", written());
}

// A terminal that tells no width (a pty pair's is 0 until set) is taken as 80 columns wide.
TEST_F(Hold, TakesEightyColumnsWhereTheWidthIsNotTold)
{
    EXPECT_EQ(80, terminalColumns(pty.terminal()));
    const winsize size{10, 33, 0, 0};
    ASSERT_EQ(0, ioctl(pty.terminal(), TIOCSWINSZ, &size));
    EXPECT_EQ(33, terminalColumns(pty.terminal()));
    EXPECT_EQ(10, terminalRows(pty.terminal()));
}

// What is gathered goes in one write, the cursor hidden around what the terminal's side appended
// where asked, the shell's text gathered before it first; nothing gathered, nothing written.
TEST_F(Hold, WritesWhatIsGatheredOnceTheCursorHiddenAroundIt)
{
    TerminalOutput out(shellOut);
    out.write();
    EXPECT_EQ("", written());
    out.append("ab");
    out.append("c");
    out.write();
    EXPECT_EQ("abc", written());
    out.hideCursorWhileWriting(true);
    out.append("d");
    out.write();
    out.write();
    EXPECT_EQ("\033[?25ld\033[?25h", written());
    shellOut.append("menu ");
    out.append("e");
    out.write();
    EXPECT_EQ("menu \033[?25le\033[?25h", written()) << "the shell's text before the drawing's";
}
