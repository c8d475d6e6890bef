// What the popped marks over a hit share (the number of lives it took, the
// heart of one that healed): a first step that only waits for the values
// its maker sets after the Create, then each step they rise, drift off with
// the hit's knock-off (4 % less a reference step), age, and swell for 5
// units of age before they shrink back to their size.
#pragma once

#include <cmath>

#include "game/common/GameScript.h"

namespace rising_pop {

// The variables a mark keeps its rise in.
struct Vars {
    const VariableRefEntry& y;
    const VariableRefEntry& drift;
    const VariableRefEntry& age;
    const VariableRefEntry& size;
};

// What a step did: nothing but wait (the first step), or the rise, with the
// mark's age and size after it.
struct Risen {
    bool waited;
    double age;
    double size;
};

inline Risen Rise(CInstance* self, script::Frame& frame, double d, const Vars& v) {
    namespace var = game::var;
    using namespace script;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        return {true, 0, 0};
    }
    frame.Line(4);
    Set(self, v.y, Get(self, v.y) - 0.3 * d);
    frame.Line(5);
    const double drift = Get(self, v.drift) * CrMath_Pow(0.96, d);
    Set(self, v.drift, drift);
    Set(self, var::x, Get(self, var::x) - drift * d);
    frame.Line(6);
    const double age = Get(self, v.age) + d;
    Set(self, v.age, age);
    frame.Line(7);
    double size = Get(self, v.size);
    if (Lt(age, 5))
        size += 0.5 * d;
    else if (Lt(size, 1.5))
        size = 1;
    else
        size -= 0.15 * d;
    Set(self, v.size, size);
    return {false, age, size};
}

}  // namespace rising_pop
