// What the swamp, graveyard and shop tables share: a cell's code as the
// whole number it equals (within the runtime's tolerance), so that a table
// looks its entry up by number instead of comparing with every code.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/ScriptSupport.h"

namespace generator {

// The whole number `code` equals, in *whole; false for a code equal to none
// (no entry names it).
inline bool WholeCode(double code, int32_t* whole) {
    if (!(std::fabs(code) < 1e9)) return false;
    const double nearest = std::round(code);
    if (!script::Eq(code, nearest)) return false;
    *whole = int32_t(nearest);
    return true;
}

// The big-object anchor codes t_big_00 to t_big_10 (1000 to 1100 in steps
// of 10): the object's number 0 to 10, or -1.
inline int32_t BigNumber(int32_t whole) {
    if (whole < 1000 || whole > 1100 || whole % 10 != 0) return -1;
    return (whole - 1000) / 10;
}

}  // namespace generator
