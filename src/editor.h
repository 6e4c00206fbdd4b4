// editor: the input typed at a terminal through the line editor: the loop that reads the keys,
// feeds them to the line's session (session.h) and draws its answers, the lines handed to the
// shell, the stops.
#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <string_view>

#include "console.h"

// Input typed at a terminal through the line editor, when both ends are terminals and TERM names
// one that can be drawn on (termkind.h); otherwise nullptr. Tab at the batch prompt completes the
// given keywords. While it is open, Ctrl-C at the terminal never ends the program.
std::unique_ptr<Input> openTerminalInput(std::ostream& out,
                                         std::span<const std::string_view> keywords);

// The same on the terminal whose input is in and output out, whatever TERM says: the keys read
// from in, the line drawn on out, where shellOut, the shell's output, goes too (flushed before
// each line is read).
std::unique_ptr<Input> openTerminalInput(int in, int out, std::ostream& shellOut,
                                         std::span<const std::string_view> keywords);
