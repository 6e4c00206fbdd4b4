#include "width.h"

#include <cwchar>

#include "utf8.h"

namespace {

// Where the letters of a line fall on a terminal of a given width, one letter after another.
class Layout {
public:
    explicit Layout(std::size_t columns) : columns_(columns) {}

    // Places c: control characters as ^X, a tab to the next stop, a wide letter that does not
    // fit at the row's end at the start of the next. Returns whether c went to the next row so.
    bool put(char32_t c)
    {
        if (c == U'\t') {
            const std::size_t stop = 8 - column_ % 8;
            return advance(stop < columns_ - column_ ? stop : columns_ - column_);
        }
        if (c < 0x20 || c == 0x7f) {
            advance(1);  // '^' and a letter, narrow both: neither is moved to the next row
            advance(1);
            return false;
        }
        const int width = wcwidth(static_cast<wchar_t>(c));
        return advance(width >= 0 ? static_cast<std::size_t>(width) : 1);
    }

    std::size_t row() const { return row_; }
    // The rows the letters placed take: a full last row does not start another.
    std::size_t rows() const { return row_ + (column_ > 0 || row_ == 0 ? 1 : 0); }

private:
    bool advance(std::size_t width)
    {
        const bool moved = column_ + width > columns_;
        if (moved) {
            ++row_;
            column_ = 0;
        }
        column_ += width;
        if (column_ >= columns_) {
            ++row_;
            column_ = 0;
        }
        return moved;
    }

    std::size_t columns_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

// The character at the front of text, which is not empty; a byte that is not UTF-8 is taken for
// U+FFFD, one column wide.
Utf8 front(std::string_view text)
{
    const Utf8 c = decodeUtf8(text, false);
    return c.code < 0 ? Utf8{0xfffd, c.length} : c;
}

void putAll(Layout& layout, std::string_view text)
{
    while (!text.empty()) {
        const Utf8 c = front(text);
        layout.put(static_cast<char32_t>(c.code));
        text.remove_prefix(c.length);
    }
}

}  // namespace

std::size_t cursorRow(std::string_view text, std::size_t columns)
{
    Layout layout(columns);
    putAll(layout, text);
    return layout.row();
}

std::size_t cursorRowRewrapped(std::string_view text, std::size_t drawnColumns, std::size_t columns)
{
    Layout drawn(drawnColumns);
    std::size_t rows = 0;  // the rows at the new width of the lines the editor ended
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size();) {
        const Utf8 c = front(text.substr(k));
        if (drawn.put(static_cast<char32_t>(c.code))) {
            Layout line(columns);
            putAll(line, text.substr(start, k - start));
            rows += line.rows();
            start = k;
        }
        k += c.length;
    }
    return rows + cursorRow(text.substr(start), columns);
}
