// comando: the command language: splitting a line, dispatching on its keyword, the create,
// move and merge commands, and the merge alert after a batch.
#pragma once

#include <ostream>
#include <string_view>

#include "rectangle.h"

// A batch holds at most MAX_COMMANDS lines of at most COMMAND_SIZE-1 characters each.
constexpr int MAX_COMMANDS = 10;
constexpr int COMMAND_SIZE = 500;

// The white space "%d" skips: space, and tab, newline, vertical tab, form feed and carriage
// return, which are the codes 9 to 13. The menu's answer and a command's numbers read alike.
inline bool isFormatSpace(int c)
{
    return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

// The digit's value, or a number above 9 for any other character (or -1, the end of input).
inline unsigned digitValue(int c)
{
    return static_cast<unsigned>(c - '0');
}

// Writes text to out's buffer, skipping the stream's per-call checks; a short write marks out as
// failed. Nothing is written to a stream that has failed.
inline void printText(std::ostream& out, std::string_view text)
{
    const auto count = static_cast<std::streamsize>(text.size());
    if (out && out.rdbuf()->sputn(text.data(), count) != count) {
        out.setstate(std::ios::badbit);
    }
}

// Splits line in place: returns its keyword, the first run of characters other than a space
// (tabs and the newline belong to it), or nullptr when the line holds only spaces. args is set
// to the text after the single space that ended the keyword, or nullptr when the keyword ended
// the line.
char* splitComando(char* line, char** args);

// Reads integers from text as a formatted-input pattern would: each "%d" skips white space
// and reads an optionally signed decimal number that fits in 32 bits; any other pattern
// character must be the very next character. Stores one value per "%d" and returns whether
// every conversion succeeded; what follows the last one is ignored.
bool scanArguments(const char* text, const char* pattern, int values[]);

// Runs one command line: prints its outcome, then lets every rectangle fall once, except after
// an empty line and after a merge whose points do not both find a rectangle.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out);

// The same, for a caller that keeps settled with the world: true when the world has not changed
// since a gravity pass that moved nothing, so that a command that changes nothing can leave the
// pass out. Updated after every pass; a new or emptied world is settled.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, bool& settled,
                std::ostream& out);

// Whether a rectangle with these values lies inside the plane, the sums taken exactly.
bool estaDentroDosLimites(int x, int y, int width, int height);

// Slides the first rectangle whose cells contain the point (x, y) by p columns to the right
// (direction +1) or the left (-1), and prints the outcome. A move that would carry either side
// outside columns 0 to 80 is refused; a point that hits no rectangle prints nothing. Returns
// whether it moved the rectangle.
bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out);

// Returns the first rectangle that contains the point, its right column and top row included
// (x <= px <= x+width, y <= py <= y+height), or nullptr.
Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y);

// Whether a and b can be merged: the same columns, and rows that overlap or touch.
bool verificaSobreposicao(const Rectangle* a, const Rectangle* b);

// Prints one warning for every pair of entries i < j that can be merged, in that order.
void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out);
