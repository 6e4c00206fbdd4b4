// reader: the keys typed at a terminal, read from it: the reads, the wait for a key cut between
// two reads, and a paste read whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys.h"

// A key for the line: never a paste's mark, Ctrl-V or a key of no use. Text that came at once is
// one key, and a paste's line is.
struct ReadKey {
    Key key = Key::ignored;
    std::string text;  // for Key::text, in UTF-8
};

// Reads keys (keys.h) from a terminal's file descriptor. A paste is read whole, from its start
// mark to its end mark, before any key of it is given, so that the terminal echoes none of it;
// its lines are then given one after another as typed keys would be.
class KeyReader {
public:
    // How long the reader waits, in milliseconds: for the rest of a key cut between two reads,
    // and for more of a paste (the end mark cut too), after which the paste ends where it is.
    struct Waits {
        int sequence = 100;
        int pasteQuiet = 1000;
    };
    enum class Result { key, signal, end, failure, idle };

    explicit KeyReader(int fd, Waits waits);

    // Reads until a key is whole, and gives it; without wait, returns Result::idle instead of
    // waiting when no whole key is at hand or in the terminal. Returns Result::signal when a signal
    // interrupted the wait for the terminal (call again once it is seen to), end at its end of
    // input, failure (errno set) when a read fails. Ctrl-C (byte 3) inside a paste drops it whole:
    // the rest of it is read, up to its end mark, and dropped, and Ctrl-C is the next key.
    Result next(ReadKey& key, bool wait = true);

    // Reads, without waiting, what the terminal holds typed ahead while the program ran, when
    // nothing read is held: in the terminal's normal modes, a line ended by Enter, or its end of
    // file mark (Ctrl-D), which ends the input here as it would be lost once the editor sets its
    // modes.
    void readTypedAhead();

    // Drops the paste held and the bytes read ahead, as the terminal drops what was typed ahead
    // at Ctrl-C.
    void dropTypedAhead();

    // Drops what dropTypedAhead drops, and makes Ctrl-C the next key.
    void interrupt();

    // While a paste's lines are given (pasting()), reads without waiting what the terminal has
    // sent meanwhile, and gives the first key of it that acts at once, or Key::ignored: Ctrl-C,
    // which drops the rest of the paste and what was typed before it and stays the next key;
    // Ctrl-Z and Ctrl-\, which are taken. Everything else waits for the paste's end.
    Key readUrgentKey();

    // A cursor's place as the terminal answers a query of it (ESC [ row ; column R), from 1, and
    // the size of its text area (ESC [ 8 ; a ; b t), as the terminal counts it on its own screen
    // and not as its pty was told: rows then columns in xterm and VTE, the other way round in tmux
    // 3.3a. 0s for what was not answered.
    struct CursorAnswer {
        std::size_t row = 0;
        std::size_t column = 0;
        std::size_t size[2] = {0, 0};

        bool operator==(const CursorAnswer&) const = default;
    };

    // Waits up to waitMs for the terminal's answers to the queries of its size and of the cursor's
    // place just sent, followed by the query of its attributes, takes them out of what was read
    // and gives them, or 0s for what did not come in time or was not answered before the
    // attributes. An answer is matched to its query by the attributes' answer after it: one that
    // comes late, after a later query was sent, is dropped, now or when it comes, and a key that
    // looks like an answer (Shift-F3 is ESC [ 1 ; 2 R) stays a key.
    CursorAnswer awaitCursorPlace(int waitMs);

    // The queries of awaitCursorPlace sent and not waited for (with a line's first drawing): their
    // answers, read among the keys, are kept for lateAnswer unless a later query was sent first.
    void askedWithoutWaiting();

    // The answer to the queries sent without waiting, once read, given once; or nothing.
    std::optional<CursorAnswer> lateAnswer() { return std::exchange(late_, std::nullopt); }

    // Waits up to waitMs for the answer to the queries sent without waiting, where it is still to
    // come, keeping the keys read meanwhile, so that the terminal does not echo it once handed
    // back; false when it did not come in time.
    bool awaitLateAnswer(int waitMs);

    // Waits up to waitMs for a signal, keeping what the terminal sends meanwhile to be read as
    // keys; true when one came.
    bool awaitSignal(int waitMs);

    // Whether lines of a paste are still to be given.
    bool pasting() const { return pasted_ < paste_.size(); }

private:
    bool readMore(int waitMs);
    void readPaste();
    bool waitForMorePaste();
    void dropPasteRest(std::size_t interrupt);
    void keep(std::vector<std::string>& blocks, std::size_t count);
    DecodedKey decodeNext(KeyMode mode, bool fromPaste) const;
    void cutTextRun(std::size_t length, KeyMode mode, bool fromPaste, std::string& text);
    void consume(std::size_t length, bool fromPaste);
    bool removeAnswers(CursorAnswer& latest);
    bool readMoreUntil(std::chrono::steady_clock::time_point until);

    int fd_;
    Waits waits_;
    std::string input_;       // bytes read and not yet taken as keys
    std::string paste_;       // the paste read whole, without its marks
    std::size_t pasted_ = 0;  // the bytes of paste_ given as keys
    KeyMode mode_ = KeyMode::keys;
    bool ended_ = false;        // the terminal's end of input was read
    bool waited_ = false;       // the rest of a cut key was waited for in vain
    bool interrupted_ = false;  // a signal came while the reader waited
    int error_ = 0;             // the error of a read that failed, which ends the input
    bool readable_ = true;      // opened for reading: there is input to wait for
    std::size_t awaited_ = 0;   // the queries of the cursor's place not answered yet
    bool lateAwaited_ = false;  // the latest of them was not waited for
    std::optional<CursorAnswer> late_;
};
