#include "reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "signals.h"

namespace {

constexpr std::string_view kPasteEnd = kPasteEndMark;
// Ctrl-C, Ctrl-Z and Ctrl-\ as the key table binds them.
const char kInterrupt = controlByte(Key::interrupt);
const char kSuspend = controlByte(Key::suspend);
const char kQuit = controlByte(Key::quit);

// The length of the longest end of bytes that begins the paste's end mark.
std::size_t markBegun(std::string_view bytes)
{
    for (std::size_t k = std::min(bytes.size(), kPasteEnd.size() - 1); k > 0; --k) {
        if (bytes.ends_with(kPasteEnd.substr(0, k))) {
            return k;
        }
    }
    return 0;
}

}  // namespace

// A terminal opened for writing only never has input to wait for: the read tells at once that it
// cannot be read.
KeyReader::KeyReader(int fd, Waits waits)
    : fd_(fd), waits_(waits), readable_((fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY)
{
}

KeyReader::Result KeyReader::next(ReadKey& key, bool wait)
{
    for (;;) {
        if (error_ != 0) {
            errno = error_;
            return Result::failure;
        }
        const bool fromPaste = pasted_ < paste_.size();
        if (!fromPaste && input_.empty()) {
            if (ended_) {
                return Result::end;
            }
            if (!readMore(wait ? -1 : 0)) {
                if (std::exchange(interrupted_, false)) {
                    return Result::signal;
                }
                if (!wait && !ended_ && error_ == 0) {
                    return Result::idle;
                }
            }
            continue;
        }
        if (!fromPaste && awaited_ > 0) {
            CursorAnswer late;
            static_cast<void>(removeAnswers(late));  // of a screen that changed since
            if (input_.empty()) {
                continue;
            }
        }
        const KeyMode mode = fromPaste ? KeyMode::pasting : mode_;
        const DecodedKey decoded = decodeNext(mode, fromPaste);
        if (decoded.length == 0) {
            if (!readMore(wait ? waits_.sequence : 0)) {
                if (std::exchange(interrupted_, false)) {
                    return Result::signal;
                }
                if (!wait && !ended_ && error_ == 0) {
                    return Result::idle;
                }
                waited_ = true;  // taken as far as it came
            }
            continue;
        }
        waited_ = false;
        if (!fromPaste) {
            mode_ = KeyMode::keys;  // Ctrl-V's mode is for one key
        }
        if (decoded.key == Key::text) {
            key.key = Key::text;
            cutTextRun(decoded.length, mode, fromPaste, key.text);
            return Result::key;
        }
        consume(decoded.length, fromPaste);
        switch (decoded.key) {
            case Key::pasteStart:
                readPaste();
                continue;
            case Key::literalNext:
                mode_ = KeyMode::literal;
                continue;
            case Key::pasteEnd:
            case Key::ignored:
                continue;
            default:
                key.key = decoded.key;
                key.text = std::string();
                return Result::key;
        }
    }
}

void KeyReader::readTypedAhead()
{
    // In the normal modes a read takes one line, or the end-of-file mark alone.
    if (input_.empty() && pasted_ == paste_.size()) {
        while (!ended_ && readMore(0)) {
        }
        interrupted_ = false;
    }
}

void KeyReader::dropTypedAhead()
{
    input_.clear();
    std::string().swap(paste_);
    pasted_ = 0;
    mode_ = KeyMode::keys;
    waited_ = false;
}

void KeyReader::interrupt()
{
    dropTypedAhead();
    input_.assign(1, kInterrupt);
}

Key KeyReader::readUrgentKey()
{
    if (!pasting()) {
        return Key::ignored;
    }
    while (!ended_ && readMore(0)) {
    }
    interrupted_ = false;
    const char urgent[] = {kInterrupt, kSuspend, kQuit};
    const std::size_t at = input_.find_first_of(std::string_view(urgent, sizeof urgent));
    if (at == std::string::npos) {
        return Key::ignored;
    }
    if (input_[at] == kInterrupt) {
        const std::string rest = input_.substr(at);
        dropTypedAhead();
        input_ = rest;
        return Key::interrupt;
    }
    const char key = input_[at];
    input_.erase(at, 1);
    return key == kSuspend ? Key::suspend : Key::quit;
}

bool KeyReader::awaitSignal(int waitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || ended_ || error_ != 0) {
            return false;
        }
        if (!readMore(static_cast<int>(left)) && std::exchange(interrupted_, false)) {
            return true;
        }
    }
}

// Reads what the terminal has, waiting at most waitMs for it to come (-1: as long as it takes).
// False when nothing came: the time ran out, the terminal's input ended, a read failed, or a
// signal came first (interrupted_).
bool KeyReader::readMore(int waitMs)
{
    if (readable_) {
        const int ready = waitForInput(fd_, waitMs);
        if (ready < 0 && errno == EINTR) {
            interrupted_ = true;
        } else if (ready < 0) {
            error_ = errno;
        }
        if (ready <= 0) {
            return false;
        }
    }
    char bytes[4096];
    const ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n > 0) {
        input_.append(bytes, static_cast<std::size_t>(n));
        return true;
    }
    if (n == 0) {
        ended_ = true;
    } else if (errno == EINTR) {
        interrupted_ = true;
    } else {
        error_ = errno;
    }
    return false;
}

// Everything up to the end mark is the paste, read now, in the editor's modes, whatever its
// length: the terminal has nothing of it left to echo once the program runs its lines. The end
// mark may come cut (ESC [20, a pause, 1~): the paste waits longer for more than a key does for
// its rest. A paste whose end mark never comes (the terminal threw it away) ends once nothing has
// come for that long, and what comes next is keys; so it does at Ctrl-C.
//
// A paste costs its size: it is kept in blocks as it comes (a string grown by appending would
// hold three times what came at each of its moves), then put in one piece of its exact size, and
// one byte more, so that the line it becomes takes its end without moving.
void KeyReader::readPaste()
{
    std::string().swap(paste_);
    pasted_ = 0;
    std::vector<std::string> blocks;
    for (;;) {
        const std::size_t end = input_.find(kPasteEnd);
        const std::size_t interrupt = input_.find(kInterrupt);
        if (interrupt != std::string::npos && interrupt < end) {
            // The paste goes whole, read to its end mark first: a paste that holds Ctrl-C runs
            // none of its lines.
            dropPasteRest(interrupt);
            return;
        }
        if (end != std::string::npos) {
            keep(blocks, end);
            input_.erase(0, kPasteEnd.size());
            break;
        }
        keep(blocks, input_.size() - markBegun(input_));
        if (!waitForMorePaste()) {
            break;
        }
    }
    std::size_t size = 0;
    for (const std::string& block : blocks) {
        size += block.size();
    }
    paste_.reserve(size + 1);
    for (std::string& block : blocks) {
        paste_.append(block);
        std::string().swap(block);
    }
}

// Waits for more of a paste, a signal that comes first not ending the wait. False when the paste
// ends where it is: the input ended, or nothing came for as long as a paste is waited for, when
// the beginning of an end mark that never came is dropped.
bool KeyReader::waitForMorePaste()
{
    while (!ended_) {
        if (readMore(waits_.pasteQuiet)) {
            return true;
        }
        if (!std::exchange(interrupted_, false)) {
            if (!ended_) {
                input_.clear();
            }
            return false;
        }
    }
    return false;
}

// Moves the first count bytes read into the paste's blocks.
void KeyReader::keep(std::vector<std::string>& blocks, std::size_t count)
{
    constexpr std::size_t kBlock = 1 << 20;
    std::string_view bytes(input_.data(), count);
    while (!bytes.empty()) {
        if (blocks.empty() || blocks.back().size() == kBlock) {
            blocks.emplace_back().reserve(kBlock);
        }
        std::string& block = blocks.back();
        const std::size_t taken = std::min(bytes.size(), kBlock - block.size());
        block.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
    }
    input_.erase(0, count);
}

// What follows Ctrl-C in a paste is read and dropped up to the paste's end mark, or until nothing
// has come for as long as a paste is waited for; Ctrl-C and what follows the mark stay.
void KeyReader::dropPasteRest(std::size_t interrupt)
{
    input_.erase(0, interrupt + 1);
    for (;;) {
        const std::size_t end = input_.find(kPasteEnd);
        if (end != std::string::npos) {
            input_.erase(0, end + kPasteEnd.size());
            break;
        }
        input_.erase(0, input_.size() - markBegun(input_));
        if (!waitForMorePaste()) {
            break;
        }
    }
    input_.insert(0, 1, kInterrupt);
}

DecodedKey KeyReader::decodeNext(KeyMode mode, bool fromPaste) const
{
    if (fromPaste) {
        return decodeKey(std::string_view(paste_).substr(pasted_), mode, false);
    }
    return decodeKey(input_, mode, !ended_ && !waited_);
}

void KeyReader::consume(std::size_t length, bool fromPaste)
{
    if (!fromPaste) {
        input_.erase(0, length);
        return;
    }
    pasted_ += length;
    if (pasted_ == paste_.size()) {
        std::string().swap(paste_);  // the memory a paste took goes with it
        pasted_ = 0;
    }
}

// Text that follows at once goes in with it, as one insertion: a pasted line is drawn once, not a
// letter at a time. The bytes of a text key are its character's UTF-8, so the text is the bytes of
// the run, taken whole. A run that is most of what is left of the paste (a one-line paste) takes
// the paste's memory with it, and what is left after it is copied instead: a paste is never held
// twice. A text's memory is its own: a long one goes with it.
void KeyReader::cutTextRun(std::size_t length, KeyMode mode, bool fromPaste, std::string& text)
{
    const std::string& source = fromPaste ? paste_ : input_;
    const std::size_t start = fromPaste ? pasted_ : 0;
    std::size_t end = start + length;
    while (mode != KeyMode::literal && end < source.size()) {
        const DecodedKey more = decodeKey(std::string_view(source).substr(end), mode,
                                          !fromPaste && !ended_ && !waited_);
        if (more.key != Key::text || more.length == 0) {
            break;
        }
        end += more.length;
    }
    if (!fromPaste) {
        text = input_.substr(0, end);
        input_.erase(0, end);
        return;
    }
    if (end - start < paste_.size() - end) {
        text = paste_.substr(start, end - start);
        consume(end - start, true);
        return;
    }
    std::string rest = paste_.substr(end);
    paste_.resize(end);
    paste_.erase(0, start);
    text = std::move(paste_);
    paste_ = std::move(rest);
    pasted_ = 0;
}
