// utf8: UTF-8 read one character at a time, and wide text written back as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8 {
    long code;           // the character, or -1 for bytes that are not UTF-8
    std::size_t length;  // bytes taken (to drop, when code is -1); 0 while more bytes are needed
};

// Reads the character at the front of bytes, which are not empty. Overlong forms, surrogates
// and codes past U+10FFFF are not UTF-8. An incomplete character has length 0 while more bytes
// may still come (more is true), and is not UTF-8 otherwise.
Utf8 decodeUtf8(std::string_view bytes, bool more);

// The characters of utf8 as wide characters; bytes that are not UTF-8 are left out.
std::wstring widen(std::string_view utf8);

// Appends text as UTF-8.
void appendUtf8(std::string& out, std::wstring_view text);
void appendUtf8(std::string& out, char32_t c);
