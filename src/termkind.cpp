#include "termkind.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool localeIsUtf8()
{
    const char* set = nl_langinfo(CODESET);
    return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0;
}

}  // namespace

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
