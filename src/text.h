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

// The rest of scanInt for a number of three or more digits, p at its first digit. The leading
// zeros are skipped first, so that more than ten digits left is out of range. Inline, so that
// the compiler sees into it where the commands read their numbers (a call to another file cost
// the long piped session 0.5% more instructions).
inline bool scanLongInt(const char*& p, bool negative, int& value)
{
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
        return false;
    }
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
    return true;
}

// Reads one "%d" at p as formatted input does (white space, an optional sign, every digit) and
// leaves p after it. Fails when no digit follows or the number does not fit in 32 bits.
inline bool scanInt(const char*& p, int& value)
{
    bool negative = false;
    unsigned first = digitValue(p[0]);
    if (first > 9) {  // white space or a sign comes first
        while (isFormatSpace(*p)) {
            ++p;
        }
        negative = *p == '-';
        p += negative | (*p == '+');
        first = digitValue(p[0]);
        if (first > 9) {
            return false;
        }
    }
    // Numbers of one or two digits, nearly all that the plane needs, are read without branching
    // on their length or sign. p[0] is a digit, so p[1] is within the text, and so is p[2] when
    // p[1] is a digit too: the third character is looked at only then, and p[1] again otherwise.
    const unsigned second = digitValue(p[1]);
    const bool two = second <= 9;
    const bool more = two & (digitValue(p[1 + two]) <= 9);
    if (more) {
        return scanLongInt(p, negative, value);
    }
    const int magnitude = static_cast<int>(first + two * (first * 9 + second));
    value = (magnitude ^ -int{negative}) + int{negative};
    p += 1 + two;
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
