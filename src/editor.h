// editor: the input typed at a terminal through the line editor: the loop that reads the keys,
// feeds them to the line's session (session.h) and draws its answers, the lines handed to the
// shell, the stops.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "console.h"

// Input typed at a terminal through the line editor, when both ends are terminals and TERM names
// one that can be drawn on (termkind.h); otherwise nullptr. out is the shell's output, on standard
// output: the line is drawn through it too. Tab at the batch prompt completes the given keywords.
// While it is open, Ctrl-C at the terminal never ends the program.
std::unique_ptr<Input> openTerminalInput(FdOutBuf& out, std::span<const std::string_view> keywords);

// The same on the terminal whose input is in and whose output out writes to, whatever TERM says:
// the keys read from in, the shell's text and the line drawn gathered in out, and written once the
// line's first drawing is, and before each wait for a key.
std::unique_ptr<Input> openTerminalInput(int in, FdOutBuf& out,
                                         std::span<const std::string_view> keywords);
