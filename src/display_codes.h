#pragma once

#include <cstddef>
#include <string>

// What the display's rooms write alike: a control sequence with a count, none when the count is 0,
// and a count of rows as a signed one, to go up or down by.
inline void appendNumbered(std::string& out, std::size_t count, char final)
{
    if (count > 0) {
        out += "\033[";
        out += std::to_string(count);
        out += final;
    }
}

inline std::ptrdiff_t signedRows(std::size_t n)
{
    return static_cast<std::ptrdiff_t>(n);
}
