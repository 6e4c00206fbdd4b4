#include "comando.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "world_list.h"

namespace {

// A world list the test owns, and a helper that runs one line on it and returns what it printed.
struct List {
    List() = default;
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Frees the first count entries and sets count to 0, which makes the list ready for use again;
    // the old pointers stay in the array, but nothing below count refers to them.
    void clear()
    {
        for (int k = 0; k < count; ++k) {
            freeRectangle(entries[k]);
        }
        count = 0;
    }

    // Each call gets its own writable buffer, filled with zeros, and strncpy leaves the last byte
    // alone, so the line ends in a null even when text is cut at COMMAND_SIZE - 1 characters.
    // runComando changes count itself, so tests read w.count after the call.
    std::string run(const std::string& text)
    {
        char line[COMMAND_SIZE] = {};
        std::strncpy(line, text.c_str(), COMMAND_SIZE - 1);
        std::ostringstream out;
        runComando(line, entries, count, out);
        return out.str();
    }

    // Places r as given, with no check of bounds, overlap or room and no gravity pass, so a test
    // can start from rectangles that hang or overlap. The caller keeps count below MAX_RECTANGLES.
    void add(Rectangle r) { entries[count++] = createRectangle(r.x, r.y, r.width, r.height); }

    Rectangle* entries[MAX_RECTANGLES] = {};
    // The entries below count are the ones the list owns and clear frees.
    int count = 0;
};

const std::string kCreated = "Retângulo criado com sucesso.\n";
const std::string kFormat = "Erro: Formato de comando 'create' inválido. Use: create x,y+l,h\n";
const std::string kOutside =
    "Erro: Retângulo fora dos limites do plano. Verifique as coordenadas e dimensões.\n";
const std::string kSize = "Erro: Largura e altura devem ser maiores que zero.\n";
const std::string kOverlap = "Erro: Já existe um retângulo nessas coordenadas.\n";
const std::string kFull = "Erro: Limite de 10 retângulos atingido.\n";

// Leading spaces are skipped, and the one space that ends the keyword is dropped; further spaces
// stay in the arguments, so "   create  1,2" gives " 1,2". A tab or a line end does not end a
// keyword but belongs to it, and a line of nothing but spaces has no keyword at all.
TEST(Comando, SplitsKeywordAtSpacesOnly)
{
    struct Case {
        const char* line;
        const char* keyword;  // nullptr: no token
        const char* args;     // nullptr: no argument text
    } cases[] = {
        {"create 1,2+3,4\n", "create", "1,2+3,4\n"},
        {"   create  1,2\n", "create", " 1,2\n"},
        {"create\n", "create\n", nullptr},
        {"create", "create", nullptr},
        {"create\t1,2\n", "create\t1,2\n", nullptr},
        {"    \n", "\n", nullptr},
        {"     ", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"\r\n", "\r\n", nullptr},
        {"a b c\n", "a", "b c\n"},
    };
    for (const Case& c : cases) {
        // splitComando takes a writable line, so the literal is copied, with + 1 for its
        // terminating null.
        std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
        // Starting from nullptr, the check for no arguments holds both when the split stores
        // nullptr and when it leaves args as it was.
        char* args = nullptr;
        const char* keyword = splitComando(line.data(), &args);
        if (c.keyword == nullptr) {
            EXPECT_EQ(nullptr, keyword) << c.line;
        } else {
            ASSERT_NE(nullptr, keyword) << c.line;
            EXPECT_STREQ(c.keyword, keyword) << c.line;
        }
        if (c.args == nullptr) {
            EXPECT_EQ(nullptr, args) << c.line;
        } else {
            ASSERT_NE(nullptr, args) << c.line;
            EXPECT_STREQ(c.args, args) << c.line;
        }
    }
}

// The plane is 80 columns by 25 rows, and a rectangle may end exactly at its edge: 79 + 1 = 80
// fits, 75 + 6 = 81 does not, nor does 24 + 2 = 26 rows.
TEST(Comando, BoundsAreExactWithoutWrapAround)
{
    EXPECT_TRUE(estaDentroDosLimites(0, 0, 80, 25));
    EXPECT_FALSE(estaDentroDosLimites(75, 0, 6, 1));
    EXPECT_FALSE(estaDentroDosLimites(0, 24, 1, 2));
    EXPECT_FALSE(estaDentroDosLimites(-1, 0, 2, 2));
    EXPECT_FALSE(estaDentroDosLimites(0, -1, 2, 2));
    // Added in 32 bits, x + width would wrap to -2 and pass a plain comparison with 80, so the
    // check has to hold without that sum.
    EXPECT_FALSE(estaDentroDosLimites(2147483647, 0, 2147483647, 1));
    EXPECT_FALSE(estaDentroDosLimites(0, 0, 1, 2147483647));
    EXPECT_TRUE(estaDentroDosLimites(79, 24, 1, 1));
}

// Lines with two faults show which check comes first: "1000,1000+3" is both incomplete and
// outside, and gives the format error; "100,0+0,0" is both outside and empty, and gives the bounds
// error. Spaces before a number are accepted, but one before a separator is not, and text after
// the fourth number is ignored. 2147483648 does not fit an int and so counts as a format error.
TEST(Create, ChecksComeInOrderFormatBoundsSizeOverlapRoom)
{
    struct Case {
        const char* line;
        const std::string& want;
    } cases[] = {
        {"create 0,0+80,25\n", kCreated},
        {"create 1,2+3,4 more text\n", kCreated},
        {"create  1,2+3,4\n", kCreated},
        {"create 1 ,2+3,4\n", kFormat},
        {"create 1,2+3\n", kFormat},
        {"create 1000,1000+3\n", kFormat},
        {"create 1,2+3,2147483648\n", kFormat},
        {"create", kFormat},
        {"create \n", kFormat},
        {"create 75,0+6,1\n", kOutside},
        {"create 0,24+1,2\n", kOutside},
        {"create -1,0+2,2\n", kOutside},
        {"create 100,0+0,0\n", kOutside},
        {"create 1,1+0,2\n", kSize},
        {"create 1,1+2,-1\n", kSize},
        {"create 0,0+0,0\n", kSize},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no rectangle of an earlier case can cause an overlap.
        List w;
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
        EXPECT_EQ(c.want == kCreated ? 1 : 0, w.count) << c.line;
    }
}

// The rectangle covers columns 10 to 15 and rows 0 to 2, so a new one at 15,2 shares exactly one
// cell with it, while row 3 and column 16 are the first free ones. At a height of 40 the same
// place is also out of bounds, and that error is the one given.
TEST(Create, OverlapAtTypedPlaceButTouchingIsFine)
{
    List w;
    w.add({10, 0, 6, 3});
    EXPECT_EQ(kOverlap, w.run("create 15,2+4,4\n"));
    EXPECT_EQ(kOutside, w.run("create 15,2+4,40\n"));  // bounds come before overlap
    EXPECT_EQ(kCreated, w.run("create 10,3+6,1\n"));   // directly above: touching
    EXPECT_EQ(kCreated, w.run("create 16,0+2,2\n"));   // directly beside
    EXPECT_EQ(3, w.count);
}

TEST(Create, NewRectangleFallsLastInThePass)
{
    // A hangs over the gap left by a rectangle that fell after it; the next create drops A
    // onto the new rectangle, which is still at its typed place when A falls.
    List w;
    // Entries fall in list order: entry 0 drops from 10 to 7, the top of entry 1 still at 5 (5 +
    // 2), and then entry 1 drops to 0, leaving entry 0 in the air.
    w.add({0, 10, 4, 2});
    w.add({0, 5, 4, 2});
    gravityPass(w.entries, w.count);
    ASSERT_EQ(7, w.entries[0]->y);
    // The new rectangle takes columns 2 to 5 in row 3. Entry 0, in columns 0 to 3, lands on it at
    // 3 + 1 = 4; entry 1 is on the floor already; the new one then falls to 2, the top of entry 1.
    EXPECT_EQ(kCreated, w.run("create 2,3+4,1\n"));
    EXPECT_EQ(4, w.entries[0]->y);
    EXPECT_EQ(0, w.entries[1]->y);
    EXPECT_EQ(2, w.entries[2]->y);
}

TEST(Create, FullWorldRefusedAfterOtherChecks)
{
    List w;
    for (int k = 0; k < MAX_RECTANGLES; ++k) {
        // Each rectangle is 2 wide and they start 8 columns apart, so there are gaps between them;
        // the create at column 4 below falls in one, and the full list is the one reason left to
        // refuse it.
        ASSERT_EQ(kCreated, w.run("create " + std::to_string(k * 8) + ",0+2,2\n"));
    }
    // The list is full here, yet the overlap is reported: the check for room comes last.
    EXPECT_EQ(kOverlap, w.run("create 0,0+2,2\n"));
    EXPECT_EQ(kFull, w.run("create 4,0+2,2\n"));
    EXPECT_EQ(MAX_RECTANGLES, w.count);
}

TEST(Create, RejectedCommandStillRunsGravity)
{
    List w;
    w.add({0, 10, 4, 2});
    w.add({0, 5, 4, 2});
    EXPECT_EQ(kFormat, w.run("create 1\n"));  // entry 1 falls, entry 0 stays on its old top
    ASSERT_EQ(7, w.entries[0]->y);
    // The second refused line brings a second pass, in which entry 1 is already at 0, so entry 0
    // falls from 7 to 2.
    EXPECT_EQ(kFormat, w.run("create 1\n"));
    EXPECT_EQ(2, w.entries[0]->y);
}

// The forms a format error gives after "Use: ", parted by " ou "; none for another message.
std::vector<std::string> formsOfError(const std::string& message)
{
    // An empty message is caught by the first half of the condition, before back() is called,
    // which needs at least one character.
    const std::size_t use = message.find("Use: ");
    if (use == std::string::npos || message.back() != '\n') {
        return {};
    }
    std::vector<std::string> forms;
    // Skips the five characters of "Use: " and leaves off the line end too, hence the 6. A move's
    // format error then gives two forms, "moveright x,y+p" and "moveleft x,y+p".
    std::string rest = message.substr(use + 5, message.size() - use - 6);
    for (std::size_t end; (end = rest.find(" ou ")) != std::string::npos; rest.erase(0, end + 4)) {
        forms.push_back(rest.substr(0, end));
    }
    forms.push_back(rest);
    return forms;
}

bool contains(const std::vector<std::string>& strings, const std::string& s)
{
    return std::find(strings.begin(), strings.end(), s) != strings.end();
}

// The form with a 1 for each argument: "create 1,1+1,1" for "create x,y+l,h".
std::string withOnes(const std::string& form, std::size_t keywordSize)
{
    // Copies the keyword and the space after it. The form must have that space, because substr
    // throws when keywordSize + 1 lies past the end.
    std::string typed = form.substr(0, keywordSize + 1);
    bool inName = false;
    for (const char c : form.substr(keywordSize + 1)) {
        // Digits count as part of a name, so "x1" becomes a single 1 and "merge x1,y1+x2,y2"
        // becomes "merge 1,1+1,1".
        const bool name = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (!name) {
            typed += c;
        } else if (!inName) {
            typed += '1';
        }
        inName = name;
    }
    return typed;
}

// Tab, --help and the interpreter take their keywords from one table, and agree both ways: the
// command list gives, for the keywords Tab completes and no others, the form that the command's
// own format error gives; that form, with numbers in it, runs; every form a format error gives is
// listed; and a word one letter away from a keyword is unknown.
TEST(Comando, TabHelpAndInterpreterKnowTheSameCommands)
{
    std::ostringstream help;
    printCommandList(help);
    std::vector<std::string> listed;  // "keyword arguments", as the list gives them
    std::vector<std::string> keywords;
    std::istringstream lines(help.str());
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 can match only at the start, so this demands the two spaces each
        // listed line begins with.
        ASSERT_EQ(0u, line.rfind("  ", 0)) << line;
        // The form runs from column 2 to the next pair of spaces, which parts it from what
        // follows. A form with two spaces in a row inside it would be cut short here.
        listed.push_back(line.substr(2, line.find("  ", 2) - 2));
        keywords.push_back(listed.back().substr(0, listed.back().find(' ')));
    }
    // The keywords of the list are sorted before the comparison but these are not, so
    // COMMAND_KEYWORDS must itself be in ascending order for the test to pass.
    std::vector<std::string> completed(COMMAND_KEYWORDS.begin(), COMMAND_KEYWORDS.end());
    std::vector<std::string> sorted = keywords;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, completed);

    std::vector<std::string> errorForms;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        List w;
        // "?" is no number, so every command must answer with its format error, which names the
        // forms to compare with the list.
        const std::vector<std::string> forms = formsOfError(w.run(keywords[k] + " ?\n"));
        EXPECT_TRUE(contains(forms, listed[k])) << listed[k];
        errorForms.insert(errorForms.end(), forms.begin(), forms.end());

        const std::string typed = withOnes(listed[k], keywords[k].size());
        // The world is still empty, since the line before it created nothing. A merge here finds
        // no rectangle and a move prints nothing; both count as having run, because the checks
        // below refuse only a format error and an unknown command.
        const std::string ran = w.run(typed + "\n");
        EXPECT_TRUE(formsOfError(ran).empty()) << typed << ": " << ran;
        EXPECT_EQ(std::string::npos, ran.find("Comando desconhecido")) << typed;
    }
    // The other direction: a form that an error message gives but the command list does not would
    // go unnoticed in the loop above.
    for (const std::string& form : errorForms) {
        EXPECT_TRUE(contains(listed, form)) << form;
    }

    for (const std::string& keyword : keywords) {
        // For "merge" the words are "merges", then for each position the word with that letter
        // left out and the word with its case changed, such as "erge" and "Merge". A new command
        // whose keyword is one such step from another's would fail here, as it would be known.
        std::vector<std::string> near = {keyword + "s"};
        for (std::size_t p = 0; p < keyword.size(); ++p) {
            near.push_back(std::string(keyword).erase(p, 1));
            std::string flipped = keyword;
            // isupper needs a value in the range of unsigned char, hence the cast before the test.
            flipped[p] = static_cast<char>(std::isupper(static_cast<unsigned char>(flipped[p]))
                                               ? std::tolower(flipped[p])
                                               : std::toupper(flipped[p]));
            near.push_back(flipped);
        }
        for (const std::string& other : near) {
            List w;
            EXPECT_EQ("Comando desconhecido: " + other + "\n", w.run(other + " 1,1+1,1\n"))
                << other;
        }
    }
}

// The line end is part of the keyword when no space comes before it, so "create\n" is an unknown
// command and its message ends in two line ends, one from the keyword and one from the message. A
// line with no keyword at all gets the message for an empty command instead.
TEST(Comando, UnknownAndEmptyLines)
{
    struct Case {
        const char* line;
        std::string want;
    } cases[] = {
        {"create\n", "Comando desconhecido: create\n\n"},
        {"Create 1,1+1,1\n", "Comando desconhecido: Create\n"},
        {"   \n", "Comando desconhecido: \n\n"},
        {"\r\n", "Comando desconhecido: \r\n\n"},
        {"     ", "Comando vazio!\n"},
        {"", "Comando vazio!\n"},
    };
    for (const Case& c : cases) {
        List w;
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
    }
}

// A table of keywords, some of the same length and some one letter apart, as new commands would
// make COMMANDS: the keyword lookup tells each one apart.
constexpr CommandForm kKeywordsOfLikeLengths[] = {
    {"create", "", ""}, {"delete", "", ""},   {"moveup", "", ""},   {"clear", "", ""},
    {"merge", "", ""},  {"movedown", "", ""}, {"moveleft", "", ""}, {"m", "", ""},
};

TEST(Comando, KeywordsOfTheSameLengthAreToldApart)
{
    constexpr std::size_t none = std::size(kKeywordsOfLikeLengths);
    static_assert(rowOfKeyword<kKeywordsOfLikeLengths>("moveup") == 2);
    for (std::size_t row = 0; row < none; ++row) {
        const std::string_view keyword = kKeywordsOfLikeLengths[row].keyword;
        EXPECT_EQ(row, rowOfKeyword<kKeywordsOfLikeLengths>(keyword)) << keyword;
    }
    for (const std::string_view other : {"", "creat", "creates", "Delete", "moveuq", "movedowm",
                                         "mm", "M", "clear ", "create\n"}) {
        EXPECT_EQ(none, rowOfKeyword<kKeywordsOfLikeLengths>(other)) << other;
    }
    // The program's own table, whatever its rows: each keyword finds its row, and a word a letter
    // shorter or longer than one, or of its length with its last letter in the other case, finds
    // none unless it is a keyword itself.
    for (std::size_t row = 0; row < std::size(COMMANDS); ++row) {
        const std::string keyword(COMMANDS[row].keyword);
        EXPECT_EQ(row, rowOfKeyword<COMMANDS>(keyword)) << keyword;
        std::string otherCase = keyword;
        otherCase.back() = static_cast<char>(otherCase.back() ^ 0x20);
        for (const std::string& other :
             {keyword.substr(0, keyword.size() - 1), keyword + "s", otherCase}) {
            const bool isKeyword =
                std::any_of(std::begin(COMMANDS), std::end(COMMANDS),
                            [&](const CommandForm& c) { return c.keyword == other; });
            if (!isKeyword) {
                EXPECT_EQ(std::size(COMMANDS), rowOfKeyword<COMMANDS>(other)) << other;
            }
        }
    }
}

// The rectangle hangs at row 9. A line without a keyword leaves it there, while an unknown command
// still runs the pass and drops it to the floor.
TEST(Comando, EmptyLineRunsNoGravity)
{
    List w;
    w.add({0, 9, 2, 2});
    w.run("  ");
    EXPECT_EQ(9, w.entries[0]->y);
    w.run("nada\n");
    EXPECT_EQ(0, w.entries[0]->y);
}

}  // namespace

namespace {

const std::string kRight = "Retângulo movido para a direita com sucesso.\n";
const std::string kLeft = "Retângulo movido para a esquerda com sucesso.\n";
const std::string kMoveOutside = "Erro: Movimento fora dos limites do plano.\n";
const std::string kMoveFormat =
    "Erro: Formato de comando inválido. Use: moveright x,y+p ou moveleft x,y+p\n";
const std::string kMergeFormat =
    "Erro: Formato de comando inválido. Use: merge x1,y1+x2,y2 ou mergePossivel x1,y1+x2,y2\n";
const std::string kNotFound = "Erro: Pelo menos um dos retângulos não foi encontrado.\n";
const std::string kYes = "Sim, esses retângulos podem ser unidos.\n";
const std::string kNo = "Não, esses retângulos não podem ser unidos.\n";
const std::string kRefused = "Erro: Os retângulos não podem ser unidos.\n";
const std::string kMerged = "Retângulos unidos com sucesso.\n";
const std::string kAlert = "Alerta: Existe sobreposição entre retângulos. Use o comando merge\n";

// A negative distance turns the move around: moveleft by -73 goes from 5 to 78, where 78 + 2 = 80
// just fits. Distances at the ends of int must be refused without wrapping: 5 + 2147483647 is past
// int, and -2147483648 has no positive counterpart in 32 bits. A point in no rectangle prints
// nothing, and a refused move leaves x as it was.
TEST(Move, LimitsAreExactInBothDirections)
{
    struct Case {
        Rectangle rect;
        const char* line;
        const std::string& want;
        int wantX;
    } cases[] = {
        {{70, 0, 10, 1}, "moveright 70,0+0\n", kRight, 70},
        {{70, 0, 10, 1}, "moveright 75,0+1\n", kMoveOutside, 70},
        {{3, 0, 2, 1}, "moveleft 3,0+3\n", kLeft, 0},
        {{3, 0, 2, 1}, "moveleft 4,0+4\n", kMoveOutside, 3},
        {{3, 0, 2, 1}, "moveleft 3,0+0\n", kLeft, 3},
        {{5, 0, 2, 1}, "moveright 5,0+-2\n", kRight, 3},
        {{5, 0, 2, 1}, "moveright 5,0+-6\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveleft 5,0+-73\n", kLeft, 78},
        {{5, 0, 2, 1}, "moveleft 5,0+-80\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveright 5,0+2147483647\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveleft 5,0+-2147483648\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveleft 5,0+2147483647\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveright 5,0+-2147483648\n", kMoveOutside, 5},
        {{5, 0, 2, 1}, "moveright 7,0+1\n", "", 5},  // the column just right: no rectangle
        {{5, 0, 2, 1}, "moveright 5,1+1\n", "", 5},  // the row just above: no rectangle
        {{5, 0, 2, 1}, "moveright 5,0\n", kMoveFormat, 5},
        {{5, 0, 2, 1}, "moveleft", kMoveFormat, 5},
        {{5, 0, 2, 1}, "moveright 5,0+2147483648\n", kMoveFormat, 5},
    };
    for (const Case& c : cases) {
        List w;
        w.add(c.rect);
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
        EXPECT_EQ(c.wantX, w.entries[0]->x) << c.line;
    }
}

// Point 6,1 lies in both rectangles, and the entry earlier in the list is the one that moves, from
// 0 to 1. Moving it left by 2 would take it to -1, and that ends the command: the second entry is
// not tried, though it could go from 5 to 3.
TEST(Move, FirstRectangleContainingPointMovesOrNoneDoes)
{
    List w;
    w.add({0, 0, 10, 2});
    w.add({5, 0, 10, 2});  // overlaps the first, as a move can leave them
    EXPECT_EQ(kRight, w.run("moveright 6,1+1\n"));
    EXPECT_EQ(1, w.entries[0]->x);
    EXPECT_EQ(5, w.entries[1]->x);
    EXPECT_EQ(kMoveOutside, w.run("moveleft 6,1+2\n"));
    EXPECT_EQ(1, w.entries[0]->x);
    EXPECT_EQ(5, w.entries[1]->x);
}

// The lower rectangle covers columns 0 to 3 and the upper one rests on it at row 3. Moved by 2,
// the upper one covers columns 2 to 5 and still has columns 2 and 3 above its support, so it
// stays.
TEST(Move, GravityFollowsTheMove)
{
    struct Case {
        const char* line;
        int wantUpperX, wantUpperY;
    } cases[] = {
        {"moveright 0,0+20\n", 0, 0},   // the support moves away: the upper one falls
        {"moveright 1,4+10\n", 10, 0},  // the upper one moves over a gap and falls
        {"moveright 1,4+2\n", 2, 3},    // still sharing columns with its support
    };
    for (const Case& c : cases) {
        List w;
        w.add({0, 0, 4, 3});
        w.add({0, 3, 4, 2});
        w.run(c.line);
        EXPECT_EQ(c.wantUpperX, w.entries[1]->x) << c.line;
        EXPECT_EQ(c.wantUpperY, w.entries[1]->y) << c.line;
    }
}

// The rectangle fills columns 10 to 13 and rows 0 to 2, yet column 14 and row 3 find it as well.
// The lookup for merge counts the far edges in, unlike the point of a move, for which the column
// just right and the row just above are outside.
TEST(Merge, LookupIsClosedOnBothSides)
{
    List w;
    w.add({10, 0, 4, 3});
    struct Case {
        int x, y;
        bool found;
    } cases[] = {{10, 0, true},  {14, 0, true}, {10, 3, true},  {14, 3, true},
                 {15, 0, false}, {9, 0, false}, {10, 4, false}, {12, -1, false}};
    for (const Case& c : cases) {
        Rectangle* found = buscarRetanguloPorCoordenadas(w.entries, w.count, c.x, c.y);
        EXPECT_EQ(c.found ? w.entries[0] : nullptr, found) << c.x << "," << c.y;
    }
}

// Row 3 is the upper edge of the lower rectangle and the first row of the upper one, so both
// contain the point. Trying both orders shows that the place in the list decides, not the height.
TEST(Merge, LookupOnSharedRowFindsEarlierEntry)
{
    for (bool lowerFirst : {true, false}) {
        List w;
        const Rectangle lower{10, 0, 4, 3};
        const Rectangle upper{10, 3, 4, 2};
        w.add(lowerFirst ? lower : upper);
        w.add(lowerFirst ? upper : lower);
        EXPECT_EQ(w.entries[0], buscarRetanguloPorCoordenadas(w.entries, w.count, 11, 3));
    }
}

TEST(Merge, MergeableNeedsSameColumnsAndTouchingRows)
{
    struct Case {
        Rectangle a, b;
        bool want;
    } cases[] = {
        {{10, 0, 4, 3}, {10, 3, 4, 2}, true},   // touching
        {{10, 0, 4, 3}, {10, 1, 4, 2}, true},   // overlapping rows
        {{10, 0, 4, 3}, {10, 4, 4, 2}, false},  // one row apart
        {{10, 0, 4, 3}, {11, 3, 4, 2}, false},  // x off by one
        {{10, 0, 4, 3}, {10, 3, 5, 2}, false},  // width off by one
    };
    // The arguments are also swapped, as the answer must not depend on which rectangle comes
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, verificaSobreposicao(&c.a, &c.b)) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.want, verificaSobreposicao(&c.b, &c.a)) << c.b.x << "," << c.b.y;
    }
}

TEST(Merge, WorkedExampleJoinsIntoFirstEntry)
{
    List w;
    EXPECT_EQ(kCreated, w.run("create 10,0+4,3\n"));
    EXPECT_EQ(kCreated, w.run("create 20,0+1,1\n"));
    EXPECT_EQ(kCreated, w.run("create 10,10+4,2\n"));
    // The third rectangle fell from row 10 onto the first, whose top is 0 + 3.
    ASSERT_EQ(3, w.entries[2]->y);
    std::ostringstream alert;
    // The alert is asked for directly because runComando does not print it: the create that
    // brought the two together printed its success message and nothing more.
    alertaSobreposicao(w.entries, w.count, alert);
    EXPECT_EQ(kAlert, alert.str());
    EXPECT_EQ(kYes, w.run("mergePossivel 11,1+11,4\n"));
    EXPECT_EQ(3, w.count);
    // Kept to show that the merge, which takes out entry 2, leaves the entry between the two in
    // its place and at the same address.
    Rectangle* other = w.entries[1];
    EXPECT_EQ(kMerged, w.run("merge 11,1+11,4\n"));
    ASSERT_EQ(2, w.count);
    EXPECT_EQ(10, w.entries[0]->x);
    EXPECT_EQ(0, w.entries[0]->y);
    EXPECT_EQ(4, w.entries[0]->width);
    EXPECT_EQ(5, w.entries[0]->height);
    EXPECT_EQ(other, w.entries[1]);
}

// The first point names the upper rectangle, yet the result starts at the lower one's row 0 and is
// 3 + 2 = 5 high.
TEST(Merge, SecondPointMayNameTheLowerRectangle)
{
    List w;
    w.add({10, 0, 4, 3});
    w.add({10, 3, 4, 2});
    EXPECT_EQ(kMerged, w.run("merge 11,4+11,1\n"));
    ASSERT_EQ(1, w.count);
    EXPECT_EQ(0, w.entries[0]->y);
    EXPECT_EQ(5, w.entries[0]->height);
}

// A rectangle named twice is refused even though its columns and rows match its own. For each
// refusal merge and mergePossivel differ only in the text, and no refusal changes the number of
// entries or the height of the first.
TEST(Merge, RefusalsAndNotFound)
{
    struct Case {
        const char* line;
        const std::string& want;
    } cases[] = {
        {"merge 11,1+21,1\n", kRefused},  // x differs
        {"mergePossivel 11,1+21,1\n", kNo},
        {"merge 11,1+11,1\n", kRefused},  // the same rectangle twice
        {"mergePossivel 11,1+11,2\n", kNo},
        {"merge 11,1+50,1\n", kNotFound},
        {"mergePossivel 50,1+11,1\n", kNotFound},
        {"merge 11,1+11\n", kMergeFormat},
        {"mergePossivel", kMergeFormat},
        {"merge 1,1+1,99999999999\n", kMergeFormat},
    };
    for (const Case& c : cases) {
        List w;
        w.add({10, 0, 4, 3});
        w.add({20, 0, 5, 3});
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
        EXPECT_EQ(2, w.count) << c.line;
        EXPECT_EQ(3, w.entries[0]->height) << c.line;
    }
}

// The rectangle hangs at row 20, so its row afterwards tells whether the pass ran. It stays there
// when one point finds nothing, and falls to 0 after a refused merge or a format error.
TEST(Merge, NotFoundRunsNoGravityButOtherOutcomesDo)
{
    struct Case {
        const char* line;
        int wantY;
    } cases[] = {
        {"merge 0,20+50,50\n", 20}, {"mergePossivel 50,50+0,20\n", 20},
        {"merge 0,20+0,20\n", 0},   {"mergePossivel 0,20+0,20\n", 0},
        {"merge 1\n", 0},
    };
    for (const Case& c : cases) {
        List w;
        w.add({0, 20, 2, 2});
        w.run(c.line);
        EXPECT_EQ(c.wantY, w.entries[0]->y) << c.line;
    }
}

// Of three stacked rectangles the first and second touch, and so do the second and third, but the
// first ends at row 2 and the third begins at 4: two alerts, not three.
TEST(Merge, AlertOncePerPairInOrder)
{
    struct Case {
        const char* what;
        std::vector<Rectangle> rects;
        int alerts;
    } cases[] = {
        {"empty world", {}, 0},
        {"one rectangle", {{0, 0, 2, 2}}, 0},
        {"three stacked", {{0, 0, 2, 2}, {0, 2, 2, 2}, {0, 4, 2, 2}}, 2},
        {"x off by one", {{0, 0, 2, 2}, {1, 2, 2, 2}}, 0},
    };
    for (const Case& c : cases) {
        List w;
        for (const Rectangle& r : c.rects) {
            w.add(r);
        }
        std::ostringstream out;
        alertaSobreposicao(w.entries, w.count, out);
        std::string want;
        for (int k = 0; k < c.alerts; ++k) {
            want += kAlert;
        }
        EXPECT_EQ(want, out.str()) << c.what;
    }
}

}  // namespace

namespace {

// Random command lines run on a world list, which a command takes over afresh each time, so that
// it always runs the gravity pass, and on one world kept from command to command, as the shell
// keeps it, so that it leaves the pass out while settled and keeps its lanes as it goes. They
// must leave the same rectangles and print the same texts.
TEST(Comando, LeavingOutPassesOverSettledWorldChangesNothing)
{
    // The seed is fixed, so a failing step comes up again at the same number in the next run.
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const char* verbs[] = {"create", "moveright", "moveleft", "merge", "mergePossivel", "nada"};
    List always;
    World kept;
    bool narrow = false;  // a strip of 12 columns, where rectangles stack high and hang
    for (int step = 0; step < 200000; ++step) {
        const char* verb = verbs[pick(0, 5)];
        // The ranges reach past what is valid on purpose: sizes of zero or less, and rectangles
        // over the plane's edge, bring refusals in among the commands that work. A move reads the
        // third number as its distance, so some moves go backwards, and the fourth is ignored.
        std::string line = std::string(verb) + " " + std::to_string(pick(0, narrow ? 11 : 79)) +
                           "," + std::to_string(pick(0, 24)) + "+" +
                           std::to_string(pick(-2, narrow ? 4 : 12)) + "," +
                           std::to_string(pick(0, narrow ? 6 : 12)) + "\n";
        if (pick(0, 60) == 0) {  // now and then an empty world
            // Both worlds are emptied in the same step, or they would no longer be comparable. The
            // choice of the strip holds until the next time they are emptied.
            always.clear();
            kept.clear();
            narrow = pick(0, 1) == 0;
        }
        std::vector<char> a(line.begin(), line.end() + 1);
        // Each run gets its own copy, as runComando takes a line it may write to.
        std::vector<char> b = a;
        std::ostringstream outAlways;
        std::ostringstream outKept;
        runComando(a.data(), always.entries, always.count, outAlways);
        runComando(b.data(), kept, outKept);
        // Asked after every command, so that a failure names the first step at which it no longer
        // holds, even when the texts and rectangles still agree.
        ASSERT_TRUE(kept.consistent()) << step;
        ASSERT_EQ(outAlways.str(), outKept.str()) << step << ": " << line;
        // Must stop the test on a difference, because the loop below reads both worlds up to
        // always.count.
        ASSERT_EQ(always.count, kept.count()) << step << ": " << line;
        for (int k = 0; k < always.count; ++k) {
            const Rectangle& r = *always.entries[k];
            const Rectangle& s = kept[k];
            ASSERT_TRUE(r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height)
                << step << ": " << line << " entry " << k;
        }
    }
}

}  // namespace

namespace {

// The world's lookups, which look at all rectangles at once, against their definitions written
// out entry by entry, on random worlds. Rectangles are not kept apart, so that points fall in
// several, and their columns come from a few values, so that many pairs can be merged at every
// distance in the list. Points lie just outside the plane and far outside it.
TEST(Comando, LookupsAtOnceAgreeWithEntryByEntry)
{
    std::mt19937 random(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 20000; ++round) {
        List w;
        const int count = pick(0, MAX_RECTANGLES);
        for (int k = 0; k < count; ++k) {
            // Half the time x is 0, 20, 40 or 60, and half the time the width is 20, which makes
            // equal columns common. The width is cut to fit below: x = 70 with a width of 20
            // becomes 10.
            const int x = pick(0, 1) == 0 ? pick(0, 3) * 20 : pick(0, 79);
            const int width = pick(0, 1) == 0 ? 20 : pick(1, 80 - x);
            const int y = pick(0, 24);
            w.add({x, y, std::min(width, 80 - x), pick(1, 25 - y)});
        }
        // One point in ten is within 4 of the greatest int, where a lookup that adds to the point
        // or subtracts from it carelessly would wrap.
        const int px =
            pick(0, 9) == 0 ? std::numeric_limits<int>::max() - pick(0, 4) : pick(-2, 82);
        const int py =
            pick(0, 9) == 0 ? std::numeric_limits<int>::max() - pick(0, 4) : pick(-2, 27);
        const int size = w.count;

        int closed = -1;
        int open = -1;
        // Going down the list, each match replaces the one before, so what is left is the lowest
        // index, the entry the lookups must return. closed counts the far edges in, as merge does,
        // and open leaves them out, as a move does.
        for (int k = size - 1; k >= 0; --k) {
            const Rectangle& r = *w.entries[k];
            const std::int64_t right = std::int64_t{r.x} + r.width;
            const std::int64_t top = std::int64_t{r.y} + r.height;
            if (r.x <= px && px <= right && r.y <= py && py <= top) {
                closed = k;
            }
            if (r.x <= px && px < right && r.y <= py && py < top) {
                open = k;
            }
        }
        const Rectangle* found = buscarRetanguloPorCoordenadas(w.entries, size, px, py);
        ASSERT_EQ(closed < 0 ? nullptr : w.entries[closed], found) << round;

        // A move by 0 columns finds the rectangle and keeps it where it is.
        const Rectangle* hit = open < 0 ? nullptr : w.entries[open];
        const int before = hit == nullptr ? 0 : hit->x;
        std::ostringstream moved;
        const bool didMove = moverRetangulo(w.entries, size, px, py, 0, 1, moved);
        ASSERT_EQ(hit != nullptr, didMove) << round;
        ASSERT_EQ(hit == nullptr ? "" : kRight, moved.str()) << round;
        if (hit != nullptr) {
            ASSERT_EQ(before, hit->x) << round;
        }

        // Counts each pair once, by i < j. Rows that just touch count, hence <= on both sides; the
        // test for a shared cell further down uses < instead, since a new rectangle may touch
        // another.
        int pairs = 0;
        for (int i = 0; i < size; ++i) {
            for (int j = i + 1; j < size; ++j) {
                const Rectangle& a = *w.entries[i];
                const Rectangle& b = *w.entries[j];
                pairs += a.x == b.x && a.width == b.width && a.y <= std::int64_t{b.y} + b.height &&
                         b.y <= std::int64_t{a.y} + a.height;
            }
        }
        std::ostringstream alerts;
        alertaSobreposicao(w.entries, size, alerts);
        std::string expected;
        for (int k = 0; k < pairs; ++k) {
            expected += kAlert;
        }
        ASSERT_EQ(expected, alerts.str()) << round;

        const int cx = pick(0, 79);
        const int cy = pick(0, 24);
        const int cw = pick(1, 80 - cx);
        const int ch = pick(1, 25 - cy);
        bool shares = false;
        for (int k = 0; k < size; ++k) {
            const Rectangle& r = *w.entries[k];
            shares = shares || (cx < std::int64_t{r.x} + r.width && r.x < cx + cw &&
                                cy < std::int64_t{r.y} + r.height && r.y < cy + ch);
        }
        // Comes last because a create runs the gravity pass and may add an entry, while the checks
        // above need the world as it was built. The size is drawn to fit the plane and to be at
        // least 1, so a bounds or size error cannot occur.
        const std::string created =
            w.run("create " + std::to_string(cx) + "," + std::to_string(cy) + "+" +
                  std::to_string(cw) + "," + std::to_string(ch));
        // The order of the choices is the order of the checks: an overlap is reported even when
        // the list is full. The comparison takes the first line printed, with its line end.
        ASSERT_EQ(shares                   ? kOverlap
                  : size == MAX_RECTANGLES ? kFull
                                           : kCreated,
                  created.substr(0, created.find('\n') + 1))
            << round;
    }
}

}  // namespace

namespace {

// The lines of a file of the sources, or none (and a failure) when it cannot be read.
std::vector<std::string> linesOf(const std::filesystem::path& path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesOf(const char* file)
{
    return linesOf(std::filesystem::path(RETANGULOS_SOURCE_DIR) / file);
}

// The lines of a page's section, from its heading to the next heading of the same kind.
std::vector<std::string> sectionOf(const std::vector<std::string>& page, const std::string& heading)
{
    const std::string kind = heading.substr(0, heading.find(' ') + 1);
    std::vector<std::string> section;
    bool inSection = false;
    for (const std::string& line : page) {
        if (line.starts_with(kind)) {
            inSection = line == heading;
        } else if (inSection) {
            section.push_back(line);
        }
    }
    EXPECT_FALSE(section.empty()) << "no section " << heading;
    return section;
}

// The forms of COMMANDS, each a keyword, a space and the form of its arguments.
std::set<std::string> commandForms()
{
    std::set<std::string> forms;
    for (const CommandForm& c : COMMANDS) {
        forms.insert(std::string(c.keyword) + " " + std::string(c.arguments));
    }
    return forms;
}

// The first cells of a Markdown table's rows that are a command's form in backquotes.
std::set<std::string> formsOfTable(const std::vector<std::string>& section)
{
    std::set<std::string> forms;
    for (const std::string& line : section) {
        if (line.starts_with("| `")) {
            forms.insert(line.substr(3, line.find('`', 3) - 3));
        }
    }
    return forms;
}

// The forms of a manual page's section, one .BI line each: `.BI "create " x , y + l , h`, its
// pieces joined, is "create x,y+l,h".
std::set<std::string> formsOfManual(const std::vector<std::string>& section)
{
    std::set<std::string> forms;
    for (const std::string& line : section) {
        if (!line.starts_with(".BI \"")) {
            continue;
        }
        std::string form;
        bool quoted = false;
        for (const char c : line.substr(4)) {
            if (c == '"') {
                quoted = !quoted;
            } else if (quoted || c != ' ') {
                form += c;
            }
        }
        forms.insert(form);
    }
    return forms;
}

// The forms a sentence lists as docs/input.md does: "`create ` shows `x,y+l,h`, `moveright `
// and `moveleft ` show `x,y+p`", each keyword in backquotes with its space, then the form its
// arguments show.
std::set<std::string> formsOfSentence(const std::string& sentence)
{
    std::set<std::string> forms;
    std::vector<std::string> keywords;
    for (std::size_t open = sentence.find('`'); open != std::string::npos;
         open = sentence.find('`', open + 1)) {
        const std::size_t close = sentence.find('`', open + 1);
        const std::string quoted = sentence.substr(open + 1, close - open - 1);
        open = close;
        if (quoted.ends_with(' ')) {
            keywords.push_back(quoted);
            continue;
        }
        for (const std::string& keyword : keywords) {
            forms.insert(keyword + quoted);
        }
        keywords.clear();
    }
    return forms;
}

// Fails for each form that one side lists and the other does not.
void expectTheForms(const std::set<std::string>& listed, const std::string& where)
{
    const std::set<std::string> forms = commandForms();
    for (const std::string& form : forms) {
        EXPECT_TRUE(listed.contains(form)) << where << " does not list " << form;
    }
    for (const std::string& form : listed) {
        EXPECT_TRUE(forms.contains(form)) << where << " lists " << form << ", no row of COMMANDS";
    }
}

// The keyword of each line of the transcripts' inputs, as the interpreter splits it.
std::set<std::string> keywordsOfTranscripts()
{
    std::set<std::string> keywords;
    const auto folder = std::filesystem::path(RETANGULOS_SOURCE_DIR) / "tests/sessions";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".in") {
            continue;
        }
        for (const std::string& text : linesOf(entry.path())) {
            std::vector<char> line(text.begin(), text.end());
            line.push_back('\0');
            char* args = nullptr;
            if (const char* keyword = splitComando(line.data(), &args); keyword && args) {
                keywords.insert(keyword);
            }
        }
    }
    return keywords;
}

// The pages that list the commands, the transcripts and this file's tables of cases name each
// command of COMMANDS, and the pages no other, so that a new row that misses one of them, or a
// row taken out and left in a page, fails here.
TEST(Comando, DocsTranscriptsAndCasesKnowTheSameCommands)
{
    expectTheForms(formsOfTable(sectionOf(linesOf("README.md"), "## The menu and the commands")),
                   "README.md's table of commands");
    const std::vector<std::string> plane = sectionOf(linesOf("docs/plane.md"), "## The commands");
    expectTheForms(formsOfTable(plane), "docs/plane.md's table of commands");
    expectTheForms(formsOfManual(sectionOf(linesOf("man/retangulos.1"), ".SH COMMANDS")),
                   "man/retangulos.1's COMMANDS");

    std::string shown;
    for (const std::string& line :
         sectionOf(linesOf("docs/input.md"), "## What the line shows as it is typed")) {
        shown += line + " ";
    }
    const std::size_t start = shown.find("the form `--help` shows: ");
    ASSERT_NE(std::string::npos, start) << "docs/input.md lists no forms after `--help` shows";
    expectTheForms(formsOfSentence(shown.substr(start, shown.find(". ", start) - start)),
                   "docs/input.md's list of the forms shown");

    // "Any keyword but the five": the number of the commands, in words.
    constexpr const char* kNumbers[] = {"none", "one",   "two",   "three", "four", "five",
                                        "six",  "seven", "eight", "nine",  "ten"};
    ASSERT_LT(std::size(COMMANDS), std::size(kNumbers)) << "write the number in docs/plane.md";
    std::string text;
    for (const std::string& line : plane) {
        text += line + " ";
    }
    EXPECT_NE(std::string::npos, text.find(std::string("Any keyword but the ") +
                                           kNumbers[std::size(COMMANDS)] + " prints"))
        << "docs/plane.md does not say: Any keyword but the " << kNumbers[std::size(COMMANDS)];

    const std::set<std::string> ran = keywordsOfTranscripts();
    std::string cases;
    for (const std::string& line : linesOf("tests/comando_test.cpp")) {
        cases += line + "\n";
    }
    for (const CommandForm& c : COMMANDS) {
        const std::string keyword(c.keyword);
        EXPECT_TRUE(ran.contains(keyword)) << "no transcript in tests/sessions runs " << keyword;
        EXPECT_NE(std::string::npos, cases.find("\"" + keyword + " "))
            << "tests/comando_test.cpp has no case of " << keyword;
    }
}

}  // namespace
