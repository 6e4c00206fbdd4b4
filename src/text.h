// text: text written to an output stream or buffer, and numbers read from text as "%d" reads
// them. Both the shell and the commands print and read through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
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

// An output buffer that the shell and the commands append their texts to, each copied straight
// into the room left in it; what it sends where is its derived class's. Its stream() writes to
// the same buffer, for the code that takes a stream, and a short write marks that stream failed
// for both alike.
class OutBuf : public std::streambuf {
public:
    OutBuf() = default;
    OutBuf(const OutBuf&) = delete;
    OutBuf& operator=(const OutBuf&) = delete;

    std::ostream& stream() { return stream_; }

    // Appends text, as printText writes it to stream(). Nothing appended after a failed write is
    // ever sent, since a failed stream is not flushed.
    void append(std::string_view text)
    {
        if (static_cast<std::ptrdiff_t>(text.size()) <= epptr() - pptr()) [[likely]] {
            std::memcpy(pptr(), text.data(), text.size());
            pbump(static_cast<int>(text.size()));
            return;
        }
        const auto count = static_cast<std::streamsize>(text.size());
        if (stream_ && sputn(text.data(), count) != count) {
            stream_.setstate(std::ios::badbit);
        }
    }

    // Where size bytes can be written at the end of the text, or nullptr when the buffer has
    // less room left; commit(count) then appends the first count of them.
    char* room(std::size_t size)
    {
        return static_cast<std::ptrdiff_t>(size) <= epptr() - pptr() ? pptr() : nullptr;
    }
    void commit(std::size_t count) { pbump(static_cast<int>(count)); }

private:
    std::ostream stream_{this};
};

// An OutBuf that keeps its text in memory, for tests and for code that wants the text whole.
class TextOut : public OutBuf {
public:
    // The buffer holds roomSize bytes before they are moved to the text: small unless asked,
    // so that the appends that find no room are tested as well.
    explicit TextOut(std::size_t roomSize = 64) : room_(roomSize, '\0') { reset(); }

    // Everything appended so far.
    std::string str()
    {
        sync();
        return text_;
    }
    // Forgets the text appended so far.
    void clear()
    {
        sync();
        text_.clear();
    }

protected:
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        text_.append(pbase(), pptr());
        reset();
        return 0;
    }

private:
    void reset() { setp(room_.data(), room_.data() + room_.size()); }

    std::string room_;
    std::string text_;
};

// Appends text to out's buffer.
inline void printText(OutBuf& out, std::string_view text)
{
    out.append(text);
}

// The white space "%d" skips: space, and the codes 9 to 13 (tab to carriage return).
inline bool isFormatSpace(int c)
{
    return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

// The digit's value, or a number above 9 for any other character (or -1, the end of input).
constexpr unsigned digitValue(int c)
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

// Reads one "%d" at p as scanInt does, then Separator, the very next character, and leaves p
// after it. A number of one or two digits that the separator follows at once is read with the
// separator in a test or two: it is all that scanInt would read there, since the separator is no
// digit. Any other text is read by scanInt.
template <char Separator>
bool scanIntBefore(const char*& p, int& value)
{
    static_assert(digitValue(Separator) > 9);
    const unsigned first = digitValue(p[0]);
    if (first <= 9) [[likely]] {
        if (p[1] == Separator) {
            value = static_cast<int>(first);
            p += 2;
            return true;
        }
        const unsigned second = digitValue(p[1]);
        if (second <= 9 && p[2] == Separator) {
            value = static_cast<int>(first * 10 + second);
            p += 3;
            return true;
        }
    }
    return scanInt(p, value) && *p++ == Separator;
}

// Reads text as a formatted-input pattern of "%d"s parted by the given separators would,
// "%d,%d+%d" for <',', '+'>, each separator the very next character. Stores one value per "%d"
// and returns whether every conversion succeeded; what follows the last one is ignored.
template <char... Separators>
bool scanArguments(const char* text, int values[])
{
    int* value = values;
    return (scanIntBefore<Separators>(text, *value++) && ...) && scanInt(text, *value);
}
