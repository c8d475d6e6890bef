// The bubble shield: a ring of 24 lines round its player that trembles when
// a projectile hits it and, once its time is up or its player is caught by
// the exit door, shrinks away and frees the player's ability slot.
#include <algorithm>
#include <cmath>

#include "game/abilities/AbilityObjectSupport.h"

namespace ability_shield {

namespace var = game::var;
using namespace ability_objects;

constexpr int32_t kCorners = 24;
constexpr double kRadius = 25, kCornerAngle = 15;
constexpr double kHitTremble = 3, kCalm = 0.95, kCalmEnd = 0.2;
constexpr double kShrink = 0.8, kGone = 0.1;
constexpr double kWhite = 16777215, kLeastAlpha = 0.15, kAlphaPerTremble = 0.4;

// The ring's corners scaled by `scale`; when `shaken`, each corner's
// distance is off by up to `tremble` pixels, a draw of its own for each of
// the two columns. Unshaken it is an exact circle.
inline void Shape(CInstance* self, CInstance* other, bool shaken, double tremble, double scale) {
    using script::Element;
    using script::Set;
    for (int32_t i = 0; i < kCorners; ++i) {
        const double angle = kCornerAngle * i;
        const double rx = (kRadius + (shaken ? RandomRange(self, other, -tremble, tremble) : 0)) * scale;
        Set(self, var::line, LengthX(self, other, rx, angle), Element(i, 0));
        const double ry = (kRadius + (shaken ? RandomRange(self, other, -tremble, tremble) : 0)) * scale;
        Set(self, var::line, LengthY(self, other, ry, angle), Element(i, 1));
    }
}

}  // namespace ability_shield

ScriptValue* tsl_Script_AbilityShieldCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::owner, -1);
    frame.Line(4);
    Set(self, var::delta_alarms, 1);
    frame.Line(5);
    Set(self, var::vibrate_on, 0);
    Set(self, var::vibrate, 0);
    frame.Line(6);
    Set(self, var::disappear, 0);
    Set(self, var::shield_scale, 1);
    frame.Line(7);
    ability_shield::Shape(self, other, false, 0, 1);
    return result;
}

ScriptValue* tsl_Script_AbilityShield(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ability_shield;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Hits do not add up: each sets the tremble back to its height.
    if (Eq(Get(self, var::vibrate_on), 1)) {
        Set(self, var::vibrate_on, 0);
        Set(self, var::vibrate, kHitTremble);
    }
    frame.Line(4);
    double tremble = Get(self, var::vibrate);
    if (Gt(tremble, 0)) {
        const double calmed = tremble * CrMath_Pow(kCalm, d);
        tremble = Le(calmed, kCalmEnd) ? 0 : calmed;
        Set(self, var::vibrate, tremble);
    }
    frame.Line(5);
    if (Eq(Get(self, var::disappear), 1)) {
        const double scale = Get(self, var::shield_scale) * CrMath_Pow(kShrink, d);
        if (Le(scale, kGone)) {
            if (CInstance* owner = Owner(self)) Set(owner, var::ability_object, -1);
            script::BuiltinReal(self, other, game::builtin::instance_destroy);
            return result;
        }
        // The mask shrinks with the ring, so projectiles pass closer again.
        Set(self, var::shield_scale, scale);
        Set(self, var::image_xscale, scale);
        Set(self, var::image_yscale, scale);
    }
    frame.Line(6);
    if (Eq(Get(self, var::disappear), 0)) {
        CInstance* owner = Owner(self);
        if (owner && Eq(Get(owner, var::jump_in_door), 1)) Set(self, var::disappear, 1);
    }
    frame.Line(7);
    if (Gt(tremble, 0) || Eq(Get(self, var::disappear), 1))
        Shape(self, other, true, tremble, Get(self, var::shield_scale));
    return result;
}

ScriptValue* tsl_Script_AbilityShieldDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace ability_shield;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    frame.Line(2);
    const double alpha = std::max(kLeastAlpha, std::min(1.0, kAlphaPerTremble * Get(self, var::vibrate)));
    Builtin(self, other, r, builtin::draw_set_alpha, alpha);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t i = 0; i < kCorners; ++i) {
        const int32_t j = i + 1 < kCorners ? i + 1 : 0;
        Builtin(self, other, r, builtin::draw_line, x + Get(self, var::line, Element(i, 0)),
                y + Get(self, var::line, Element(i, 1)), x + Get(self, var::line, Element(j, 0)),
                y + Get(self, var::line, Element(j, 1)));
    }
    frame.Line(4);
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}

ScriptValue* tsl_Script_AbilityShieldAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::disappear, 1);
    return result;
}
