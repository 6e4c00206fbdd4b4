// hints: what the line shows beside the text typed: the rest of a command's form, the mark on
// what the command cannot take, and an earlier line suggested whole. Text is UTF-8; positions
// are byte indexes into it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console.h"
#include "keys.h"
#include "line.h"

// No mark: nothing of the text is marked.
constexpr std::size_t kNoMark = std::string_view::npos;

// What a batch line shows as it is typed: the part of its command's form that is still to be
// typed (drawn after the text, never part of it), and the index from which the text is marked
// (to its end), or kNoMark.
struct FormHint {
    std::string_view rest;
    std::size_t mark = kNoMark;
};

// Reads text as the batch stores a line and the interpreter reads its keyword and arguments
// (comando.h, text.h). Once a command's keyword and a space are typed, rest is what its form in
// COMMANDS still needs: a field counts as typed once a digit of it is, so "create 10," leaves
// "y+l,h" and "create -" leaves all of "x,y+l,h"; a complete form leaves nothing. The mark begins
// at a keyword that is no command's once a space follows it, or at the first character the form
// cannot take (a wrong separator, a letter, the digit that takes a number out of 32 bits, the
// end of what the batch stores as this line: a NUL, a newline, its byte limit), so that a line
// is marked exactly when the command would refuse its form, whatever is typed after it.
FormHint formHint(std::string_view text);

// The rest of the newest of entries (oldest first) that begins with typed and is longer than it,
// as fish suggests a line; empty when none does, and for an empty typed text.
std::string_view suggestion(std::span<const std::string> entries, std::string_view typed);

// What the line being typed shows beside its text at a prompt, history being the lines entered
// there before (oldest first). With the cursor at the end of the text, faint is drawn after it:
// an earlier line's rest (suggested is then true: the keys that take a suggestion take it), else
// at the batch prompt the rest of the command's form; elsewhere faint is empty. At the batch
// prompt the text is marked from mark on.
struct LineHints {
    std::string_view faint;
    bool suggested = false;
    std::size_t mark = kNoMark;
};
LineHints lineHints(std::string_view text, std::size_t cursor, Prompt prompt,
                    std::span<const std::string> history);

// Takes the suggestion (UTF-8) into line for a key that takes one, the cursor at the end of the
// text: Right and End (Ctrl-F and Ctrl-E too) take all of it; a word move to the right (Alt-f,
// Alt-Right, Ctrl-Right) takes as much as the move goes over in the text with the suggestion
// after it. Returns false, changing nothing, for any other key, with the cursor elsewhere and
// without a suggestion.
bool takeSuggestion(EditedLine& line, std::string_view suggested, Key key);
