// completion: the command keywords that Tab at the batch prompt completes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Completion {
    std::string added;                         // what Tab inserts at the cursor
    std::vector<std::string_view> candidates;  // every keyword the word could still become
};

// Completes the line's first word, the cursor at its end (before is the line up to the cursor,
// after the rest, both UTF-8): a word that starts one keyword becomes it and a space, one that
// starts several their common part. No candidates when the cursor is not at the end of the first
// word, or no keyword starts with it.
Completion completeKeyword(std::span<const std::string_view> keywords, std::string_view before,
                           std::string_view after);
