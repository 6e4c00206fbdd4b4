#include "hints.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "comando.h"
#include "letters.h"
#include "text.h"
#include "utf8.h"

namespace {

using namespace std::string_view_literals;

// The line the batch will store for text: what readLine takes as one line (at most
// COMMAND_SIZE-1 bytes, up to and including a newline), up to its first NUL, where a stored
// line ends. closed says that the text goes on past it, so that nothing typed at the end can
// change the command any more; cut is then where the text stops being this command's.
struct StoredLine {
    std::string_view line;
    bool closed = false;
    std::size_t cut = 0;
};

StoredLine storedLine(std::string_view text)
{
    constexpr auto kLimit = static_cast<std::size_t>(COMMAND_SIZE - 1);
    StoredLine stored{text.substr(0, kLimit), false, 0};
    const std::size_t end = stored.line.find_first_of("\0\n"sv);
    if (end != std::string_view::npos) {
        // A newline belongs to its line (where the keyword reads it as a letter, the arguments
        // as white space); the marks begin on it.
        stored.line = stored.line.substr(0, end + (stored.line[end] == '\n'));
        stored.closed = true;
        stored.cut = end;
    } else if (text.size() > kLimit) {
        stored.closed = true;
        stored.cut = kLimit;
    }
    return stored;
}

const CommandForm* commandOf(std::string_view keyword)
{
    const auto* found =
        std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                     [keyword](const CommandForm& c) { return c.keyword == keyword; });
    return found != std::end(COMMANDS) ? found : nullptr;
}

// A form is its fields' names parted by separators, the characters that are neither letters nor
// digits ("x1,y1+x2,y2"), as the commands read their arguments with scanArguments.
bool isSeparator(char c)
{
    return digitValue(c) > 9 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// Walks the arguments as scanArguments reads them, field by field: scanInt's white space, one
// sign and the digits, the number kept exactly so that the digit that takes it past 32 bits is
// found, then the separator, which must be the very next character. The form's rest is named
// from the first field that has no digit yet.
FormHint argumentsHint(const StoredLine& stored, std::size_t p, std::string_view form)
{
    const std::string_view line = stored.line;
    const std::size_t n = line.size();
    const auto unfinished = [&stored](std::string_view rest) {
        return stored.closed ? FormHint{{}, stored.cut} : FormHint{rest, kNoMark};
    };
    for (std::size_t field = 0;;) {
        while (p < n && isFormatSpace(line[p])) {
            ++p;
        }
        const bool negative = p < n && line[p] == '-';
        if (p < n && (negative || line[p] == '+')) {
            ++p;
        }
        if (p == n) {
            return unfinished(form.substr(field));
        }
        if (digitValue(line[p]) > 9) {
            return {{}, p};
        }
        const std::uint64_t limit = std::uint64_t{std::numeric_limits<int>::max()} + negative;
        std::uint64_t magnitude = 0;
        for (; p < n && digitValue(line[p]) <= 9; ++p) {
            magnitude = magnitude * 10 + digitValue(line[p]);
            if (magnitude > limit) {
                return {{}, p};
            }
        }
        const auto* separator = std::find_if(form.begin() + field, form.end(), isSeparator);
        if (separator == form.end()) {
            return {};  // what follows the last field is not read
        }
        const auto at = static_cast<std::size_t>(separator - form.begin());
        if (p == n) {
            return unfinished(form.substr(at));
        }
        if (line[p] != *separator) {
            return {{}, p};
        }
        ++p;
        field = at + 1;
    }
}

}  // namespace

// The keyword is split off as splitComando splits it: the spaces before it skipped, and only a
// space ends it (a tab or a newline is a letter of it).
FormHint formHint(std::string_view text)
{
    const StoredLine stored = storedLine(text);
    const std::string_view line = stored.line;
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    if (start == line.size()) {
        return {};  // an empty command is not refused as a form is
    }
    const std::size_t space = line.find(' ', start);
    const std::string_view keyword = line.substr(start, space - start);
    const CommandForm* command = commandOf(keyword);
    if (space == std::string_view::npos) {
        if (!stored.closed) {
            return {};  // the keyword is still being typed
        }
        return {{}, command != nullptr ? stored.cut : start};
    }
    if (command == nullptr) {
        return {{}, start};
    }
    return argumentsHint(stored, space + 1, command->arguments);
}

std::string_view suggestion(std::span<const std::string> entries, std::string_view typed)
{
    if (typed.empty()) {
        return {};
    }
    // An entry that goes on from an "e" typed to an "é" does not begin with the letters typed, and
    // its rest, drawn apart, would show a mark on a space.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->size() > typed.size() && std::string_view(*entry).starts_with(typed) &&
            !continuesLetter(*entry, typed.size())) {
            return std::string_view(*entry).substr(typed.size());
        }
    }
    return {};
}

LineHints lineHints(std::string_view text, std::size_t cursor, Prompt prompt,
                    std::span<const std::string> history)
{
    LineHints hints;
    FormHint form;
    if (prompt == Prompt::batch) {
        form = formHint(text);
        hints.mark = form.mark;
    }
    if (cursor == text.size()) {
        hints.faint = suggestion(history, text);
        hints.suggested = !hints.faint.empty();
        if (!hints.suggested) {
            hints.faint = form.rest;
        }
    }
    return hints;
}

bool takeSuggestion(EditedLine& line, std::string_view suggested, Key key)
{
    const bool whole = key == Key::right || key == Key::end;
    if (suggested.empty() || line.cursor != line.text.size() || !(whole || key == Key::wordRight)) {
        return false;
    }
    line.text += suggested;
    if (whole) {
        line.cursor = line.text.size();
        return true;
    }
    editLine(line, Key::wordRight);
    line.text.resize(line.cursor);
    return true;
}
