// The shards of a burst lump of the dungeon boss: each hops twice on the
// floor, spinning, and shrinks away.
#include "game/bosses/BossRemains.h"
#include "game/bosses/DungeonBossPieces.h"

ScriptValue* tsl_Script_DungeonBossProjectilePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(2);
    StartSpinningHop(self, other, 6, -6, 6);
    frame.Line(4);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::spr_2210, game::sprite::spr_2211,
                    game::sprite::spr_2212, game::sprite::spr_2213, game::sprite::spr_2214, game::sprite::spr_2215));
    frame.Line(5);
    // Two low hops, then it shrinks away.
    effect_common::StartRandomBounce(self, other, {0.4, 0.8, 0.87, 0.9, 1.08, 1.12}, 2.0, 28.0, 0.0, 0.03);
    return result;
}

ScriptValue* tsl_Script_DungeonBossProjectilePart(CInstance* self, CInstance* other, ScriptValue* result, int,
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
