#include "width.h"

#include <cwchar>

std::size_t cursorRow(std::wstring_view text, std::size_t columns)
{
    std::size_t row = 0;
    std::size_t column = 0;
    const auto advance = [&](std::size_t width) {
        if (column + width > columns) {  // a wide letter left of the row's last column
            ++row;
            column = 0;
        }
        column += width;
        if (column >= columns) {
            ++row;
            column = 0;
        }
    };
    for (const wchar_t c : text) {
        if (c == L'\t') {
            advance(8 - column % 8 < columns - column ? 8 - column % 8 : columns - column);
        } else if (c < 0x20 || c == 0x7f) {
            advance(1);
            advance(1);
        } else {
            const int width = wcwidth(c);
            advance(width >= 0 ? static_cast<std::size_t>(width) : 1);
        }
    }
    return row;
}
