#include "width.h"

#include <cwchar>

namespace {

// Where the letters of a line fall on a terminal of a given width, one letter after another.
class Layout {
public:
    explicit Layout(std::size_t columns) : columns_(columns) {}

    // Places c: control characters as ^X, a tab to the next stop, a wide letter that does not
    // fit at the row's end at the start of the next. Returns whether c went to the next row so.
    bool put(wchar_t c)
    {
        if (c == L'\t') {
            const std::size_t stop = 8 - column_ % 8;
            return advance(stop < columns_ - column_ ? stop : columns_ - column_);
        }
        if (c < 0x20 || c == 0x7f) {
            advance(1);  // '^' and a letter, narrow both: neither is moved to the next row
            advance(1);
            return false;
        }
        const int width = wcwidth(c);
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

}  // namespace

std::size_t cursorRow(std::wstring_view text, std::size_t columns)
{
    Layout layout(columns);
    for (const wchar_t c : text) {
        layout.put(c);
    }
    return layout.row();
}

std::size_t cursorRowRewrapped(std::wstring_view text, std::size_t drawnColumns,
                               std::size_t columns)
{
    Layout drawn(drawnColumns);
    std::size_t rows = 0;  // the rows at the new width of the lines the editor ended
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (drawn.put(text[k])) {
            Layout line(columns);
            for (const wchar_t c : text.substr(start, k - start)) {
                line.put(c);
            }
            rows += line.rows();
            start = k;
        }
    }
    return rows + cursorRow(text.substr(start), columns);
}
