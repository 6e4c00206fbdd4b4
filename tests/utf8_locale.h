// utf8_locale: whether the C library here knows the widths of letters beyond ASCII, which the
// tests of wide letters need.
#pragma once

#include <clocale>
#include <cwchar>

// Sets LC_CTYPE to C.UTF-8, and says whether a wide letter (中) then takes two columns. A static
// build run under an emulator of another byte order cannot load the system's locales, and all
// letters are then one column wide.
inline bool utf8LocaleHere()
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return wcwidth(static_cast<wchar_t>(0x4e2d)) == 2;
}
