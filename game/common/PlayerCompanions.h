// The instances a player carries (held gun, gun tip, muzzle flash,
// crosshair, shadow, hit flash, marker), named by the ids in its variables.
// Their own objects' code comes from elsewhere, so a variable one of them
// has not got yet reads as 0 rather than stopping the step.
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace player {

// The live instance whose id the player's variable holds, or null (an id
// that was never set, -1, or an instance destroyed or deactivated).
inline CInstance* Companion(CInstance* self, const VariableRefEntry& v) {
    const double id = script::Get(self, v);
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* instance = InstanceHash::Find(static_cast<int32_t>(id));
    return instance && !instance->IsMarked() && !instance->IsDeactivated() ? instance : nullptr;
}

inline double GetOn(CInstance* instance, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return instance ? script::Get(instance, v, element) : 0.0;
}
inline void SetOn(CInstance* instance, const VariableRefEntry& v, double d) {
    if (instance) script::Set(instance, v, d);
}

}  // namespace player
