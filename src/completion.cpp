#include "completion.h"

#include <algorithm>

namespace {

bool startsWith(std::string_view keyword, std::wstring_view word)
{
    return keyword.size() >= word.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(), [](wchar_t w, char k) {
               const wchar_t keywordLetter = static_cast<unsigned char>(k);
               return w == keywordLetter;
           });
}

}  // namespace

Completion completeKeyword(std::span<const std::string_view> keywords, std::wstring_view before,
                           std::wstring_view after)
{
    Completion completion;
    const std::size_t start = std::min(before.find_first_not_of(L' '), before.size());
    const std::wstring_view word = before.substr(start);
    if (word.find(L' ') != std::wstring_view::npos || (!after.empty() && after[0] != L' ')) {
        return completion;
    }
    std::string_view common;
    for (const std::string_view keyword : keywords) {
        if (!startsWith(keyword, word)) {
            continue;
        }
        if (completion.candidates.empty()) {
            common = keyword;
        } else {
            const auto differ =
                std::mismatch(common.begin(), common.end(), keyword.begin(), keyword.end());
            common = common.substr(0, static_cast<std::size_t>(differ.first - common.begin()));
        }
        completion.candidates.push_back(keyword);
    }
    if (completion.candidates.empty()) {
        return completion;
    }
    completion.added.assign(common.begin() + static_cast<std::ptrdiff_t>(word.size()),
                            common.end());
    if (completion.candidates.size() == 1) {
        completion.added += L' ';
    }
    return completion;
}
