// cooked: lines typed at a terminal whose own line editing serves (TERM dumb or unset, or the
// output not a terminal), and what its Ctrl-C does.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console.h"
#include "signals.h"

// Lines typed at a terminal whose own line editing serves (no line editor), read as FdInput
// reads. Ctrl-C, which the terminal answers by dropping the line being typed, does not end the
// program: at the menu the prompt is shown again, and in a batch the batch is dropped. While the
// program prints or runs a batch, it changes nothing.
class CookedTerminalInput : public FdInput {
public:
    CookedTerminalInput(int fd, std::ostream& out);

protected:
    bool refill() override;
    void showPrompt(std::string_view text, std::ostream& out) override;
    std::optional<bool> afterInterrupt() override;

private:
    std::string prompt_;  // shown again after a Ctrl-C
    NotedInterrupts interrupts_;
};
