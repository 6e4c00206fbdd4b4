// comando: the command language: splitting a line, its keyword, the create, move and merge
// commands, and the merge alert after a batch.
#pragma once

#include <ostream>
#include <string_view>

#include "rectangle.h"

// A batch holds at most MAX_COMMANDS lines of at most COMMAND_SIZE-1 characters each.
constexpr int MAX_COMMANDS = 10;
constexpr int COMMAND_SIZE = 500;

// The command keywords, in alphabetical order.
constexpr std::string_view COMMAND_KEYWORDS[] = {"create", "merge", "mergePossivel", "moveleft",
                                                 "moveright"};

// The white space "%d" skips: space, and the codes 9 to 13 (tab to carriage return).
inline bool isFormatSpace(int c)
{
    return c == ' ' || static_cast<unsigned>(c - '\t') <= '\r' - '\t';
}

// The digit's value, or a number above 9 for any other character (or -1, the end of input).
inline unsigned digitValue(int c)
{
    return static_cast<unsigned>(c - '0');
}

// Writes text to out's buffer without the stream's per-call checks; a short write marks out as
// failed, and nothing is written to a stream that has failed.
inline void printText(std::ostream& out, std::string_view text)
{
    const auto count = static_cast<std::streamsize>(text.size());
    if (out && out.rdbuf()->sputn(text.data(), count) != count) {
        out.setstate(std::ios::badbit);
    }
}

// Splits line in place and returns its keyword, the first run of characters other than a space,
// or nullptr for a line of spaces. args is set to the text after the single space that ended the
// keyword, or nullptr when the keyword ended the line.
char* splitComando(char* line, char** args);

// The rest of scanInt for a number of three or more digits, p at its first digit.
bool scanLongInt(const char*& p, bool negative, int& value);

// Reads one "%d" at p as formatted input does (white space, an optional sign, every digit) and
// leaves p after it. Fails when no digit follows or the number does not fit in 32 bits.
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
    // Numbers of one or two digits, nearly all that the plane needs, are read without branching
    // on their length or sign. p[0] is a digit, so p[1] is within the text, and so is p[2] when
    // p[1] is a digit too: the third character is looked at only then, and p[1] again otherwise.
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

// Reads text as a formatted-input pattern of "%d"s parted by the given separators would,
// "%d,%d+%d" for <',', '+'>, each separator the very next character. Stores one value per "%d"
// and returns whether every conversion succeeded; what follows the last one is ignored.
template <char... Separators>
bool scanArguments(const char* text, int values[])
{
    int* value = values;
    return scanInt(text, *value++) && ((*text++ == Separators && scanInt(text, *value++)) && ...);
}

// Runs one command line on the world: prints its outcome, then runs the gravity pass, except
// after an empty line and after a merge whose points do not both find a rectangle.
void runComando(char* line, World& world, std::ostream& out);

// The same on a valid world list, whose count it updates.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out);

// Whether a rectangle with these values lies inside the plane, the sums taken exactly.
bool estaDentroDosLimites(int x, int y, int width, int height);

// Slides the first rectangle whose cells contain (x, y) by p columns to the right (direction +1)
// or the left (-1) and prints the outcome; a move past column 0 or 80 is refused, and a point
// that hits nothing prints nothing. Returns whether it moved a rectangle.
bool moverRetangulo(World& world, int x, int y, int p, int direction, std::ostream& out);

// The same on a valid world list.
bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out);

// The first rectangle of a valid world list that contains the point, its right column and top
// row included (x <= px <= x+width, y <= py <= y+height), or nullptr.
Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y);

// Whether a and b can be merged: the same columns, and rows that overlap or touch.
bool verificaSobreposicao(const Rectangle* a, const Rectangle* b);

// Prints one warning for every pair of entries that can be merged.
void alertaSobreposicao(const World& world, std::ostream& out);

// The same on a valid world list.
void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out);
