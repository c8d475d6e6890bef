// The small larvae of the dungeon boss's lair: each crawls straight at the
// burrow hole from where it was put, through anything on the way, and drops
// into it.
#include "game/bosses/DungeonBossPieces.h"

ScriptValue* tsl_Script_DungeonBossSmallLarvaCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    Set(self, var::delta_image_speed, 0.1);
    Set(self, var::image_index, effect_common::Irandom(self, other, 3));
    Set(self, var::spd, effect_common::RandomRange(self, other, 0.1, 0.15));
    frame.Line(3);
    // Straight at the hole, for good: nothing turns it on the way.
    const double dir = Direction(self, other, Get(self, var::x), Get(self, var::y), GetOf(kHole, var::x),
                                 GetOf(kHole, var::y));
    Set(self, var::dir, dir);
    frame.Line(4);
    Set(self, var::drop, 0);
    frame.Line(5);
    if (Le(dir, 90) || Gt(dir, 270)) Set(self, var::image_xscale, -1);
    return result;
}

ScriptValue* tsl_Script_DungeonBossSmallLarva(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double f = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y);
    frame.Line(4);
    if (!Eq(Get(self, var::drop), 0)) return result;
    if (MeetsHere(self, other, kHole)) {
        Set(self, var::drop, 1);
        Set(self, var::sprite_index, game::sprite::s_dungeon_boss_small_larva_2);
        Set(self, var::image_index, 0);
        return result;
    }
    frame.Line(5);
    const double spd = Get(self, var::spd) * f, dir = Get(self, var::dir);
    Set(self, var::x, x + LengthX(self, other, spd, dir));
    Set(self, var::y, y + LengthY(self, other, spd, dir));
    return result;
}

ScriptValue* tsl_Script_DungeonBossSmallLarvaEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Gone down the hole; any other animation just loops the crawl.
    if (Eq(Get(self, var::sprite_index), game::sprite::s_dungeon_boss_small_larva_2))
        effect_common::Destroy(self, other);
    return result;
}
