// termkind: whether lines are edited at this terminal, and in what character set.
#pragma once

// Whether both ends are terminals that can be edited on: TERM is set, and not "dumb".
bool editingWanted();

// Sets the locale's character classes to UTF-8's, whatever the locale says.
void editInUtf8();
