// The chunks of the burst dungeon boss: each hops twice, spinning, and
// shrinks away.
#include "game/bosses/BossRemains.h"
#include "game/bosses/DungeonBossPieces.h"

ScriptValue* tsl_Script_DungeonBossExplosionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(2);
    // Scattered about the burst, mostly upwards.
    StartSpinningHop(self, other, 20, -30, 5);
    frame.Line(4);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::spr_2250, game::sprite::spr_2251,
                    game::sprite::spr_2252, game::sprite::spr_2253, game::sprite::spr_2255, game::sprite::spr_2256));
    frame.Line(5);
    // Two arcs, not gone at a landing: it shrinks away after the first.
    effect_common::StartRandomBounce(self, other, {0.3, 1, 0.91, 0.94, 1.08, 1.12}, 2.0, 35.0, 0.0, 0.03);
    frame.Line(6);
    Set(self, var::y, Get(self, var::y) - 10);
    return result;
}

ScriptValue* tsl_Script_DungeonBossExplosionPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double f = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    effect_common::Spin(self, f);
    return result;
}
