// display: the prompt and the line drawn on a terminal, with what is shown beside the typed text,
// each redraw one write (a line of more than 64 KiB in pieces), the rows drawn known so that none
// is left behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TerminalOutput;

// How the text shown beside the typed text looks: faint and grey, and marked text underlined in
// red; faint, and marked text underlined, without colour (NO_COLOR); or not shown at all.
enum class Shade { colour, plain, none };

// What a redraw shows: the prompt, the typed text with the cursor at a byte of it, and beside the
// text a hint drawn faint after it (not part of the line, cut at the row's end) and a mark on the
// typed text from the byte markFrom to its end. All text is UTF-8; cursor and markFrom fall
// between letters.
struct Frame {
    std::string_view prompt;
    std::string_view text;
    std::size_t cursor = 0;
    std::string_view hint;
    std::size_t markFrom = std::string_view::npos;
    Shade shade = Shade::colour;
};

// Draws frames on the terminal written through fd, which is taken to wrap at the end of each row
// and to wrap its lines again when it is resized (as tmux and most emulators do). The few sequences
// used (carriage return, cursor up, down, left and right, erase below, the SGR attributes) are
// every terminal's since the VT100.
class Display {
public:
    explicit Display(int fd) : fd_(fd) {}
    // Draws into out instead, which its owner writes.
    explicit Display(TerminalOutput& out) : output_(&out) {}

    // Draws frame for a terminal of the given width, replacing what was drawn before: only from the
    // first cell that differs, or from the line's start when the width changed (the rows the
    // terminal rewrapped the line into are found and cleared). screenRow, when it is known (from
    // 1; 0 when not), is the row of the screen the cursor is on after the terminal rewrapped the
    // line: rows of the line that the terminal pushed above the screen's top are then left as
    // they are, and the line goes on from them. screenRows, when it is known (0 when not), is the
    // screen's height: the rows of a line taller than the screen that scrolled above its top are
    // then left as they are too (a change in them is drawn from the screen's top row on), the
    // cursor on a letter in them is put at the start of the screen's top row, and a line that
    // shrinks to fit the screen while its start is above the top is drawn anew from the top row.
    void draw(const Frame& frame, int columns, std::size_t screenRow = 0,
              std::size_t screenRows = 0);

    // Asks the terminal where the cursor is: it answers on its input (ESC [ row ; column R).
    void askCursorPlace() const;

    // Forgets what was drawn: the next frame is drawn from the start of the row the cursor is on
    // (after the shell's words at a stop, or a fresh line).
    void forget();

    // Clears the screen: the next frame is drawn at its top.
    void clearScreen();

    // Writes text (lines ended by '\n') below what was drawn; the next frame is drawn below it.
    void showBelow(std::string_view text);

    // Puts the cursor after the text drawn, then writes marker, then, when newline, ends the row:
    // the line is done and the next output starts below it. Nothing drawn stays to be replaced.
    void finish(std::string_view marker, bool newline);

    // The width the last frame was drawn for, or 0 when nothing is drawn.
    std::size_t drawnColumns() const { return columns_; }

    // The rows above the cursor that the drawing takes, once a terminal that rewraps its lines has
    // rewrapped them to the given width.
    std::size_t rowsAboveRewrapped(std::size_t columns) const;

private:
    void moveTo(std::string& out, std::size_t row, std::size_t column);
    void reached();
    void send(const std::string& bytes) const;

    int fd_ = -1;
    TerminalOutput* output_ = nullptr;
    // What was drawn, kept as its text so that a long line costs little more than its bytes: the
    // cells are laid out again from it when they are needed.
    std::string drawnPrompt_;
    std::string drawnText_;
    std::string drawnHint_;  // empty when no hint was drawn
    std::size_t drawnMarkFrom_ = std::string_view::npos;
    std::size_t drawnCells_ = 0;  // the prompt's, the text's and the hint's cells drawn
    std::size_t textCells_ = 0;   // the prompt's and the text's cells of those
    std::size_t endRow_ = 0;      // where the text drawn ends
    std::size_t endColumn_ = 0;
    std::size_t row_ = 0;  // the cursor, from the first row drawn
    std::size_t column_ = 0;
    std::size_t cursorCell_ = 0;  // the cell the cursor is on (textCells_ at the end)
    std::size_t columns_ = 0;
    std::size_t hidden_ = 0;      // the line's first rows, above the screen's top
    std::size_t screenRows_ = 0;  // the screen's height, 0 when not known
    std::ptrdiff_t top_ = 0;      // the screen's row of the line's first, at most (screenRows_)
    bool fresh_ = true;           // nothing drawn since forget(): start at the row's start
    bool atTop_ = false;          // the line starts at the screen's top corner
};
