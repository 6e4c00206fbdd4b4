// The key reader and the drawing on arbitrary terminal bytes, as they come: the bytes are cut into
// pieces, each sent through a pipe and read before the next comes (a pause between them, longer
// than the reader waits), so that keys, pastes and Ctrl-C fall across the cuts; now and then the
// terminal is resized. Each key edits the line, which is drawn after it on a screen model that
// rewraps as tmux does: the screen must show the earlier output, the prompt and the line once,
// with the cursor in place, after every key.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display.h"
#include "drawn_frame.h"
#include "keys.h"
#include "line.h"
#include "reader.h"
#include "screen_model.h"

namespace {

// The line grows to about this many bytes at most, so that it fits the screen model.
constexpr std::size_t kLongest = 150;

// The bytes of an input that are read: each piece redraws the line and checks the whole screen
// model, so that a longer input (the session transcripts it is seeded with run to 86 KB) would
// take longer than the fuzzer's timeout without reaching anything new.
constexpr std::size_t kInputRead = 512;

// Whether every letter of text is drawn as itself (no control character, shown as ^X or spaces).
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
        ScreenModel screen(2 + data[0] % 100, 200);
        screen.feed("o\r\np\r\n");
        EditedLine line;
        std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               std::min(size - 1, kInputRead));
        while (!bytes.empty()) {
            // A piece: its length from its first byte; a length of 0 resizes the screen.
            const auto head = static_cast<unsigned char>(bytes[0]);
            bytes.remove_prefix(1);
            if (head % 32 == 0) {
                screen.resize(2 + head % 97);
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
                if (key.key == Key::text) {
                    if (line.text.size() + key.text.size() < kLongest) {
                        insertText(line, key.text);
                    }
                } else if (key.key == Key::enter || key.key == Key::interrupt) {
                    line = EditedLine{};
                } else if (key.key != Key::yank || line.text.size() + line.cut.size() < kLongest) {
                    editLine(line, key.key);
                }
            }
            Frame frame;
            frame.prompt = "> ";
            frame.text = line.text;
            frame.cursor = line.cursor;
            frame.hint = line.text.size() % 3 == 0 ? "x,y+l,h" : "";
            frame.markFrom = line.text.size() % 5 == 0 ? 0 : std::string_view::npos;
            display.draw(frame, static_cast<int>(screen.columns()),
                         CursorPlace{screen.row() + 1, screen.column() + 1});
            screen.feed(readAll(drawing[0]));
            if (drawnAsItself(line.text)) {
                const std::string wrong = wrongOnScreen(screen, frame);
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
