// termkind: whether lines are edited at this terminal, and in what character set.
#pragma once

#include <string_view>

// Whether both ends are terminals that can be edited on: TERM is set, and not "dumb".
bool editingWanted();

// Whether a codeset's name, as nl_langinfo gives it, is UTF-8's, however it is spelled (UTF-8,
// utf8, UTF8).
bool namesUtf8(std::string_view codeset);

// Sets the locale's character classes to UTF-8's, whatever the locale says.
void editInUtf8();
