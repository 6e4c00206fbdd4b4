// The key reader, the line's session and the drawing on arbitrary terminal bytes, as they come:
// the bytes are cut into pieces, each sent through a pipe and read before the next comes (a pause
// between them, longer than the reader waits), so that keys, pastes and Ctrl-C fall across the
// cuts; now and then the terminal is resized, in width or in height. Each key is fed to the session
// at the batch prompt (forms, marks, suggestions of the lines entered, Tab), and the line is drawn
// after it on a screen model that rewraps as tmux does or cuts as xterm does: the screen must show
// the earlier output, the prompt and the line once, with the cursor in place, after every key; a
// line taller than the screen, the earlier output kept. An entered or dropped line is drawn over by
// the next one, in place; a list and a cleared screen are not drawn, so that the earlier output
// stays to be checked.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comando.h"
#include "display.h"
#include "drawn_frame.h"
#include "keys.h"
#include "reader.h"
#include "screen_model.h"
#include "session.h"

namespace {

// The line grows to about this many bytes at most, so that it fits the screen model.
constexpr std::size_t kLongest = 150;

// The bytes of an input that are read: each piece redraws the line and checks the whole screen
// model, so that a longer input (the session transcripts it is seeded with run to 86 KB) would
// take longer than the fuzzer's timeout without reaching anything new.
constexpr std::size_t kInputRead = 512;

// The heights a resize of the height gives the screen, most of them low enough for the line to be
// taller than the screen at a narrow width.
constexpr std::size_t kHeights[] = {1, 2, 3, 5, 8, 13, 25, 200};

// Whether every letter of text is drawn as itself (no control character, shown as ^X or spaces):
// the screen is checked only then, for the typed text and for a suggestion of an earlier line.
bool drawnAsItself(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 c = decodeUtf8(text.substr(at), false);
        if (c.code < 0x20 || c.code == 0x7f || (c.code >= 0x80 && c.code < 0xa0)) {
            return false;
        }
        at += c.length;
    }
    return true;
}

// Whether the screen model knows the width of every character of text: once it has drawn one it
// does not, it is no longer a terminal the screen can be judged on.
bool widthsKnown(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 c = decodeUtf8(text.substr(at), false);
        if (c.code >= 0 && !modelKnows(c.code)) {
            return false;
        }
        at += c.length > 0 ? c.length : 1;
    }
    return true;
}

// Whether the line stays short enough with the key: text, a yank and Tab add to it (a suggestion
// taken adds a line entered, which was short enough).
bool fits(const EditedLine& line, const ReadKey& key)
{
    constexpr std::size_t kLongestKeyword = 16;
    switch (key.key) {
        case Key::text:
            return line.text.size() + key.text.size() < kLongest;
        case Key::yank:
            return line.text.size() + line.cut.size() < kLongest;
        case Key::complete:
            return line.text.size() + kLongestKeyword < kLongest;
        default:
            return true;
    }
}

std::string readAll(int fd)
{
    std::string bytes;
    char block[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, block, sizeof block)) > 0) {
        bytes.append(block, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    static_cast<void>(once);
    if (size < 1) {
        return 0;
    }
    int keys[2] = {-1, -1};
    int drawing[2] = {-1, -1};
    if (::pipe(keys) != 0 || ::pipe(drawing) != 0) {
        std::abort();
    }
    ::fcntl(drawing[0], F_SETFL, O_NONBLOCK);
    ::fcntl(keys[1], F_SETFL, O_NONBLOCK);
    {
        KeyReader reader(keys[0], KeyReader::Waits{0, 0});
        Display display(drawing[1]);
        // The first byte gives the width, whether a resize rewraps the rows (tmux) or cuts them
        // (xterm), and whether the terminal names itself and answers where its cursor is. Rows of
        // earlier drawings may be left above the line where nothing tells what a resize did (on
        // the screen) or where the terminal pushed them into its history, but no row of the
        // output above it is erased, and the line is whole.
        ScreenModel screen(
            2 + data[0] % 100, 200,
            data[0] / 100 % 2 == 0 ? ScreenModel::Resizes::rewrap : ScreenModel::Resizes::cut);
        const bool answers = data[0] < 200;
        bool judged = true;  // the screen model knows every width drawn so far
        bool first = true;
        bool lowered = false;  // the screen has been lower than it was at the start
        std::optional<CursorPlace> asked;
        if (answers) {
            display.supposeResizes(data[0] / 100 % 2 == 0);
        }
        screen.feed("o\r\np\r\n");
        LineSession session(COMMAND_KEYWORDS, Emphasis{true, true, true});
        session.setPrompt("> ");
        session.begin(Prompt::batch);
        std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               std::min(size - 1, kInputRead));
        while (!bytes.empty()) {
            // A piece: its length from its first byte; a length of 0 resizes the screen's width,
            // one of 16 its height.
            const auto head = static_cast<unsigned char>(bytes[0]);
            bytes.remove_prefix(1);
            if (head % 32 == 0) {
                screen.resize(2 + head % 97);
            } else if (head % 32 == 16) {
                screen.resize(screen.columns(), kHeights[head / 32]);
                lowered = lowered || screen.height() < 200;
            } else {
                const std::size_t length = std::min<std::size_t>(head % 32, bytes.size());
                if (::write(keys[1], bytes.data(), length) != static_cast<ssize_t>(length)) {
                    std::abort();
                }
                bytes.remove_prefix(length);
                if (bytes.empty()) {
                    ::close(std::exchange(keys[1], -1));
                }
            }
            for (;;) {
                ReadKey key;
                const KeyReader::Result result = reader.next(key, false);
                if (result != KeyReader::Result::key) {
                    break;
                }
                if (!fits(session.line(), key)) {
                    continue;
                }
                switch (session.press(key.key, std::move(key.text))) {
                    case Answer::lineDone:
                        session.commitLine();
                        session.begin(Prompt::batch);
                        break;
                    case Answer::dropped:
                    case Answer::inputEnded:
                        session.begin(Prompt::batch);
                        break;
                    default:
                        break;
                }
            }
            // The first drawing is not told where the line starts: it asks, and the answer comes
            // with the next piece, as the terminal's comes among the keys.
            if (asked) {
                display.startAnswered(*std::exchange(asked, std::nullopt));
            }
            const Frame frame = session.frame();
            const CursorPlace place{screen.row() + 1, screen.answeredColumn()};
            display.draw(frame, static_cast<int>(screen.columns()),
                         answers && !first ? place : CursorPlace{}, screen.height());
            screen.feed(readAll(drawing[0]));
            if (std::exchange(first, false) && answers && display.askStart()) {
                screen.feed(readAll(drawing[0]));
                asked = CursorPlace{screen.row() + 1, screen.answeredColumn()};
            }
            judged = judged && widthsKnown(frame.text) && widthsKnown(frame.hint);
            if (judged && drawnAsItself(frame.text) && drawnAsItself(frame.hint)) {
                // Told where the cursor is, the display leaves no row of an earlier drawing on
                // the screen: only the terminal's history may keep one. A taller screen brings
                // back rows from the history that nothing tells the number of, and may bring
                // back such a row. A line taller than the screen shows a window of its rows.
                const LineParts parts{frame.prompt, frame.text, frame.hint, frame.markFrom};
                const bool tall =
                    extentOf(parts, screen.columns(), frame.cursor).endRow + 1 > screen.height();
                const std::string wrong =
                    tall ? wrongOutput(screen)
                         : wrongOnScreen(screen, frame,
                                         answers && !lowered ? Left::inHistory : Left::oldRows);
                if (!wrong.empty()) {
                    std::fprintf(stderr, "%s\n", wrong.c_str());
                    std::abort();
                }
            }
        }
    }
    for (const int fd : {keys[0], keys[1], drawing[0], drawing[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return 0;
}
