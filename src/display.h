// display: the prompt and the line drawn on a terminal, with what is shown beside the typed text,
// each redraw one write (a line of more than 64 KiB in pieces), the rows drawn known so that none
// is left behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"

class TerminalOutput;

// How the text shown beside the typed text looks: faint and grey, and marked text underlined in
// red; faint, and marked text underlined, without colour (NO_COLOR); or not shown at all.
enum class Shade { colour, plain, none };

// What a redraw shows: the prompt, the typed text with the cursor at a byte of it, and beside the
// text a hint drawn faint after it (not part of the line, cut at the row's end) and a mark on the
// typed text from the byte markFrom to its end. All text is UTF-8; the cursor falls between
// letters, and markFrom between characters: a mark that begins inside a letter (on a combining
// mark) draws the marked part on a space of its own.
struct Frame {
    std::string_view prompt;
    std::string_view text;
    std::size_t cursor = 0;
    std::string_view hint;
    std::size_t markFrom = std::string_view::npos;
    Shade shade = Shade::colour;
};

// What the terminal answered, after a resize, to the query of the cursor's place: its row and
// column, from 1, or 0 for what is not known (the answer did not come in time).
struct CursorPlace {
    std::size_t row = 0;
    std::size_t column = 0;
};

// Draws frames on the terminal written through fd, which is taken to wrap at the end of each row.
// A resize may wrap the line's rows again to the new width (as tmux and VTE do) or leave them as
// they were (as xterm does): the cursor's place, when the terminal tells it, says which. The few
// sequences used (carriage return, cursor up, down, left and right, erase below, the SGR
// attributes) are every terminal's since the VT100.
class Display {
public:
    explicit Display(int fd) : fd_(fd) {}
    // Draws into out instead, which its owner writes.
    explicit Display(TerminalOutput& out) : output_(&out) {}

    // Draws frame for a terminal of the given width, replacing what was drawn before: only from the
    // first cell that differs, or, when the width changed, the whole line again from its first row
    // still on the screen, found from the cursor's place when it is known (told for the first frame
    // after forget(), it gives the screen's row the line starts on). No row above the line
    // is erased. screenRows, when it is known (0 when not), is the screen's height: a line taller
    // than the screen fills it with the rows around the cursor, its first rows while the cursor is
    // on one of them, and those that scrolled above the top are left in the terminal's history; a
    // line that shrinks to fit the screen while its start is above the top is drawn anew from the
    // top row.
    void draw(const Frame& frame, int columns, CursorPlace place = {}, std::size_t screenRows = 0);

    // Asks the terminal the size of its text area and where the cursor is: it answers on its input
    // (ESC [ 8 ; a ; b t, where it knows how, and ESC [ row ; column R), and then to the query of
    // its attributes (ESC [ ? ... c), which marks the end of these answers.
    void askCursorPlace() const;

    // A fresh line drawn where no place was told is taken to start as low as the screen allows:
    // where that is so, asks the cursor's place (as askCursorPlace) after the frame drawn, and
    // gives true. The answer, given to startAnswered however late it comes, tells the row the line
    // starts on, unless a resize, a new line or a clear came before it.
    bool askStart();
    void startAnswered(CursorPlace place);

    // Takes the terminal to wrap its rows again to the new width on a resize (rewraps true), or to
    // cut them, until a resize shows otherwise.
    void supposeResizes(bool rewraps) { resizes_ = rewraps ? Resizes::rewrap : Resizes::keep; }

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

    // The width the last frame was drawn for, or 0 when nothing is drawn, and the screen's height
    // it was drawn on (0 when not known).
    std::size_t drawnColumns() const { return columns_; }
    std::size_t drawnRows() const { return columns_ != 0 ? drawnRows_ : 0; }

private:
    // What a resize was seen to do to the line's rows.
    enum class Resizes { unknown, rewrap, keep };

    LineParts drawnParts() const;
    void startAfterResize(std::string& out, std::size_t columns, CursorPlace place);
    std::size_t rowsUpAfterResize(std::size_t columns, CursorPlace place);
    std::size_t rowsAboveTopRow(std::size_t columns, const Rewrapped& rewrapped) const;
    std::size_t cellsLeftAfterResize(std::size_t& empty) const;
    std::size_t restorableAfterResize(std::size_t columns, CursorPlace place) const;
    bool startBelowPushedRows(std::string& out, std::size_t columns, std::size_t up,
                              std::size_t staleRows, CursorPlace place);
    void startFresh(std::string& out, CursorPlace place);
    void write(std::string& out, const Frame& frame, const LineParts& parts, std::size_t columns,
               std::size_t first, const Extent& now, bool anew, std::size_t last);
    void wrote(const Extent& now, bool cut, std::size_t lastRow, std::size_t lastEnd);
    std::size_t showWindow(std::string& out, const LineParts& parts, std::size_t columns,
                           const Extent& now, bool resized, std::size_t& first, bool& anew);
    std::size_t windowFor(const Extent& now) const;
    void keepPushed(std::size_t columns, std::size_t pushed, std::size_t staleRows);
    void keepParted(std::size_t columns, std::size_t first, std::size_t row);
    void keepRows(std::size_t rows, std::size_t columns);
    void scrolledAbove(std::ptrdiff_t topShown);
    void endStale();
    void showEnd(std::string& out);
    bool tallAfterResize(std::string& out, std::size_t columns, std::size_t up,
                         std::size_t staleRows, CursorPlace place);
    static std::size_t cellOfRow(const LineParts& parts, std::size_t columns, std::size_t row);
    std::size_t fromRowStart(const LineParts& parts, std::size_t columns, std::size_t first,
                             const Extent& now) const;
    std::size_t joinedStart(const LineParts& parts, std::size_t columns, std::size_t first) const;
    std::size_t firstDifference(const LineParts& parts, std::size_t columns) const;
    bool eraseFrom(std::string& out, std::size_t r, std::size_t c);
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
    Shade drawnShade_ = Shade::colour;
    Extent drawn_;             // of what was drawn; drawn_.cells is 0 when none is on the screen
    std::size_t columns_ = 0;  // the width drawn for, 0 when nothing is drawn
    std::size_t row_ = 0;      // the cursor, from the line's first row
    std::size_t column_ = 0;
    std::size_t hidden_ = 0;      // the line's first rows, above the screen's top
    std::size_t screenRows_ = 0;  // the screen's height, 0 when not known
    std::size_t drawnRows_ = 0;   // the screen's height the last frame was drawn on
    std::ptrdiff_t top_ = 0;      // the screen's row of the line's first, at most (screenRows_)
    bool fresh_ = true;           // nothing drawn since forget(): start at the row's start
    bool atTop_ = false;          // the line starts at the screen's top corner
    bool cleared_ = false;        // the screen cleared, and nothing drawn on it since
    bool anew_ = false;           // after a resize, the line is drawn anew from the top corner
    bool startGuessed_ = false;   // the line's first row taken to be as low as it can be
    // The query of askStart, while its answer is awaited: the cursor's place then, top_ then, and
    // the lowest row of the line the cursor has been on since.
    struct AskedStart {
        bool open = false;
        std::size_t row = 0;
        std::size_t column = 0;
        std::ptrdiff_t top = 0;
        std::size_t lowest = 0;
    } asked_;
    bool partTop_ = false;  // the top row is erased from its start, apart from those above
    // The first cell of the terminal's line that holds the drawing (0, or where a window of a
    // line taller than the screen was drawn anew from the top corner), and its row.
    std::size_t joined_ = 0;
    std::size_t joinedRow_ = 0;
    Resizes resizes_ = Resizes::unknown;
    // The cells of earlier drawings of the line that a terminal keeping the cursor's row pushed
    // above the screen's top (as rewrappedAbove gives them), left above the line since, or on one
    // that cuts its rows, their rows (as keepRows gives them): empty when there are none.
    std::vector<std::size_t> stale_;
    // The rows of the terminal's history that a taller screen brings back: taken to be many, but
    // none after a clear, and counted from there or from a resize that showed none were left.
    static constexpr std::size_t kMany = static_cast<std::size_t>(-1) / 2;
    std::size_t restorable_ = kMany;
};
