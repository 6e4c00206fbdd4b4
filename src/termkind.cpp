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

// vt100's description has no insert or delete of characters, which VT102 brought and every
// terminal that answers to vt100 now has. Without them libedit writes the rest of an edited line
// again, and where that crosses a row's end it puts the next row's text one column left, a letter
// lost under a blank; with them it draws like the family's other entries.
const char* drawnAs()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && std::strcmp(term, "vt100") == 0 ? "vt102" : nullptr;
}

// Typed text is edited as UTF-8, the encoding of the program's own texts and so of any terminal
// that shows them, whatever the locale says: in another character set (the C locale of many
// containers and ssh sessions) libedit would draw every character that is not ASCII as a code.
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
