// letters: where a letter of UTF-8 text begins and ends, and the columns a terminal draws it in.
#pragma once

#include <cstddef>
#include <string_view>

// The columns a character that is not a control character takes on its own: 0 for one drawn on
// the character before it (a combining mark, a variation selector, a joiner, the vowels and
// finals of Hangul jamo), 2 for a wide one, 1 for the rest, those the terminal may not know
// among them.
std::size_t columnsOf(char32_t c);

// What a terminal puts in one cell, or in two for a wide one: the character at a byte of text
// and the characters drawn with it (those of no columns, and a wide one after a zero-width
// joiner, as tmux draws an emoji written as one). code is -1, and length 1, for a byte that is not
// UTF-8, which the glyph never takes in.
struct Glyph {
    long code;
    std::size_t length;
    std::size_t width;  // 0 for a character of no columns with nothing before it to be drawn on
};
Glyph glyphAt(std::string_view text, std::size_t at);

// Whether the character at a byte of text goes on with the letter before it: a character of no
// columns, a skin tone, whatever follows a zero-width joiner, the second of a pair of regional
// indicators (a flag), and the jamo that make one Hangul syllable. A letter is moved over,
// deleted and drawn whole.
bool continuesLetter(std::string_view text, std::size_t at);

// The start of the letter after the one at a byte (text's size at the end), and of the letter
// before one (0 at the start). A byte that is not UTF-8 is a letter of its own.
std::size_t nextLetter(std::string_view text, std::size_t at);
std::size_t previousLetter(std::string_view text, std::size_t at);
