// What the red forest, lake and rift tables share: the shape of their
// entries. Floor and dirt codes set the tile of their value less 1; each
// wall and wall-special code makes one object; a solid sets tile 30 to 32
// and makes one object; a big object's anchor makes its object alone.
#pragma once

#include <cstdint>

#include "game/generator/Painting.h"

namespace generator {

// The objects of a table's wall, solid and big-object entries, by code.
struct AreaObjects {
    int32_t walls[27];  // t_wall_00 (51) to t_wall_anim (77)
    int32_t solids[3];  // t_solid_00 (100) to t_solid_02 (102)
    int32_t bigs[11];   // t_big_00 (1000) to t_big_10 (1100), in steps of 10
};

// The whole number that the cell's code equals as the runtime compares
// numbers; false when it equals none, so that no entry names it.
bool WholeCode(double code, int32_t& k);

inline bool IsDirtCode(int32_t k) { return k >= 22 && k <= 30; }
inline bool IsFloorCode(int32_t k) { return k >= 2 && k <= 30; }

// Runs the wall, solid or big-object entry of code k (objects at depth 0);
// false when k is none of these codes.
bool PaintObjectEntry(const PaintCell& cell, int32_t k, const AreaObjects& objects);

}  // namespace generator
