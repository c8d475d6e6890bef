// A crystal of the red forest boss's lines: it keeps its place about the
// boss and turns round it when told, with its shadow in tow.
#include "game/bosses/RedForestBossPieces.h"

ScriptValue* tsl_Script_RedForestBossCrystalCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 10);
    frame.Line(4);
    // One of thirteen looks, kept as a whole number.
    const double look = effect_common::Irandom(self, other, 12);
    Value number;
    number->SetInt64(int64_t(look));
    Write(self, var::crystal_number.slot, *number);
    frame.Line(5);
    Set(self, var::sprite_index, NumberedSprite(self, other, "s_redforest_boss_crystal", look));
    frame.Line(6);
    const int32_t shadow = effect_common::Create(self, other, x, y + 5, 0, kCrystalShadow);
    Set(self, var::shadow, shadow);
    if (effect_common::Live(self, other, shadow))
        SetOf(shadow, var::sprite_index, NumberedSprite(self, other, "s_redforest_boss_crystal_shadow", look));
    frame.Line(7);
    Set(self, var::set_pos, 0);
    Set(self, var::dir, 0);
    Set(self, var::dist, 0);
    Set(self, var::spd, 1);
    Set(self, var::angle_dir, 1);
    return result;
}

ScriptValue* tsl_Script_RedForestBossCrystal(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double f = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // A hidden crystal waits where it is, and so does its shadow; so does one
    // the boss has left.
    if (!Eq(Get(self, var::visible), 1)) return result;
    CInstance* boss = Boss(self, other);
    if (!boss) return result;
    frame.Line(4);
    const double bx = Get(boss, var::x), by = Get(boss, var::y);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double from = BuiltinReal(self, other, builtin::point_distance, bx, by, x, y);
    Set(self, var::depth, -y - BuiltinReal(self, other, builtin::round, from * 0.5));
    frame.Line(5);
    if (!Eq(Get(self, var::set_pos), 1)) {
        // Wherever the attack puts it, it knows its place about the boss, so
        // the turning goes on from there.
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, bx, by, x, y));
        Set(self, var::dist, from);
    } else {
        Set(self, var::dir,
            Get(self, var::dir) +
                Get(self, var::spd) * Get(boss, var::crystal_angle_spd) * Get(self, var::angle_dir) * f);
    }
    frame.Line(6);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::x, x);
        SetOf(int32_t(shadow), var::y, y + 5);
    }
    return result;
}
