// termkind: whether lines are edited at this terminal, in what character set, and what it can
// show beside the text typed.
#pragma once

#include <string_view>

// Whether both ends are terminals that can be edited on: TERM is set, and not "dumb".
bool editingWanted();

// Whether a codeset's name, as nl_langinfo gives it, is UTF-8's, however it is spelled (UTF-8,
// utf8, UTF8).
bool namesUtf8(std::string_view codeset);

// Sets the locale's character classes to UTF-8's, whatever the locale says.
void editInUtf8();

// What a terminal can show apart from typed text: faint text (a command's form, a suggestion),
// marks on typed text, and whether in colour. Where faint is false no faint text is drawn, and
// where marks is false no mark.
struct Emphasis {
    bool faint = false;
    bool marks = false;
    bool colour = false;
};

// What a terminal named term (TERM's value) can show, with noColour NO_COLOR's value (nullptr when
// it is not set): colour where the terminal has it, unless NO_COLOR is set and not empty; without
// colour, faint text where the terminal draws it faint and marks where it underlines.
Emphasis emphasisFor(std::string_view term, const char* noColour);

// emphasisFor the environment's TERM and NO_COLOR.
Emphasis emphasisHere();

// Whether a terminal named term hides its cursor at ESC [ ?25 l and shows it at ESC [ ?25 h, as
// the VT220 and those after it do (xterm and its kin, screen, tmux, rxvt, the Linux console); the
// VT52, the VT100 and VT102, ANSI.SYS and cons25 do not, nor an unknown or dumb one.
bool hidesCursor(std::string_view term);

// hidesCursor for the environment's TERM.
bool hidesCursorHere();
