// libedit_line: the line libedit holds and draws on the terminal, set up so that the program's
// keys reach it as three codes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

struct editline;

// The code a key is handed to libedit as when the owner acts on it (LineOwner::act); Enter is
// '\n', and Ctrl-L '\f', which clears the screen and draws the line at its top.
constexpr wchar_t kProgramKey = 1;

// What the line asks of its owner while a line is read.
class LineOwner {
public:
    // The prompt drawn before the line, in UTF-8.
    virtual char* prompt() = 0;
    // Reads the next key and gives its code: 1, or 0 at the end of input, or -1 with errno.
    virtual int nextCode(wchar_t& code) = 0;
    // Acts on the key just read, for kProgramKey, and returns libedit's code for what to draw.
    virtual unsigned char act() = 0;

protected:
    ~LineOwner() = default;
};

// libedit on standard input and output, in emacs mode, with none of its own bindings reachable.
class LibeditLine {
public:
    LibeditLine(LineOwner& owner, const char* terminalName);
    ~LibeditLine();
    LibeditLine(const LibeditLine&) = delete;
    LibeditLine& operator=(const LibeditLine&) = delete;

    // Reads a line: its text, with the newline, and length in count; nullptr, or count 0, at the
    // end of input, count -1 with errno when a read failed.
    const wchar_t* read(int& count);

    std::wstring_view text() const;
    std::size_t cursor() const;
    // The width of the terminal when the line was last drawn.
    int drawnColumns() const { return drawnColumns_; }

    // Puts text (UTF-8) in the line, the cursor at the given byte, or moves the cursor alone (by
    // letters).
    void replace(std::string_view text, std::size_t cursor);
    void moveCursor(int by);
    // Adds text at the end of the line, the cursor after it.
    void append(const wchar_t* text);

    // Draws the prompt and the line anew, for the terminal's present size, once move (bytes for
    // the terminal) has taken the cursor to where the prompt starts.
    void drawAgain(std::string_view move);
    // Shows text (ending with a newline) after the line, and the line again below it.
    void showBelow(std::string_view text);

private:
    // Inserts text (UTF-8) at the cursor, and returns the characters it holds.
    std::size_t insertWidened(std::string_view text);

    // What libedit would tell on standard error (an unknown TERM) is kept in memory and never
    // shown: standard error carries the program's own failure lines alone.
    char* errorText_ = nullptr;
    std::size_t errorSize_ = 0;
    std::FILE* errors_;
    editline* editor_;
    int drawnColumns_ = 0;
};
