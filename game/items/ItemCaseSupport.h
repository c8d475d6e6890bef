// What the item cases and their dispatch share: the taker's slot in the
// per-player arrays, a live instance by id, and the few ways a case changes
// one element of such an array.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace items::cases {

// The slot a player's number names: its whole part; -1 when that is no slot
// (a per-player array has no element below 0).
inline int32_t SlotOf(CInstance* player) {
    const double n = std::trunc(script::Get(player, game::var::player_number));
    return n >= 0 && n < script::kArrayRowStride ? int32_t(n) : -1;
}

// The live instance an id names, or null (an id that is none, or gone).
inline CInstance* Live(double id) {
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* p = InstanceHash::Find(int32_t(id));
    return p && !p->IsMarked() ? p : nullptr;
}

inline void Scale(const VariableRefEntry& v, int32_t pn, double factor) {
    script::SetGlobal(v, script::GetGlobal(v, pn) * factor, pn);
}
inline void Add(const VariableRefEntry& v, int32_t pn, double amount) {
    script::SetGlobal(v, script::GetGlobal(v, pn) + amount, pn);
}
inline void Mark(const VariableRefEntry& v, int32_t pn) { script::SetGlobal(v, 1, pn); }

// A factor that shrinks but never below its floor; one already below it
// comes back up to the floor.
inline void ScaleWithFloor(const VariableRefEntry& v, int32_t pn, double factor, double floor) {
    const double scaled = script::GetGlobal(v, pn) * factor;
    script::SetGlobal(v, scaled < floor ? floor : scaled, pn);
}

inline void Multiply(CInstance* p, const VariableRefEntry& v, double factor) {
    script::Set(p, v, script::Get(p, v) * factor);
}

}  // namespace items::cases
