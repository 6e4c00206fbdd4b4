// editor: the input typed at a terminal through the line editor: the lines handed to the shell,
// what each key does to them, the stops and the redraws.
#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <string_view>

#include "console.h"

// Input typed at a terminal through the line editor, when both ends are terminals and line
// editing is built in; otherwise nullptr. Tab at the batch prompt completes the given keywords.
// While it is open, Ctrl-C at the terminal never ends the program.
std::unique_ptr<Input> openTerminalInput(FdOutBuf& outBuf, std::ostream& out,
                                         std::span<const std::string_view> keywords);
