// The level generator's values that the level's objects read (its grid, the
// shop's tile numbers and ice cube, the statue's ghost): a level without a
// generator, or one whose generator has not set the value yet, has none.
#pragma once

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace level_generator {

// The level's generator, or null when the level has none.
inline CInstance* Find(CInstance* self, CInstance* other) {
    const double id =
        script::BuiltinReal(self, other, game::builtin::instance_find, game::object::o_LevelGenerator, 0);
    return id >= 100000 ? InstanceHash::Find(Real_ToInt32(id)) : nullptr;
}

// The number the generator keeps in `v`; false where there is none.
inline bool Number(CInstance* self, CInstance* other, const VariableRefEntry& v, script::Value& out) {
    CInstance* generator = Find(self, other);
    return generator && script::Read(generator, v.slot, *out) && script::IsNumber(*out);
}

inline double NumberOr(CInstance* self, CInstance* other, const VariableRefEntry& v, double otherwise) {
    script::Value value;
    return Number(self, other, v, value) ? value.Real() : otherwise;
}

}  // namespace level_generator
