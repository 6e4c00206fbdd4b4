// world_list: the commands and gravity on a bare world list, an array of records and their count.
// These plain forms are what the tests, fuzz targets and benchmarks set the World's against; the
// program itself keeps its rectangles in a World.
#pragma once

#include <ostream>

#include "rectangle.h"

// Lowers rect as far as the floor or the rectangles beneath it that share a column allow,
// changing nothing else. The definition of a fall, for any rectangles, inside the plane or not.
void gravity(Rectangle* rect, const Rectangle* const rectangles[], int rectangleCount);

// The gravity pass as defined: gravity for every rectangle in list order. Returns whether any
// rectangle moved.
bool gravityPass(Rectangle* const rectangles[], int rectangleCount);

// runComando on a valid world list, whose count it updates.
void runComando(char* line, Rectangle* rectangles[], int& rectangleCount, std::ostream& out);

// moverRetangulo on a valid world list.
bool moverRetangulo(Rectangle* const rectangles[], int rectangleCount, int x, int y, int p,
                    int direction, std::ostream& out);

// The first rectangle of a valid world list that buscarRetanguloPorCoordenadas finds, or nullptr.
Rectangle* buscarRetanguloPorCoordenadas(Rectangle* const rectangles[], int rectangleCount, int x,
                                         int y);

// alertaSobreposicao on a valid world list.
void alertaSobreposicao(Rectangle* const rectangles[], int rectangleCount, std::ostream& out);
