// The red forest boss's ashes, which lie where it was beaten, and the column
// of smoke that rises from them and then curls on the spot.
#include "game/GameMediaRefs.h"
#include "game/bosses/RedForestBossPieces.h"

namespace redforest_ashes {

using namespace redforest_pieces;

constexpr int32_t kAshesSmoke = game::object::o_redforest_boss_ashes_smoke;
constexpr double kSmokeFirst = game::sprite::s_redforest_boss_ashes_smoke_2,
                 kSmokeLoop = game::sprite::s_redforest_boss_ashes_smoke_loop;

}  // namespace redforest_ashes

ScriptValue* tsl_Script_RedForestBossAshesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace redforest_ashes;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The ashes lie still for good: nothing of their parent's set-up.
    frame.Line(1);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    const int32_t smoke = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y) - 8,
                                                Get(self, var::depth) - 1, kAshesSmoke);
    if (!effect_common::Live(self, other, smoke)) return result;
    frame.Line(3);
    SetOf(smoke, var::delta_image_speed, 0.12);
    frame.Line(4);
    SetOf(smoke, var::image_xscale, BuiltinReal(self, other, builtin::choose, 1.0, -1.0));
    return result;
}

ScriptValue* tsl_Script_RedForestBossAshesSmokeEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace redforest_ashes;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // It rises once, then curls on the spot for as long as it stands.
    if (!Eq(Get(self, var::sprite_index), kSmokeFirst)) return result;
    Set(self, var::sprite_index, kSmokeLoop);
    Set(self, var::image_index, 0);
    return result;
}
