// The black explosion's clouds: a ring that drifts out to a flat ellipse and
// rests, and a main cloud with a shadow at the centre; all swell, and once
// called back they come home shrinking, each reopening the portal as it goes.
#include <algorithm>

#include "game/GameMediaRefs.h"
#include "game/bosses/BlackExplosionFamily.h"

namespace black_explosion_smoke {

using namespace black_explosion;

// kSpeed is both the speed a cloud sets out with and the cap on its way back. kSmallest is both
// the size it starts from and the size at which a returning cloud is destroyed.
constexpr double kSpeed = 8, kSlowest = 0.1, kSmallest = 0.1;
constexpr double kMainSprite = game::sprite::s_black_explosion_smoke_main;

// The scales from the size, and the main cloud's shadow after them.
void Resize(CInstance* self, double size) {
    using namespace script;
    // Only the horizontal scale takes the sign, which mirrors the cloud without turning it upside
    // down.
    Set(self, var::image_xscale, size * Get(self, var::scale_sign));
    Set(self, var::image_yscale, size);
    const double shadow = Get(self, var::shadow);
    // Ring clouds carry kNoOne as their shadow and stop here, before the value is used as a
    // selector below.
    if (!Eq(Get(self, var::main), 1) || Eq(shadow, effect_common::kNoOne)) return;
    // The shadow follows the share of full size reached, not the size itself, and is held at 0.01
    // or more so that it never shrinks to nothing.
    const double shadowSize = std::max(0.01, size / Get(self, var::size_max));
    Set(self, var::shadow_size, shadowSize);
    ScaleOf(int32_t(shadow), shadowSize);
}

// One step of a ring cloud's drift along dir, flat (the vertical part at 0.7),
// ending on the circle of dist_max about the drift's start. True when it ended.
bool Drift(CInstance* self, CInstance* other, double d, bool outward) {
    using namespace script;
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y), reach = Get(self, var::dist_max);
    const double h = LengthX(self, other, spd * d, dir), v = LengthY(self, other, spd * 0.7 * d, dir);
    // Tests the place the step would lead to, so a cloud never goes past the edge. Outward along
    // dir 0 with reach 25 and d = 1 it moves 8, 7 and 6 to stand at 21; the next 5 would make 26,
    // so it is put at 25 instead.
    if (Lt(Distance(self, other, x + h, y + v, sx, sy), reach)) {
        Set(self, var::x, x + h);
        Set(self, var::y, y + v);
        if (outward)
            Set(self, var::spd, Le(spd - d, kSlowest) ? kSlowest : spd - d);
        else
            Set(self, var::spd, Lt(spd + 0.15 * d, kSpeed) ? spd + 0.15 * d : kSpeed);
        return false;
    }
    // The end point comes from the start, dir and reach alone, without the 0.7, so it does not
    // depend on how long the steps were.
    Set(self, var::x, sx + LengthX(self, other, reach, dir));
    Set(self, var::y, sy + LengthY(self, other, reach, dir));
    // Nothing in these scripts clears dont_move after creation. A cloud at rest that is to drift
    // home therefore needs it set back to 0 by whoever calls it back; otherwise it shrinks where
    // it stands.
    Set(self, var::dont_move, 1);
    return true;
}

bool Drifts(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::dont_move), 0) && Eq(Get(self, var::main), 0);
}

void Outward(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(10);
    // Drift moves the cloud, so the test for whether it may drift has to come first. Because Drift
    // sets dont_move as it ends, the arrival is handled once.
    if (Drifts(self) && Drift(self, other, d, true)) {
        Set(self, var::spd, kSlowest);
        // Tells the explosion that the ring has reached its edge. Later clouds write the same 1
        // again, which changes nothing.
        SetOf(kExplosion, var::stop_movement, 1);
    }
    frame.Line(11);
    double size = Get(self, var::size);
    const double most = Get(self, var::size_max);
    if (!Lt(size, most)) return;
    // Swells in two stages: quickly to 90 percent, then barely at all. With size_max 1 and d = 1
    // it goes 0.1, 0.4, 0.7, 0.9, and the last tenth takes about 200 steps.
    if (Eq(Get(self, var::scale_stage), 0)) {
        if (Ge(size + 0.3 * d, most * 0.9)) {
            size = most * 0.9;
            Set(self, var::scale_stage, 1);
        } else {
            size += 0.3 * d;
        }
    } else {
        size = Ge(size + 0.0005 * d, most) ? most : size + 0.0005 * d;
    }
    Set(self, var::size, size);
    Resize(self, size);
}

void Return(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(12);
    if (Drifts(self)) Drift(self, other, d, false);
    frame.Line(13);
    double size = Get(self, var::size);
    // A cloud already at the smallest size has had its ending below, so the portal is not written
    // to again.
    if (!Gt(size, kSmallest)) return;
    if (Gt(size - 0.04 * d, kSmallest)) {
        size -= 0.04 * d;
    } else {
        size = kSmallest;
        // Gone: the portal opens again behind it.
        SetOf(kPortal, var::stage, 2);
        // The value comes before the index: alarm 0 of the portal is set to 1. Every cloud that
        // finishes writes these three variables again.
        SetOf(kPortal, var::delta_alarm, 1, 0);
        SetOf(kPortal, var::close_portal, 0);
        effect_common::Destroy(self, other);
        const double shadow = Get(self, var::shadow);
        if (effect_common::Live(self, other, shadow))
            script::BuiltinReal(self, other, game::builtin::instance_destroy, shadow);
        // Cleared before the Resize below, which would otherwise try to scale a shadow that has
        // just been destroyed.
        Set(self, var::shadow, effect_common::kNoOne);
    }
    Set(self, var::size, size);
    Resize(self, size);
}

}  // namespace black_explosion_smoke

ScriptValue* tsl_Script_BlackExplosionSmokeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace black_explosion_smoke;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::first_time, 1);
    Set(self, var::spd, kSpeed);
    Set(self, var::dir, 0);
    Set(self, var::main, 0);
    Set(self, var::size, kSmallest);
    Set(self, var::size_max, RandomRange(self, other, 0.8, 1));
    Set(self, var::scale_sign, 1);
    for (const VariableRefEntry* v : {&var::scale_stage, &var::dist_max, &var::dont_move, &var::move_back})
        Set(self, *v, 0);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Scale(self, kSmallest);
    Set(self, var::shadow_size, 0.1);
    Set(self, var::shadow, effect_common::kNoOne);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionSmoke(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace black_explosion_smoke;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    if (Eq(Get(self, var::first_time), 1)) {
        frame.Line(3);
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        frame.Line(4);
        // dir and main are read here because the create script leaves both at 0; a creator has to
        // write them before the first unpaused step.
        const double dir = Get(self, var::dir);
        // A cloud bound right is drawn the other way round.
        if (Lt(dir, 90) || Gt(dir, 270)) Set(self, var::scale_sign, -1);
        frame.Line(5);
        const double x = Get(self, var::x), y = Get(self, var::y);
        if (Eq(Get(self, var::main), 1)) {
            Set(self, var::sprite_index, kMainSprite);
            // Replaces the random 0.8 to 1 from creation, so the main cloud always grows to full
            // size.
            Set(self, var::size_max, 1);
            const int32_t shadow = Create(self, other, x, y, 0, kShadow);
            Set(self, var::shadow, shadow);
            ScaleOf(shadow, Get(self, var::shadow_size));
        } else {
            // dist_max is a plain distance that depends on the angle: 25 for dir 0, 17.5 for dir
            // 90, and something between for slanting directions.
            frame.Line(6);
            // The edge of a flat ellipse, 25 across and 17.5 high each way.
            Set(self, var::dist_max,
                Distance(self, other, x, y, x + LengthX(self, other, 25, dir), y + LengthY(self, other, 17.5, dir)));
        }
    } else if (Eq(Get(self, var::move_back), 0)) {
        Outward(self, other, frame, d);
    } else {
        Return(self, other, frame, d);
    }
    frame.Line(14);
    // Follows y on every unpaused step, so that clouds lower on the screen, which get a lower
    // depth, are drawn in front.
    Set(self, var::depth, -Get(self, var::y) - 8);
    return result;
}
