// A part of the beaten red forest boss: it slides out from the boss with its
// shadow, slows and stays where it stops.
#include "game/bosses/RedForestBossPieces.h"

namespace redforest_end_part {

constexpr int32_t kEndPartShadow = game::object::o_redforest_boss_end_part_shadow;

}  // namespace redforest_end_part

// Gives the part its direction, speed and look once; the step then only reads the direction and
// wears the speed down to a stop.
ScriptValue* tsl_Script_RedForestBossEndPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    using namespace redforest_end_part;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Straight away from the boss while it is there.
    double dir;
    // The boss may be gone already, so it is looked for before its position is read. Without it
    // the part takes any whole degree.
    if (effect_common::Exists(self, other, effect_common::kBoss))
        dir = BuiltinReal(self, other, builtin::point_direction, GetOf(effect_common::kBoss, var::x),
                          GetOf(effect_common::kBoss, var::y), x, y);
    else
        dir = effect_common::Irandom(self, other, 360);
    Set(self, var::dir, dir);
    frame.Line(4);
    // With d at 1, the fastest part with the weakest slowing, 2 and 0.04, slides about 51 px in
    // some 50 steps. The slowest, at 0.1, stops within three.
    Set(self, var::spd, effect_common::RandomRange(self, other, 0.1, 2));
    Set(self, var::spd_down, effect_common::RandomRange(self, other, 0.04, 0.06));
    Set(self, var::stop, 0);
    frame.Line(5);
    // One of ten looks. The number is kept because the shadow's sprite must carry the same one.
    const double n = effect_common::Irandom(self, other, 9);
    Set(self, var::sprite_index, NumberedSprite(self, other, "s_redforest_boss_end_part", n));
    frame.Line(6);
    const int32_t shadow = effect_common::Create(self, other, x, y, 0, kEndPartShadow);
    Set(self, var::shadow, shadow);
    frame.Line(7);
    if (effect_common::Live(self, other, shadow))
        SetOf(shadow, var::sprite_index, NumberedSprite(self, other, "s_redforest_boss_end_part_shadow", n));
    return result;
}

// Slides the part and its shadow until the speed is used up, after which stop makes this return
// early for good.
ScriptValue* tsl_Script_RedForestBossEndPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    using namespace redforest_end_part;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::stop), 0)) return result;
    // It moves first and slows after, so its last step still moves it.
    const double dir = Get(self, var::dir);
    double spd = Get(self, var::spd);
    const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir);
    const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::x, x);
    Set(self, var::y, y);
    frame.Line(4);
    const double shadow = Get(self, var::shadow);
    // The shadow is a separate instance that may be gone, so it is checked on each step.
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::x, x);
        SetOf(int32_t(shadow), var::y, y);
    }
    frame.Line(5);
    const double slow = Get(self, var::spd_down) * d;
    // A speed that would come to exactly 0 or below ends the slide: 0.05 less 0.06 is set to 0, as
    // a negative speed would send the part back towards the boss.
    if (Gt(spd - slow, 0)) {
        spd -= slow;
    } else {
        spd = 0;
        Set(self, var::stop, 1);
    }
    Set(self, var::spd, spd);
    frame.Line(6);
    // Parts lower on the screen are drawn in front. The depth needs no update after the stop,
    // since y no longer changes.
    Set(self, var::depth, -y);
    return result;
}
