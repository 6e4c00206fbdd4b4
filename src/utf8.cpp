/*
 * Turns UTF-8 into code points and back. decodeUtf8 takes the length and the range of the second
 * byte from the lead byte, then gathers six bits from each byte after it; widen calls it until its
 * input is used up, and appendUtf8 does the reverse.
 */
#include "utf8.h"

#include <type_traits>

Utf8 decodeUtf8(std::string_view bytes, bool more)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    long code = 0;
    unsigned char low = 0x80;   // the range of the second byte, which rules out overlong forms,
    unsigned char high = 0xbf;  // surrogates and codes past U+10FFFF
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return {-1, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k == bytes.size()) {
            // The length is that of the bytes accepted so far, so the byte that broke the
            // character is read again as a lead: E2 82 41 drops two bytes, and 'A' comes next.
            return {-1, more ? 0 : k};
        }
        const auto c = static_cast<unsigned char>(bytes[k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf)) {
            return {-1, k};
        }
        code = code << 6 | (c & 0x3f);
    }
    return {code, length};
}

std::wstring widen(std::string_view utf8)
{
    std::wstring text;
    while (!utf8.empty()) {
        // With more false the length is at least 1, so each turn shortens utf8 and the loop ends.
        const Utf8 c = decodeUtf8(utf8, false);
        if (c.code >= 0) {
            text += static_cast<wchar_t>(c.code);
        }
        utf8.remove_prefix(c.length);
    }
    return text;
}

void appendUtf8(std::string& out, std::wstring_view text)
{
    for (const wchar_t wide : text) {
        appendUtf8(out, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wide)));
    }
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static constexpr unsigned char kLead[] = {0, 0, 0xc0, 0xe0, 0xf0};
    // U+00E9 has length 2: C0 | 3 gives C3, then 80 | 29 (hex) gives A9.
    out += static_cast<char>(kLead[length] | (c >> (6 * (length - 1))));
    for (int k = length - 2; k >= 0; --k) {
        out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
    }
}
