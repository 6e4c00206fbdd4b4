// console: standard input and output in bytes: the input window, blocks read from a file or pipe,
// the output buffer, and the one-line failure reports. Nothing here knows of terminals.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "text.h"

// Which prompt the next line answers: the menu's, or a line of a batch.
enum class Prompt { menu, batch };

// The shell's input: a window of unread bytes that a source tops up when it is empty, so that
// every source cuts lines and meets the end of input alike. The end of input is final; a read
// that fails ends it too, and is kept to be reported.
class Input {
public:
    virtual ~Input() = default;

    // Whether the lines are typed through the line editor (at a terminal, with line editing
    // built in), which leaves the cursor on the prompt's line at the end of input.
    virtual bool editsLines() const { return false; }

    // Tells the source which prompt the next line answers, and hands it the prompt's text, which
    // ends no line: shown as the shell's other output on out (piped, or where the terminal edits
    // the line itself), or kept by the line editor to draw with the line. A source whose prompts
    // are always the shell's other output has them appended to out here, without showPrompt.
    void expect(Prompt prompt, std::string_view text, OutBuf& out)
    {
        prompt_ = prompt;
        if (promptsAreOutput_) {
            out.append(text);
        } else {
            showPrompt(text, out.stream());
        }
    }
    void expect(Prompt prompt, std::string_view text, std::ostream& out)
    {
        prompt_ = prompt;
        showPrompt(text, out);
    }

    // Whether the user dropped the batch being typed since the last call (Ctrl-C at a terminal).
    bool takeInterrupt() { return std::exchange(interrupted_, false); }

    // The system's error number of the read that failed and ended the input, or 0.
    int readError() const { return readError_; }

    // The next byte without taking it, or -1 at the end of input.
    int peek() { return next_ < end_ || fill() ? static_cast<unsigned char>(*next_) : -1; }

    // The unread bytes at hand: at least one after peek() returned a byte.
    const char* data() const { return next_; }
    std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    void skip(std::size_t count) { next_ += count; }

protected:
    // Makes new bytes available through setBuffer and returns true, or returns false at the end
    // of input. Called only when every byte is taken, and never again after it returned false.
    virtual bool refill() = 0;
    // Shows the prompt's text: on out, as any output, unless the source draws it itself.
    virtual void showPrompt(std::string_view text, std::ostream& out)
    {
        if (text.empty()) {  // a batch's lines have none
            return;
        }
        const auto count = static_cast<std::streamsize>(text.size());
        if (out && out.rdbuf()->sputn(text.data(), count) != count) {
            out.setstate(std::ios::badbit);
        }
    }
    void setBuffer(const char* begin, const char* end)
    {
        next_ = begin;
        end_ = end;
    }
    Prompt expected() const { return prompt_; }
    // Has expect append every prompt to the output itself, as Input's own showPrompt would show
    // it: for a source that never overrides showPrompt.
    void takePromptsAsOutput() { promptsAreOutput_ = true; }
    // Ends the batch being typed as an empty line would, and marks it dropped.
    void dropBatch()
    {
        interrupted_ = true;
        static constexpr char kEmptyLine[] = "\n";
        setBuffer(kEmptyLine, kEmptyLine + 1);
    }
    void failRead(int error) { readError_ = error; }

private:
    bool fill()
    {
        ended_ = ended_ || !refill();
        return !ended_;
    }

    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool ended_ = false;
    Prompt prompt_ = Prompt::menu;
    bool promptsAreOutput_ = false;
    bool interrupted_ = false;
    int readError_ = 0;
};

// An output buffer that writes to a file descriptor in large blocks. A write that fails leaves
// the stream bad, and its error is kept to be reported.
class FdOutBuf : public OutBuf {
public:
    explicit FdOutBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

    // The file descriptor written to.
    int fd() const { return fd_; }
    // The system's error number of the write that failed, or 0.
    int writeError() const { return writeError_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    bool drain();

    int fd_;
    int writeError_ = 0;
    char buffer_[1 << 19];
};

// Input read in large blocks from a file descriptor, out flushed before each read. A failed
// output ends the input.
class FdInput : public Input {
public:
    FdInput(int fd, std::ostream& out) : fd_(fd), out_(out) {}

protected:
    bool refill() override;
    // What a read that a signal interrupted leads to: another read (nothing), or the end of this
    // refill with the result given.
    virtual std::optional<bool> afterInterrupt() { return std::nullopt; }
    std::ostream& out() { return out_; }

private:
    int fd_;
    std::ostream& out_;
    char buffer_[1 << 16];
};

// Input piped or read from a file: FdInput, its prompts the shell's other output.
class PipedInput final : public FdInput {
public:
    PipedInput(int fd, std::ostream& out) : FdInput(fd, out) { takePromptsAsOutput(); }
};

// Makes fd's pipe, if it is one, hold more, for a long scripted run's output.
void enlargePipe(int fd);

// Writes "retangulos: " and message to standard error as one line.
void reportError(std::string_view message);

// Reports a failed read or write: "retangulos: what: " and the system's message for error.
void reportFailure(std::string_view what, int error);
