#include "comando.h"

#include <algorithm>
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

void moveCommand(const char* args, int direction, Rectangle* const rectangles[], int rectangleCount,
                 std::ostream& out)
{
    int v[3];
    if (args == nullptr || !scanArguments(args, "%d,%d+%d", v)) {
        print(out, kMoveFormat);
        return;
    }
    moverRetangulo(rectangles, rectangleCount, v[0], v[1], v[2], direction, out);
}

// A rectangle is never merged with itself: both points finding the same one is refused, and
// mergePossivel agrees. Returns false when a point finds nothing, which ends the command
// without a gravity pass.
bool mergeCommand(const char* args, bool merge, Rectangle* rectangles[], int& rectangleCount,
                  std::ostream& out)
{
    int v[4];
    if (args == nullptr || !scanArguments(args, "%d,%d+%d,%d", v)) {
        print(out, kMergeFormat);
        return true;
    }
    Rectangle* a = buscarRetanguloPorCoordenadas(rectangles, rectangleCount, v[0], v[1]);
    Rectangle* b = buscarRetanguloPorCoordenadas(rectangles, rectangleCount, v[2], v[3]);
    if (a == nullptr || b == nullptr) {
        print(out, kMergeNotFound);
        return false;
    }
    const bool joinable = a != b && verificaSobreposicao(a, b);
    if (!merge) {
        print(out, joinable ? kMergeYes : kMergeNo);
        return true;
    }
    if (!joinable) {
        print(out, kMergeRefused);
        return true;
    }
    const std::int32_t bottom = std::min(a->y, b->y);
    const std::int32_t top = std::max(a->y + a->height, b->y + b->height);
    a->y = bottom;
    a->height = top - bottom;
    removeRectangle(b, rectangles, rectangleCount);
    print(out, kMerged);
    return true;
}

}  // namespace

void moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out)
{
    Rectangle* rect = nullptr;
    for (int k = 0; k < rectangleCount && rect == nullptr; ++k) {
        const Rectangle* r = rectangles[k];
        if (r->x <= x && x < std::int64_t{r->x} + r->width && r->y <= y &&
            y < std::int64_t{r->y} + r->height) {
            rect = rectangles[k];
        }
    }
    if (rect == nullptr) {
        return;
    }
    // Both sides must stay within columns 0 to 80 whatever the sign and size of p.
    const std::int64_t newX = std::int64_t{rect->x} + std::int64_t{direction} * p;
    if (newX < 0 || newX + rect->width > PLANO_WIDTH) {
        print(out, kMoveOutside);
        return;
    }
    rect->x = static_cast<std::int32_t>(newX);
    print(out, direction > 0 ? kMovedRight : kMovedLeft);
}

Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y)
{
    for (int k = 0; k < rectangleCount; ++k) {
        const Rectangle* r = rectangles[k];
        if (r->x <= x && x <= std::int64_t{r->x} + r->width && r->y <= y &&
            y <= std::int64_t{r->y} + r->height) {
            return rectangles[k];
        }
    }
    return nullptr;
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
                print(out, kMergeAlert);
            }
        }
    }
}

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out)
{
    char* args = nullptr;
    const char* keyword = splitComando(line, &args);
    if (keyword == nullptr) {
        print(out, kEmptyCommand);
        return;
    }
    const auto is = [keyword](const char* name) { return std::strcmp(keyword, name) == 0; };
    if (is("create")) {
        print(out, createCommand(args, rectangles, rectangleCount));
    } else if (is("moveright") || is("moveleft")) {
        moveCommand(args, is("moveright") ? 1 : -1, rectangles, rectangleCount, out);
    } else if (is("merge") || is("mergePossivel")) {
        if (!mergeCommand(args, is("merge"), rectangles, rectangleCount, out)) {
            return;
        }
    } else {
        // The keyword is printed as typed: one that kept the line's newline is followed by an
        // empty line.
        print(out, kUnknownCommand);
        print(out, keyword);
        out.put('\n');
    }
    gravityPass(rectangles, rectangleCount);
}
