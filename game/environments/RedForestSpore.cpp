// The red forest's spores: decor on the level's grid with a shadow under it.
// Broken, a spore bursts: a sound while a level is in play, a shake, a few
// clouds of toxic smoke, plain puffs, and its cell of the enemies' grid freed.
// The burst itself hurts nobody; the clouds do.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace red_forest_spore {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using namespace effect_common;

constexpr int32_t kShadow = game::object::o_redforest_spore_shadow;
constexpr int32_t kToxicSmoke = game::object::o_redforest_spore_smoke;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState;
constexpr double kLookA = game::sprite::s_redforest_spore, kShadowA = game::sprite::s_redforest_spore_shadow_2,
                 kLookB = game::sprite::s_redforest_spore_look_b, kShadowB = game::sprite::s_redforest_spore_shadow_b;
constexpr double kBurstA = game::sound::snd_redforest_spore_burst_a, kBurstB = game::sound::snd_redforest_spore_burst_b,
                 kSoundPriority = 11;
constexpr double kCloudDepth = -2000, kPuffDepth = -999;

}  // namespace red_forest_spore

ScriptValue* tsl_Script_RedForestSporeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace red_forest_spore;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    const double look = BuiltinReal(self, other, builtin::choose, kLookA, kLookB);
    Set(self, var::sprite_index, look);
    frame.Line(3);
    const int32_t shadow = Create(self, other, Get(self, var::x), Get(self, var::y), 1, kShadow);
    frame.Line(4);
    if (Eq(look, kLookA))
        SetOf(shadow, var::sprite_index, kShadowA);
    else if (Eq(look, kLookB))
        SetOf(shadow, var::sprite_index, kShadowB);
    frame.Line(5);
    Set(self, var::spore_shadow_id, shadow);
    Set(self, var::destruct_dir, 0);
    Set(self, var::destruct_player, -1);
    return result;
}

ScriptValue* tsl_Script_RedForestSporeDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace red_forest_spore;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double state = ControllerState(self, other);
    frame.Line(1);
    if (Eq(state, kGameState))
        settings::PlaySound(self, other, r,
                            {.sound = BuiltinReal(self, other, builtin::choose, kBurstA, kBurstB),
                             .priority = kSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(2);
    // Only an instance: a shadow id never set must not take a whole object.
    const double shadow = Get(self, var::spore_shadow_id);
    if (Live(self, other, shadow))
        Builtin(self, other, r, builtin::instance_destroy, shadow);
    frame.Line(3);
    if (Eq(state, kLoadingState)) return result;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(4);
    SetGlobal(var::ss_amp, 2.4);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(5);
    const double clouds = IrandomRange(self, other, 3, 5);
    const double id = double(self->id);
    for (int32_t k = 0; Lt(k, clouds); ++k) {
        const double dx = IrandomRange(self, other, -3, 3);
        const double dy = IrandomRange(self, other, -3, 3);
        const int32_t cloud = Create(self, other, x + dx, y + dy, kCloudDepth, kToxicSmoke);
        // The spore's clouds keep their full life and name the spore.
        SetOf(cloud, var::spore_id, id);
    }
    frame.Line(6);
    const double puffs = IrandomRange(self, other, 5, 7);
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        const int32_t puff = Create(self, other, x, y, kPuffDepth, kSmoke);
        SetOf(puff, var::smoke_spd, RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(7);
    // A spore outside a built level has no grid to free.
    if (!Exists(self, other, kLevelGenerator)) return result;
    const double grid = GetOf(kLevelGenerator, var::enemy_grid);
    const double column = std::trunc(std::trunc(x - 32) / 16), row = std::trunc(std::trunc(y - 32) / 16);
    Builtin(self, other, r, builtin::mp_grid_clear_cell, grid, column, row);
    return result;
}
