// The pieces of the burst dungeon boss's body: each slides outwards, slows
// down and stays on the floor for the room, its shadow under it.
#include "game/bosses/BossRemains.h"
#include "game/bosses/DungeonBossPieces.h"

ScriptValue* tsl_Script_DungeonBossPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    using boss_remains::NamedPieceSprite;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(2);
    Set(self, var::dir, effect_common::Irandom(self, other, 360));
    Set(self, var::spd, effect_common::RandomRange(self, other, 2, 2.5));
    Set(self, var::spd_down, effect_common::RandomRange(self, other, 0.06, 0.04));
    Set(self, var::stop, 0);
    frame.Line(3);
    const double n = effect_common::Irandom(self, other, 7);
    Set(self, var::sprite_index, NamedPieceSprite(self, other, "s_dungeon_boss_part", n));
    frame.Line(4);
    const int32_t shadow = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kPartShadow);
    Set(self, var::shadow, shadow);
    if (effect_common::Live(self, other, shadow))
        SetOf(shadow, var::sprite_index, NamedPieceSprite(self, other, "s_dungeon_boss_part_shadow", n));
    return result;
}

ScriptValue* tsl_Script_DungeonBossPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double f = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // It slides through walls: nothing stops it but its own slowing.
    boss_remains::SlideToRest(self, other, f);
    return result;
}
