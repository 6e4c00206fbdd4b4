// comando: the command language: the table of its commands, splitting a line, its keyword, the
// create, move and merge commands, and the merge alert after a batch.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string_view>
#include <utility>

#include "rectangle.h"
#include "text.h"

// A batch holds at most MAX_COMMANDS lines of at most COMMAND_SIZE-1 bytes each.
constexpr int MAX_COMMANDS = 10;
constexpr int COMMAND_SIZE = 500;

// A command of the language: its keyword, the form of its arguments and what it does, as --help
// lists them.
struct CommandForm {
    std::string_view keyword;
    std::string_view arguments;
    std::string_view summary;
};

// Every command, in the order --help lists them: the one table that the interpreter, Tab
// completion and --help take the keywords from. A new command is a new row, whatever the length
// of its keyword.
constexpr CommandForm COMMANDS[] = {
    {"create", "x,y+l,h", "cria em (x, y) um retângulo de l colunas, h linhas"},
    {"moveright", "x,y+p", "move o retângulo em (x, y) p colunas à direita"},
    {"moveleft", "x,y+p", "move o retângulo em (x, y) p colunas à esquerda"},
    {"merge", "x1,y1+x2,y2", "une os retângulos dos dois pontos, se empilhados"},
    {"mergePossivel", "x1,y1+x2,y2", "diz se os dois retângulos podem ser unidos"},
};

// The keywords of COMMANDS in alphabetical order, the order in which a second Tab lists them.
constexpr std::array<std::string_view, std::size(COMMANDS)> COMMAND_KEYWORDS = [] {
    std::array<std::string_view, std::size(COMMANDS)> keywords{};
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        keywords[k] = COMMANDS[k].keyword;
    }
    std::sort(keywords.begin(), keywords.end());
    return keywords;
}();

// The index of the row of Table (an array of CommandForm) whose keyword is word, or the table's
// size when no keyword is. Each row is compared with a keyword whose length and letters are
// constants, so that the compiler makes of it a test of the length and a compare of known size, as
// fast as a switch on the length, for keywords of the same length or not.
template <const auto& Table>
constexpr std::size_t rowOfKeyword(std::string_view word)
{
    return [word]<std::size_t... Row>(std::index_sequence<Row...>)
    {
        std::size_t found = sizeof...(Row);
        static_cast<void>(((word == Table[Row].keyword && (found = Row, true)) || ...));
        return found;
    }
    (std::make_index_sequence<std::size(Table)>{});
}

// Prints a line for each command, in the order of COMMANDS: two spaces, the keyword and the form
// of its arguments, then what it does, in a column of its own.
void printCommandList(std::ostream& out);

// Splits line in place and returns its keyword, the first run of characters other than a space,
// or nullptr for a line of spaces. args is set to the text after the single space that ended the
// keyword, or nullptr when the keyword ended the line. room, when given, is the number of bytes
// at line that may be read, each of them written, even past the line's NUL: the keyword's end is
// then looked for among a block of them at once. With none given, nothing past the NUL is read.
char* splitComando(char* line, char** args, std::size_t room = 0);

// Runs one command line on the world: prints its outcome, then runs the gravity pass, except
// after an empty line and after a merge whose points do not both find a rectangle. room is
// splitComando's.
void runComando(char* line, World& world, OutBuf& out, std::size_t room = 0);

// Runs the first count lines of a batch in turn, each as runComando runs it. Every byte of a
// line's slot up to LANE_COUNT past its NUL, or up to the slot's end, has been written.
void runComandos(char lines[][COMMAND_SIZE], int count, World& world, OutBuf& out);

// Runs one command line as the other runComando does, and writes what it prints to out.
void runComando(char* line, World& world, std::ostream& out);

// Whether a rectangle with these values lies inside the plane, the sums taken exactly.
bool estaDentroDosLimites(int x, int y, int width, int height);

// Slides the first rectangle whose cells contain (x, y) by p columns to the right (direction +1)
// or the left (-1) and prints the outcome; a move past column 0 or 80 is refused, and a point
// that hits nothing prints nothing. Returns whether it moved a rectangle.
bool moverRetangulo(World& world, int x, int y, int p, int direction, OutBuf& out);

// The index of the first entry of the world whose cells contain the point, its right column and
// top row included (x <= px <= x+width, y <= py <= y+height), or -1. The merge commands find
// their two rectangles so.
int buscarRetanguloPorCoordenadas(const World& world, int x, int y);

// Whether a and b can be merged: the same columns, and rows that overlap or touch.
bool verificaSobreposicao(const Rectangle* a, const Rectangle* b);

// Prints one warning for every pair of entries that can be merged.
void alertaSobreposicao(const World& world, OutBuf& out);
