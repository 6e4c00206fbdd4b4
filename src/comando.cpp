#include "comando.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "lanes.h"
#include "text.h"

namespace {

// The first space at or after word, or nullptr when its NUL comes first, as strchr finds it; the
// first LANE_COUNT bytes at once when room lets them be read, which holds every keyword.
char* keywordEnd(char* word, std::size_t room)
{
    if (room >= LANE_COUNT) {
        Lane block;
        std::memcpy(&block, word, sizeof block);
        const unsigned ends = laneBits((block == ' ') | (block == '\0'));
        if (ends == 0) {
            return std::strchr(word + LANE_COUNT, ' ');
        }
        char* end = word + std::countr_zero(ends);
        return *end == ' ' ? end : nullptr;
    }
    return std::strchr(word, ' ');
}

}  // namespace

char* splitComando(char* line, char** args, std::size_t room)
{
    const char* start = line;
    while (*line == ' ') {
        ++line;
    }
    *args = nullptr;
    if (*line == '\0') {
        return nullptr;
    }
    const auto skipped = static_cast<std::size_t>(line - start);
    char* end = keywordEnd(line, room > skipped ? room - skipped : 0);
    if (end != nullptr) {
        *end = '\0';
        *args = end + 1;
    }
    return line;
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

// A point's coordinate in a lane: one outside -1 to 81 tests as -1 or 81 would, since every side
// of a rectangle inside the plane lies within 0 to 80.
std::int8_t laneCoordinate(int v)
{
    return static_cast<std::int8_t>(std::clamp(v, -1, PLANO_WIDTH + 1));
}

// The index of the first entry whose cells contain the point, or -1; with closed, its right
// column and top row count too (x <= px <= x+width, y <= py <= y+height). Every entry is tested
// at once: with the points people type, which one passes is hard to foresee, so testing all
// costs less than stopping at the first.
int findPoint(const WorldLanes& l, int x, int y, bool closed)
{
    const std::int8_t px = laneCoordinate(x);
    const std::int8_t py = laneCoordinate(y);
    const Lane from = (l.left <= px) & (l.bottom <= py);
    const Lane to = closed ? (l.right >= px) & (l.top >= py) : (l.right > px) & (l.top > py);
    return firstBit(laneBits(from & to));
}

// The checks come in a fixed order: format, bounds, size, overlap with the rectangles where
// they stand, room in the world list, memory. Sharing a cell is an overlap; touching along an
// edge is not.
std::string_view createCommand(const char* args, World& world)
{
    int v[4];
    if (args == nullptr || !scanArguments<',', '+', ','>(args, v)) {
        return kCreateFormat;
    }
    if (!estaDentroDosLimites(v[0], v[1], v[2], v[3])) {
        return kCreateOutside;
    }
    if (v[2] <= 0 || v[3] <= 0) {
        return kCreateSize;
    }
    // The wanted rectangle lies inside the plane, so its sides fit in lanes.
    const WorldLanes& l = world.lanes();
    const auto left = static_cast<std::int8_t>(v[0]);
    const auto right = static_cast<std::int8_t>(v[0] + v[2]);
    const auto bottom = static_cast<std::int8_t>(v[1]);
    const auto top = static_cast<std::int8_t>(v[1] + v[3]);
    if (laneBits((l.right > left) & (l.left < right) & (l.top > bottom) & (l.bottom < top)) != 0) {
        return kCreateOverlap;
    }
    if (world.count() >= MAX_RECTANGLES) {
        return kCreateFull;
    }
    if (!world.add(Rectangle{v[0], v[1], v[2], v[3]})) {
        return kCreateNoMemory;
    }
    return kCreated;
}

void moveCommand(const char* args, int direction, World& world, OutBuf& out)
{
    int v[3];
    if (args == nullptr || !scanArguments<',', '+'>(args, v)) {
        printText(out, kMoveFormat);
        return;
    }
    moverRetangulo(world, v[0], v[1], v[2], direction, out);
}

// A rectangle is never merged with itself: both points finding the same one is refused, and
// mergePossivel agrees. Returns false when a point finds nothing, which ends the command without
// a gravity pass.
bool mergeCommand(const char* args, bool merge, World& world, OutBuf& out)
{
    int v[4];
    if (args == nullptr || !scanArguments<',', '+', ','>(args, v)) {
        printText(out, kMergeFormat);
        return true;
    }
    // The second point is looked for only once the first has found a rectangle: most points
    // typed find none.
    const int first = buscarRetanguloPorCoordenadas(world, v[0], v[1]);
    const int second = first < 0 ? -1 : buscarRetanguloPorCoordenadas(world, v[2], v[3]);
    if (second < 0) {
        printText(out, kMergeNotFound);
        return false;
    }
    const Rectangle& a = world[first];
    const Rectangle& b = world[second];
    const bool joinable = first != second && verificaSobreposicao(&a, &b);
    if (!merge) {
        printText(out, joinable ? kMergeYes : kMergeNo);
        return true;
    }
    if (!joinable) {
        printText(out, kMergeRefused);
        return true;
    }
    const std::int32_t bottom = std::min(a.y, b.y);
    const std::int32_t top = std::max(a.y + a.height, b.y + b.height);
    world.set(first, Rectangle{a.x, bottom, a.width, top - bottom});
    world.remove(second);
    printText(out, kMerged);
    return true;
}

// Verb k is the command of COMMANDS[k]; unknown, one past the last, is no command.
enum class Verb { create, moveRight, moveLeft, merge, mergePossivel, unknown };
static_assert(std::size(COMMANDS) == static_cast<std::size_t>(Verb::unknown));

// The verb whose keyword is word, or unknown.
Verb verbOf(std::string_view word)
{
    return static_cast<Verb>(rowOfKeyword<COMMANDS>(word));
}

// The number of mergeable pairs of entries Distance places apart: lane i is set against lane
// i+Distance of every side at once. The lanes shifted in past the last are 0, and neither they
// nor an empty lane ever pass: an empty lane's bottom lies above every top, and a lane whose right
// side is 0 matches only an empty one.
template <int Distance>
int mergeablePairsApart(const WorldLanes& l)
{
    // The rows overlap or touch unless one pair lies wholly above the other.
    const Lane apart =
        (l.bottom > laneShift<Distance>(l.top)) | (laneShift<Distance>(l.bottom) > l.top);
    const Lane mergeable = (l.left == laneShift<Distance>(l.left)) &
                           (l.right == laneShift<Distance>(l.right)) & ~apart;
    int pairs = 0;
    // Mergeable pairs are rare, so counting bit by bit costs least.
    for (unsigned bits = laneBits(mergeable); bits != 0; bits &= bits - 1) {
        ++pairs;
    }
    return pairs;
}

template <int... Distances>
int mergeablePairs(const WorldLanes& l, std::integer_sequence<int, Distances...>)
{
    return (mergeablePairsApart<Distances + 1>(l) + ...);
}

// The warnings are all alike, so only their number matters: the pairs are counted distance by
// distance, every pair of that distance at once. The count is kept with the world until it
// changes, since many batches leave it as it was.
void printAlerts(const World& world, OutBuf& out)
{
    int pairs = world.keptPairs();
    if (pairs < 0) {
        pairs =
            mergeablePairs(world.lanes(), std::make_integer_sequence<int, MAX_RECTANGLES - 1>{});
        world.keepPairs(pairs);
    }
    for (; pairs > 0; --pairs) {
        printText(out, kMergeAlert);
    }
}

}  // namespace

void printCommandList(std::ostream& out)
{
    std::size_t width = 0;
    for (const CommandForm& command : COMMANDS) {
        width = std::max(width, command.keyword.size() + 1 + command.arguments.size());
    }
    for (const CommandForm& command : COMMANDS) {
        const std::size_t form = command.keyword.size() + 1 + command.arguments.size();
        printText(out, "  ");
        printText(out, command.keyword);
        printText(out, " ");
        printText(out, command.arguments);
        printText(out, std::string(width + 2 - form, ' '));
        printText(out, command.summary);
        printText(out, "\n");
    }
}

bool moverRetangulo(World& world, int x, int y, int p, int direction, OutBuf& out)
{
    const int found = findPoint(world.lanes(), x, y, false);
    if (found < 0) {
        return false;
    }
    const Rectangle& rect = world[found];
    // Both sides must stay within columns 0 to 80 whatever the sign and size of p.
    const std::int64_t newX = std::int64_t{rect.x} + std::int64_t{direction} * p;
    if (newX < 0 || newX + rect.width > PLANO_WIDTH) {
        printText(out, kMoveOutside);
        return false;
    }
    world.set(found, Rectangle{static_cast<std::int32_t>(newX), rect.y, rect.width, rect.height});
    printText(out, direction > 0 ? kMovedRight : kMovedLeft);
    return true;
}

int buscarRetanguloPorCoordenadas(const World& world, int x, int y)
{
    return findPoint(world.lanes(), x, y, true);
}

bool verificaSobreposicao(const Rectangle* a, const Rectangle* b)
{
    return a->x == b->x && a->width == b->width && a->y <= std::int64_t{b->y} + b->height &&
           b->y <= std::int64_t{a->y} + a->height;
}

void alertaSobreposicao(const World& world, OutBuf& out)
{
    printAlerts(world, out);
}

void runComando(char* line, World& world, OutBuf& out, std::size_t room)
{
    char* args = nullptr;
    const char* keyword = splitComando(line, &args, room);
    if (keyword == nullptr) {
        printText(out, kEmptyCommand);
        return;
    }
    const std::string_view word(keyword, args != nullptr
                                             ? static_cast<std::size_t>(args - 1 - keyword)
                                             : std::strlen(keyword));
    const Verb verb = verbOf(word);
    switch (verb) {
        case Verb::create:
            printText(out, createCommand(args, world));
            break;
        case Verb::moveRight:
        case Verb::moveLeft:
            moveCommand(args, verb == Verb::moveRight ? 1 : -1, world, out);
            break;
        case Verb::merge:
        case Verb::mergePossivel:
            if (!mergeCommand(args, verb == Verb::merge, world, out)) {
                return;
            }
            break;
        case Verb::unknown:
            // The keyword is printed as typed: one that kept the line's newline is followed by
            // an empty line.
            printText(out, kUnknownCommand);
            printText(out, keyword);
            printText(out, "\n");
            break;
    }
    world.gravityPass();
}

// The compiler copies runComando and what it calls in this file into the loop (flatten), so that
// a command makes no calls but those into other files: the code run is runComando's own.
[[gnu::flatten]] void runComandos(char lines[][COMMAND_SIZE], int count, World& world, OutBuf& out)
{
    for (int k = 0; k < count; ++k) {
        runComando(lines[k], world, out, COMMAND_SIZE);
        assert(world.consistent());
    }
}

void runComando(char* line, World& world, std::ostream& out)
{
    TextOut text;
    runComando(line, world, text);
    printText(out, text.str());
}
