// The terminal's answers to the display's queries after a resize (its size, the cursor's place,
// its attributes), read among the keys and taken out of them, and the place taken from them once
// they hold.
#include "answers.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "reader.h"

namespace {

// The length of an answer of two numbers (ESC [ lead number ; number final) at a byte of input,
// read into numbers, or 0 when there is none there.
std::size_t twoNumbersAt(std::string_view input, std::size_t at, std::string_view lead, char final,
                         std::size_t (&numbers)[2])
{
    if (input.substr(at + 1, 1 + lead.size()) != std::string("[").append(lead)) {
        return 0;
    }
    std::size_t end = at + 1 + lead.size();
    std::size_t read[2] = {0, 0};
    for (std::size_t& number : read) {
        const std::size_t start = ++end;
        while (end < input.size() && input[end] >= '0' && input[end] <= '9' && end - start < 6) {
            number = number * 10 + static_cast<std::size_t>(input[end++] - '0');
        }
        if (end == start || end >= input.size() || input[end] != (&number == read ? ';' : final)) {
            return 0;
        }
    }
    numbers[0] = read[0];
    numbers[1] = read[1];
    return end + 1 - at;
}

// The length of a cursor's place as the terminal answers it (ESC [ row ; column R) at a byte of
// input, read into answer, or 0 when there is none there.
std::size_t placeAnswerAt(std::string_view input, std::size_t at, KeyReader::CursorAnswer& answer)
{
    std::size_t numbers[2] = {0, 0};
    const std::size_t length = twoNumbersAt(input, at, "", 'R', numbers);
    if (length > 0) {
        answer.row = numbers[0];
        answer.column = numbers[1];
    }
    return length;
}

// The length of the text area's size as the terminal answers it (ESC [ 8 ; a ; b t) at a byte of
// input, read into answer, or 0 when there is none there.
std::size_t sizeAnswerAt(std::string_view input, std::size_t at, KeyReader::CursorAnswer& answer)
{
    return twoNumbersAt(input, at, "8;", 't', answer.size);
}

// The length of the terminal's answer to the query of its attributes (ESC [ ? numbers and ; c) at
// a byte of input, or 0 when there is none there.
std::size_t attributesAnswerAt(std::string_view input, std::size_t at)
{
    if (input.substr(at, 3) != "\033[?") {
        return 0;
    }
    std::size_t end = at + 3;
    while (end < input.size() && ((input[end] >= '0' && input[end] <= '9') || input[end] == ';')) {
        ++end;
    }
    return end < input.size() && input[end] == 'c' ? end + 1 - at : 0;
}

}  // namespace

KeyReader::CursorAnswer KeyReader::awaitCursorPlace(int waitMs)
{
    ++awaited_;
    lateAwaited_ = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (CursorAnswer answer;;) {
        if (removeAnswers(answer) || awaited_ == 0) {
            return answer;  // 0s when the terminal answered the attributes but not the place
        }
        if (!readMoreUntil(until)) {
            return {};
        }
    }
}

void KeyReader::askedWithoutWaiting()
{
    ++awaited_;
    lateAwaited_ = true;
    late_.reset();
}

bool KeyReader::awaitLateAnswer(int waitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (CursorAnswer answer; lateAwaited_;) {
        static_cast<void>(removeAnswers(answer));
        if (lateAwaited_ && !readMoreUntil(until)) {
            return false;
        }
    }
    return true;
}

// Reads what the terminal sends, waiting at most until the time given; false when nothing more
// can come by then.
bool KeyReader::readMoreUntil(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || ended_) {
        return false;
    }
    return readMore(static_cast<int>(left)) || std::exchange(interrupted_, false);
}

// The terminal answers the queries in the order they were sent, its size, the cursor's place and
// then the attributes, so each answer of the attributes closes the oldest query still open, and
// the last size and place read since the one before are that query's; one read before them is a
// key. Only the answer to the latest query is given: an earlier one's is of a screen that changed
// since.
bool KeyReader::removeAnswers(CursorAnswer& latest)
{
    bool answered = false;
    std::size_t place = std::string::npos;  // where the last place read since an answer is
    std::size_t placeLength = 0;
    std::size_t size = std::string::npos;  // and the last size
    std::size_t sizeLength = 0;
    CursorAnswer answer;
    for (std::size_t at = input_.find('\033'); at != std::string::npos && awaited_ > 0;) {
        CursorAnswer read;
        if (const std::size_t length = placeAnswerAt(input_, at, read); length > 0) {
            place = at;
            placeLength = length;
            answer.row = read.row;
            answer.column = read.column;
            at = input_.find('\033', at + length);
            continue;
        }
        if (const std::size_t length = sizeAnswerAt(input_, at, read); length > 0) {
            size = at;
            sizeLength = length;
            answer.size[0] = read.size[0];
            answer.size[1] = read.size[1];
            at = input_.find('\033', at + length);
            continue;
        }
        const std::size_t length = attributesAnswerAt(input_, at);
        if (length == 0) {
            at = input_.find('\033', at + 1);
            continue;
        }
        input_.erase(at, length);
        --awaited_;
        // The later of the two goes first, so that the earlier one's offset still holds.
        std::pair<std::size_t, std::size_t> found[2] = {{place, placeLength}, {size, sizeLength}};
        if (size != std::string::npos && (place == std::string::npos || size > place)) {
            std::swap(found[0], found[1]);
        }
        for (const auto& [from, cut] : found) {
            if (from != std::string::npos) {
                input_.erase(from, cut);
                at -= cut;
            }
        }
        if (awaited_ == 0) {
            latest = answer;
            answered = place != std::string::npos;
            if (std::exchange(lateAwaited_, false) && answered) {
                late_ = answer;
            }
        }
        place = std::string::npos;
        size = std::string::npos;
        answer = {};
        at = input_.find('\033', at);
    }
    return answered;
}

namespace {

// Whether the size the terminal answered is the one its pty holds, in either order.
bool sizeIsThePtys(const KeyReader::CursorAnswer& answer, int columns, int rows)
{
    const auto cols = static_cast<std::size_t>(columns);
    const auto lines = static_cast<std::size_t>(rows);
    return (answer.size[0] == lines && answer.size[1] == cols) ||
           (answer.size[0] == cols && answer.size[1] == lines);
}

}  // namespace

std::optional<CursorPlace> placeOnScreenOf(const KeyReader::CursorAnswer& answer, int columns,
                                           int rows)
{
    if (answer.size[0] != 0 && !sizeIsThePtys(answer, columns, rows)) {
        return std::nullopt;
    }
    return CursorPlace{answer.row, answer.column};
}

std::optional<CursorPlace> settledPlace(AnsweringTerminal& terminal, int columns)
{
    KeyReader::CursorAnswer before;
    for (int round = 0; round < kAnswerRounds; ++round) {
        const KeyReader::CursorAnswer answer = terminal.ask();
        if (terminal.columns() != columns) {
            return std::nullopt;
        }
        const CursorPlace place{answer.row, answer.column};
        if (answer.size[0] == 0) {
            return place;
        }
        if (!sizeIsThePtys(answer, columns, terminal.rows())) {
            // The pty is to be told the size the screen has: the line is drawn once it is.
            if (terminal.awaitResize() && terminal.columns() != columns) {
                return std::nullopt;
            }
            return CursorPlace{};
        }
        if (round > 0 && answer == before) {
            return place;
        }
        before = answer;
    }
    return CursorPlace{};
}
