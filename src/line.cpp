#include "line.h"

#include <algorithm>

namespace {

// Letters, digits and every character past ASCII make words; punctuation and white space part
// them.
bool inWord(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c >= 0x80;
}

bool blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

constexpr wchar_t kZeroWidthJoiner = 0x200d;

// Whether the character at text[at] belongs to the letter before it: a combining mark, or the
// character after a zero-width joiner (the parts of an emoji written as one).
bool joinedAt(const std::wstring& text, std::size_t at)
{
    return joinsPreviousLetter(text[at]) || (at > 0 && text[at - 1] == kZeroWidthJoiner);
}

std::size_t previousLetter(const std::wstring& text, std::size_t at)
{
    while (at > 0) {
        --at;
        if (!joinedAt(text, at)) {
            break;
        }
    }
    return at;
}

std::size_t nextLetter(const std::wstring& text, std::size_t at)
{
    if (at < text.size()) {
        ++at;
    }
    while (at < text.size() && joinedAt(text, at)) {
        ++at;
    }
    return at;
}

// The word moves go by whole letters, each taken for its first character, so that a combining
// mark after punctuation or white space goes with it and the cursor never stops inside a letter.
template <typename Skipped>
std::size_t backOver(const std::wstring& text, std::size_t at, Skipped skipped)
{
    while (at > 0) {
        const std::size_t start = previousLetter(text, at);
        if (!skipped(text[start])) {
            break;
        }
        at = start;
    }
    return at;
}

template <typename Skipped>
std::size_t forwardOver(const std::wstring& text, std::size_t at, Skipped skipped)
{
    while (at < text.size() && skipped(text[at])) {
        at = nextLetter(text, at);
    }
    return at;
}

std::size_t wordStart(const std::wstring& text, std::size_t at)
{
    at = backOver(text, at, [](wchar_t c) { return !inWord(c); });
    return backOver(text, at, inWord);
}

std::size_t wordEnd(const std::wstring& text, std::size_t at)
{
    at = forwardOver(text, at, [](wchar_t c) { return !inWord(c); });
    return forwardOver(text, at, inWord);
}

std::size_t blankWordStart(const std::wstring& text, std::size_t at)
{
    at = backOver(text, at, blank);
    return backOver(text, at, [](wchar_t c) { return !blank(c); });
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
    const std::wstring& text = line.text;
    std::size_t middle = line.cursor;
    if (middle == text.size()) {
        middle = previousLetter(text, middle);
    }
    const std::size_t start = previousLetter(text, middle);
    const std::size_t end = nextLetter(text, middle);
    if (start == middle || middle == end) {
        return;
    }
    const std::wstring swapped =
        text.substr(middle, end - middle) + text.substr(start, middle - start);
    line.text.replace(start, end - start, swapped);
    line.cursor = end;
}

}  // namespace

// The combining marks of Latin, Greek and Cyrillic text and the symbols', and the joiners,
// variation selectors and skin tones that also belong to the character before them.
bool joinsPreviousLetter(wchar_t c)
{
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) ||
           (c >= 0x1dc0 && c <= 0x1dff) || (c >= 0x20d0 && c <= 0x20ff) ||
           (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f) || c == 0x200d ||
           (c >= 0x1f3fb && c <= 0x1f3ff);
}

bool editLine(EditedLine& line, Key key)
{
    const std::wstring& text = line.text;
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

void insertText(EditedLine& line, std::wstring_view text)
{
    line.text.insert(line.cursor, text);
    line.cursor += text.size();
    // What followed may now belong to the inserted text's last letter (a letter typed before a
    // combining mark, text that ends in a zero-width joiner): the cursor goes past it.
    while (line.cursor < line.text.size() && joinedAt(line.text, line.cursor)) {
        ++line.cursor;
    }
}

void LineHistory::add(const std::wstring& line)
{
    if (!line.empty()) {
        if (entries_.size() == kKept) {
            entries_.erase(entries_.begin());
        }
        entries_.push_back(line);
    }
    restart();
}

void LineHistory::restart()
{
    shown_ = entries_.size();
    typed_.clear();
}

bool LineHistory::back(std::wstring& line)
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

bool LineHistory::forward(std::wstring& line)
{
    if (shown_ >= entries_.size()) {
        return false;
    }
    ++shown_;
    line = shown_ == entries_.size() ? typed_ : entries_[shown_];
    return true;
}
