// text: text written to an output stream, and numbers read from text as "%d" reads them. Both the
// shell and the commands print and read through these.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string_view>

// Writes text to out's buffer without the stream's per-call checks; a short write marks out as
// failed, and nothing is written to a stream that has failed.
inline void printText(std::ostream& out, std::string_view text)
{
    const auto count = static_cast<std::streamsize>(text.size());
    if (out && out.rdbuf()->sputn(text.data(), count) != count) {
        out.setstate(std::ios::badbit);
    }
}

// The white space "%d" skips: space, and the codes 9 to 13 (tab to carriage return).
inline bool isFormatSpace(int c)
{
    return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

// The digit's value, or a number above 9 for any other character (or -1, the end of input).
inline unsigned digitValue(int c)
{
    return static_cast<unsigned>(c - '0');
}

// scanInt's general case, p at the number's first character: white space, an optional sign,
// then digits, the leading zeros skipped first, so that more than ten digits left is out of
// range. Returns the character after the number, or nullptr when no digit follows or the number
// does not fit in 32 bits. Kept out of line: the commands' numbers rarely need it, and the short
// ones are read faster with it apart.
[[gnu::noinline]] inline const char* scanAnyInt(const char* p, int& value)
{
    while (isFormatSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    p += negative | (*p == '+');
    if (digitValue(*p) > 9) {
        return nullptr;
    }
    while (*p == '0') {
        ++p;
    }
    const char* start = p;
    std::uint64_t magnitude = 0;
    for (unsigned digit = digitValue(*p); digit <= 9; digit = digitValue(*++p)) {
        magnitude = magnitude * 10 + digit;
    }
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<int>::max()} + negative;
    if (p - start > 10 || magnitude > limit) {
        return nullptr;
    }
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
    return p;
}

// Reads one "%d" at p as formatted input does (white space, an optional sign, every digit) and
// leaves p after it. Fails when no digit follows or the number does not fit in 32 bits.
inline bool scanInt(const char*& p, int& value)
{
    // A number of one or two digits with nothing before it, nearly all that the plane needs, is
    // read here; scanAnyInt reads it alike, so the shortcut changes no answer. p[0] is a digit,
    // so p[1] is within the text, and so is p[2] when p[1] is a digit too.
    const unsigned first = digitValue(p[0]);
    if (first <= 9) [[likely]] {
        const unsigned second = digitValue(p[1]);
        if (second > 9) {
            value = static_cast<int>(first);
            p += 1;
            return true;
        }
        if (digitValue(p[2]) > 9) {
            value = static_cast<int>(first * 10 + second);
            p += 2;
            return true;
        }
    }
    const char* after = scanAnyInt(p, value);
    if (after == nullptr) {
        return false;
    }
    p = after;
    return true;
}

// Reads text as a formatted-input pattern of "%d"s parted by the given separators would,
// "%d,%d+%d" for <',', '+'>, each separator the very next character. Stores one value per "%d"
// and returns whether every conversion succeeded; what follows the last one is ignored.
template <char... Separators>
bool scanArguments(const char* text, int values[])
{
    int* value = values;
    return scanInt(text, *value++) && ((*text++ == Separators && scanInt(text, *value++)) && ...);
}
