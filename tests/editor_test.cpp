#include "editor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty_pair.h"

namespace {

constexpr std::array<std::string_view, 2> kKeywords = {"create", "moveright"};

// A terminal as a pty pair, not the test's controlling one: the test types at one end, the
// editor reads keys and draws at the other, and what it draws is read back as it comes, so that
// its writes never wait.
class Pty {
public:
    Pty() { ::fcntl(pair_.typedEnd(), F_SETFL, O_NONBLOCK); }

    bool opened() const { return pair_.opened(); }
    int terminal() const { return pair_.terminal(); }

    void type(std::string_view bytes) const
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                  ::write(pair_.typedEnd(), bytes.data(), bytes.size()));
    }

    // What the editor drew since the last call.
    std::string drawn()
    {
        char bytes[1 << 16];
        ssize_t n = 0;
        while ((n = ::read(pair_.typedEnd(), bytes, sizeof bytes)) > 0) {
            shown_.append(bytes, static_cast<std::size_t>(n));
        }
        return std::exchange(shown_, {});
    }

    // Whether the terminal edits lines itself (its own modes) or leaves the keys to the editor.
    bool canonical() const
    {
        termios modes{};
        EXPECT_EQ(0, tcgetattr(terminal(), &modes));
        return (modes.c_lflag & ICANON) != 0;
    }

private:
    PtyPair pair_;
    std::string shown_;
};

// The next line the shell reads, with its newline, or "<end>".
std::string nextLine(Input& in)
{
    std::string line;
    while (in.peek() != -1) {
        const char c = *in.data();
        in.skip(1);
        line += c;
        if (c == '\n') {
            return line;
        }
    }
    return line + "<end>";
}

// The editor on a pty pair, the shell's output written to it as well.
class Editor : public testing::Test {
protected:
    void SetUp() override
    {
        if (!pty.opened()) {
            GTEST_SKIP() << "no pty pair here";
        }
        in = openTerminalInput(pty.terminal(), shellOut, kKeywords);
        ASSERT_NE(nullptr, in);
    }
    void TearDown() override { std::signal(SIGINT, SIG_DFL); }

    Pty pty;
    FdOutBuf shellOut{pty.terminal()};
    std::ostream& out = shellOut.stream();
    std::unique_ptr<Input> in;
};

}  // namespace

// Keys typed at the menu's prompt are edited and the line is handed over whole; the prompt is
// drawn with it, not written as the shell's text besides.
TEST_F(Editor, EditsTheLineTypedAtThePrompt)
{
    in->expect(Prompt::menu, "> ", out);
    pty.type("ab\033[DX\r");
    EXPECT_EQ("aXb\n", nextLine(*in));
    const std::string drawn = pty.drawn();
    EXPECT_NE(std::string::npos, drawn.find("> ")) << drawn;
    EXPECT_EQ(drawn.find("> "), drawn.rfind("> ")) << drawn;
    pty.type("\004");
    EXPECT_EQ("<end>", nextLine(*in));
}

// The lines of a paste are taken with the editor's modes kept from the first to the last; the
// terminal's own modes come back once the last has been taken, and after a typed menu answer.
TEST_F(Editor, KeepsItsModesThroughAPaste)
{
    in->expect(Prompt::menu, "> ", out);
    pty.type("\033[200~a\rb\rc\r\033[201~");
    for (const std::string_view want : {"a\n", "b\n"}) {
        EXPECT_EQ(want, nextLine(*in));
        EXPECT_FALSE(pty.canonical()) << "after the pasted line " << want;
        pty.drawn();
    }
    EXPECT_EQ("c\n", nextLine(*in));
    EXPECT_TRUE(pty.canonical()) << "after the paste's last line";
    pty.type("d\r");
    EXPECT_EQ("d\n", nextLine(*in));
    EXPECT_TRUE(pty.canonical()) << "after a typed answer";
    pty.drawn();
    pty.type("\004");
    EXPECT_EQ("<end>", nextLine(*in));
}

// Ctrl-C typed while a paste's lines are taken drops the rest of the paste, and at the batch
// prompt the batch: the shell is told, and the next line is read from the keys after it.
TEST_F(Editor, DropsThePasteAtCtrlCTypedWhileItRuns)
{
    in->expect(Prompt::batch, "", out);
    pty.type("\033[200~a\rb\rc\r\033[201~");
    EXPECT_EQ("a\n", nextLine(*in));
    pty.drawn();
    pty.type("\003x\r");
    EXPECT_EQ("\n", nextLine(*in));
    EXPECT_TRUE(in->takeInterrupt());
    in->expect(Prompt::menu, "> ", out);
    EXPECT_EQ("x\n", nextLine(*in));
    pty.drawn();
    pty.type("\004");
    EXPECT_EQ("<end>", nextLine(*in));
}

// SIGINT while a paste's lines are taken drops the rest of the paste, and at the batch prompt
// the batch, as Ctrl-C typed there does: the next line is read from the keys after it.
TEST_F(Editor, DropsThePasteAtSigintWhileItRuns)
{
    in->expect(Prompt::batch, "", out);
    pty.type("\033[200~a\rb\rc\r\033[201~");
    EXPECT_EQ("a\n", nextLine(*in));
    pty.drawn();
    ASSERT_EQ(0, std::raise(SIGINT));
    EXPECT_EQ("\n", nextLine(*in));
    EXPECT_TRUE(in->takeInterrupt());
    in->expect(Prompt::menu, "> ", out);
    pty.type("x\r");
    EXPECT_EQ("x\n", nextLine(*in));
    pty.drawn();
    pty.type("\004");
    EXPECT_EQ("<end>", nextLine(*in));
}

// Once the editor is closed, SIGINT does what it did before it was opened.
TEST_F(Editor, PutsSigintBackAtItsEnd)
{
    in.reset();
    struct sigaction now {};
    ASSERT_EQ(0, sigaction(SIGINT, nullptr, &now));
    EXPECT_EQ(SIG_DFL, now.sa_handler);
}

// The shell's text goes out with the line's first drawing after it, in one write, whether the
// terminal was handed back to the shell for a typed line's run or is kept through a paste: the
// output is a socket that keeps each write apart, the keys are typed on a pty pair.
TEST(EditorOutput, WritesTheShellsTextWithTheLineDrawnAfterIt)
{
    Pty pty;
    int ends[2];
    if (!pty.opened() || ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
        GTEST_SKIP() << "no pty pair or no packet socket here";
    }
    {
        FdOutBuf shellOut(ends[0]);
        std::unique_ptr<Input> in = openTerminalInput(pty.terminal(), shellOut, kKeywords);
        pty.type("1\r\033[200~2\r3\r\033[201~");
        for (const std::string_view line : {"1\n", "2\n", "3\n"}) {
            shellOut.append("menu\n");
            in->expect(Prompt::menu, "> ", shellOut.stream());
            EXPECT_EQ(line, nextLine(*in));
            std::vector<std::string> writes;
            char bytes[1 << 16];
            ssize_t n = 0;
            while ((n = ::recv(ends[1], bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
                writes.emplace_back(bytes, static_cast<std::size_t>(n));
            }
            ASSERT_FALSE(writes.empty()) << "before the line " << line;
            EXPECT_EQ(0u, writes[0].find("menu\n")) << testing::PrintToString(writes[0]);
            EXPECT_NE(std::string::npos, writes[0].find("> ")) << testing::PrintToString(writes);
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

// Where the terminal is known to answer (tmux names itself), a line's first drawing asks where the
// cursor is, and a menu answer typed before the terminal's answer comes back hands the terminal
// back only once the answer has come: in the terminal's own modes it would be echoed.
TEST(EditorAnswers, HandsTheTerminalBackOnceTheAnswerCame)
{
    Pty pty;
    if (!pty.opened()) {
        GTEST_SKIP() << "no pty pair here";
    }
    const char* const wasSet = std::getenv("TMUX");
    const std::string was = wasSet != nullptr ? wasSet : "";
    const winsize size{25, 80, 0, 0};
    ASSERT_EQ(0, ::ioctl(pty.terminal(), TIOCSWINSZ, &size));
    ASSERT_EQ(0, ::setenv("TMUX", "/tmp/tmux-0/default,1,0", 1));
    FdOutBuf shellOut{pty.terminal()};
    std::unique_ptr<Input> in = openTerminalInput(pty.terminal(), shellOut, kKeywords);
    if (wasSet != nullptr) {
        ::setenv("TMUX", was.c_str(), 1);
    } else {
        ::unsetenv("TMUX");
    }
    bool asked = false;
    bool heldUntilAnswered = false;
    std::thread terminal([&] {
        std::string drawn;
        for (int k = 0; k < 1000 && drawn.find("\033[6n") == std::string::npos; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            drawn += pty.drawn();
        }
        asked = drawn.find("\033[6n") != std::string::npos;
        pty.type("x\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        heldUntilAnswered = !pty.canonical();
        pty.type("\033[8;80;25t\033[3;1R\033[?62c");
    });
    in->expect(Prompt::menu, "> ", shellOut.stream());
    EXPECT_EQ("x\n", nextLine(*in));
    terminal.join();
    EXPECT_TRUE(asked) << "no query with the line's first drawing";
    EXPECT_TRUE(heldUntilAnswered) << "the terminal was handed back before its answer came";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string echoed = pty.drawn();
    EXPECT_EQ(std::string::npos, echoed.find("3;1R")) << testing::PrintToString(echoed);
}
