// main: the shell, the menu loop that owns the world for the whole run, and the program's entry.
#pragma once

#include <iosfwd>

#include "plano.h"
#include "rectangle.h"

// Everything the shell keeps for the whole run: the world list and the canvas.
struct World {
    Rectangle* rectangles[MAX_RECTANGLES];
    int rectangleCount = 0;
    char canvas[PLANO_CELLS];
};

// Prints the menu, reads one answer and acts on it. Returns the answer acted on: 1 to 4, 4 also
// at the end of input, or 0 after "Opcao invalida!". A batch (answer 1) is read whole before it
// runs.
int runMenuStep(std::streambuf& in, World& world, std::ostream& out);

// Runs the menu loop over in and out until answer 4 or the end of input, releasing every
// rectangle before it returns. Returns the exit status: 0, or 1 when out failed.
int runShell(std::istream& in, std::ostream& out);
