#include "line.h"

#include <string_view>
#include <utility>

#include "letters.h"
#include "utf8.h"

namespace {

// Letters, digits and every character past ASCII make words; punctuation and white space part
// them.
bool inWord(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           c >= 0x80;
}

bool blank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

// The line holds UTF-8 as the reader gave it; a byte that is not UTF-8 (none should come) is a
// character of its own, taken for U+FFFD.
Utf8 characterAt(std::string_view text, std::size_t at)
{
    const Utf8 c = decodeUtf8(text.substr(at), false);
    return c.code < 0 ? Utf8{0xfffd, c.length} : c;
}

char32_t codeAt(std::string_view text, std::size_t at)
{
    return static_cast<char32_t>(characterAt(text, at).code);
}

// The word moves go by whole letters, each taken for its first character, so that a combining
// mark after punctuation or white space goes with it and the cursor never stops inside a letter.
template <typename Skipped>
std::size_t backOver(std::string_view text, std::size_t at, Skipped skipped)
{
    while (at > 0) {
        const std::size_t start = previousLetter(text, at);
        if (!skipped(codeAt(text, start))) {
            break;
        }
        at = start;
    }
    return at;
}

template <typename Skipped>
std::size_t forwardOver(std::string_view text, std::size_t at, Skipped skipped)
{
    while (at < text.size() && skipped(codeAt(text, at))) {
        at = nextLetter(text, at);
    }
    return at;
}

std::size_t wordStart(std::string_view text, std::size_t at)
{
    at = backOver(text, at, [](char32_t c) { return !inWord(c); });
    return backOver(text, at, inWord);
}

std::size_t wordEnd(std::string_view text, std::size_t at)
{
    at = forwardOver(text, at, [](char32_t c) { return !inWord(c); });
    return forwardOver(text, at, inWord);
}

std::size_t blankWordStart(std::string_view text, std::size_t at)
{
    at = backOver(text, at, blank);
    return backOver(text, at, [](char32_t c) { return !blank(c); });
}

void erase(EditedLine& line, std::size_t from, std::size_t to)
{
    line.text.erase(from, to - from);
    line.cursor = from;
}

// A cut of nothing keeps the text cut before.
void cut(EditedLine& line, std::size_t from, std::size_t to)
{
    if (from < to) {
        line.cut = line.text.substr(from, to - from);
        erase(line, from, to);
    }
}

// Swaps the letter before the cursor with the one under it, or at the end of the line the last
// two, and leaves the cursor after both.
void transpose(EditedLine& line)
{
    const std::string& text = line.text;
    std::size_t middle = line.cursor;
    if (middle == text.size()) {
        middle = previousLetter(text, middle);
    }
    const std::size_t start = previousLetter(text, middle);
    const std::size_t end = nextLetter(text, middle);
    if (start == middle || middle == end) {
        return;
    }
    const std::string swapped =
        text.substr(middle, end - middle).append(text, start, middle - start);
    line.text.replace(start, end - start, swapped);
    line.cursor = end;
}

// What followed inserted text may now belong to its last letter (a letter typed before a combining
// mark, text that ends in a zero-width joiner): the cursor goes past it.
void passJoined(EditedLine& line)
{
    while (line.cursor < line.text.size() && continuesLetter(line.text, line.cursor)) {
        line.cursor += characterAt(line.text, line.cursor).length;
    }
}

}  // namespace

bool editLine(EditedLine& line, Key key)
{
    std::string_view text = line.text;
    const std::size_t at = line.cursor;
    switch (key) {
        case Key::left:
            line.cursor = previousLetter(text, at);
            return true;
        case Key::right:
            line.cursor = nextLetter(text, at);
            return true;
        case Key::home:
            line.cursor = 0;
            return true;
        case Key::end:
            line.cursor = text.size();
            return true;
        case Key::wordLeft:
            line.cursor = wordStart(text, at);
            return true;
        case Key::wordRight:
            line.cursor = wordEnd(text, at);
            return true;
        case Key::backspace:
            erase(line, previousLetter(text, at), at);
            return true;
        case Key::deleteNext:
            erase(line, at, nextLetter(text, at));
            return true;
        case Key::killToEnd:
            cut(line, at, text.size());
            return true;
        case Key::killToStart:
            cut(line, 0, at);
            return true;
        case Key::killBlankWord:
            cut(line, blankWordStart(text, at), at);
            return true;
        case Key::killWordBefore:
            cut(line, wordStart(text, at), at);
            return true;
        case Key::killWordAfter:
            cut(line, at, wordEnd(text, at));
            return true;
        case Key::yank:
            insertText(line, line.cut);
            return true;
        case Key::transpose:
            transpose(line);
            return true;
        default:
            return false;
    }
}

void insertText(EditedLine& line, std::string_view text)
{
    line.text.insert(line.cursor, text);
    line.cursor += text.size();
    passJoined(line);
}

void takeText(EditedLine& line, std::string&& text)
{
    if (!line.text.empty()) {
        insertText(line, text);
        return;
    }
    line.text = std::move(text);
    line.cursor = line.text.size();
}

void LineHistory::add(std::string line)
{
    if (!line.empty()) {
        if (entries_.size() == kKept) {
            entries_.erase(entries_.begin());
        }
        entries_.push_back(std::move(line));
    }
    restart();
}

void LineHistory::restart()
{
    shown_ = entries_.size();
    typed_.clear();
}

bool LineHistory::back(std::string& line)
{
    if (shown_ == 0) {
        return false;
    }
    if (shown_ == entries_.size()) {
        typed_ = line;
    }
    line = entries_[--shown_];
    return true;
}

bool LineHistory::forward(std::string& line)
{
    if (shown_ >= entries_.size()) {
        return false;
    }
    ++shown_;
    line = shown_ == entries_.size() ? typed_ : entries_[shown_];
    return true;
}
