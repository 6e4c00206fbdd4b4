// Key decoding and line editing on arbitrary terminal bytes. Read as they come, in each of
// the three modes, every key takes at least one byte and no more than there are; a key decided
// before the end of the bytes is the same whatever follows it, so that a key cut between two
// reads is read alike; text is a Unicode character. The keys then edit a line: the cursor stays
// inside the text and never stops inside a letter (before one of its combining marks, or after a
// zero-width joiner).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keys.h"
#include "letters.h"
#include "line.h"
#include "utf8.h"

namespace {

// The line grows to about this many bytes at most, so that a run stays quick.
constexpr std::size_t kLongest = 4096;

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkCursor(const EditedLine& line)
{
    if (line.cursor > line.text.size()) {
        fail("the cursor is past the end of the line");
    }
    if (line.cursor == line.text.size() || line.cursor == 0) {
        return;
    }
    // Inside a character, before a combining mark, or after a zero-width joiner.
    const std::string_view text = line.text;
    if ((static_cast<unsigned char>(text[line.cursor]) & 0xc0) == 0x80) {
        fail("the cursor stopped inside a character");
    }
    if (continuesLetter(text, line.cursor)) {
        fail("the cursor stopped inside a letter");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    for (const KeyMode mode : {KeyMode::keys, KeyMode::pasting, KeyMode::literal}) {
        EditedLine line;
        std::string_view bytes = all;
        while (!bytes.empty()) {
            const DecodedKey key = decodeKey(bytes, mode, false);
            if (key.length == 0 || key.length > bytes.size()) {
                fail("a key took no byte, or more than there were");
            }
            // Decided with more bytes to come, a key must not depend on them.
            for (std::size_t cut = 1; cut <= bytes.size() && cut <= 40; ++cut) {
                const DecodedKey early = decodeKey(bytes.substr(0, cut), mode, true);
                if (early.length != 0 && (early.length != key.length || early.key != key.key ||
                                          early.text != key.text)) {
                    fail("a key read before its end differs from the key read whole");
                }
            }
            if (key.key == Key::text) {
                const auto c = static_cast<std::uint32_t>(key.text);
                if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
                    fail("text that is not a character");
                }
                // The reader takes a text key's bytes as its text.
                std::string text;
                appendUtf8(text, key.text);
                if (text != bytes.substr(0, key.length)) {
                    fail("a text key's bytes are not its character's UTF-8");
                }
                if (line.text.size() < kLongest) {
                    insertText(line, text);
                }
            } else if (key.key != Key::yank || line.text.size() + line.cut.size() < kLongest) {
                // Cuts and yanks in turn would double the line each time, without bound.
                editLine(line, key.key);
            }
            checkCursor(line);
            bytes.remove_prefix(key.length);
        }
    }
    return 0;
}
