#include "comando.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A world the test owns, and a helper that runs one line and returns what it printed.
struct World {
    ~World() { freeAllRectangles(entries, count); }

    std::string run(const std::string& text)
    {
        char line[COMMAND_SIZE] = {};
        std::strncpy(line, text.c_str(), COMMAND_SIZE - 1);
        std::ostringstream out;
        runComando(line, entries, count, out);
        return out.str();
    }

    void add(Rectangle r) { entries[count++] = createRectangle(r.x, r.y, r.width, r.height); }

    Rectangle* entries[MAX_RECTANGLES] = {};
    int count = 0;
};

const std::string kCreated = "Retângulo criado com sucesso.\n";
const std::string kFormat = "Erro: Formato de comando 'create' inválido. Use: create x,y+l,h\n";
const std::string kOutside =
    "Erro: Retângulo fora dos limites do plano. Verifique as coordenadas e dimensões.\n";
const std::string kSize = "Erro: Largura e altura devem ser maiores que zero.\n";
const std::string kOverlap = "Erro: Já existe um retângulo nessas coordenadas.\n";
const std::string kFull = "Erro: Limite de 10 retângulos atingido.\n";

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
        std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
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

TEST(Comando, ScansNumbersAsFormattedInputDoes)
{
    struct Case {
        const char* text;
        bool ok;
        int a, b;
    } cases[] = {
        {"1,2", true, 1, 2},
        {"2147483647,-2147483648", true, 2147483647, -2147483648},
        {"2147483648,0", false, 0, 0},
        {"0,-2147483649", false, 0, 0},
        {"99999999999999999999999,1", false, 0, 0},
        {"0000000000005,+7", true, 5, 7},
        {" \t\n5,\v\f\r6 trailing text", true, 5, 6},
        {"5 ,6", false, 0, 0},
        {"5,", false, 0, 0},
        {"+,1", false, 0, 0},
        {"-,1", false, 0, 0},
        {"a,1", false, 0, 0},
        {"5;6", false, 0, 0},
        {"", false, 0, 0},
        {"1,2\xff", true, 1, 2},
    };
    for (const Case& c : cases) {
        int values[2] = {0, 0};
        EXPECT_EQ(c.ok, scanArguments(c.text, "%d,%d", values)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.a, values[0]) << c.text;
            EXPECT_EQ(c.b, values[1]) << c.text;
        }
    }
}

TEST(Comando, BoundsAreExactWithoutWrapAround)
{
    EXPECT_TRUE(estaDentroDosLimites(0, 0, 80, 25));
    EXPECT_FALSE(estaDentroDosLimites(75, 0, 6, 1));
    EXPECT_FALSE(estaDentroDosLimites(0, 24, 1, 2));
    EXPECT_FALSE(estaDentroDosLimites(-1, 0, 2, 2));
    EXPECT_FALSE(estaDentroDosLimites(0, -1, 2, 2));
    EXPECT_FALSE(estaDentroDosLimites(2147483647, 0, 2147483647, 1));
    EXPECT_FALSE(estaDentroDosLimites(0, 0, 1, 2147483647));
    EXPECT_TRUE(estaDentroDosLimites(79, 24, 1, 1));
}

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
        World w;
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
        EXPECT_EQ(c.want == kCreated ? 1 : 0, w.count) << c.line;
    }
}

TEST(Create, OverlapAtTypedPlaceButTouchingIsFine)
{
    World w;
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
    World w;
    w.add({0, 10, 4, 2});
    w.add({0, 5, 4, 2});
    gravityPass(w.entries, w.count);
    ASSERT_EQ(7, w.entries[0]->y);
    EXPECT_EQ(kCreated, w.run("create 2,3+4,1\n"));
    EXPECT_EQ(4, w.entries[0]->y);
    EXPECT_EQ(0, w.entries[1]->y);
    EXPECT_EQ(2, w.entries[2]->y);
}

TEST(Create, FullWorldRefusedAfterOtherChecks)
{
    World w;
    for (int k = 0; k < MAX_RECTANGLES; ++k) {
        ASSERT_EQ(kCreated, w.run("create " + std::to_string(k * 8) + ",0+2,2\n"));
    }
    EXPECT_EQ(kOverlap, w.run("create 0,0+2,2\n"));
    EXPECT_EQ(kFull, w.run("create 4,0+2,2\n"));
    EXPECT_EQ(MAX_RECTANGLES, w.count);
}

TEST(Create, RejectedCommandStillRunsGravity)
{
    World w;
    w.add({0, 10, 4, 2});
    w.add({0, 5, 4, 2});
    EXPECT_EQ(kFormat, w.run("create 1\n"));  // entry 1 falls, entry 0 stays on its old top
    ASSERT_EQ(7, w.entries[0]->y);
    EXPECT_EQ(kFormat, w.run("create 1\n"));
    EXPECT_EQ(2, w.entries[0]->y);
}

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
        World w;
        EXPECT_EQ(c.want, w.run(c.line)) << c.line;
    }
}

TEST(Comando, EmptyLineRunsNoGravity)
{
    World w;
    w.add({0, 9, 2, 2});
    w.run("  ");
    EXPECT_EQ(9, w.entries[0]->y);
    w.run("nada\n");
    EXPECT_EQ(0, w.entries[0]->y);
}

}  // namespace
