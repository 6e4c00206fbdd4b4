#include "editor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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

// The editor on a pty pair, at the output out.
class Editor : public testing::Test {
protected:
    void SetUp() override
    {
        if (!pty.opened()) {
            GTEST_SKIP() << "no pty pair here";
        }
        in = openTerminalInput(pty.terminal(), pty.terminal(), out, kKeywords);
        ASSERT_NE(nullptr, in);
    }
    void TearDown() override { std::signal(SIGINT, SIG_DFL); }

    Pty pty;
    std::ostringstream out;
    std::unique_ptr<Input> in;
};

}  // namespace

// Keys typed at the menu's prompt are edited and the line is handed over whole; the prompt is
// drawn with it, not written to the shell's output.
TEST_F(Editor, EditsTheLineTypedAtThePrompt)
{
    in->expect(Prompt::menu, "> ", out);
    pty.type("ab\033[DX\r");
    EXPECT_EQ("aXb\n", nextLine(*in));
    const std::string drawn = pty.drawn();
    EXPECT_NE(std::string::npos, drawn.find("> ")) << drawn;
    EXPECT_EQ("", out.str());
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
