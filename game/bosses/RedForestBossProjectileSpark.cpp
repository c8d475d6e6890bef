// The spark over a stuck rock: it flickers and hurts whoever touches it.
#include "game/bosses/RedForestBossPieces.h"

ScriptValue* tsl_Script_RedForestBossProjectileSpark(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // A fixed 1 whatever the run's damage factor, pushing the player off the
    // spark from a little below the player's origin.
    CInstance* spark = self;
    const double sx = Get(spark, var::x), sy = Get(spark, var::y);
    HitPlayersUnder(self, other, spark, 1, [&](CInstance* p) {
        return BuiltinReal(p, p, builtin::point_direction, Get(p, var::x), Get(p, var::y) + 4, sx, sy);
    });
    return result;
}

ScriptValue* tsl_Script_RedForestBossProjectileSparkEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Again from any frame at any pace: it flickers.
    Set(self, game::var::image_index, effect_common::Irandom(self, other, 15));
    frame.Line(2);
    Set(self, game::var::delta_image_speed, effect_common::RandomRange(self, other, 0.2, 0.4));
    return result;
}
