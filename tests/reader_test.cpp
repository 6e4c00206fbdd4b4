#include "reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "key_names.h"
#include "pty_pair.h"

using namespace std::literals;

namespace {

// A terminal's input as a pipe: the test writes what the terminal would send, the reader reads.
class Pipe {
public:
    Pipe()
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(0, ::pipe(ends));
        read_ = ends[0];
        write_ = ends[1];
    }
    ~Pipe()
    {
        ::close(read_);
        close();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return read_; }

    void send(std::string_view bytes) const
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::write(write_, bytes.data(), bytes.size()));
    }

    // Sends first, and then, once the reader has taken every byte of it, then, and closes: the
    // reader sees the two apart, as a terminal's bytes cut by a pause.
    std::thread sendCut(std::string first, std::string then)
    {
        send(first);
        return std::thread([this, then] {
            for (int unread = 1; ::ioctl(read_, FIONREAD, &unread) == 0 && unread > 0;) {
                std::this_thread::yield();
            }
            send(then);
            close();
        });
    }

    void close()
    {
        if (write_ >= 0) {
            ::close(write_);
            write_ = -1;
        }
    }

private:
    int read_;
    int write_;
};

// A terminal as a pty pair, in its normal modes: the test types at one end, the reader reads the
// other.
class Pty {
public:
    // Whether the system gave a pty pair (a build's sandbox may have none).
    bool opened() const { return pair_.opened(); }
    int readEnd() const { return pair_.terminal(); }

    // Types bytes, and waits until the terminal has a line of them for a reader.
    void type(std::string_view bytes) const
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                  ::write(pair_.typedEnd(), bytes.data(), bytes.size()));
        pollfd ready{readEnd(), POLLIN, 0};
        EXPECT_EQ(1, poll(&ready, 1, -1));
    }

    // The modes a line editor reads keys in.
    void makeRaw() const
    {
        termios modes{};
        EXPECT_EQ(0, tcgetattr(readEnd(), &modes));
        cfmakeraw(&modes);
        EXPECT_EQ(0, tcsetattr(readEnd(), TCSANOW, &modes));
    }

private:
    PtyPair pair_;
};

// The next count keys as a person would see them: text as it is, other keys as <name>, each
// key's text in brackets when it is text, so that the cuts between keys show: [ab]<enter>.
std::string keys(KeyReader& reader, int count)
{
    std::string seen;
    for (int k = 0; k < count; ++k) {
        ReadKey key;
        const KeyReader::Result result = reader.next(key);
        if (result != KeyReader::Result::key) {
            return seen + (result == KeyReader::Result::end ? "<end of input>" : "<no key>");
        }
        if (key.key == Key::text) {
            seen.append("[").append(key.text).append("]");
        } else {
            seen.append("<").append(keyName(key.key)).append(">");
        }
    }
    return seen;
}

constexpr KeyReader::Waits kLongWaits{60'000, 60'000};  // longer than any test takes

}  // namespace

// What a terminal sent at once, and then its end of input, read as keys: a paste whole and the
// keys after it, Ctrl-C inside a paste (the paste dropped whole, to its end mark or to the end of
// input), the key after Ctrl-V.
TEST(KeyReader, ReadsWhatATerminalSentAtOnce)
{
    struct Case {
        std::string_view bytes;
        int keys;
        std::string_view want;
    };
    const Case cases[] = {
        {"\033[200~ab\r\ncd\033[Dx\tz\033[201~y\033[D", 7,
         "[ab]<enter>[cd][[Dx\tz][y]<left><end of input>"},
        {"\033[200~ab\rcd\003e\033[D", 2, "<interrupt><end of input>"},
        {"\033[200~ab\003cd\rx\033[201~y", 3, "<interrupt>[y]<end of input>"},
        // Ctrl-C just before the end mark is in the paste; just after it, a key after the paste.
        {"\033[200~ab\003\033[201~y", 3, "<interrupt>[y]<end of input>"},
        {"\033[200~ab\033[201~\003y", 4, "[ab]<interrupt>[y]<end of input>"},
        {"\026\001ab\026\033", 4, "[\001][ab][\033]<end of input>"},
    };
    for (const Case& c : cases) {
        Pipe terminal;
        KeyReader reader(terminal.readEnd(), kLongWaits);
        terminal.send(c.bytes);
        terminal.close();
        EXPECT_EQ(c.want, keys(reader, c.keys)) << testing::PrintToString(std::string(c.bytes));
    }
}

// A paste of megabytes, read through many reads, gives its lines whole, each one key, cut only
// where a dropped byte is.
TEST(KeyReader, ReadsALongPasteWhole)
{
    std::string first;
    for (int k = 0; first.size() < 3'000'000; ++k) {
        first += "create " + std::to_string(k) + ",1+1,1 \u00e9 ";
    }
    const std::string second(2'500'000, 'b');
    const std::string third(1'500'000, 'c');
    const std::string pasted =
        "\033[200~" + first + "\r\nab\r" + second + "\001" + third + "\033[201~x\033[D";
    Pipe terminal;
    KeyReader reader(terminal.readEnd(), kLongWaits);
    std::thread typing([&terminal, &pasted] {
        terminal.send(pasted);
        terminal.close();
    });
    const std::string want =
        "[" + first + "]<enter>[ab]<enter>[" + second + "][" + third + "][x]<left><end of input>";
    const std::string got = keys(reader, 9);
    typing.join();
    EXPECT_TRUE(want == got) << got.size() << " bytes seen of " << want.size() << ", first "
                             << got.substr(0, 40);
}

// Bytes cut by a pause: the rest of a key cut after ESC [ is waited for, and so is the rest of a
// paste's end mark.
TEST(KeyReader, WaitsForTheRestOfWhatACutSplit)
{
    struct Case {
        std::string first;
        std::string then;
        std::string_view want;
    };
    const Case cases[] = {
        {"a\033[", "Db", "[a]<left>[b]"},
        {"\033[200~abc\033[20", "1~d\033[D", "[abc][d]<left>"},
        // A paste that holds Ctrl-C is dropped whole, what came of it after a pause too.
        {"\033[200~ab\003cd", "ef\rgh\033[201~y", "<interrupt>[y]<end of input>"},
    };
    for (const Case& c : cases) {
        Pipe terminal;
        KeyReader reader(terminal.readEnd(), kLongWaits);
        std::thread rest = terminal.sendCut(c.first, c.then);
        EXPECT_EQ(c.want, keys(reader, 3)) << testing::PrintToString(c.first);
        rest.join();
    }
}

// Between two lines of a paste, what was typed meanwhile is looked at: Ctrl-Z and Ctrl-\ are
// given at once and the paste goes on; Ctrl-C is given, drops the rest of the paste and what was
// typed before it, and stays the next key; anything else waits for the paste's end.
TEST(KeyReader, GivesAKeyTypedBetweenPastedLinesAtOnce)
{
    struct Case {
        std::string_view typed;
        Key urgent;
        std::string_view then;
    };
    const Case cases[] = {
        {"\032", Key::suspend, "[b]<enter>[c]<end of input>"},
        {"\034x", Key::quit, "[b]<enter>[c][x]<end of input>"},
        {"x\003y", Key::interrupt, "<interrupt>[y]<end of input>"},
        {"x", Key::ignored, "[b]<enter>[c][x]<end of input>"},
    };
    for (const Case& c : cases) {
        Pipe terminal;
        KeyReader reader(terminal.readEnd(), kLongWaits);
        EXPECT_EQ(Key::ignored, reader.readUrgentKey()) << "before any paste";
        terminal.send("\033[200~a\rb\rc\033[201~");
        EXPECT_EQ("[a]<enter>", keys(reader, 2));
        terminal.send(c.typed);
        terminal.close();
        EXPECT_EQ(c.urgent, reader.readUrgentKey()) << testing::PrintToString(std::string(c.typed));
        EXPECT_EQ(c.then, keys(reader, 5)) << testing::PrintToString(std::string(c.typed));
    }
}

TEST(KeyReader, EndsAPasteWhoseEndMarkNeverComesOnceNothingComes)
{
    Pipe terminal;
    KeyReader reader(terminal.readEnd(), {60'000, 1});
    terminal.send("\033[200~abc\033[20");
    EXPECT_EQ("[abc]", keys(reader, 1));
    terminal.send("\033[D\r");
    EXPECT_EQ("<left><enter>", keys(reader, 2));
}

TEST(KeyReader, DropsThePasteHeldAndTheBytesReadAhead)
{
    Pipe terminal;
    KeyReader reader(terminal.readEnd(), kLongWaits);
    terminal.send("\033[200~2\r2\r2\r\033[201~ab");
    EXPECT_EQ("[2]<enter>", keys(reader, 2));
    reader.dropTypedAhead();
    terminal.send("x");
    terminal.close();
    EXPECT_EQ("[x]<end of input>", keys(reader, 2));
}

// Typed while the program ran, in the terminal's normal modes, a Ctrl-D is the terminal's
// end-of-file mark, which the terminal loses once the editor sets its own modes: it is taken
// before, and ends the input after the line typed before it.
TEST(KeyReader, TakesACtrlDTypedAheadInTheNormalModesAsTheEndOfInput)
{
    Pty terminal;
    if (!terminal.opened()) {
        GTEST_SKIP() << "no pty pair to be had";
    }
    KeyReader reader(terminal.readEnd(), kLongWaits);
    terminal.type("ab\r\004");
    reader.readTypedAhead();
    terminal.makeRaw();
    terminal.type("c");
    EXPECT_EQ("[ab]<enter><end of input>", keys(reader, 3));
}

TEST(KeyReader, TakesNothingTypedAheadWithoutWaiting)
{
    Pipe terminal;
    KeyReader reader(terminal.readEnd(), kLongWaits);
    reader.readTypedAhead();
    terminal.send("a");
    EXPECT_EQ("[a]", keys(reader, 1));
}

// A terminal that answers the query of its attributes and not that of the cursor's place (or a
// link that drops the latter) has answered all it will: the wait ends there, however long it was
// to be (were it waited out, this test would hang).
TEST(KeyReader, EndsTheWaitWhenOnlyTheAttributesAreAnswered)
{
    Pipe terminal;
    KeyReader reader(terminal.readEnd(), kLongWaits);
    terminal.send("\033[?62c");
    const KeyReader::CursorAnswer answer = reader.awaitCursorPlace(24 * 3600 * 1000);
    EXPECT_EQ(0U, answer.row);
    terminal.send("x");
    terminal.close();
    EXPECT_EQ("[x]<end of input>", keys(reader, 2));
}

// The answer to a query of the cursor's place is the last place read before the attributes'
// answer that follows the query: a key that looks like a place (Shift-F3 is ESC [ 1 ; 2 R) stays
// out of it, typed before the answer or while the answer is late, a late answer to an earlier
// query is dropped, now or when it comes, and an answer that never comes gives nothing.
TEST(KeyReader, MatchesTheCursorsPlaceToItsQuery)
{
    struct Case {
        const char* what;
        std::vector<std::string> sent;  // what the terminal sent after each query in turn
        std::size_t row;                // of the last query's answer, 0 for none
        std::size_t column;
        std::string keysAfter;  // the keys read after it, and "x" sent then
        std::size_t size[2] = {0, 0};
    };
    const Case cases[] = {
        {"in time", {"\033[5;10R\033[?62;22c"}, 5, 10, "[x]"},
        {"after Shift-F3", {"\033[1;2Ra\033[5;10R\033[?62c"}, 5, 10, "[a][x]"},
        {"Shift-F3 alone", {"\033[1;2R"}, 0, 0, "[x]"},
        {"Shift-F3, then a late one",
         {"\033[1;2R", "\033[3;4R\033[?62c\033[7;8R\033[?62c"},
         7,
         8,
         "[x]"},
        {"a late one first", {"", "\033[3;4R\033[?62c\033[7;8R\033[?62c"}, 7, 8, "[x]"},
        {"only a late one", {"", "\033[3;4R\033[?62c"}, 0, 0, "[x]"},
        {"none", {""}, 0, 0, "[x]"},
        {"a late one after", {"", ""}, 0, 0, "[x]"},
        {"with the size", {"\033[8;25;80t\033[5;10R\033[?62c"}, 5, 10, "[x]", {25, 80}},
        {"the size alone", {"\033[8;20;40t\033[?62c"}, 0, 0, "[x]", {20, 40}},
        {"the size after Ctrl-F3",
         {"\033[1;5R\033[8;25;80t\033[5;10R\033[?62c"},
         5,
         10,
         "[x]",
         {25, 80}},
        {"a late size first",
         {"", "\033[8;40;20t\033[3;4R\033[?62c\033[8;40;80t\033[7;8R\033[?62c"},
         7,
         8,
         "[x]",
         {40, 80}},
        {"a late size with no place in time", {"", "\033[8;40;20t\033[3;4R\033[?62c"}, 0, 0, "[x]"},
    };
    for (const Case& c : cases) {
        Pipe terminal;
        KeyReader reader(terminal.readEnd(), kLongWaits);
        KeyReader::CursorAnswer answer;
        for (const std::string& sent : c.sent) {
            terminal.send(sent);
            const bool answered = sent.find('c') != std::string::npos && c.row != 0;
            answer = reader.awaitCursorPlace(answered ? 60'000 : 10);
        }
        EXPECT_EQ(c.row, answer.row) << c.what;
        EXPECT_EQ(c.column, answer.column) << c.what;
        EXPECT_EQ(c.size[0], answer.size[0]) << c.what;
        EXPECT_EQ(c.size[1], answer.size[1]) << c.what;
        // The answers that were late come now, before the next key.
        terminal.send(c.sent.size() == 2 && c.row == 0 ? "\033[3;4R\033[?1;2c\033[1;5R\033[?1;2cx"
                                                       : "x");
        terminal.close();
        EXPECT_EQ(c.keysAfter + "<end of input>", keys(reader, 8)) << c.what;
    }
}

// The answer to a query sent with a line's first drawing, not waited for, is read among the keys
// and kept, once: the keys around it stay keys, and Shift-F3 before it is not taken for it; an
// answer to a later query that was waited for takes its place; and before the terminal is handed
// back it is waited for, the keys read meanwhile kept, or found not to come.
TEST(KeyReader, KeepsTheAnswerToAQueryNotWaitedFor)
{
    struct Case {
        const char* what;
        std::string sent;
        bool waitedLater;  // a later query waited for, answered by the second answer sent
        bool awaited;      // the answer waited for before the keys are read
        std::size_t row;   // of the answer kept, 0 for none
        std::string keys;  // the keys read, and "x" sent then
    };
    const Case cases[] = {
        {"among keys", "a\033[8;25;80t\033[5;10R\033[?62cb", false, false, 5, "[abx]"},
        {"after Shift-F3", "\033[1;2R\033[5;10R\033[?62c", false, false, 5, "[x]"},
        {"then a waited one", "\033[5;10R\033[?62c\033[7;8R\033[?62c", true, false, 0, "[x]"},
        {"waited for", "ab\033[5;10R\033[?62c", false, true, 5, "[ab][x]"},
        {"never", "ab", false, true, 0, "[ab][x]"},
    };
    for (const Case& c : cases) {
        Pipe terminal;
        KeyReader reader(terminal.readEnd(), kLongWaits);
        reader.askedWithoutWaiting();
        terminal.send(c.sent);
        if (c.waitedLater) {
            EXPECT_EQ(7U, reader.awaitCursorPlace(60'000).row) << c.what;
        }
        if (c.awaited) {
            EXPECT_EQ(c.row != 0, reader.awaitLateAnswer(c.row != 0 ? 60'000 : 10)) << c.what;
        }
        terminal.send("x");
        terminal.close();
        EXPECT_EQ(c.keys + "<end of input>", keys(reader, 8)) << c.what;
        const std::optional<KeyReader::CursorAnswer> late = reader.lateAnswer();
        EXPECT_EQ(c.row, late ? late->row : 0) << c.what;
        EXPECT_FALSE(reader.lateAnswer()) << c.what << ": given twice";
    }
}
