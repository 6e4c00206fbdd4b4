#include "termkind.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

bool localeIsUtf8()
{
    return namesUtf8(nl_langinfo(CODESET));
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
