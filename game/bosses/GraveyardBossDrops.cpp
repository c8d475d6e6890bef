// The graveyard boss's flung blobs: one arc each, a splat where they end
// while the level is played; and the splats, stains that stay for the room.
#include "game/common/EffectCommon.h"

namespace graveyard_boss_drops {
namespace {

namespace var = game::var;

constexpr int32_t kSplat = game::object::o_graveyard_boss_splat;
constexpr double kGameState = game::row::GameState;

}  // namespace
}  // namespace graveyard_boss_drops

ScriptValue* tsl_Script_GraveyardBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2095.0, 2096.0, 2097.0));
    frame.Line(4);
    // One arc, gone where it lands, never shrinking.
    effect_common::StartRandomBounce(self, other, {0.8, 1.8, 0.87, 0.9, 1.08, 1.12}, 1.0, 38.5, 1.0, 0.0);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Value r;
    Script(self, other, r, game::row::BounceParticles);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_drops;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A drop swept away with the level (left or reloaded) leaves nothing.
    if (!Eq(effect_common::ControllerState(self, other), kGameState)) return result;
    effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 2, kSplat);
    return result;
}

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
