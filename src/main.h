// main: the shell: the menu loop that owns the world for the whole run.
#pragma once

#include <iosfwd>

#include "console.h"
#include "plano.h"
#include "rectangle.h"
#include "text.h"

// What the shell keeps for the whole run: the world and the canvas.
struct Shell {
    World world;
    char canvas[PLANO_CELLS];
};

// Prints the menu, reads one answer and acts on it, a batch (answer 1) read whole before it
// runs. Returns the answer acted on: 1 to 4, 4 also at the end of input, or 0 after "Opcao
// invalida!".
int runMenuStep(Input& in, Shell& shell, OutBuf& out);

// Runs the menu loop until answer 4 or the end of input, releasing every rectangle before it
// returns. Returns the exit status: 0, or 1 when out failed.
int runShell(Input& in, OutBuf& out);
