// main: the shell, the menu loop that owns the world for the whole run, and the program's entry.
#pragma once

#include <iosfwd>

// Runs the menu loop over in and out until answer 4 or the end of input, releasing every
// rectangle before it returns. Returns the exit status: 0, or 1 when out failed.
int runShell(std::istream& in, std::ostream& out);
