// The pickup's step: it slides after a push and bounces off walls, works its
// way out of a wall it lies in (or goes back where it was made), keeps its
// shadow under it, gives off sparks or fumes, pulses while it rests, and is
// pushed once away from a door and off the shop's eagle tile.
#include "game/common/Pickup.h"

namespace items_item {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;

constexpr double kDoorCentreX = 16, kDoorCentreY = 17;
// Slide compares with the first distance and DoorPush with the second, both measured from the
// pickup to the door's centre.
constexpr double kDoorCalm = 20, kDoorPushWithin = 30;
constexpr double kPushSpeed = 2;
constexpr double kEagleTargetX = 275, kEagleTargetY = 182;
constexpr double kFirstAbility = 800, kFirstArtefact = 1000;
constexpr double kSparkEvery = 0.3, kFumeEvery = 0.5;

// The pulse: how far each phase goes and how fast, per step.
constexpr double kWidest = 1.4, kWidenX = 0.037, kWidenY = 0.03;
constexpr double kNarrowest = 0.85, kNarrowX = 0.074, kNarrowY = 0.07;
constexpr double kBackX = 0.106, kBackY = 0.074;
constexpr double kWaitShortest = 0.7, kWaitLongest = 2;

using Step = Motion;

// The nearest door to the point, or noone when there is no door.
inline double NearestDoor(Step& s) {
    // Callers must compare the result with kNoone before they use it as an instance.
    if (!Exists(s.self, kDoor)) return kNoone;
    return script::BuiltinReal(s.self, s.other, builtin::instance_nearest, s.x + kDoorCentreX, s.y + kDoorCentreY,
                               kDoor);
}
// Needs a real door, since it reads the door's x and y. A door at (100, 100) has its centre at
// (116, 117), so a pickup at (116, 137) is 20 away.
inline double DoorDistance(Step& s, double door) {
    const int32_t d = Real_ToInt32(door);
    return Fn4(s, builtin::point_distance, s.x, s.y, script::GetOf(d, var::x) + kDoorCentreX,
               script::GetOf(d, var::y) + kDoorCentreY);
}

// Clears the speed both in s and on the instance. The main step tests s.spd for exactly 0
// afterwards, so a negative speed must become 0 here for the pickup to count as resting.
inline void Rest(Step& s) {
    s.spd = 0;
    script::Set(s.self, var::spd, 0);
    Settle(s);
}

inline void Slide(Step& s) {
    using namespace script;
    Fly(s);
    // Near a door it keeps its speed, so it does not come to rest in the doorway.
    const double door = NearestDoor(s);
    // The order of the two tests matters: with no door the first one ends the expression, and
    // DoorDistance never reads from noone.
    Slow(s, Eq(door, kNoone) || Gt(DoorDistance(s, door), kDoorCalm));
}

inline void SparkOrFume(Step& s) {
    using namespace script;
    const double number = Get(s.self, var::item_number);
    if (!Ge(number, kFirstAbility) || !Eq(Get(s.self, var::spawn_fumes), 1)) return;
    // The flag allows one spark or fume. It is cleared here and alarm 1 is started for the next;
    // nothing in this step raises it again.
    Set(s.self, var::spawn_fumes, 0);
    const bool ability = Lt(number, kFirstArtefact);
    Set(s.self, var::delta_alarm, Seconds(ability ? kSparkEvery : kFumeEvery), 1);
    const double x = s.x + BuiltinReal(s.self, s.other, builtin::irandom_range, -5, 5);
    // One less than the pickup's depth draws the effect in front of it.
    BuiltinReal(s.self, s.other, builtin::instance_create_depth, x, s.y - 3, Get(s.self, var::depth) - 1,
                ability ? kAbilitySpark : kArtefactFumes);
}

// Runs phases 1, 2 and 3 in turn and ends in phase 0, which matches no branch and so leaves the
// size alone. Steps are scaled by s.dtr, so the pace follows elapsed time.
inline void Pulse(Step& s) {
    using namespace script;
    const double phase = Get(s.self, var::scale_phase);
    double xs = Get(s.self, var::image_xscale), ys = Get(s.self, var::image_yscale);
    const double xs0 = xs, ys0 = ys;
    if (Eq(phase, 1)) {
        // A step that would reach the limit is not taken; the width is set to the limit and the
        // height stays. From 1 with s.dtr at 1, ten steps give 1.37 and the next would give 1.407,
        // so the width becomes 1.4 and the height stays at 0.7.
        if (Lt(xs + kWidenX * s.dtr, kWidest)) {
            xs += kWidenX * s.dtr;
            ys -= kWidenY * s.dtr;
        } else {
            if (Lt(xs, kWidest)) xs = kWidest;
            Set(s.self, var::scale_phase, 2);
        }
    } else if (Eq(phase, 2)) {
        if (Gt(xs - kNarrowX * s.dtr, kNarrowest)) {
            xs -= kNarrowX * s.dtr;
            ys += kNarrowY * s.dtr;
        } else {
            if (Gt(xs, kNarrowest)) xs = kNarrowest;
            Set(s.self, var::scale_phase, 3);
        }
    } else if (Eq(phase, 3)) {
        if (Lt(xs + kBackX * s.dtr, 1)) {
            xs += kBackX * s.dtr;
            ys -= kBackY * s.dtr;
        } else {
            // Both scales are set to exactly 1 because the height does not come back to 1 by
            // itself: the phases change it at different rates.
            xs = 1;
            ys = 1;
            Set(s.self, var::scale_phase, 0);
            const double wait = BuiltinReal(s.self, s.other, builtin::random_range, kWaitShortest, kWaitLongest);
            // Alarm 0 times the rest before the next pulse, in whole steps: a wait of 1.5 seconds
            // at 60 steps per second is 90.
            Set(s.self, var::delta_alarm, BuiltinReal(s.self, s.other, builtin::round, QfSpeed() * wait), 0);
        }
    }
    // Phase 0 always leaves here, so a pickup between pulses writes nothing to itself or its
    // shadow.
    if (xs == xs0 && ys == ys0) return;
    Set(s.self, var::image_xscale, xs);
    Set(s.self, var::image_yscale, ys);
    if (const int32_t shadow = ShadowOf(s.self); shadow >= 0) {
        SetOf(shadow, var::image_xscale, xs);
        SetOf(shadow, var::image_yscale, ys);
    }
}

inline void DoorPush(Step& s) {
    using namespace script;
    if (!Eq(Get(s.self, var::final_boss_door), 0) || !Eq(Get(s.self, var::one_time_push), 1)) return;
    const double door = NearestDoor(s);
    // The one-time push is still unused when this returns, so a pickup out of reach keeps it for
    // later. A distance of exactly 30 does not push.
    if (Eq(door, kNoone) || !Lt(DoorDistance(s, door), kDoorPushWithin)) return;
    const int32_t d = Real_ToInt32(door);
    Set(s.self, var::one_time_push, 0);
    Set(s.self, var::spd, kPushSpeed);
    // Measured from the door's centre to the pickup, so the pickup moves directly away from the
    // door.
    Set(s.self, var::dir, Fn4(s, builtin::point_direction, GetOf(d, var::x) + kDoorCentreX,
                              GetOf(d, var::y) + kDoorCentreY, s.x, s.y));
}

// Unlike the door push this has no flag, so speed and direction are set again on every step in
// which the pickup touches a tile. It runs after DoorPush and overrides it when both apply.
inline void EagleTile(Step& s) {
    using namespace script;
    if (!Exists(s.self, kEagleTile)) return;
    const double tile = BuiltinReal(s.self, s.other, builtin::instance_nearest, s.x, s.y, kEagleTile);
    if (!Truth(BuiltinReal(s.self, s.other, builtin::place_meeting, s.x, s.y, kEagleTile))) return;
    const int32_t t = Real_ToInt32(tile);
    Set(s.self, var::spd, kPushSpeed);
    // The direction runs from the tile's own position to the target point, so it is the same
    // wherever on the tile the pickup lies.
    Set(s.self, var::dir, Fn4(s, builtin::point_direction, GetOf(t, var::x), GetOf(t, var::y), kEagleTargetX,
                              kEagleTargetY));
}

}  // namespace items_item

ScriptValue* tsl_Script_Item(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace items_item;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Step s = Here(self, other);
    // A pickup lower on the screen gets a smaller depth and is drawn in front: y = 100 gives -104.
    // This uses the position from before this step's move.
    Set(self, var::depth, -s.y - 4);
    frame.Line(3);
    if (Le(s.spd, 0))
        Rest(s);
    else
        Slide(s);
    frame.Line(5);
    ShadowFollows(s);
    frame.Line(6);
    // Reached after Rest, and also when Slide has just brought the speed to 0. The pushes come
    // later and write only the instance's speed, so they do not affect this test.
    if (Eq(s.spd, 0)) {
        SparkOrFume(s);
        Pulse(s);
    }
    frame.Line(7);
    DoorPush(s);
    frame.Line(8);
    EagleTile(s);
    return result;
}
