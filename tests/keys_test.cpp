#include "keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "key_names.h"
#include "line.h"
#include "session.h"
#include "utf8.h"

using namespace std::literals;

namespace {

// The bytes as a person would write them: ESC[1;5D, \x7f.
std::string shown(std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x1b) {
            s += "ESC";
        } else if (b < 0x20 || b >= 0x7f) {
            s += "\\x";
            s += kHex[b >> 4];
            s += kHex[b & 0xf];
        } else {
            s += c;
        }
    }
    return s;
}

// What a person would see the keys in bytes do, read as they are when no more bytes are coming:
// the text typed, every other key as <name>, and the dropped bytes not at all.
std::string keysIn(std::string_view bytes, KeyMode mode)
{
    const std::string all = shown(bytes);
    std::string seen;
    while (!bytes.empty()) {
        const DecodedKey k = decodeKey(bytes, mode, false);
        if (k.length == 0 || k.length > bytes.size()) {
            ADD_FAILURE() << "length " << k.length << " with " << bytes.size() << " bytes left of "
                          << all;
            break;
        }
        if (k.key == Key::text) {
            appendUtf8(seen, k.text);
        } else if (k.key != Key::ignored) {
            seen.append("<").append(keyName(k.key)).append(">");
        }
        bytes.remove_prefix(k.length);
    }
    return seen;
}

}  // namespace

// gtest prints a Key by its name.
static void PrintTo(Key key, std::ostream* os)
{
    *os << keyName(key);
}

namespace {

struct KeyCase {
    std::string_view bytes;
    Key key;
};

// bytes is read whole as key, alone and with more bytes behind it.
void expectWholeKey(const KeyCase& c)
{
    const DecodedKey alone = decodeKey(c.bytes, KeyMode::keys, false);
    EXPECT_EQ(c.key, alone.key) << shown(c.bytes);
    EXPECT_EQ(c.bytes.size(), alone.length) << shown(c.bytes);
    const std::string followed = std::string(c.bytes) + "x";
    const DecodedKey first = decodeKey(followed, KeyMode::keys, true);
    EXPECT_EQ(c.key, first.key) << shown(followed);
    EXPECT_EQ(c.bytes.size(), first.length) << shown(followed);
}

TEST(Keys, ReadsOneUtf8Character)
{
    struct Case {
        std::string_view bytes;
        char32_t text;
        std::size_t length;
    };
    const Case cases[] = {
        {"a"sv, U'a', 1},
        {" "sv, U' ', 1},
        {"~"sv, U'~', 1},
        {"ab"sv, U'a', 1},
        {"\303\251"sv, U'\u00e9', 2},
        {"\303\251a"sv, U'\u00e9', 2},
        {"\314\201"sv, U'\u0301', 2},
        {"\342\202\254"sv, U'\u20ac', 3},
        {"\357\277\275"sv, U'\ufffd', 3},
        {"\360\237\230\200"sv, U'\U0001f600', 4},
        {"\360\220\215\210"sv, U'\U00010348', 4},
        {"\360\220\200\200"sv, U'\U00010000', 4},  // the first four-byte character
        {"\361\200\200\200"sv, U'\U00040000', 4},
        {"\364\217\277\277"sv, U'\U0010ffff', 4},  // the last character
    };
    for (const Case& c : cases) {
        for (const bool more : {false, true}) {
            const DecodedKey k = decodeKey(c.bytes, KeyMode::keys, more);
            EXPECT_EQ(Key::text, k.key) << shown(c.bytes) << " more " << more;
            EXPECT_EQ(c.text, k.text) << shown(c.bytes) << " more " << more;
            EXPECT_EQ(c.length, k.length) << shown(c.bytes) << " more " << more;
        }
    }
}

TEST(Keys, DropsBytesThatAreNotUtf8)
{
    const std::string_view cases[] = {
        "\200"sv,              // a continuation byte alone
        "\277"sv,              // another
        "\300\200"sv,          // an overlong NUL
        "\301\277"sv,          // an overlong DEL
        "\340\200\200"sv,      // an overlong three-byte form
        "\360\200\200\200"sv,  // an overlong four-byte form
        "\355\240\200"sv,      // a surrogate
        "\364\220\200\200"sv,  // past U+10FFFF
        "\370\210\200\200\200"sv,
        "\376"sv,
        "\377"sv,
        "\303"sv,  // cut short, and nothing more is coming
        "\342\202"sv,
        "\360\237\230"sv,
    };
    for (const std::string_view bytes : cases) {
        const DecodedKey k = decodeKey(bytes, KeyMode::keys, false);
        EXPECT_EQ(Key::ignored, k.key) << shown(bytes);
        EXPECT_LE(1u, k.length) << shown(bytes);
        EXPECT_EQ("", keysIn(bytes, KeyMode::keys)) << shown(bytes);
        // The character after the bad bytes is still read.
        EXPECT_EQ("A", keysIn(std::string(bytes) + "A", KeyMode::keys)) << shown(bytes);
    }
}

TEST(Keys, ReadsControlBytes)
{
    const KeyCase cases[] = {
        {"\001"sv, Key::home},          {"\002"sv, Key::left},
        {"\003"sv, Key::interrupt},     {"\004"sv, Key::endOrDelete},
        {"\005"sv, Key::end},           {"\006"sv, Key::right},
        {"\010"sv, Key::backspace},     {"\177"sv, Key::backspace},
        {"\011"sv, Key::complete},      {"\012"sv, Key::enter},
        {"\015"sv, Key::enter},         {"\013"sv, Key::killToEnd},
        {"\014"sv, Key::clearScreen},   {"\016"sv, Key::historyForward},
        {"\020"sv, Key::historyBack},   {"\024"sv, Key::transpose},
        {"\025"sv, Key::killToStart},   {"\026"sv, Key::literalNext},
        {"\027"sv, Key::killBlankWord}, {"\031"sv, Key::yank},
        {"\032"sv, Key::suspend},       {"\034"sv, Key::quit},
        {"\000"sv, Key::ignored},       {"\007"sv, Key::ignored},
        {"\017"sv, Key::ignored},       {"\021"sv, Key::ignored},
        {"\022"sv, Key::ignored},       {"\023"sv, Key::ignored},
        {"\030"sv, Key::ignored},       {"\035"sv, Key::ignored},
        {"\036"sv, Key::ignored},       {"\037"sv, Key::ignored},
    };
    for (const KeyCase& c : cases) {
        expectWholeKey(c);
    }
}

TEST(Keys, ReadsEscapeSequencesWhole)
{
    const KeyCase cases[] = {
        {"\033[A"sv, Key::historyBack},
        {"\033OA"sv, Key::historyBack},
        {"\033[B"sv, Key::historyForward},
        {"\033OB"sv, Key::historyForward},
        {"\033[C"sv, Key::right},
        {"\033OC"sv, Key::right},
        {"\033[D"sv, Key::left},
        {"\033OD"sv, Key::left},
        {"\033[H"sv, Key::home},
        {"\033OH"sv, Key::home},
        {"\033[1~"sv, Key::home},
        {"\033[7~"sv, Key::home},
        {"\033[F"sv, Key::end},
        {"\033OF"sv, Key::end},
        {"\033[4~"sv, Key::end},
        {"\033[8~"sv, Key::end},
        {"\033[3~"sv, Key::deleteNext},
        {"\033[1;5D"sv, Key::wordLeft},
        {"\033[1;3D"sv, Key::wordLeft},
        {"\033\033[D"sv, Key::wordLeft},
        {"\033[5D"sv, Key::wordLeft},
        {"\033Od"sv, Key::wordLeft},
        {"\033b"sv, Key::wordLeft},
        {"\033[1;5C"sv, Key::wordRight},
        {"\033[1;3C"sv, Key::wordRight},
        {"\033\033[C"sv, Key::wordRight},
        {"\033[5C"sv, Key::wordRight},
        {"\033Oc"sv, Key::wordRight},
        {"\033f"sv, Key::wordRight},
        {"\033[200~"sv, Key::pasteStart},
        {"\033[201~"sv, Key::pasteEnd},
        {"\033\177"sv, Key::killWordBefore},
        {"\033\010"sv, Key::killWordBefore},
        {"\033[3;5~"sv, Key::killWordAfter},
        {"\033[3;3~"sv, Key::killWordAfter},
        {"\033d"sv, Key::killWordAfter},
        {"\033[0003~"sv, Key::deleteNext},  // a number of four digits
    };
    for (const KeyCase& c : cases) {
        expectWholeKey(c);
    }
}

TEST(Keys, ReadsAModifiedKeyAsTheKeyWithoutItsModifiers)
{
    const KeyCase cases[] = {
        {"\033[1;2D"sv, Key::left},
        {"\033[1;2C"sv, Key::right},
        {"\033[1;2H"sv, Key::home},
        {"\033[1;5H"sv, Key::home},
        {"\033[1;2F"sv, Key::end},
        {"\033[3;2~"sv, Key::deleteNext},
        {"\033[1;5A"sv, Key::historyBack},
        {"\033[1;2A"sv, Key::historyBack},
        {"\033[1;3B"sv, Key::historyForward},
        {"\033[1;1D"sv, Key::left},  // ";1": no modifier held
        {"\033[1;1C"sv, Key::right},
        {"\033[3;1~"sv, Key::deleteNext},
        // rxvt's Shift-arrows: a CSI with no parameter, and a lower-case final byte.
        {"\033[a"sv, Key::historyBack},
        {"\033[b"sv, Key::historyForward},
        {"\033[c"sv, Key::right},
        {"\033[d"sv, Key::left},
        // rxvt's Shift forms end in '$'.
        {"\033[7$"sv, Key::home},
        {"\033[8$"sv, Key::end},
        {"\033[3$"sv, Key::deleteNext},
    };
    for (const KeyCase& c : cases) {
        expectWholeKey(c);
    }
}

TEST(Keys, DropsUnknownSequencesWhole)
{
    const std::string_view cases[] = {
        "\033[99~"sv,      "\033[1;2P"sv, "\033[1;5P"sv,
        "\033[25~"sv,  // F13
        "\033[5~"sv,   // PageUp
        "\033[6~"sv,   // PageDown
        "\033[5;5~"sv,     "\033[6;2~"sv,
        "\033[2~"sv,  // Insert
        "\033[2;5~"sv,
        "\033OP"sv,  // F1 to F4
        "\033OQ"sv,        "\033OR"sv,    "\033OS"sv,     "\033[1;5Q"sv,
        "\033[15~"sv,  // F5 to F12
        "\033[17~"sv,      "\033[18~"sv,  "\033[19~"sv,   "\033[20~"sv,   "\033[21~"sv,
        "\033[23~"sv,      "\033[24~"sv,  "\033[15;2~"sv, "\033[24;5~"sv,
        "\033[1 q"sv,       // with an intermediate byte
        "\033[1/A"sv,       // with the last of them
        "\033[<0;10;5M"sv,  // a mouse report
        "\033[?2004h"sv,    // private parameters
        "\033x"sv,          // Alt and a letter the table does not have
        "\033Q"sv,
        "\033[00003~"sv,   // a number of five digits is no key's
        "\033[~"sv,        // a CSI with no parameter where a key has a number
        "\033[Z"sv,        // Shift-Tab
        "\033\303\251"sv,  // Alt-é
    };
    for (const std::string_view bytes : cases) {
        expectWholeKey({bytes, Key::ignored});
        EXPECT_EQ("", keysIn(bytes, KeyMode::keys)) << shown(bytes);
    }
}

TEST(Keys, WaitsForTheRestOfAKey)
{
    const std::string_view cases[] = {
        "\033"sv,       "\033["sv,    "\033[1"sv,       "\033[1;"sv,  "\033[1;5"sv, "\033[3"sv,
        "\033[20"sv,    "\033[200"sv, "\033[1 "sv,      "\033O"sv,    "\033\033"sv, "\033\033["sv,
        "\303"sv,       "\342\202"sv, "\360\237\230"sv, "\033\303"sv,
        "\033[M"sv,  // an X10 mouse report, cut before its three bytes
        "\033[M !"sv,
        "\302"sv,      // the first byte of a C1 control, or of a letter
        "\302\233"sv,  // an 8-bit CSI, cut before its final byte
        "\302\2332"sv,
        "\302\2350;"sv,  // an 8-bit OSC, cut before its terminator
    };
    for (const std::string_view bytes : cases) {
        EXPECT_EQ(0u, decodeKey(bytes, KeyMode::keys, true).length) << shown(bytes);
    }
    // A character in a paste may come split across reads as well.
    EXPECT_EQ(0u, decodeKey("\303"sv, KeyMode::pasting, true).length);
}

// The strings and reports a terminal sends are dropped whole, however long, and the key after
// them is read.
TEST(Keys, DropsTerminalStringsAndReportsWhole)
{
    const std::string_view cases[] = {
        "\033]0;title\a"sv,                                   // OSC, ended by BEL
        "\033]11;rgb:0000/0000/0000\033\\"sv,                 // ended by ST
        "\033]0;t\303\255tulo\a"sv,                           // with UTF-8 in it
        "\033P>|XTerm(388)\033\\"sv,                          // DCS
        "\033_Gi=1;OK\033\\"sv,                               // APC
        "\033^note\033\\"sv,                                  // PM
        "\033Xtext\033\\"sv,                                  // SOS
        "\033[M !!"sv,                                        // an X10 mouse report
        "\033[M\377\377\377"sv,                               // at its far corner
        "\033[?64;1;2;6;9;15;16;17;18;21;22;28c"sv,           // DA1, over 32 bytes
        "\033[?2004;1$y"sv,                                   // DECRPM
        "\033[2004;2$y"sv,                                    // DECRPM of an ANSI mode
        "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17m"sv,  // a long CSI
        "\033]0;title\302\234"sv,                             // ended by the 8-bit ST
        // The 8-bit forms, C1 controls in UTF-8: CSI, OSC, DCS, APC, PM and SOS.
        "\302\2332J"sv,
        "\302\233A"sv,
        "\302\233?2004;1$y"sv,
        "\302\233M !!"sv,
        "\302\2350;title\a"sv,
        "\302\2350;t\303\255tulo\302\234"sv,
        "\302\220>|XTerm(388)\033\\"sv,
        "\302\237Gi=1;OK\302\234"sv,
        "\302\236note\302\234"sv,
        "\302\230text\302\234"sv,
        // The same as lone bytes, as a terminal set to 8-bit controls sends them; in a string, a
        // letter with such a byte in its UTF-8 (the euro sign's 82) is a letter.
        "\2332J"sv,
        "\233?2004;1$y"sv,
        "\2350;title\a"sv,
        "\2350;\342\202\254\234"sv,
        "\302\2350;\342\202\254\302\234"sv,
        "\220>|XTerm(388)\033\\"sv,
        "\237Gi=1;OK\234"sv,
    };
    for (const std::string_view bytes : cases) {
        expectWholeKey({bytes, Key::ignored});
        EXPECT_EQ("x", keysIn(std::string(bytes) + "x", KeyMode::keys)) << shown(bytes);
        // Cut anywhere, the string waits for its rest.
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            EXPECT_EQ(0u, decodeKey(bytes.substr(0, cut), KeyMode::keys, true).length)
                << shown(bytes) << " cut at " << cut;
        }
    }
    // A control byte ends a string that has no terminator: an Enter after Alt-Shift-X is Enter.
    EXPECT_EQ("<enter>c", keysIn("\033Xab\rc"sv, KeyMode::keys));
    EXPECT_EQ("<left>", keysIn("\033]0;ab\033[D"sv, KeyMode::keys));
    // So does a C1 control, which is then dropped: NEL (U+0085) here.
    EXPECT_EQ("x", keysIn("\033]0;ab\302\205x"sv, KeyMode::keys));
}

// A C1 control character is dropped, in every mode: alone, or with what it introduces (but in a
// paste, where what follows it is text, as after ESC).
TEST(Keys, DropsC1Controls)
{
    for (int second = 0x80; second <= 0x9f; ++second) {
        const std::string bytes{'\302', static_cast<char>(second)};
        // What follows an introducer is its sequence, which a control byte breaks off.
        EXPECT_EQ("<enter>", keysIn(bytes + "\r", KeyMode::keys)) << shown(bytes);
        EXPECT_EQ("x", keysIn(bytes + "x", KeyMode::pasting)) << shown(bytes);
        EXPECT_EQ(Key::ignored, decodeKey(bytes, KeyMode::literal, false).key) << shown(bytes);
    }
    for (int control = 0x80; control <= 0x9f; ++control) {
        const std::string bytes{static_cast<char>(control)};
        EXPECT_EQ("<enter>", keysIn(bytes + "\r", KeyMode::keys)) << shown(bytes);
        EXPECT_EQ("x", keysIn(bytes + "x", KeyMode::pasting)) << shown(bytes);
        EXPECT_EQ(Key::ignored, decodeKey(bytes, KeyMode::literal, false).key) << shown(bytes);
    }
    EXPECT_EQ("abcd", keysIn("ab\2332Jcd"sv, KeyMode::keys));
    EXPECT_EQ("a2Jb", keysIn("a\302\2332Jb"sv, KeyMode::pasting));
    EXPECT_EQ(4u, decodeKey("\302\2332J"sv, KeyMode::literal, false).length);
    // U+00A0 and past are letters.
    EXPECT_EQ("\302\240\302\251", keysIn("\302\240\302\251"sv, KeyMode::keys));
}

// A long sequence is dropped at the same byte, whether the bytes after it have come or are still
// to come: the reads' cuts do not change what is left as text.
TEST(Keys, DropsALongSequenceAtTheSameByteHoweverItIsCut)
{
    const std::string sequence = "\033[" + std::string(40, ' ') + "~x";
    const DecodedKey whole = decodeKey(sequence, KeyMode::keys, false);
    EXPECT_EQ(Key::ignored, whole.key);
    for (std::size_t cut = whole.length; cut <= sequence.size(); ++cut) {
        const DecodedKey early =
            decodeKey(std::string_view(sequence).substr(0, cut), KeyMode::keys, true);
        EXPECT_EQ(whole.length, early.length) << "cut at " << cut;
    }
    for (std::size_t cut = 1; cut < whole.length; ++cut) {
        EXPECT_EQ(0u,
                  decodeKey(std::string_view(sequence).substr(0, cut), KeyMode::keys, true).length)
            << "cut at " << cut;
    }
}

TEST(Keys, DropsAKeyCutShortAtTheEnd)
{
    struct Case {
        std::string_view bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"\033"sv, 1}, {"\033["sv, 2}, {"\033[1;"sv, 4}, {"\033[1;5"sv, 5}, {"\033[20"sv, 4},
    };
    for (const Case& c : cases) {
        const DecodedKey k = decodeKey(c.bytes, KeyMode::keys, false);
        EXPECT_EQ(Key::ignored, k.key) << shown(c.bytes);
        EXPECT_EQ(c.length, k.length) << shown(c.bytes);
    }
    EXPECT_EQ("", keysIn("\033\033"sv, KeyMode::keys));
    EXPECT_EQ("", keysIn("\033\033["sv, KeyMode::keys));
    EXPECT_EQ("", keysIn("\033O"sv, KeyMode::keys));
}

TEST(Keys, ReadsAPasteAsText)
{
    struct Case {
        std::string_view bytes;
        const char* want;
    };
    const Case cases[] = {
        {"create 1,2+3,4"sv, "create 1,2+3,4"},
        {"a\tb"sv, "a\tb"},
        {"\303\251\342\202\254"sv, "\u00e9\u20ac"},
        {"a\nb"sv, "a<enter>b"},
        {"a\rb"sv, "a<enter>b"},
        {"a\r\nb"sv, "a<enter>b"},
        {"a\n\rb"sv, "a<enter><enter>b"},
        {"a\r\rb"sv, "a<enter><enter>b"},
        {"a\n\nb"sv, "a<enter><enter>b"},
        {"a\r\n\r\nb"sv, "a<enter><enter>b"},
        {"a\033[201~"sv, "a[201~"},  // the reader takes the end mark off before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, keysIn(c.bytes, KeyMode::pasting)) << shown(c.bytes);
    }
    const DecodedKey tab = decodeKey("\t"sv, KeyMode::pasting, false);
    EXPECT_EQ(Key::text, tab.key);
    EXPECT_EQ(U'\t', tab.text);
    EXPECT_EQ(1u, tab.length);
}

TEST(Keys, ReadsALineEndInAPasteAsOneEnter)
{
    struct Case {
        std::string_view bytes;
        bool more;
        std::size_t length;
    };
    const Case cases[] = {
        {"\r"sv, false, 1},  {"\n"sv, false, 1},   {"\r\n"sv, false, 2},
        {"\r\n"sv, true, 2}, {"\r\nx"sv, true, 2}, {"\rx"sv, true, 1},
        {"\n\r"sv, true, 1}, {"\nx"sv, true, 1},   {"\r\r"sv, true, 1},
    };
    for (const Case& c : cases) {
        const DecodedKey k = decodeKey(c.bytes, KeyMode::pasting, c.more);
        EXPECT_EQ(Key::enter, k.key) << shown(c.bytes) << " more " << c.more;
        EXPECT_EQ(c.length, k.length) << shown(c.bytes) << " more " << c.more;
    }
    // A CR at the end may be the first half of CR LF.
    EXPECT_EQ(0u, decodeKey("\r"sv, KeyMode::pasting, true).length);
}

TEST(Keys, ReadsNoCommandInAPaste)
{
    for (int b = 0; b < 0x20; ++b) {
        if (b == '\t' || b == '\n' || b == '\r') {
            continue;
        }
        const std::string bytes(1, static_cast<char>(b));
        const DecodedKey k = decodeKey(bytes, KeyMode::pasting, false);
        EXPECT_TRUE(k.key == Key::text || k.key == Key::ignored)
            << shown(bytes) << " is " << keyName(k.key);
        EXPECT_EQ(1u, k.length) << shown(bytes);
    }
    const DecodedKey del = decodeKey("\177"sv, KeyMode::pasting, false);
    EXPECT_TRUE(del.key == Key::text || del.key == Key::ignored) << keyName(del.key);
    EXPECT_EQ(1u, del.length);

    // Escape sequences other than the end of the paste are not keys: what follows ESC is text.
    for (const std::string_view bytes : {"\033[A"sv, "\033[200~"sv, "\033[3~"sv, "\033b"sv}) {
        const std::string seen = keysIn(bytes, KeyMode::pasting);
        EXPECT_EQ(std::string::npos, seen.find('<')) << shown(bytes);
        const std::string rest(bytes.begin() + 1, bytes.end());
        EXPECT_TRUE(seen.ends_with(rest)) << shown(bytes);
    }
}

TEST(Keys, ReadsTheCharacterAfterCtrlVAsText)
{
    struct Case {
        std::string_view bytes;
        char32_t text;
    };
    const Case cases[] = {
        {"\001"sv, U'\001'}, {"\003"sv, U'\003'}, {"\t"sv, U'\t'},     {"\r"sv, U'\r'},
        {"\177"sv, U'\177'}, {"a"sv, U'a'},       {"\033"sv, U'\033'}, {"\303\251"sv, U'\u00e9'},
    };
    for (const Case& c : cases) {
        const DecodedKey k = decodeKey(c.bytes, KeyMode::literal, false);
        EXPECT_EQ(Key::text, k.key) << shown(c.bytes);
        EXPECT_EQ(c.text, k.text) << shown(c.bytes);
        EXPECT_EQ(c.bytes.size(), k.length) << shown(c.bytes);
    }
    EXPECT_EQ(0u, decodeKey("\303"sv, KeyMode::literal, true).length);
}

}  // namespace

namespace {

// The bytes an xterm sends for each key docs/input.md's table names, every form the key table
// reads for it (Home is ESC [H, ESC [1~ or ESC [7~, as terminals differ).
const std::map<std::string, std::vector<std::string>, std::less<>> kTyped = {
    {"Left", {"\033[D"}},
    {"Right", {"\033[C"}},
    {"Up", {"\033[A"}},
    {"Down", {"\033[B"}},
    {"Home", {"\033[H", "\033[1~", "\033[7~"}},
    {"End", {"\033[F", "\033[4~", "\033[8~"}},
    {"Delete", {"\033[3~"}},
    {"Backspace", {"\177", "\010"}},
    {"Ctrl-Left", {"\033[1;5D"}},
    {"Ctrl-Right", {"\033[1;5C"}},
    {"Alt-Left", {"\033[1;3D"}},
    {"Alt-Right", {"\033[1;3C"}},
    {"Ctrl-Delete", {"\033[3;5~"}},
    {"Alt-Delete", {"\033[3;3~"}},
    {"Alt-Backspace", {"\033\177", "\033\010"}},
    {"Alt-b", {"\033b"}},
    {"Alt-f", {"\033f"}},
    {"Alt-d", {"\033d"}},
    {"Tab", {"\t"}},
    {"Enter", {"\r"}},
    {"Enter on the keypad", {"\033OM"}},
    {"Ctrl-\\", {"\034"}},
};

// The bytes of a key named Ctrl-X (a letter), or of a name in kTyped; none for another name.
std::vector<std::string> typed(const std::string& name)
{
    if (name.size() == 6 && name.starts_with("Ctrl-") && std::isupper(name[5]) != 0) {
        return {std::string(1, static_cast<char>(name[5] - 'A' + 1))};
    }
    const auto found = kTyped.find(name);
    return found != kTyped.end() ? found->second : std::vector<std::string>{};
}

// The bytes a terminal sends for a row's form: the form with ESC before a named key, and the
// modifier as the xterm sends it ("[D;5" is ESC [1;5D, "[3~;5" is ESC [3;5~).
std::string bytesOf(std::string_view form)
{
    if (!form.starts_with('[') && !form.starts_with('O')) {
        return std::string(form);
    }
    std::string_view modifier;
    if (const std::size_t semicolon = form.find(';'); semicolon != std::string_view::npos) {
        modifier = form.substr(semicolon);
        form = form.substr(0, semicolon);
    }
    std::string_view number = form.substr(1, form.size() - 2);
    if (number.empty() && !modifier.empty()) {
        number = "1";
    }
    return "\033"s + form[0] + std::string(number) + std::string(modifier) + form.back();
}

// The names in the first column of the table under "## The keys" in docs/input.md: each cell
// split at its commas, a remark in parentheses or backquotes left out.
std::vector<std::string> documentedKeys()
{
    std::ifstream page(RETANGULOS_SOURCE_DIR "/docs/input.md");
    EXPECT_TRUE(page.is_open()) << "no docs/input.md";
    std::vector<std::string> names;
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with("## ")) {
            inSection = line == "## The keys";
            continue;
        }
        if (!inSection || !line.starts_with("| ") || line.starts_with("| key |")) {
            continue;
        }
        const std::string cell = line.substr(2, line.find(" | ", 1) - 2);
        std::string name;
        int depth = 0;
        for (const char c : cell + ",") {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == ',' && depth == 0) {
                const std::size_t start = name.find_first_not_of(' ');
                const std::size_t end = name.find_last_not_of(' ');
                if (start != std::string::npos) {
                    names.push_back(name.substr(start, end - start + 1));
                }
                name.clear();
            } else if (depth == 0 && c != ')' && c != '`') {
                name += c;
            }
        }
    }
    EXPECT_FALSE(names.empty()) << "docs/input.md has no table under ## The keys";
    return names;
}

// The keys the key reader acts on itself, which never reach the line: Ctrl-V and the paste marks.
constexpr Key kReadersOwnKeys[] = {Key::literalNext, Key::pasteStart, Key::pasteEnd};

// Whether the line's session does something with key: answers other than with a redraw, or
// changes the line "a b" (the cursor after "a", "q" cut, "zz" entered before, "ab" a keyword), as
// it is or after Up.
bool sessionActsOn(Key key)
{
    constexpr std::array<std::string_view, 1> keywords = {"ab"};
    for (const bool afterUp : {false, true}) {
        LineSession session(keywords, Emphasis{});
        for (const std::string_view entered : {"zz"sv, "q"sv}) {
            session.begin(Prompt::batch);
            session.press(Key::text, std::string(entered));
            session.press(Key::enter);
            session.commitLine();
        }
        session.begin(Prompt::batch);
        session.press(Key::text, "q");
        session.press(Key::killToStart);
        session.press(Key::text, "a b");
        session.press(Key::left);
        session.press(Key::left);
        if (afterUp) {
            session.press(Key::historyBack);
        }
        const EditedLine before = session.line();
        const Answer answer = session.press(key);
        if (answer != Answer::draw || before.text != session.line().text ||
            before.cursor != session.line().cursor) {
            return true;
        }
    }
    return false;
}

// The marks a terminal puts around a paste, which no one types: docs/input.md tells of them in
// its prose, not in the table.
constexpr std::string_view kPasteMarks[] = {"[200~", "[201~"};

// The key table, the editor and docs/input.md's table agree both ways: every key the page names is
// one the reader knows, every row of the table is a key the page names, and every key of the
// table is one that the line's session acts on or the reader takes itself.
TEST(Keys, TableEditorAndDocsKnowTheSameKeys)
{
    std::set<std::string> documented;
    for (const std::string& name : documentedKeys()) {
        const std::vector<std::string> sequences = typed(name);
        EXPECT_FALSE(sequences.empty())
            << "docs/input.md names " << name << ", which this test cannot type: add it to kTyped";
        for (const std::string& bytes : sequences) {
            const DecodedKey k = decodeKey(bytes, KeyMode::keys, false);
            EXPECT_NE(Key::ignored, k.key) << name << " (" << shown(bytes) << ") does nothing";
            EXPECT_EQ(bytes.size(), k.length) << name;
            documented.insert(bytes);
        }
    }
    for (const KeyBinding& row : keyTable()) {
        const std::string bytes = bytesOf(row.form);
        EXPECT_EQ(row.key, decodeKey(bytes, KeyMode::keys, false).key) << shown(bytes);
        const bool mark = std::find(std::begin(kPasteMarks), std::end(kPasteMarks), row.form) !=
                          std::end(kPasteMarks);
        EXPECT_TRUE(mark || documented.contains(bytes))
            << shown(bytes) << " (" << keyName(row.key) << ") is not in docs/input.md's table";

        const bool readers = std::find(std::begin(kReadersOwnKeys), std::end(kReadersOwnKeys),
                                       row.key) != std::end(kReadersOwnKeys);
        EXPECT_TRUE(readers || sessionActsOn(row.key))
            << keyName(row.key) << " (" << shown(bytes) << ") is neither acted on by the line's "
            << "session nor one of the reader's own keys";
    }
}

}  // namespace

namespace {

// The text of docs/input.md's section "## The keys", its lines joined by spaces.
std::string keysSection()
{
    std::ifstream page(RETANGULOS_SOURCE_DIR "/docs/input.md");
    EXPECT_TRUE(page.is_open()) << "no docs/input.md";
    std::string text;
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with("## ")) {
            inSection = line == "## The keys";
        } else if (inSection) {
            text += line + " ";
        }
    }
    return text;
}

// docs/input.md's sentence on the keys that do nothing, "Alt with a letter other than b, f and d
// (Alt-x)", names the letters that the key table has a row for with Alt, and those alone; the
// letter of its example is no key.
TEST(Keys, DocsNameTheAltLettersOfTheTable)
{
    const std::string text = keysSection();
    const std::string lead = "Alt with a letter other than ";
    const std::size_t start = text.find(lead);
    ASSERT_NE(std::string::npos, start) << "docs/input.md does not say: " << lead;
    const std::size_t example = text.find(" (Alt-", start);
    ASSERT_NE(std::string::npos, example) << "docs/input.md gives no example after " << lead;
    std::set<char> documented;
    std::istringstream listed(text.substr(start + lead.size(), example - start - lead.size()));
    for (std::string word; listed >> word;) {
        if (word.ends_with(',')) {
            word.pop_back();
        }
        if (word != "and") {
            EXPECT_EQ(1u, word.size()) << "docs/input.md names " << word << ", not a letter";
            documented.insert(word[0]);
        }
    }

    std::set<char> inTable;
    for (const KeyBinding& row : keyTable()) {
        if (row.form.size() == 2 && row.form[0] == '\033' &&
            std::isalpha(static_cast<unsigned char>(row.form[1])) != 0) {
            inTable.insert(row.form[1]);
        }
    }
    EXPECT_EQ(inTable, documented) << "the Alt letters of the key table, and of docs/input.md";
    const char other = text[example + 6];
    EXPECT_EQ(Key::ignored, decodeKey("\033"s + other, KeyMode::keys, false).key)
        << "docs/input.md's example Alt-" << other << " is a key";
}

}  // namespace
