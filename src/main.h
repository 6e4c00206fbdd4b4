// main: the shell, the menu loop that owns the world for the whole run, and the program's entry.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "comando.h"
#include "plano.h"
#include "rectangle.h"

// The shell's input: a window of unread bytes that a source tops up when it is empty. Every way
// of reading (a file or pipe, a string in a test) goes through it, so the same code cuts lines
// and meets the end of input in all of them. The end of input is final.
class Input {
public:
    virtual ~Input() = default;

    // The next byte without taking it, or -1 at the end of input.
    int peek() { return next_ < end_ || fill() ? static_cast<unsigned char>(*next_) : -1; }

    // Takes the next byte, or returns -1 at the end of input.
    int get() { return next_ < end_ || fill() ? static_cast<unsigned char>(*next_++) : -1; }

    // The unread bytes at hand: at least one after peek() returned a byte.
    const char* data() const { return next_; }
    std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    void skip(std::size_t count) { next_ += count; }

protected:
    // Makes new bytes available through setBuffer and returns true, or returns false at the end
    // of input. Called only when every byte is taken, and never again after it returned false.
    virtual bool refill() = 0;
    void setBuffer(const char* begin, const char* end)
    {
        next_ = begin;
        end_ = end;
    }

private:
    bool fill()
    {
        ended_ = ended_ || !refill();
        return !ended_;
    }

    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool ended_ = false;
};

// Input from a string, as a session typed ahead and then closed.
class StringInput : public Input {
public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}

protected:
    bool refill() override
    {
        if (given_) {
            return false;
        }
        given_ = true;
        setBuffer(text_.data(), text_.data() + text_.size());
        return !text_.empty();
    }

private:
    std::string text_;
    bool given_ = false;
};

// Everything the shell keeps for the whole run: the world list, what it tracks of the world
// between commands (see runComando), and the canvas.
struct World {
    Rectangle* rectangles[MAX_RECTANGLES];
    int rectangleCount = 0;
    Tracking tracking;
    char canvas[PLANO_CELLS];
};

// Prints the menu, reads one answer and acts on it. Returns the answer acted on: 1 to 4, 4 also
// at the end of input, or 0 after "Opcao invalida!". A batch (answer 1) is read whole before it
// runs.
int runMenuStep(Input& in, World& world, std::ostream& out);

// Runs the menu loop until answer 4 or the end of input, releasing every rectangle before it
// returns. Returns the exit status: 0, or 1 when out failed.
int runShell(Input& in, std::ostream& out);
