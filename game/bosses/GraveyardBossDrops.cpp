// The graveyard boss's flung blobs: one arc each, a splat where they end
// while the level is played; and the splats, stains that stay for the room.
#include "game/EffectsCalls.h"
#include "game/bosses/BossRemains.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_drops {
namespace {

namespace var = game::var;

// Passed by the destroy script, which is what ties a drop to the stain it leaves.
constexpr int32_t kSplat = game::object::o_graveyard_boss_splat;

}  // namespace
}  // namespace graveyard_boss_drops

// Sets up what the step script relies on: the pausable state first, then a sprite, then the hop
// that effect_common::Hop carries on.
ScriptValue* tsl_Script_GraveyardBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Each drop gets one of three sprites with equal chance.
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2095.0, 2096.0, 2097.0));
    frame.Line(4);
    boss_remains::StartDropHop(self, other);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Returning before Hop leaves a paused drop hanging at its point in the arc.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

// The splat is made by the destroy event and not by the step, so the step script needs no landing
// test of its own.
ScriptValue* tsl_Script_GraveyardBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_drops;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    boss_remains::SplatWhereItWent(self, other, kSplat);
    return result;
}

// Only picks one of seven stain sprites with equal chance. It starts no motion and no pausable
// state, as the splat has no step work here for a pause to hold.
ScriptValue* tsl_Script_GraveyardBossSplatCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, 2073.0, 2074.0, 2075.0, 2076.0, 2077.0, 2078.0, 2079.0));
    return result;
}
