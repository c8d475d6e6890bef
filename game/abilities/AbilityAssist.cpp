// The assist's sparkle: it flies from the hero towards the partner, slowing,
// leaves a trail of little hearts and fades out on its way, wherever the
// partner is.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/abilities/HeldObject.h"

namespace ability_assist {
constexpr int32_t kHeartPart = game::object::o_hearth_part;
constexpr double kStartSpeed = 3, kSlowing = 0.1, kSlowest = 0.5;
// Both work per unit of Dtr(). With d at 1 the speed falls from 3 to below 2.5 in about six steps,
// and from alpha 1 the fade then lasts 17 steps: sixteen leave 0.04 and the next would give -0.02,
// which ends the sparkle.
constexpr double kFadesBelow = 2.5, kFade = 0.06;
constexpr double kTrailDepth = -499;  // just behind the sparkle
constexpr double kSprite = game::sprite::s_ability_assist;
constexpr double kWhite = 16777215;
}  // namespace ability_assist

ScriptValue* tsl_Script_AbilityAssistCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace here = ability_assist;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The creator turns it towards the partner.
    Set(self, var::dir, 0);
    frame.Line(4);
    Set(self, var::spd, here::kStartSpeed);
    frame.Line(5);
    Set(self, var::alpha, 1);
    frame.Line(6);
    // The first gap is drawn from 8 to 12 pixels, wider than the later ones of 5 to 8, so the
    // trail starts a little away from where the sparkle appeared.
    Set(self, var::part_dist, BuiltinReal(self, other, builtin::irandom_range, 8, 12));
    frame.Line(7);
    // The first gap is measured from the starting point, so these must hold a position before the
    // first step compares against them.
    Set(self, var::part_last_x, Get(self, var::x));
    Set(self, var::part_last_y, Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_AbilityAssist(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = ability_assist;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    // A held step returns before anything is written, so position, speed, trail and alpha all
    // carry on from the same values afterwards.
    if (HeldByPause(self, other, frame)) return result;
    Value r;
    frame.Line(3);
    const double dir = Get(self, var::dir);
    double spd = Get(self, var::spd);
    // The move takes the speed as stored, before this step's slowing. The new x and y are kept in
    // locals because the trail below measures and spawns from them.
    const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir);
    const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::x, x);
    Set(self, var::y, y);
    frame.Line(4);
    // A drop that would reach the floor is skipped, not clamped: at 0.55 with d at 1 the result
    // would be 0.45, so the speed stays 0.55.
    if (Gt(spd - here::kSlowing * d, here::kSlowest)) {
        spd -= here::kSlowing * d;
        Set(self, var::spd, spd);
    }
    frame.Line(5);
    // The spacing is a distance, so the trail looks the same at any frame time.
    const double lastX = Get(self, var::part_last_x), lastY = Get(self, var::part_last_y);
    // At most one heart is made per step, however far the sparkle moved. With a gap of 8 and d at
    // 1, the first steps cover 3, 2.9 and 2.8 pixels, so the third step, at 8.7, drops the first
    // heart.
    if (Ge(BuiltinReal(self, other, builtin::point_distance, x, y, lastX, lastY), Get(self, var::part_dist))) {
        Set(self, var::part_dist, BuiltinReal(self, other, builtin::irandom_range, 5, 8));
        Set(self, var::part_last_x, x);
        Set(self, var::part_last_y, y);
        frame.Line(6);
        const double part = BuiltinReal(self, other, builtin::instance_create_depth, x, y, here::kTrailDepth,
                                        here::kHeartPart);
        frame.Line(7);
        // Each heart's heading is spread up to 20 degrees to either side of the sparkle's own.
        if (CInstance* p = held_object::Live(part))
            Set(p, var::dir, dir + BuiltinReal(self, other, builtin::irandom_range, -20, 20));
    }
    frame.Line(8);
    // This tests the speed already slowed in this step, so fading can begin in the very step that
    // crosses the limit.
    if (Lt(spd, here::kFadesBelow)) {
        const double alpha = Get(self, var::alpha);
        // Alpha is stored only while it stays above zero; the step that would use it up destroys
        // the sparkle instead.
        if (Gt(alpha - here::kFade * d, 0))
            Set(self, var::alpha, alpha - here::kFade * d);
        else
            Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}

ScriptValue* tsl_Script_AbilityAssistDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace here = ability_assist;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The draw does not ask about the pause, so a held sparkle is still drawn, with its last
    // position and alpha. White tint and scale 1 leave the sprite as it is; only alpha varies.
    Builtin(self, other, r, game::builtin::draw_sprite_ext, here::kSprite, 0, Get(self, var::x), Get(self, var::y),
            1, 1, 0, here::kWhite, Get(self, var::alpha));
    return result;
}
