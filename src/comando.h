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

// The rest of scanInt for a number of three or more digits, p at its first digit.
bool scanLongInt(const char*& p, bool negative, int& value);

// Reads one "%d" at p as formatted input does: skips white space and reads an optionally signed
// decimal number that fits in 32 bits, taking all its digits, and leaves p after them. Fails
// when no digit follows the sign or the number is out of range.
// Numbers of one or two digits, which are nearly all that the plane needs, are read here without
// branching on their length or sign; longer ones by scanLongInt.
inline bool scanInt(const char*& p, int& value)
{
    bool negative = false;
    unsigned first = digitValue(p[0]);
    if (first > 9) {  // white space or a sign comes first
        while (isFormatSpace(*p)) {
            ++p;
        }
        negative = *p == '-';
        p += negative | (*p == '+');
        first = digitValue(p[0]);
        if (first > 9) {
            return false;
        }
    }
    // p[0] is a digit, so p[1] is within the text, and so is p[2] when p[1] is a digit too: the
    // third character is looked at only then, and p[1] again otherwise.
    const unsigned second = digitValue(p[1]);
    const bool two = second <= 9;
    const bool more = two & (digitValue(p[1 + two]) <= 9);
    if (more) {
        return scanLongInt(p, negative, value);
    }
    const int magnitude = static_cast<int>(first + two * (first * 9 + second));
    value = (magnitude ^ -int{negative}) + int{negative};
    p += 1 + two;
    return true;
}

// Reads integers from text as a formatted-input pattern would whose "%d"s are parted by the
// given separators, "%d,%d+%d" for <',', '+'>: each separator must be the very next character.
// Stores one value per "%d" and returns whether every conversion succeeded; what follows the
// last one is ignored.
template <char... Separators>
bool scanArguments(const char* text, int values[])
{
    int* value = values;
    return scanInt(text, *value++) && ((*text++ == Separators && scanInt(text, *value++)) && ...);
}

// Runs one command line: prints its outcome, then lets every rectangle fall once, except after
// an empty line and after a merge whose points do not both find a rectangle.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out);

// What a caller running command after command on one world keeps beside it, so that a command
// need not look the whole list over again. The lanes are kept current by every command, so that
// finding a point, testing an overlap or making a fall looks at all the rectangles at once.
// settled is true when the world has not changed since a gravity pass that left it settled (see
// gravityPass), so that a command that changes nothing can leave the pass out. The default is an
// empty world's.
struct Tracking {
    WorldLanes lanes;
    bool inLanes = true;  // false for a world outside the plane, looked at entry by entry
    bool settled = true;
};

// Starts tracking the world list as it stands; only an empty world is taken to be settled.
void startTracking(Rectangle* const rectangles[], int rectangleCount, Tracking& tracking);

// The same as runComando above, for a world tracked since startTracking by the same tracking.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, Tracking& tracking,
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

// The same, for a world tracked by tracking (see runComando).
void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, const Tracking& tracking,
                        std::ostream& out);
