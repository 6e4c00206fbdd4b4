/*
 * Narrows the keyword list in one pass to those starting with the typed word, shrinking their
 * shared prefix along the way.
 */
#include "completion.h"

#include <algorithm>

Completion completeKeyword(std::span<const std::string_view> keywords, std::string_view before,
                           std::string_view after)
{
    Completion completion;
    // On a blank line the search gives npos; the minimum keeps substr in range, and the empty word
    // matches every keyword.
    const std::size_t start = std::min(before.find_first_not_of(' '), before.size());
    const std::string_view word = before.substr(start);
    if (word.find(' ') != std::string_view::npos || (!after.empty() && after[0] != ' ')) {
        return completion;
    }
    std::string_view common;
    for (const std::string_view keyword : keywords) {
        if (!keyword.starts_with(word)) {
            continue;
        }
        if (completion.candidates.empty()) {
            common = keyword;
        } else {
            const auto differ =
                std::mismatch(common.begin(), common.end(), keyword.begin(), keyword.end());
            // "move" then "mode" leaves "mo". Every candidate starts with word, so common never
            // gets shorter than it and the offset below stays valid.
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
        completion.added += ' ';
    }
    return completion;
}
