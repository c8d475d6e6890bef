// The pebbles thrown off by the dungeon boss's spit and its bouncing lumps:
// each slides straight on through everything, spinning and shrinking, until
// it is gone.
#include "game/bosses/DungeonBossPieces.h"

namespace dungeon_boss_small_stone {
namespace {

constexpr double kGone = 0.1;   // the scale below which a pebble is no more

}  // namespace
}  // namespace dungeon_boss_small_stone

ScriptValue* tsl_Script_DungeonBossSmallStoneCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_dungeon_boss_projectile_part_6,
                    game::sprite::s_dungeon_boss_projectile_part_7, game::sprite::s_dungeon_boss_small_stone_2,
                    game::sprite::s_dungeon_boss_small_stone_3));
    Set(self, var::spd, effect_common::RandomRange(self, other, 0.5, 3));
    // Only a placeholder: the lump's Scatter writes its own dir, and its own spd over the one
    // rolled above, once this Create has run.
    Set(self, var::dir, 0);
    Set(self, var::rot, Spin(self, other));
    // Scale lost per step, before f is applied. From a scale of 1 with f at 1, the 0.9 down to
    // kGone lasts about 18 steps at 0.05 and 30 at 0.03.
    Set(self, var::scale_down, effect_common::RandomRange(self, other, 0.03, 0.05));
    return result;
}

ScriptValue* tsl_Script_DungeonBossSmallStone(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double f = Dtr();
    // Leaving before anything is written keeps size, place and angle as they were while held.
    if (HeldByPause(self, other, frame, 2, 2)) return result;
    frame.Line(3);
    const double scale = Get(self, var::image_xscale) - Get(self, var::scale_down) * f;
    // Tested before it is stored, so a large f that takes the scale past zero ends the pebble
    // instead of showing it mirrored.
    if (!Gt(scale, dungeon_boss_small_stone::kGone)) {
        frame.Line(4);
        effect_common::Destroy(self, other);
        return result;
    }
    const double spd = Get(self, var::spd) * f, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + LengthX(self, other, spd, dir));
    Set(self, var::y, Get(self, var::y) + LengthY(self, other, spd, dir));
    // The x scale is also the pebble's remaining life, read back on the next step; the y scale
    // just copies it.
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot) * f);
    return result;
}
