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
        const wchar_t* before;
        const wchar_t* after;
        const wchar_t* added;
        Candidates candidates;
    };
    const Case cases[] = {
        {L"cr", L"", L"eate ", {"create"sv}},
        {L"c", L"", L"reate ", {"create"sv}},
        {L"create", L"", L" ", {"create"sv}},
        {L"mo", L"", L"ve", {"moveleft"sv, "moveright"sv}},
        {L"m", L"", L"", {"merge"sv, "mergePossivel"sv, "moveleft"sv, "moveright"sv}},
        {L"move", L"", L"", {"moveleft"sv, "moveright"sv}},
        {L"movel", L"", L"eft ", {"moveleft"sv}},
        {L"merg", L"", L"e", {"merge"sv, "mergePossivel"sv}},
        {L"merge", L"", L"", {"merge"sv, "mergePossivel"sv}},
        {L"mergeP", L"", L"ossivel ", {"mergePossivel"sv}},
        {L"  cr", L"", L"eate ", {"create"sv}},
        {L"", L"", L"", {"create"sv, "merge"sv, "mergePossivel"sv, "moveleft"sv, "moveright"sv}},
        // No keyword starts with the word, or the cursor is not at the end of the first word.
        {L"x", L"", L"", {}},
        {L"crx", L"", L"", {}},
        {L"Cr", L"", L"", {}},
        {L"create 1", L"", L"", {}},
        {L"create ", L"", L"", {}},
        {L"cr", L"eate", L"", {}},
        {L"c", L"r", L"", {}},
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
    const Completion got = completeKeyword(kKeywords, L"cr", L" 1,2+3,4");
    EXPECT_EQ(Candidates{"create"sv}, got.candidates);
    EXPECT_TRUE(got.added.starts_with(L"eate")) << got.added;
}

}  // namespace
