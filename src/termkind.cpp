#include "termkind.h"

#include <langinfo.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

bool localeIsUtf8()
{
    return namesUtf8(nl_langinfo(CODESET));
}

// What a family of terminals draws: colour, faint text (SGR 2), underline (SGR 4).
struct Drawn {
    bool colour;
    bool faint;
    bool underline;
};

// A terminal's family is its name up to the first '-' (rxvt of rxvt-unicode-256color). What
// each family draws is what its terminfo entries say (colors, dim, smul): the DEC VTs underline
// but have neither colour nor faint text, and a VT52 neither; rxvt and the ANSI.SYS entry have
// colour and underline but no faint text; FreeBSD's cons25 console has colour and faint text but
// no underline. A name that ends in "-m" or "-mono" is a monochrome entry, which has no faint
// text either (xterm-mono). Every other name is drawn as xterm, with all three, as the line is
// (xterm, screen, tmux, linux, and the terminals that take xterm's name).
Drawn drawnBy(std::string_view term)
{
    if (term.empty() || term == "dumb") {
        return {false, false, false};
    }
    const std::string_view family = term.substr(0, term.find('-'));
    const std::string_view last = term.substr(term.rfind('-') + 1);
    const bool dec = family.size() > 2 && family.starts_with("vt") &&
                     family.find_first_not_of("0123456789", 2) == std::string_view::npos;
    if (family == "vt52") {
        return {false, false, false};
    }
    if (dec) {
        return {false, false, true};
    }
    if (family == "rxvt" || family == "ansi") {
        return {true, false, true};
    }
    if (family == "cons25") {
        return {true, true, false};
    }
    if (term.find('-') != std::string_view::npos && (last == "m" || last == "mono")) {
        return {false, false, true};
    }
    return {true, true, true};
}

}  // namespace

// glibc names it UTF-8; other systems and a locale's own name write utf8, utf-8 or UTF8.
bool namesUtf8(std::string_view codeset)
{
    std::string spelled;
    for (const char c : codeset) {
        if (c != '-') {
            spelled += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return spelled == "utf8";
}

bool editingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

// Typed text is edited as UTF-8, the encoding of the program's own texts and so of any terminal
// that shows them, whatever the locale says: in another character set (the C locale of many
// containers and ssh sessions) the width of every letter past ASCII would be unknown, and the line
// drawn wrong.
void editInUtf8()
{
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
        if (localeIsUtf8()) {
            return;
        }
        static_cast<void>(std::setlocale(LC_CTYPE, name));
    }
}

// Colour, where it is used, tells faint text and marks apart from typed text by itself (a
// terminal that draws no faint text still draws it in its colour), so both are drawn wherever
// colour is; NO_COLOR (no-color.org) asks for none, and leaves the attributes alone.
Emphasis emphasisFor(std::string_view term, const char* noColour)
{
    const Drawn drawn = drawnBy(term);
    const bool colour = drawn.colour && (noColour == nullptr || *noColour == '\0');
    return {colour || drawn.faint, colour || drawn.underline, colour};
}

Emphasis emphasisHere()
{
    const char* term = std::getenv("TERM");
    return emphasisFor(term != nullptr ? term : "", std::getenv("NO_COLOR"));
}

// The families drawnBy tells apart, by what their terminfo entries give as civis and cnorm.
bool hidesCursor(std::string_view term)
{
    const std::string_view family = term.substr(0, term.find('-'));
    if (term.empty() || term == "dumb" || family == "ansi" || family == "cons25") {
        return false;
    }
    int model = 0;
    if (family.starts_with("vt") &&
        std::from_chars(family.data() + 2, family.data() + family.size(), model).ptr ==
            family.data() + family.size()) {
        return model >= 200;
    }
    return true;
}

bool hidesCursorHere()
{
    const char* term = std::getenv("TERM");
    return hidesCursor(term != nullptr ? term : "");
}
