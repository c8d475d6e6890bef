// The dried-out lake boss between its creation and its defeat: circling the
// pool, going to its centre and under, the charges once the mud has thrown
// it up, and the events that switch them (animation end, the end of the
// first circling, the end of a hit flash).
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/DriedOutLakeBossCommon.h"

namespace lake_boss {
namespace {

// Runs the boss as a state machine whose memory is the instance's own variables: dir, dist, spd,
// start_x and start_y describe the current run. A round leads from circling to the walk to the
// centre, the dive, the rise and a chain of charges, then back to the walk. The end of the dive
// and rise animations moves the round on, so those sprites are part of the control flow. The
// meaning of dir changes on the way: the angle on the circle first, the heading of travel
// afterwards.
constexpr double kRadius = 20;
constexpr double kDiveSound = game::sound::snd_driedoutlake_boss_states_dive;
// With d = 1, a run at speed 3 brakes in 15 steps, moving 3, 2.8 and so on down to 0.2, so it
// slides about 24 px beyond the point where braking starts.
constexpr double kStartSpeed = 0.1, kSpeedUp = 0.15, kBrake = 0.2, kStopSpeed = 0.1;
// A charge against a wall creeps up to it in tenths of its step, at most a
// whole step's worth.
constexpr int32_t kCreepTenths = 10;

// Applies the offset with no collision test: Charge asks WallAt first, while the walk in the idle
// state moves unchecked.
void MoveBy(CInstance* self, double dx, double dy) {
    using script::Get;
    using script::Set;
    Set(self, var::x, Get(self, var::x) + dx);
    Set(self, var::y, Get(self, var::y) + dy);
}

// Tests the place the boss would take without moving it. The answer depends on the current
// mask_index, so the body mask has to be back before a charge begins.
bool WallAt(CInstance* self, CInstance* other, double dx, double dy) {
    using namespace script;
    return Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x) + dx, Get(self, var::y) + dy,
                             kLevelObject));
}

void Creep(CInstance* self, CInstance* other, double hx, double hy) {
    // The divisor has to match kCreepTenths. A step of 3 px to the right advances 0.3 px at a time
    // and stops before the first tenth that would touch.
    const double tx = hx / 10, ty = hy / 10;
    for (int32_t k = 0; k < kCreepTenths && !WallAt(self, other, tx, ty); ++k) MoveBy(self, tx, ty);
}

// A charge from where the boss stands at a player picked afresh, running 10
// to 20 px past the point 5 px below it; returns the player.
double AimCharge(CInstance* self, CInstance* other) {
    using namespace script;
    const double target = combat::PickRandomPlayer(self, other);
    Set(self, var::attack_dest, target);
    double tx = 0, ty = 0;
    TargetPlace(self, other, target, tx, ty);
    ty += 5;
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::dir, Direction(self, other, x, y, tx, ty));
    // A point 60 px away gives a run of 70 to 80 px before braking.
    Set(self, var::dist, Distance(self, other, x, y, tx, ty) + effect_common::IrandomRange(self, other, 10, 20));
    return target;
}

// Resets speed, sprite and origin but leaves dir, dist and slow_down to the caller. Charge
// measures the distance covered from this origin, so call it where the run really begins.
void StartCharge(CInstance* self) {
    using script::Get;
    using script::Set;
    Set(self, var::sprite_index, Get(self, var::attack2));
    Set(self, var::delta_image_speed, 0.2);
    Set(self, var::spd, kStartSpeed);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
}

// Ends the attack phase. It replaces the dir that AimCharge may just have set, and clears
// idle_state so that the walk to the centre can run again.
void BackToIdle(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::state, kIdleState);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::delta_image_speed, 0.3);
    if (Gt(Get(self, var::image_index), 3)) Set(self, var::image_index, 0);
    Set(self, var::dir,
        Direction(self, other, Get(self, var::x), Get(self, var::y), Get(self, var::center_x), Get(self, var::center_y)));
    Set(self, var::idle_state, 0);
}

// The way back towards the pool that a charge takes when it meets a wall.
double BounceDirection(CInstance* self, CInstance* other) {
    using namespace script;
    return Direction(self, other, Get(self, var::x), Get(self, var::y), Get(self, var::center_x),
                     Get(self, var::center_y) + 10);
}

// A charge that is the bounce off a wall and has not moved since it began:
// it met the blocker again where it bounced. Creeping cannot free it and
// bouncing again aims the same way, so it would stand there for good.
bool BounceStuck(CInstance* self, CInstance* other) {
    using namespace script;
    return Eq(Get(self, var::x), Get(self, var::start_x)) && Eq(Get(self, var::y), Get(self, var::start_y)) &&
           Eq(Get(self, var::dir), BounceDirection(self, other));
}

// The charge is over: the next one of the cycle, or back to circling.
void NextChargeOrIdle(CInstance* self, CInstance* other) {
    using namespace script;
    // Counts the follow-up charges still owed; the opening charge and the bounces leave it alone.
    if (Gt(Get(self, var::attacks), 0)) {
        StartCharge(self);
        const double target = AimCharge(self, other);
        Set(self, var::slow_down, 0);
        // Nobody to charge, or a player without lives, ends the cycle.
        if (effect_common::Live(self, other, target) && Gt(GetOf(int32_t(target), var::player_lives), 0)) {
            Set(self, var::attacks, Get(self, var::attacks) - 1);
        } else {
            BackToIdle(self, other);
            Set(self, var::attacks, 0);
        }
    } else {
        BackToIdle(self, other);
    }
}

// One step of a charge; true when a charge sound is due.
bool Charge(CInstance* self, CInstance* other, double d) {
    using namespace script;
    bool sound = false;
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    // The offset comes from the speed and heading at the start of the call. A bounce below changes
    // dir, but the boss moves along it only from the next step.
    const double hx = LengthX(self, other, spd * d, dir), hy = LengthY(self, other, spd * d, dir);
    const double run = Distance(self, other, Get(self, var::start_x), Get(self, var::start_y), Get(self, var::x),
                                Get(self, var::y));
    if (Lt(run, Get(self, var::dist)) && Eq(Get(self, var::slow_down), 0)) {
        if (WallAt(self, other, hx, hy)) {
            // Asked before and after creeping: if the creep gained any ground, the boss no longer
            // stands at its start and an ordinary bounce follows.
            const bool stuck = BounceStuck(self, other);
            Creep(self, other, hx, hy);
            if (stuck && BounceStuck(self, other)) {
                NextChargeOrIdle(self, other);
                return true;
            }
            // Has to be read before StartCharge puts attack2 back: a run makes a sound at the wall
            // only once it has reached top speed and the attack sprite.
            if (Eq(Get(self, var::sprite_index), Get(self, var::attack))) sound = true;
            // A short charge back towards the pool, on top of the cycle's.
            Set(self, var::dir, BounceDirection(self, other));
            Set(self, var::dist, effect_common::IrandomRange(self, other, 30, 50));
            StartCharge(self);
            Set(self, var::slow_down, 0);
        } else {
            MoveBy(self, hx, hy);
            const double loop = Get(self, var::attack_loop_sound);
            if (effect_common::Live(self, other, loop)) SetOf(int32_t(loop), var::loop_volume, 1);
        }
        const double now = Get(self, var::spd), top = Get(self, var::spd_max);
        // From 0.1 with d = 1 and a top of 3, nineteen steps give 2.95; the twentieth would give
        // 3.1 and is held at 3.
        if (Lt(now + kSpeedUp * d, top)) {
            Set(self, var::spd, now + kSpeedUp * d);
        } else {
            Set(self, var::spd, top);
            Set(self, var::sprite_index, Get(self, var::attack));
            Set(self, var::delta_image_speed, 0.4);
        }
    } else {
        // Braking starts in this same call, since the check below reads the flag just set.
        Set(self, var::slow_down, 1);
    }
    if (!Eq(Get(self, var::slow_down), 1)) return sound;
    bool done = false;
    // A wall met while braking ends the run after the creep, without a bounce.
    if (WallAt(self, other, hx, hy)) {
        Creep(self, other, hx, hy);
        Set(self, var::slow_down, 0);
        done = true;
    } else {
        MoveBy(self, hx, hy);
    }
    const double now = Get(self, var::spd);
    if (Gt(now - kBrake * d, kStopSpeed))
        Set(self, var::spd, now - kBrake * d);
    else
        done = true;
    if (!done) return sound;
    NextChargeOrIdle(self, other);
    return true;
}

}  // namespace
}  // namespace lake_boss

// Sets the position afresh from the centre and the angle on every call, so rounding errors do not
// build up in the orbit.
ScriptValue* tsl_Script_DriedOutLakeBossFirstState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    const double d = Dtr();
    frame.Line(1);
    const double dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::center_x) + LengthX(self, other, kRadius, dir));
    Set(self, var::y, Get(self, var::center_y) + LengthY(self, other, kRadius, dir));
    frame.Line(2);
    // Turns d degrees a call, a full round in 360 calls at d = 1. The remainder keeps the angle
    // below 360: 359.5 goes on to 0.5.
    Set(self, var::dir, std::fmod(dir + d, 360));
    return result;
}

// Walks along dir without aiming again, so whoever enters this state must have pointed dir at the
// centre, or have left the boss standing on it for the way out.
ScriptValue* tsl_Script_DriedOutLakeBossIdleState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    const double d = Dtr();
    frame.Line(1);
    // Nonzero once the dive has begun; from then on the animation end moves things along.
    if (!Eq(Get(self, var::idle_state), 0)) return result;
    const double step = 2 * d, x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double cx = Get(self, var::center_x), cy = Get(self, var::center_y);
    // When the level ends during the walk in, the goal becomes the point of the circle on the far
    // side of the centre. It lies on the same heading, so the boss goes straight on through.
    const bool over = !Eq(GetGlobal(var::levelend), 0);
    // Going under at the centre; once the level is over, back to the circle.
    const double tx = over ? cx + LengthX(self, other, kRadius, dir) : cx;
    const double ty = over ? cy + LengthY(self, other, kRadius, dir) : cy;
    frame.Line(2);
    if (Lt(step, Distance(self, other, x, y, tx, ty))) {
        MoveBy(self, LengthX(self, other, step, dir), LengthY(self, other, step, dir));
        return result;
    }
    frame.Line(3);
    if (over) {
        // The first state places the boss on the circle from the same dir, which closes the last
        // gap of at most one step.
        Set(self, var::state, kFirstState);
        Set(self, var::can_take_damage, 0);
        Set(self, var::attack_sound_fade, 1);
        return result;
    }
    Set(self, var::x, cx);
    Set(self, var::y, cy);
    Anim(self, kDive, 0, 0.2);
    // Keeps the next call from restarting the dive and its sound.
    Set(self, var::idle_state, 1);
    Set(self, var::mask_index, kSmallMask);
    Set(self, var::can_take_damage, 0);
    Set(self, var::attack_sound_fade, 1);
    NewSound(self, other, kDiveSound, 15);
    return result;
}

// While attack_wait is above 0 only the countdown runs; after that each call is one step of
// Charge. The call in which the wait runs out aims and starts the run but does not move the boss.
ScriptValue* tsl_Script_DriedOutLakeBossAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    const double d = Dtr();
    bool sound = false;
    frame.Line(1);
    const double wait = Get(self, var::attack_wait);
    if (Gt(wait, 0)) {
        if (Gt(wait - d, 0)) {
            Set(self, var::attack_wait, wait - d);
            return result;
        }
        frame.Line(2);
        Set(self, var::attack_wait, 0);
        AimCharge(self, other);
        StartCharge(self);
        if (Eq(Get(self, var::attack_from_appear), 1)) {
            sound = true;
            Set(self, var::attack_from_appear, 0);
        }
    } else {
        frame.Line(3);
        sound = Charge(self, other, d);
    }
    frame.Line(4);
    if (sound)
        NewSound(self, other,
                 script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_284, game::sound::snd_285,
                                     game::sound::snd_286),
                 15);
    return result;
}

// Acts only in the idle state, so the looping charge sprites do nothing here. The sprite tells the
// end of the dive from the end of the rise.
ScriptValue* tsl_Script_DriedOutLakeBossEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (!Eq(Get(self, var::state), kIdleState)) return result;
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kDive)) {
        frame.Line(2);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 9);
        Set(self, var::mask_index, kUnderMask);
        // The mud takes its turn.
        const double depth = -Get(self, var::y) - 10;
        CInstance* in = self;
        CInstance* by = other;
        // Inside the lambda the instance is the mud, so depth had to be taken from the boss
        // beforehand. A boss at y 200 gives -210, and lower depths are drawn in front.
        With(in, by, kMud, [&] {
            Anim(in, kMudRise, 0, 0.15);
            Set(in, var::cover, 0);
            Set(in, var::depth, depth);
            Set(in, var::delta_alarm, Round(in, by, QfSpeed() * effect_common::RandomRange(in, by, 1, 1.5)), 0);
        });
        return result;
    }
    if (!Eq(sprite, kRise)) return result;
    frame.Line(3);
    if (Eq(GetGlobal(var::levelend), 0)) {
        Set(self, var::state, kAttackState);
        Anim(self, Get(self, var::attack2), 0, 0.2);
        Set(self, var::mask_index, kBodyMask);
        Set(self, var::attack_wait, Round(self, other, QfSpeed() * 0.6));
        Set(self, var::can_take_damage, 1);
        Set(self, var::splash, 1);
    } else {
        // No attack follows once the level is over: idle_state 0 lets the walk carry the boss from
        // the centre out to the circle.
        Set(self, var::state, kIdleState);
        Anim(self, Get(self, var::idle), 0, 0.2);
        Set(self, var::mask_index, kBodyMask);
        Set(self, var::idle_state, 0);
    }
    frame.Line(4);
    const double level = Get(self, var::boss_level);
    Set(self, var::attacks, Eq(level, 1) ? 12 : Eq(level, 2) ? 14 : 10);
    frame.Line(5);
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // Fixed at each rise for the coming charges. With 125 full lives the limits are 75 and 37:
    // above 75 the top speed is 3, from 38 to 75 it is 3.2, and below that 3.4.
    if (Le(lives, std::floor(full * 0.6)))
        Set(self, var::spd_max, Le(lives, std::floor(full * 0.3)) ? 3.4 : 3.2);
    else
        Set(self, var::spd_max, 3);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, var::state, kIdleState);
    Set(self, var::delta_image_speed, 0.3);
    frame.Line(2);
    // Turns dir from an angle on the circle into the heading the walk needs: from the right-hand
    // point, angle 0, it becomes 180.
    Set(self, var::dir,
        Direction(self, other, Get(self, var::x), Get(self, var::y), Get(self, var::center_x), Get(self, var::center_y)));
    frame.Line(3);
    Set(self, var::idle_state, 0);
    return result;
}

// The fields idle, attack and attack2 hold the sprites in use, so the shown sprite has to be
// matched against them before they are overwritten. One that matches none of them, such as the
// dive, stays.
ScriptValue* tsl_Script_DriedOutLakeBossAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::idle)))
        Set(self, var::sprite_index, kIdle);
    else if (Eq(sprite, Get(self, var::attack)))
        Set(self, var::sprite_index, kAttack);
    else if (Eq(sprite, Get(self, var::attack2)))
        Set(self, var::sprite_index, kAttack2);
    frame.Line(2);
    Set(self, var::idle, kIdle);
    Set(self, var::attack, kAttack);
    Set(self, var::attack2, kAttack2);
    frame.Line(3);
    Set(self, var::hit_on_attack, 0);
    Set(self, var::start_hit, 0);
    (void)other;
    return result;
}
