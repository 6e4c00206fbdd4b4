#include "comando.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string_view>

namespace {

// One "%d": white space, an optional sign, at least one digit; all the digits are taken, and a
// number outside the 32-bit range fails the conversion. Numbers of one or two digits, which are
// nearly all that the plane needs, are read without branching on their length; longer ones
// skip their leading zeros first, so that more than ten digits left is out of range.
bool scanInt(const char*& p, int& value)
{
    while (isFormatSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    p += negative | (*p == '+');
    const unsigned first = digitValue(p[0]);
    if (first > 9) {
        return false;
    }
    // p[0] is a digit, so p[1] is within the text, and so is p[2] when p[1] is a digit too.
    const unsigned second = digitValue(p[1]);
    const bool two = second <= 9;
    if (!two || digitValue(p[2]) > 9) {
        const int magnitude = two ? static_cast<int>(first * 10 + second) : static_cast<int>(first);
        value = negative ? -magnitude : magnitude;
        p += 1 + two;
        return true;
    }
    while (*p == '0') {
        ++p;
    }
    const char* start = p;
    std::uint64_t magnitude = 0;
    for (unsigned digit = digitValue(*p); digit <= 9; digit = digitValue(*++p)) {
        magnitude = magnitude * 10 + digit;
    }
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<int>::max()} + negative;
    if (p - start > 10 || magnitude > limit) {
        return false;
    }
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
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

// Applies test to every entry and returns the index of the first that passes, or -1. With the
// points and places people type, each outcome is hard to foresee, so testing all of at most ten
// entries without branching on the outcomes costs less than stopping at the first.
template <typename Test>
int firstPassing(Rectangle* const rectangles[], int rectangleCount, Test test)
{
    unsigned passing = 0;
    for (int k = 0; k < rectangleCount; ++k) {
        passing |= static_cast<unsigned>(test(*rectangles[k])) << k;
    }
    return passing == 0 ? -1 : std::countr_zero(passing);
}

// Whether two rectangles share at least one cell; touching along an edge is not sharing. Both
// lie inside the plane, so no sum wraps.
bool sharesCell(const Rectangle& a, const Rectangle& b)
{
    return (a.x < b.x + b.width) & (b.x < a.x + a.width) & (a.y < b.y + b.height) &
           (b.y < a.y + a.height);
}

// What a command did to the world, which decides whether the gravity pass must follow.
enum class Outcome { unchanged, changed, noGravity };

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
    if (firstPassing(rectangles, rectangleCount,
                     [&wanted](const Rectangle& r) { return sharesCell(wanted, r); }) >= 0) {
        return kCreateOverlap;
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

constexpr std::string_view kMoveFormat =
    "Erro: Formato de comando inválido. Use: moveright x,y+p ou moveleft x,y+p\n";
constexpr std::string_view kMovedRight = "Retângulo movido para a direita com sucesso.\n";
constexpr std::string_view kMovedLeft = "Retângulo movido para a esquerda com sucesso.\n";
constexpr std::string_view kMoveOutside = "Erro: Movimento fora dos limites do plano.\n";

constexpr std::string_view kMergeFormat =
    "Erro: Formato de comando inválido. Use: merge x1,y1+x2,y2 ou mergePossivel x1,y1+x2,y2\n";
constexpr std::string_view kMergeNotFound =
    "Erro: Pelo menos um dos retângulos não foi encontrado.\n";
constexpr std::string_view kMergeYes = "Sim, esses retângulos podem ser unidos.\n";
constexpr std::string_view kMergeNo = "Não, esses retângulos não podem ser unidos.\n";
constexpr std::string_view kMergeRefused = "Erro: Os retângulos não podem ser unidos.\n";
constexpr std::string_view kMerged = "Retângulos unidos com sucesso.\n";
constexpr std::string_view kMergeAlert =
    "Alerta: Existe sobreposição entre retângulos. Use o comando merge\n";

Outcome moveCommand(const char* args, int direction, Rectangle* const rectangles[],
                    int rectangleCount, std::ostream& out)
{
    int v[3];
    if (args == nullptr || !scanArguments(args, "%d,%d+%d", v)) {
        printText(out, kMoveFormat);
        return Outcome::unchanged;
    }
    return moverRetangulo(rectangles, rectangleCount, v[0], v[1], v[2], direction, out)
               ? Outcome::changed
               : Outcome::unchanged;
}

// A rectangle is never merged with itself: both points finding the same one is refused, and
// mergePossivel agrees. A point that finds nothing ends the command without a gravity pass.
Outcome mergeCommand(const char* args, bool merge, Rectangle* rectangles[], int& rectangleCount,
                     std::ostream& out)
{
    int v[4];
    if (args == nullptr || !scanArguments(args, "%d,%d+%d,%d", v)) {
        printText(out, kMergeFormat);
        return Outcome::unchanged;
    }
    Rectangle* a = buscarRetanguloPorCoordenadas(rectangles, rectangleCount, v[0], v[1]);
    Rectangle* b = buscarRetanguloPorCoordenadas(rectangles, rectangleCount, v[2], v[3]);
    if (a == nullptr || b == nullptr) {
        printText(out, kMergeNotFound);
        return Outcome::noGravity;
    }
    const bool joinable = a != b && verificaSobreposicao(a, b);
    if (!merge) {
        printText(out, joinable ? kMergeYes : kMergeNo);
        return Outcome::unchanged;
    }
    if (!joinable) {
        printText(out, kMergeRefused);
        return Outcome::unchanged;
    }
    const std::int32_t bottom = std::min(a->y, b->y);
    const std::int32_t top = std::max(a->y + a->height, b->y + b->height);
    a->y = bottom;
    a->height = top - bottom;
    removeRectangle(b, rectangles, rectangleCount);
    printText(out, kMerged);
    return Outcome::changed;
}

}  // namespace

bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out)
{
    // The world's rectangles lie inside the plane, so no sum of their fields wraps.
    const int found = firstPassing(rectangles, rectangleCount, [x, y](const Rectangle& r) {
        return (r.x <= x) & (x < r.x + r.width) & (r.y <= y) & (y < r.y + r.height);
    });
    if (found < 0) {
        return false;
    }
    Rectangle* rect = rectangles[found];
    // Both sides must stay within columns 0 to 80 whatever the sign and size of p.
    const std::int64_t newX = std::int64_t{rect->x} + std::int64_t{direction} * p;
    if (newX < 0 || newX + rect->width > PLANO_WIDTH) {
        printText(out, kMoveOutside);
        return false;
    }
    rect->x = static_cast<std::int32_t>(newX);
    printText(out, direction > 0 ? kMovedRight : kMovedLeft);
    return true;
}

Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y)
{
    const int found = firstPassing(rectangles, rectangleCount, [x, y](const Rectangle& r) {
        return (r.x <= x) & (x <= r.x + r.width) & (r.y <= y) & (y <= r.y + r.height);
    });
    return found < 0 ? nullptr : rectangles[found];
}

bool verificaSobreposicao(const Rectangle* a, const Rectangle* b)
{
    return a->x == b->x && a->width == b->width && a->y <= std::int64_t{b->y} + b->height &&
           b->y <= std::int64_t{a->y} + a->height;
}

void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out)
{
    for (int i = 0; i < rectangleCount - 1; ++i) {
        for (int j = i + 1; j < rectangleCount; ++j) {
            if (verificaSobreposicao(rectangles[i], rectangles[j])) {
                printText(out, kMergeAlert);
            }
        }
    }
}

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, bool& settled,
                std::ostream& out)
{
    char* args = nullptr;
    const char* keyword = splitComando(line, &args);
    if (keyword == nullptr) {
        printText(out, kEmptyCommand);
        return;
    }
    const std::string_view word(keyword, args != nullptr
                                             ? static_cast<std::size_t>(args - 1 - keyword)
                                             : std::strlen(keyword));
    const auto is = [word](std::string_view name) { return word == name; };
    Outcome outcome = Outcome::unchanged;
    if (is("create")) {
        const std::string_view message = createCommand(args, rectangles, rectangleCount);
        printText(out, message);
        outcome = message == kCreated ? Outcome::changed : Outcome::unchanged;
    } else if (is("moveright") || is("moveleft")) {
        outcome = moveCommand(args, is("moveright") ? 1 : -1, rectangles, rectangleCount, out);
    } else if (is("merge") || is("mergePossivel")) {
        outcome = mergeCommand(args, is("merge"), rectangles, rectangleCount, out);
    } else {
        // The keyword is printed as typed: one that kept the line's newline is followed by an
        // empty line.
        printText(out, kUnknownCommand);
        printText(out, keyword);
        printText(out, "\n");
    }
    // A pass over a world that has not changed since a pass that moved nothing would move
    // nothing either.
    if (outcome == Outcome::changed || (outcome == Outcome::unchanged && !settled)) {
        settled = !gravityPass(rectangles, rectangleCount);
    }
}

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out)
{
    bool settled = false;
    runComando(line, rectangles, rectangleCount, settled, out);
}
