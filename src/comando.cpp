#include "comando.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

// Reached with p at the first of three or more digits. The leading zeros are skipped first, so
// that more than ten digits left is out of range.
bool scanLongInt(const char*& p, bool negative, int& value)
{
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

// The index of the lowest bit set, or -1 when none is.
int firstBit(unsigned bits)
{
    return bits == 0 ? -1 : std::countr_zero(bits);
}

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
    return firstBit(passing);
}

// Whether two rectangles share at least one cell; touching along an edge is not sharing. The
// sums are exact, for a world outside the plane.
bool sharesCell(const Rectangle& a, const Rectangle& b)
{
    return (a.x < std::int64_t{b.x} + b.width) & (b.x < std::int64_t{a.x} + a.width) &
           (a.y < std::int64_t{b.y} + b.height) & (b.y < std::int64_t{a.y} + a.height);
}

// A point's coordinate in a lane: one outside -1 to 81 tests as -1 or 81 would, since every side
// of a rectangle inside the plane lies within 0 to 80.
std::int8_t laneCoordinate(int v)
{
    return static_cast<std::int8_t>(std::clamp(v, -1, PLANO_WIDTH + 1));
}

// The index of the first entry whose cells contain the point, or -1; with closed, its right
// column and top row count too (x <= px <= x+width, y <= py <= y+height). A world outside the
// plane is looked at entry by entry with exact sums; one inside it has no sum that wraps.
inline int findPoint(Rectangle* const rectangles[], int rectangleCount, const Tracking& tracking,
                     int x, int y, bool closed)
{
    if (tracking.inLanes) {
        const WorldLanes& l = tracking.lanes;
        const std::int8_t px = laneCoordinate(x);
        const std::int8_t py = laneCoordinate(y);
        const Lane from = (l.left <= px) & (l.bottom <= py);
        const Lane to = closed ? (l.right >= px) & (l.top >= py) : (l.right > px) & (l.top > py);
        return firstBit(laneBits(from & to));
    }
    if (closed) {
        return firstPassing(rectangles, rectangleCount, [x, y](const Rectangle& r) {
            return (r.x <= x) & (x <= std::int64_t{r.x} + r.width) & (r.y <= y) &
                   (y <= std::int64_t{r.y} + r.height);
        });
    }
    return firstPassing(rectangles, rectangleCount, [x, y](const Rectangle& r) {
        return (r.x <= x) & (x < std::int64_t{r.x} + r.width) & (r.y <= y) &
               (y < std::int64_t{r.y} + r.height);
    });
}

// What a command did to the world, which decides whether the gravity pass must follow.
enum class Outcome { unchanged, changed, noGravity };

// The checks come in a fixed order: format, bounds, size, overlap with the rectangles where
// they stand, room in the world list, memory.
std::string_view createCommand(const char* args, Rectangle* rectangles[], int& rectangleCount,
                               Tracking& tracking)
{
    int v[4];
    if (args == nullptr || !scanArguments<',', '+', ','>(args, v)) {
        return kCreateFormat;
    }
    const Rectangle wanted{v[0], v[1], v[2], v[3]};
    if (!estaDentroDosLimites(wanted.x, wanted.y, wanted.width, wanted.height)) {
        return kCreateOutside;
    }
    if (wanted.width <= 0 || wanted.height <= 0) {
        return kCreateSize;
    }
    bool overlaps = false;
    if (tracking.inLanes) {
        // wanted lies inside the plane, so its sides fit in lanes.
        const WorldLanes& l = tracking.lanes;
        const auto left = static_cast<std::int8_t>(wanted.x);
        const auto right = static_cast<std::int8_t>(wanted.x + wanted.width);
        const auto bottom = static_cast<std::int8_t>(wanted.y);
        const auto top = static_cast<std::int8_t>(wanted.y + wanted.height);
        overlaps = laneBits((l.right > left) & (l.left < right) & (l.top > bottom) &
                            (l.bottom < top)) != 0;
    } else {
        overlaps = firstPassing(rectangles, rectangleCount, [&wanted](const Rectangle& r) {
                       return sharesCell(wanted, r);
                   }) >= 0;
    }
    if (overlaps) {
        return kCreateOverlap;
    }
    if (rectangleCount >= MAX_RECTANGLES) {
        return kCreateFull;
    }
    Rectangle* rect = createRectangle(wanted.x, wanted.y, wanted.width, wanted.height);
    if (rect == nullptr) {
        return kCreateNoMemory;
    }
    if (tracking.inLanes) {
        setLane(tracking.lanes, rectangleCount, *rect);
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

bool moveTracked(Rectangle* const rectangles[], int rectangleCount, Tracking& tracking, int x,
                 int y, int p, int direction, std::ostream& out)
{
    const int found = findPoint(rectangles, rectangleCount, tracking, x, y, false);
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
    if (tracking.inLanes) {
        setLane(tracking.lanes, found, *rect);
    }
    printText(out, direction > 0 ? kMovedRight : kMovedLeft);
    return true;
}

Outcome moveCommand(const char* args, int direction, Rectangle* const rectangles[],
                    int rectangleCount, Tracking& tracking, std::ostream& out)
{
    int v[3];
    if (args == nullptr || !scanArguments<',', '+'>(args, v)) {
        printText(out, kMoveFormat);
        return Outcome::unchanged;
    }
    return moveTracked(rectangles, rectangleCount, tracking, v[0], v[1], v[2], direction, out)
               ? Outcome::changed
               : Outcome::unchanged;
}

// A rectangle is never merged with itself: both points finding the same one is refused, and
// mergePossivel agrees. A point that finds nothing ends the command without a gravity pass.
Outcome mergeCommand(const char* args, bool merge, Rectangle* rectangles[], int& rectangleCount,
                     Tracking& tracking, std::ostream& out)
{
    int v[4];
    if (args == nullptr || !scanArguments<',', '+', ','>(args, v)) {
        printText(out, kMergeFormat);
        return Outcome::unchanged;
    }
    const int first = findPoint(rectangles, rectangleCount, tracking, v[0], v[1], true);
    const int second = findPoint(rectangles, rectangleCount, tracking, v[2], v[3], true);
    if (first < 0 || second < 0) {
        printText(out, kMergeNotFound);
        return Outcome::noGravity;
    }
    Rectangle* a = rectangles[first];
    Rectangle* b = rectangles[second];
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
    if (tracking.inLanes) {
        setLane(tracking.lanes, first, *a);
        removeLane(tracking.lanes, second, rectangleCount);
    }
    removeRectangle(b, rectangles, rectangleCount);
    printText(out, kMerged);
    return Outcome::changed;
}

enum class Verb { create, moveRight, moveLeft, merge, mergePossivel, unknown };

// The keywords all differ in length, so the length alone picks the one to compare with.
Verb verbOf(std::string_view word)
{
    switch (word.size()) {
        case 6:
            return word == "create" ? Verb::create : Verb::unknown;
        case 9:
            return word == "moveright" ? Verb::moveRight : Verb::unknown;
        case 8:
            return word == "moveleft" ? Verb::moveLeft : Verb::unknown;
        case 5:
            return word == "merge" ? Verb::merge : Verb::unknown;
        case 13:
            return word == "mergePossivel" ? Verb::mergePossivel : Verb::unknown;
        default:
            return Verb::unknown;
    }
}

}  // namespace

void startTracking(Rectangle* const rectangles[], int rectangleCount, Tracking& tracking)
{
    tracking.inLanes = fillLanes(rectangles, rectangleCount, tracking.lanes);
    tracking.settled = rectangleCount == 0;
}

bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out)
{
    Tracking tracking;
    startTracking(rectangles, rectangleCount, tracking);
    return moveTracked(rectangles, rectangleCount, tracking, x, y, p, direction, out);
}

Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y)
{
    Tracking tracking;
    startTracking(rectangles, rectangleCount, tracking);
    const int found = findPoint(rectangles, rectangleCount, tracking, x, y, true);
    return found < 0 ? nullptr : rectangles[found];
}

bool verificaSobreposicao(const Rectangle* a, const Rectangle* b)
{
    return a->x == b->x && a->width == b->width && a->y <= std::int64_t{b->y} + b->height &&
           b->y <= std::int64_t{a->y} + a->height;
}

namespace {

// The number of mergeable pairs of entries Distance places apart: lane i is set against lane
// i+Distance of every side at once. The lanes shifted in past the last are 0, and neither they
// nor an empty lane ever pass: an empty lane's bottom lies above every top, and a lane whose right
// side is 0 matches only an empty one.
template <int Distance>
int mergeablePairsApart(const WorldLanes& l)
{
    const Lane mergeable =
        (l.left == laneShift<Distance>(l.left)) & (l.right == laneShift<Distance>(l.right)) &
        (l.bottom <= laneShift<Distance>(l.top)) & (laneShift<Distance>(l.bottom) <= l.top);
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

}  // namespace

// The warnings are all alike, so only their number matters; in lanes, the pairs are counted
// distance by distance.
void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, const Tracking& tracking,
                        std::ostream& out)
{
    int pairs = 0;
    if (tracking.inLanes) {
        pairs =
            mergeablePairs(tracking.lanes, std::make_integer_sequence<int, MAX_RECTANGLES - 1>{});
    } else {
        for (int i = 0; i < rectangleCount - 1; ++i) {
            for (int j = i + 1; j < rectangleCount; ++j) {
                pairs += verificaSobreposicao(rectangles[i], rectangles[j]) ? 1 : 0;
            }
        }
    }
    for (; pairs > 0; --pairs) {
        printText(out, kMergeAlert);
    }
}

void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out)
{
    Tracking tracking;
    startTracking(rectangles, rectangleCount, tracking);
    alertaSobreposicao(rectangles, rectangleCount, tracking, out);
}

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, Tracking& tracking,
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
    const Verb verb = verbOf(word);
    Outcome outcome = Outcome::unchanged;
    switch (verb) {
        case Verb::create: {
            const std::string_view message =
                createCommand(args, rectangles, rectangleCount, tracking);
            printText(out, message);
            outcome = message == kCreated ? Outcome::changed : Outcome::unchanged;
            break;
        }
        case Verb::moveRight:
        case Verb::moveLeft:
            outcome = moveCommand(args, verb == Verb::moveRight ? 1 : -1, rectangles,
                                  rectangleCount, tracking, out);
            break;
        case Verb::merge:
        case Verb::mergePossivel:
            outcome =
                mergeCommand(args, verb == Verb::merge, rectangles, rectangleCount, tracking, out);
            break;
        case Verb::unknown:
            // The keyword is printed as typed: one that kept the line's newline is followed by
            // an empty line.
            printText(out, kUnknownCommand);
            printText(out, keyword);
            printText(out, "\n");
            break;
    }
    // A pass over a world that has not changed since a pass left it settled would move nothing.
    if (outcome == Outcome::changed || (outcome == Outcome::unchanged && !tracking.settled)) {
        tracking.settled = tracking.inLanes
                               ? gravityPass(rectangles, rectangleCount, tracking.lanes).settled
                               : !gravityPass(rectangles, rectangleCount);
    }
}

void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out)
{
    Tracking tracking;
    startTracking(rectangles, rectangleCount, tracking);
    runComando(line, rectangles, rectangleCount, tracking, out);
}
