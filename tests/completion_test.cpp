/*
 * Checks completeKeyword against the program's own keywords, passing the line split at the cursor
 * and comparing the text to insert and the matching keywords. Table cases cover the word alone or
 * cut in two by the cursor; a separate test puts arguments after it. Cases share only the constant
 * keyword list.
 */
#include "completion.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "comando.h"

using namespace std::literals;

namespace {

// The program's own keywords, in the order Tab is given them.
constexpr const auto& kKeywords = COMMAND_KEYWORDS;

using Candidates = std::vector<std::string_view>;

TEST(Completion, CompletesTheFirstWord)
{
    struct Case {
        const char* before;
        const char* after;
        const char* added;
        // Compared as a vector, so the order of the matches counts too.
        Candidates candidates;
    };
    // A sole match is completed whole with a space; several gain only their common prefix: "mo"
    // gains "ve", while "merge" gains nothing, not even a space, since mergePossivel also matches.
    const Case cases[] = {
        {"cr", "", "eate ", {"create"sv}},
        {"c", "", "reate ", {"create"sv}},
        {"create", "", " ", {"create"sv}},
        {"mo", "", "ve", {"moveleft"sv, "moveright"sv}},
        {"m", "", "", {"merge"sv, "mergePossivel"sv, "moveleft"sv, "moveright"sv}},
        {"move", "", "", {"moveleft"sv, "moveright"sv}},
        {"movel", "", "eft ", {"moveleft"sv}},
        {"merg", "", "e", {"merge"sv, "mergePossivel"sv}},
        {"merge", "", "", {"merge"sv, "mergePossivel"sv}},
        {"mergeP", "", "ossivel ", {"mergePossivel"sv}},
        {"  cr", "", "eate ", {"create"sv}},
        {"", "", "", {"create"sv, "merge"sv, "mergePossivel"sv, "moveleft"sv, "moveright"sv}},
        // No keyword starts with the word, or the cursor is not at the end of the first word.
        {"x", "", "", {}},
        {"crx", "", "", {}},
        {"Cr", "", "", {}},
        {"create 1", "", "", {}},
        {"create ", "", "", {}},
        {"cr", "eate", "", {}},
        {"c", "r", "", {}},
    };
    for (const Case& c : cases) {
        const Completion got = completeKeyword(kKeywords, c.before, c.after);
        EXPECT_EQ(c.added, got.added)
            << "before \"" << c.before << "\" after \"" << c.after << "\"";
        EXPECT_EQ(c.candidates, got.candidates)
            << "before \"" << c.before << "\" after \"" << c.after << "\"";
    }
}

TEST(Completion, CompletesAWordWithTheRestOfTheLineAfterIt)
{
    const Completion got = completeKeyword(kKeywords, "cr", " 1,2+3,4");
    EXPECT_EQ(Candidates{"create"sv}, got.candidates);
    // Only the letters are pinned down, leaving open whether a space is added before the one
    // already there.
    EXPECT_TRUE(got.added.starts_with("eate")) << got.added;
}

}  // namespace
