#include "cooked.h"

#include "signals.h"

// SIGINT is caught without restarting the read, so that the read returns at once.
CookedTerminalInput::CookedTerminalInput(int fd, std::ostream& out)
    : FdInput(fd, out), interrupts_(false)
{
}

// The prompt is shown as piped, and kept, to be shown again after a Ctrl-C at the menu.
void CookedTerminalInput::showPrompt(std::string_view text, std::ostream& out)
{
    prompt_ = text;
    Input::showPrompt(text, out);
}

// A Ctrl-C while the program printed or ran a batch is forgotten.
bool CookedTerminalInput::refill()
{
    static_cast<void>(consumeNote(Noted::interrupt));
    return FdInput::refill();
}

// The terminal shows "^C" where it dropped the line; the program's next words start on the next
// line.
std::optional<bool> CookedTerminalInput::afterInterrupt()
{
    if (!consumeNote(Noted::interrupt)) {
        return std::nullopt;
    }
    out() << '\n';
    if (expected() == Prompt::menu) {
        out() << prompt_;
        out().flush();
        return std::nullopt;
    }
    dropBatch();
    return true;
}
