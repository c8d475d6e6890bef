// The pieces of the burst dungeon boss's body: each slides outwards, slows
// down and stays on the floor for the room, its shadow under it.
#include "game/bosses/DungeonBossPieces.h"
#include "game/common/GameText.h"

namespace dungeon_boss_debris {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The sprite named by the stem and the one digit of a piece.
double PieceSprite(CInstance* self, CInstance* other, const char* stem, double digit) {
    using namespace script;
    Value name(stem);
    Value text;
    NumberText(self, other, digit, text);
    Join(name, *text);
    return BuiltinReal(self, other, builtin::asset_get_index, name);
}

}  // namespace
}  // namespace dungeon_boss_debris

ScriptValue* tsl_Script_DungeonBossPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    using namespace dungeon_boss_debris;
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
    Set(self, var::sprite_index, PieceSprite(self, other, "s_dungeon_boss_part", n));
    frame.Line(4);
    const int32_t shadow = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kPartShadow);
    Set(self, var::shadow, shadow);
    if (effect_common::Live(self, other, shadow))
        SetOf(shadow, var::sprite_index, PieceSprite(self, other, "s_dungeon_boss_part_shadow", n));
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
    if (!Eq(Get(self, var::stop), 0)) return result;
    // It slides through walls: nothing stops it but its own slowing.
    const double dir = Get(self, var::dir);
    double spd = Get(self, var::spd);
    const double x = Get(self, var::x) + LengthdirX(spd * f, dir);
    const double y = Get(self, var::y) + LengthdirY(spd * f, dir);
    Set(self, var::x, x);
    Set(self, var::y, y);
    frame.Line(4);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::x, x);
        SetOf(int32_t(shadow), var::y, y);
    }
    frame.Line(5);
    // The test takes the slowing as it stands, the slowing itself in time.
    const double spdDown = Get(self, var::spd_down);
    if (Gt(spd - spdDown, 0)) {
        spd -= spdDown * f;
    } else {
        spd = 0;
        Set(self, var::stop, 1);
    }
    Set(self, var::spd, spd);
    frame.Line(6);
    Set(self, var::depth, -y);
    return result;
}
