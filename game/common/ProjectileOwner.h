// The name and picture a projectile's hit passes on for its owner.
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace projectile_owner {

// Read only while the owner lives: a removed enemy leaves a blank name and no
// picture, which the results screen can show (undefined ones would stop it).
// The owner's id itself goes on as it was stored.
inline void Look(CInstance* self, CInstance* other, double owner, script::Value& name, script::Value& sprite) {
    using namespace script;
    CInstance* o = owner >= 100000 && Truth(BuiltinReal(self, other, game::builtin::instance_exists, owner))
                       ? InstanceHash::Find(static_cast<int32_t>(owner))
                       : nullptr;
    if (!o) {
        name->SetString(" ");
        sprite->SetReal(-1);
        return;
    }
    Read(o, game::var::show_name.slot, *name);
    Read(o, game::var::show_sprite.slot, *sprite);
    if (name->Kind() == kKindUnset) name->SetUndefined();
    if (sprite->Kind() == kKindUnset) sprite->SetUndefined();
}

}  // namespace projectile_owner
