#include "libedit_line.h"

#ifdef RETANGULOS_LIBEDIT
#include <histedit.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "terminal.h"
#include "utf8.h"

namespace {

constexpr const wchar_t* kProgramFunction = L"retangulos-key";

LineOwner& ownerOf(EditLine* editor)
{
    void* owner = nullptr;
    el_get(editor, EL_CLIENTDATA, &owner);
    return *static_cast<LineOwner*>(owner);
}

char* prompt(EditLine* editor)
{
    return ownerOf(editor).prompt();
}

int readCode(EditLine* editor, wchar_t* code)
{
    return ownerOf(editor).nextCode(*code);
}

unsigned char onKey(EditLine* editor, wint_t)
{
    return ownerOf(editor).act();
}

}  // namespace

// libedit draws the line and holds its text; the program reads the keys itself and says what each
// does. It hands libedit one of three codes a key: Enter, Ctrl-L, or the code bound to the
// program's one function, which acts on the key just read. No other code reaches libedit, so none
// of its own bindings (its command prompt, its searches, its vi keys) can be.
LibeditLine::LibeditLine(LineOwner& owner, const char* terminalName)
    : errors_(open_memstream(&errorText_, &errorSize_)),
      editor_(el_init("retangulos", stdin, stdout, errors_ != nullptr ? errors_ : stderr))
{
    // A TERM with no description here (a new terminal's name over ssh) is taken as xterm,
    // which every terminal emulator follows; libedit's word on it stays unshown.
    if (errors_ != nullptr && std::fflush(errors_) == 0 && errorSize_ > 0) {
        el_set(editor_, EL_TERMINAL, "xterm");
    } else if (terminalName != nullptr) {
        el_set(editor_, EL_TERMINAL, terminalName);
    }
    el_set(editor_, EL_EDITOR, "emacs");
    // While a line is edited, Ctrl-C, Ctrl-Z and Ctrl-\ reach the editor as keys instead of
    // signals, so that they can act on the line first; CR and LF come as typed, so that a
    // paste's CR LF is one line end; Ctrl-S and Ctrl-Q are keys (of no use), not the
    // terminal's flow control, which the program's output keeps.
    el_set(editor_, EL_SETTY, "-d", "-isig", "-icrnl", "-inlcr", "-ixon", nullptr);
    el_set(editor_, EL_CLIENTDATA, &owner);
    el_set(editor_, EL_PROMPT, &prompt);
    el_wset(editor_, EL_GETCFN, &readCode);
    el_wset(editor_, EL_ADDFN, kProgramFunction, L"the key just read, as the program has it",
            &onKey);
    el_wset(editor_, EL_BIND, L"^A", kProgramFunction, nullptr);
    el_wset(editor_, EL_BIND, L"^J", L"ed-newline", nullptr);
    el_wset(editor_, EL_BIND, L"^L", L"ed-clear-screen", nullptr);
}

LibeditLine::~LibeditLine()
{
    el_end(editor_);
    if (errors_ != nullptr) {
        static_cast<void>(std::fclose(errors_));
    }
    std::free(errorText_);
}

const wchar_t* LibeditLine::read(int& count)
{
    drawnColumns_ = terminalColumns();
    return el_wgets(editor_, &count);
}

std::wstring_view LibeditLine::text() const
{
    const LineInfoW* line = el_wline(editor_);
    return {line->buffer, static_cast<std::size_t>(line->lastchar - line->buffer)};
}

std::size_t LibeditLine::cursor() const
{
    const LineInfoW* line = el_wline(editor_);
    return static_cast<std::size_t>(line->cursor - line->buffer);
}

// The text is widened a piece at a time, so that a long line is never held wide twice.
void LibeditLine::replace(std::string_view text, std::size_t cursor)
{
    const LineInfoW* line = el_wline(editor_);
    el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
    el_wdeletestr(editor_, static_cast<int>(el_wline(editor_)->lastchar - line->buffer));
    insertWidened(text.substr(0, cursor));
    el_cursor(editor_, -static_cast<int>(insertWidened(text.substr(cursor))));
}

std::size_t LibeditLine::insertWidened(std::string_view text)
{
    constexpr std::size_t kPiece = 1 << 16;
    std::size_t inserted = 0;
    while (!text.empty()) {
        std::size_t end = std::min(kPiece, text.size());
        while (end < text.size() && end > 0 &&
               (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
            --end;  // a piece ends between two characters
        }
        const std::wstring piece = widen(text.substr(0, end == 0 ? text.size() : end));
        if (!piece.empty()) {
            static_cast<void>(el_winsertstr(editor_, piece.c_str()));
        }
        inserted += piece.size();
        text.remove_prefix(end == 0 ? text.size() : end);
    }
    return inserted;
}

void LibeditLine::moveCursor(int by)
{
    el_cursor(editor_, by);
}

void LibeditLine::append(const wchar_t* text)
{
    const LineInfoW* line = el_wline(editor_);
    el_cursor(editor_, static_cast<int>(line->lastchar - line->cursor));
    static_cast<void>(el_winsertstr(editor_, text));
}

void LibeditLine::drawAgain(std::string_view move)
{
    showNow(move);
    el_resize(editor_);
    el_wset(editor_, EL_REFRESH);
    drawnColumns_ = terminalColumns();
}

void LibeditLine::showBelow(std::string_view text)
{
    showNow(text);
    el_wset(editor_, EL_REFRESH);
}
#endif
