// The painting pass's shared ground: the cell being painted and the rules
// every area's table keeps. Each table is one function that runs the entry
// naming the cell's code and says whether one did; the pass runs the
// area's default entry when none did.
#pragma once

#include <cstdint>

class CInstance;

namespace generator {

struct PaintCell {
    CInstance* self;   // the generator
    CInstance* other;
    int32_t x, y;      // the cell
    double code;       // grid[x, y]
    double originX, originY;  // the cell's top-left corner in the room
};

// The tables; true when an entry of the table named the code.
bool PaintSwamp(const PaintCell& cell);
bool PaintGraveyard(const PaintCell& cell);
bool PaintRedForest(const PaintCell& cell);
bool PaintLake(const PaintCell& cell);
bool PaintDungeon(const PaintCell& cell);
bool PaintRift(const PaintCell& cell);
bool PaintShop(const PaintCell& cell);

}  // namespace generator
