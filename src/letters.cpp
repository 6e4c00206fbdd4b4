#include "letters.h"

#include <cwchar>

#include "utf8.h"

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Drawn on the character before them whatever the locale says: the combining marks of Latin,
// Greek and Cyrillic text and the symbols', the joiners and marks of no width, the variation
// selectors, and the vowels and finals of Hangul jamo.
constexpr Range kNoColumns[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x1160, 0x11ff},   {0x1ab0, 0x1aff},
    {0x1dc0, 0x1dff}, {0x200b, 0x200f}, {0x20d0, 0x20ff},   {0xd7b0, 0xd7ff},
    {0xfe00, 0xfe0f}, {0xfe20, 0xfe2f}, {0xe0100, 0xe01ef},
};

constexpr char32_t kZeroWidthJoiner = 0x200d;

bool within(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

bool regionalIndicator(char32_t c)
{
    return within(c, 0x1f1e6, 0x1f1ff);
}

// The jamo that begin a Hangul syllable, and the syllables that end without a final (which a
// vowel may follow) and with one.
bool leadingJamo(char32_t c)
{
    return within(c, 0x1100, 0x115f) || within(c, 0xa960, 0xa97f);
}
bool syllable(char32_t c)
{
    return within(c, 0xac00, 0xd7a3);
}

// A byte that is not UTF-8 is taken for U+FFFD, a letter of its own.
char32_t codeAt(std::string_view text, std::size_t at)
{
    const Utf8 c = decodeUtf8(text.substr(at), false);
    return c.code < 0 ? char32_t{0xfffd} : static_cast<char32_t>(c.code);
}

std::size_t lengthAt(std::string_view text, std::size_t at)
{
    const Utf8 c = decodeUtf8(text.substr(at), false);
    return c.length > 0 ? c.length : 1;
}

bool continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// The start of the character that ends at at (at > 0): back over at most three continuation
// bytes to the lead byte whose character ends there, or one byte back when there is none.
std::size_t previousCharacter(std::string_view text, std::size_t at)
{
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && continuation(text[start])) {
        --start;
    }
    return lengthAt(text, start) == at - start ? start : at - 1;
}

}  // namespace

std::size_t columnsOf(char32_t c)
{
    if (c < 0x7f) {
        return 1;  // the most of a long pasted line: known without asking
    }
    for (const Range& range : kNoColumns) {
        if (within(c, range.first, range.last)) {
            return 0;
        }
    }
    if (c == kZeroWidthJoiner) {
        return 0;
    }
    const int width = wcwidth(static_cast<wchar_t>(c));
    return width == 0 ? 0 : width == 2 ? 2 : 1;
}

Glyph glyphAt(std::string_view text, std::size_t at)
{
    const Utf8 first = decodeUtf8(text.substr(at), false);
    if (first.code < 0) {
        return {-1, 1, 0};
    }
    const auto base = static_cast<char32_t>(first.code);
    Glyph glyph{first.code, first.length, columnsOf(base)};
    char32_t last = base;
    while (at + glyph.length < text.size()) {
        const Utf8 next = decodeUtf8(text.substr(at + glyph.length), false);
        if (next.code < 0x20) {
            break;
        }
        const auto c = static_cast<char32_t>(next.code);
        const std::size_t width = columnsOf(c);
        if (width != 0 && !(width == 2 && last == kZeroWidthJoiner)) {
            break;
        }
        glyph.length += next.length;
        last = c;
    }
    return glyph;
}

bool continuesLetter(std::string_view text, std::size_t at)
{
    if (at == 0 || at >= text.size()) {
        return false;
    }
    const Utf8 character = decodeUtf8(text.substr(at), false);
    const auto c = static_cast<char32_t>(character.code);
    if (character.code < 0x20 || c == 0x7f) {
        return false;
    }
    const std::size_t before = previousCharacter(text, at);
    const char32_t previous = codeAt(text, before);
    if (columnsOf(c) == 0 || within(c, 0x1f3fb, 0x1f3ff) || previous == kZeroWidthJoiner) {
        return true;
    }
    if (regionalIndicator(c)) {
        // A flag is a pair: the indicator goes with the one before it when an odd number of
        // them runs up to it.
        std::size_t run = 0;
        for (std::size_t k = before; regionalIndicator(codeAt(text, k));
             k = previousCharacter(text, k)) {
            ++run;
            if (k == 0) {
                break;
            }
        }
        return run % 2 == 1;
    }
    return leadingJamo(previous) && (leadingJamo(c) || syllable(c));
}

std::size_t nextLetter(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return text.size();
    }
    at += lengthAt(text, at);
    while (at < text.size() && continuesLetter(text, at)) {
        at += lengthAt(text, at);
    }
    return at;
}

std::size_t previousLetter(std::string_view text, std::size_t at)
{
    while (at > 0) {
        at = previousCharacter(text, at);
        if (!continuesLetter(text, at)) {
            break;
        }
    }
    return at;
}
