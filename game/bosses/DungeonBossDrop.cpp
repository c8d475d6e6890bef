// The drops of the burst dungeon boss, which hop once and leave a splat
// where they come to rest while the level is played, and the splats, stains
// that stay for the room.
#include "game/EffectsCalls.h"
#include "game/bosses/BossRemains.h"
#include "game/bosses/DungeonBossPieces.h"
#include "game/common/EffectCommon.h"

// Gives the drop a look and a hop when it is made, moves it on each step and hands over to a splat
// when it is destroyed. The splat is an object of its own and gets its look in the same way, by a
// random pick from a fixed set of sprites.
ScriptValue* tsl_Script_DungeonBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, game::sprite::spr_2224,
                                             game::sprite::spr_2225, game::sprite::spr_2226));
    frame.Line(4);
    boss_remains::StartDropHop(self, other);
    return result;
}

ScriptValue* tsl_Script_DungeonBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Returns before the hop is advanced, so a held drop stays where it is and goes on with the
    // same arc afterwards.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_DungeonBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Called from the destroy event, so the helper sees the drop at the place where it ended, not
    // where it was made.
    boss_remains::SplatWhereItWent(self, other, kSplat);
    return result;
}

ScriptValue* tsl_Script_DungeonBossSplatCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Picked once at creation; a splat has no step event, so no later step changes the look.
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::spr_2227, game::sprite::spr_2228,
                    game::sprite::spr_2229, game::sprite::spr_2230, game::sprite::spr_2231, game::sprite::spr_2232,
                    game::sprite::spr_2233));
    return result;
}
