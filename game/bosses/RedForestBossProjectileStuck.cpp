// A rock of the red forest boss stuck in the ground, with its shadow and the
// spark on top; it breaks into debris, smoke and a sound when it goes.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/RedForestBossPieces.h"

// Builds a stuck rock out of three instances and takes them apart again. Create picks the look,
// then makes the shadow and the spark and keeps their ids in the rock's own variables; Destroy
// reads those ids back to remove both, and then throws debris unless a level is loading.
ScriptValue* tsl_Script_RedForestBossProjectileStuckCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                           int, ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    // One of its first three looks, for good.
    Set(self, var::image_index, effect_common::Irandom(self, other, 2));
    // Stops the animation, which would otherwise run on from the chosen frame.
    Set(self, var::image_speed, 0);
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::shadow, effect_common::Create(self, other, x, y + 4, 0, kStuckShadow));
    frame.Line(5);
    // A lower depth is drawn nearer the viewer in GameMaker, so depth - 1 puts the spark in front
    // of its rock.
    const int32_t spark = effect_common::Create(self, other, x, y - 2, Get(self, var::depth) - 1, kSpark);
    Set(self, var::spark, spark);
    frame.Line(6);
    // Holds only for the first run of the animation; the spark's own animation end then draws a
    // new speed.
    if (effect_common::Live(self, other, spark)) SetOf(spark, var::delta_image_speed, 0.3);
    return result;
}

ScriptValue* tsl_Script_RedForestBossProjectileStuckDestroy(CInstance* self, CInstance* other, ScriptValue* result,
                                                            int, ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Comes before the loading check, so the companions go even when the rock vanishes quietly.
    for (const VariableRefEntry* companion : {&var::shadow, &var::spark}) {
        const double id = Get(self, *companion);
        // Either one may already be gone, and its id would then name no instance.
        if (effect_common::Live(self, other, id))
            With(self, other, int32_t(id), [&] { effect_common::Destroy(self, other); });
    }
    frame.Line(2);
    // A level being built sweeps it away without a sound.
    if (Eq(effect_common::ControllerState(self, other), game::row::LoadingState)) return result;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(3);
    Parts(self, other, IrandomRange(self, other, 4, 6), x, y);
    frame.Line(4);
    Smoke(self, other, IrandomRange(self, other, 5, 7), x, y, 0.3, 0.6);
    frame.Line(5);
    // Shared globals that are overwritten, not added up: several rocks breaking in one step still
    // leave 1.5, less than the 3 of a shattering rock or the 2 of one that sticks.
    SetGlobal(var::ss_amp, 1.5);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(6);
    const double sound =
        BuiltinReal(self, other, builtin::choose, double(game::sound::snd_redforest_boss_projectile_stuck_destroy),
                    double(game::sound::snd_redforest_boss_projectile_stuck_destroy_2),
                    double(game::sound::snd_redforest_boss_projectile_stuck_destroy_3));
    settings::PlaySound(self, other, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
    return result;
}
