// line: the line being typed at a terminal, what each editing key does to it, and the lines typed
// before at the same prompt.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"

// The text in UTF-8, the cursor (a byte index into text, at the start of a letter or at the end)
// and the last text cut, which Ctrl-Y inserts.
struct EditedLine {
    std::string text;
    std::size_t cursor = 0;
    std::string cut;
};

// Applies an editing key (the moves, the deletions, the cuts, Ctrl-Y and Ctrl-T) to line; the
// cursor moves by whole letters, a base letter with its combining marks. Returns false, changing
// nothing, for any other key.
bool editLine(EditedLine& line, Key key);

// Inserts text (UTF-8) at the cursor and moves the cursor past it, and past any combining marks
// after it that now belong to its last letter.
void insertText(EditedLine& line, std::string_view text);

// Inserts text as insertText does; into an empty line without a copy, the line taking text's
// memory (a long paste is held once).
void takeText(EditedLine& line, std::string&& text);

// The lines entered at one prompt (UTF-8), oldest first, walked with Up and Down. The line being
// typed is kept while an earlier one is shown, and Down past the newest brings it back.
class LineHistory {
public:
    // Keeps an entered line (empty ones are not kept) and goes back to the line being typed.
    void add(std::string line);
    // Starts a new line: the walk begins again from the newest entry.
    void restart();
    // Replaces line with the entry before the one shown (Up); false at the oldest.
    bool back(std::string& line);
    // Replaces line with the entry after the one shown, or with the line being typed (Down);
    // false when the line being typed is shown already.
    bool forward(std::string& line);
    // The lines kept, oldest first.
    std::span<const std::string> entries() const { return entries_; }

private:
    static constexpr std::size_t kKept = 1000;
    std::vector<std::string> entries_;
    std::size_t shown_ = 0;  // entries_.size() while the line being typed is shown
    std::string typed_;
};
