#include "comando.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string_view>

namespace {

bool isFormatSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One "%d": white space, an optional sign, at least one digit; all the digits are taken, and a
// number outside the 32-bit range fails the conversion.
bool scanInt(const char*& p, int& value)
{
    while (isFormatSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if (!isDigit(*p)) {
        return false;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; isDigit(*p); ++p) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

char* splitComando(char* line, char** args)
{
    while (*line == ' ') {
        ++line;
    }
    *args = nullptr;
    if (*line == '\0') {
        return nullptr;
    }
    char* end = std::strchr(line, ' ');
    if (end != nullptr) {
        *end = '\0';
        *args = end + 1;
    }
    return line;
}

bool scanArguments(const char* text, const char* pattern, int values[])
{
    for (const char* f = pattern; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            if (!scanInt(text, *values++)) {
                return false;
            }
            ++f;
        } else if (*text++ != *f) {
            return false;
        }
    }
    return true;
}

bool estaDentroDosLimites(int x, int y, int width, int height)
{
    return x >= 0 && std::int64_t{x} + width <= PLANO_WIDTH && y >= 0 &&
           std::int64_t{y} + height <= PLANO_HEIGHT;
}

namespace {

constexpr std::string_view kEmptyCommand = "Comando vazio!\n";
constexpr std::string_view kUnknownCommand = "Comando desconhecido: ";

constexpr std::string_view kCreateFormat =
    "Erro: Formato de comando 'create' inválido. Use: create x,y+l,h\n";
constexpr std::string_view kCreateOutside =
    "Erro: Retângulo fora dos limites do plano. Verifique as coordenadas e dimensões.\n";
constexpr std::string_view kCreateSize = "Erro: Largura e altura devem ser maiores que zero.\n";
constexpr std::string_view kCreateOverlap = "Erro: Já existe um retângulo nessas coordenadas.\n";
constexpr std::string_view kCreateFull = "Erro: Limite de 10 retângulos atingido.\n";
constexpr std::string_view kCreateNoMemory = "Erro: Memória insuficiente para criar o retângulo.\n";
constexpr std::string_view kCreated = "Retângulo criado com sucesso.\n";

// Whether two rectangles share at least one cell; touching along an edge is not sharing.
bool sharesCell(const Rectangle& a, const Rectangle& b)
{
    return a.x < std::int64_t{b.x} + b.width && b.x < std::int64_t{a.x} + a.width &&
           a.y < std::int64_t{b.y} + b.height && b.y < std::int64_t{a.y} + a.height;
}

// The checks come in a fixed order: format, bounds, size, overlap with the rectangles where
// they stand, room in the world list, memory.
std::string_view createCommand(const char* args, Rectangle* rectangles[], int& rectangleCount)
{
    int v[4];
    if (args == nullptr || !scanArguments(args, "%d,%d+%d,%d", v)) {
        return kCreateFormat;
    }
    const Rectangle wanted{v[0], v[1], v[2], v[3]};
    if (!estaDentroDosLimites(wanted.x, wanted.y, wanted.width, wanted.height)) {
        return kCreateOutside;
    }
    if (wanted.width <= 0 || wanted.height <= 0) {
        return kCreateSize;
    }
    for (int k = 0; k < rectangleCount; ++k) {
        if (sharesCell(wanted, *rectangles[k])) {
            return kCreateOverlap;
        }
    }
    if (rectangleCount >= MAX_RECTANGLES) {
        return kCreateFull;
    }
    Rectangle* rect = createRectangle(wanted.x, wanted.y, wanted.width, wanted.height);
    if (rect == nullptr) {
        return kCreateNoMemory;
    }
    rectangles[rectangleCount++] = rect;
    return kCreated;
}

void print(std::ostream& out, std::string_view text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out)
{
    char* args = nullptr;
    const char* keyword = splitComando(line, &args);
    if (keyword == nullptr) {
        print(out, kEmptyCommand);
        return;
    }
    if (std::strcmp(keyword, "create") == 0) {
        print(out, createCommand(args, rectangles, rectangleCount));
    } else {
        // The keyword is printed as typed: one that kept the line's newline is followed by an
        // empty line.
        print(out, kUnknownCommand);
        print(out, keyword);
        out.put('\n');
    }
    gravityPass(rectangles, rectangleCount);
}
