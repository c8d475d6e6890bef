// An enemy's body as both kinds of enemy draw it: through the freeze shader
// while it shows icy, plain otherwise; an enemy showing no sprite (a kind
// without that animation, or one not given its kind yet) draws no body, as
// the default draw would, instead of stopping the game.
#pragma once

#include "game/common/GameScript.h"

namespace enemy_body {

constexpr double kFreezeShader = 0;

inline void Draw(CInstance* self, CInstance* other, bool icy) {
    namespace builtin = game::builtin;
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::sprite_exists, Get(self, game::var::sprite_index)))) return;
    Value r;
    if (icy) {
        Builtin(self, other, r, builtin::shader_set, kFreezeShader);
        Builtin(self, other, r, builtin::draw_self);
        Builtin(self, other, r, builtin::shader_reset);
    } else {
        Builtin(self, other, r, builtin::draw_self);
    }
}

}  // namespace enemy_body
