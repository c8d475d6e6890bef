// A drop of acid from the dead worm's end: bounce debris like the other
// drops, but always thrown towards the lower right and a little lower.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AcidPart2Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    script::StartPausable(self, other, frame);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_acid_part_bullet_orange_1,
                    game::sprite::s_acid_part_bullet_orange_2, game::sprite::s_acid_part_bullet_orange_3));
    frame.Line(3);
    const double dir = BuiltinReal(self, other, builtin::irandom_range, 350.0, 300.0);
    const double spd = BuiltinReal(self, other, builtin::random_range, 0.2, 0.8);
    const double up = BuiltinReal(self, other, builtin::random_range, 0.9, 0.92);
    const double down = BuiltinReal(self, other, builtin::random_range, 1.08, 1.12);
    effects::BounceParticlesCreate(self, other, r,
                                   {.dir = dir, .spd = spd, .bounce_max = 1, .part_y = 8, .spd_up = up,
                                    .spd_down = down, .inst_destroy = 1, .scale_down_spd = 0.02});
    return result;
}
