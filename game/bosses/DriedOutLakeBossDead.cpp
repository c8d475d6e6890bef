// What the dried-out lake boss leaves: its dead body, flung from the killing
// blow, sliding and bouncing off level objects with a smoke trail and then
// lying see-through over loot, doors and acid.
#include "game/bosses/DriedOutLakeBossCommon.h"

namespace lake_boss {
namespace {

// Keeps the body's course in its instance variables: create gives it speed, direction and a
// shadow, and the step slides it for as long as spd is above 0. The end of its animation sets
// delta_image_speed to 0, and that zero is what lets the step begin the see-through test, so
// sliding and fading are switched separately. Slide takes the shadow along whenever the body
// moves; a bounce changes only direction and speed.
constexpr int32_t kValuables = game::object::o_valuable_items;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr double kStartSpeed = 3, kFriction = 0.1, kBounceKeep = 0.7, kStopBelow = 0.2;

// Tests the place ahead before moving, so a blocked step only turns the body and leaves both it
// and its shadow where they are.
void Slide(CInstance* self, CInstance* other) {
    using namespace script;
    const double spd = Get(self, var::spd), dir = Get(self, var::dir), t = Dtr();
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dx = LengthX(self, other, spd * t, dir), dy = LengthY(self, other, spd * t, dir);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x + dx, y + dy, kLevelObject))) {
        const double o = BuiltinReal(self, other, builtin::instance_place, x + dx, y + dy, kLevelObject);
        double ox = x, oy = y;
        TargetPlace(self, other, o, ox, oy);
        // Points from the object's origin to the body, up to 30 degrees to either side, so the
        // body heads away from whatever it struck.
        Set(self, var::dir, Direction(self, other, ox, oy, x, y) + effect_common::IrandomRange(self, other, -30, 30));
        Set(self, var::spd, Gt(spd, kStopBelow) ? spd * kBounceKeep : 0);
    } else {
        Set(self, var::x, x + dx);
        Set(self, var::y, y + dy);
        // Friction is scaled by the time factor just as the movement is, and stops at 0, the value
        // that ends the sliding.
        Set(self, var::spd, Gt(spd - kFriction * t, 0) ? spd - kFriction * t : 0);
        const double shadow = Get(self, var::shadow);
        if (effect_common::Live(self, other, shadow)) {
            SetOf(int32_t(shadow), var::x, x + dx);
            SetOf(int32_t(shadow), var::y, y + dy);
        }
    }
    const double nx = Get(self, var::x), ny = Get(self, var::y);
    // A puff needs 8 units of distance from the last one: at a time factor of 1 the moves of 3,
    // 2.9 and 2.8 make 8.7, so a straight slide gives its first puff on the third.
    if (Lt(Distance(self, other, nx, ny, Get(self, var::last_smoke_x), Get(self, var::last_smoke_y)),
           Get(self, var::smoke_dist)))
        return;
    const int32_t s = effect_common::Create(self, other, nx, ny, -999, kSmoke);
    SetOf(s, var::smoke_spd, effect_common::RandomRange(self, other, 0.5, 0.8));
    SetOf(s, var::smoke_dir, Get(self, var::dir) + effect_common::IrandomRange(self, other, -20, 20));
    Set(self, var::last_smoke_x, nx);
    Set(self, var::last_smoke_y, ny);
}

// See-through while something worth seeing lies at the body.
void Translucency(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::Live;
    const double x = Get(self, var::x), y = Get(self, var::y), ay = y + Get(self, var::alpha_y);
    const double i = script::BuiltinReal(self, other, builtin::instance_nearest, x, ay, kValuables);
    // The search point is shifted by the same 15 and 12 that the test below adds to the door's
    // place, so both measure the same distance.
    const double d = script::BuiltinReal(self, other, builtin::instance_nearest, x - 15, y - 12, kDoor);
    const double p = script::BuiltinReal(self, other, builtin::instance_nearest, x, ay, kAcidPuddle);
    const bool item = Live(self, other, i) &&
                      Lt(Distance(self, other, x, ay, GetOf(int32_t(i), var::x), GetOf(int32_t(i), var::y)), 15);
    const bool puddle = Live(self, other, p) &&
                        Lt(Distance(self, other, x, ay, GetOf(int32_t(p), var::x), GetOf(int32_t(p), var::y)), 12);
    const bool door = Live(self, other, d) && Eq(GetOf(int32_t(d), var::hidden), 0) &&
                      Lt(Distance(self, other, x, y, GetOf(int32_t(d), var::x) + 15, GetOf(int32_t(d), var::y) + 12), 20);
    // Written on every call, so the body turns opaque again once nothing is near.
    Set(self, var::image_alpha, item || puddle || door ? 0.4 : 1);
}

}  // namespace
}  // namespace lake_boss

ScriptValue* tsl_Script_DriedOutLakeBossDeadCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    Set(self, var::delta_alarms, 0);
    Set(self, var::delta_image_speed, 0.15);
    Set(self, var::first_time, 1);
    // Only a default: Defeat overwrites it after the create event has run, if the killer is still
    // there.
    Set(self, var::dir, 0);
    Set(self, var::spd, kStartSpeed);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::shadow, effect_common::Create(self, other, x, y, 0, kShadow));
    Set(self, var::alpha_y, -3);
    Set(self, var::last_smoke_x, x);
    Set(self, var::last_smoke_y, y);
    Set(self, var::smoke_dist, 8);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossDead(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    // Lower depths draw in front, so a body at y 200 (depth -200) covers one at y 150.
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(3);
    // The first step leaves the creator its say over the way the body goes.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        return result;
    }
    frame.Line(4);
    if (Gt(Get(self, var::spd), 0)) Slide(self, other);
    frame.Line(5);
    if (Eq(Get(self, var::delta_image_speed), 0)) Translucency(self, other);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossDeadEnd(CInstance* self, CInstance*, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // It rests on the second frame of its death.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 1);
    return result;
}
