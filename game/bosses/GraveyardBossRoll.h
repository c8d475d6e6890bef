// The graveyard boss's roll: it spins up towards a top speed that rises as it
// loses lives, bounces at every wall (towards the arena centre, then towards
// a player), leaves acid where it crashes while fast, and slows to a stop.
// Its set-up and steps run inside the attack state.
#pragma once

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_roll {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr double kRollSprite = game::sprite::s_graveyard_boss_roll, kIdleSprite = game::sprite::s_graveyard_boss_idle;
constexpr double kIdleState = game::row::GraveyardBossIdleState;
constexpr double kCentreX = 272, kCentreY = 192;
// The start speed must be above zero, since spin-up multiplies it. At a time factor of 1, growing
// by 1.05 a step from 0.2 reaches 3.4 in 59 steps and 4 in 62.
constexpr double kStartSpeed = 0.2, kSpinUp = 1.05, kSlowDown = 0.1;
constexpr double kRadius = 10;  // the wall test's circle about the next position

// The step's own values: the time factor and the move it would make.
struct Step {
    // The move stays zero until Motion fills it, so Motion has to run before WallAhead and Move.
    double t = 1, hsp = 0, vsp = 0;
};

inline double Real(CInstance* self, CInstance* other, const BuiltinRefEntry& f, double a, double b) {
    return script::BuiltinReal(self, other, f, a, b);
}

// Where a target stands; without one the boss's own place stands in.
inline void TargetPlace(CInstance* self, double target, double& tx, double& ty) {
    using namespace script;
    // Filled in first, so a missing target still leaves a usable point.
    tx = Get(self, var::x), ty = Get(self, var::y);
    if (!effect_common::Live(self, self, target)) return;
    tx = GetOf(int32_t(target), var::x), ty = GetOf(int32_t(target), var::y);
}

inline void Face(CInstance* self) {
    using namespace script;
    const double dir = Get(self, var::dir);
    // Angles run anticlockwise from 0 at the right, so 90 up to but not including 270 is the left
    // half and mirrors the sprite. Straight up faces left, straight down faces right.
    Set(self, var::image_xscale, Ge(dir, 90) && Lt(dir, 270) ? -1 : 1);
}

inline void DirTo(CInstance* self, CInstance* other, double tx, double ty) {
    using namespace script;
    // Changes the heading only; callers run Face afterwards to turn the sprite with it.
    Set(self, var::dir,
        BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), tx, ty));
}

inline void DirToPlayer(CInstance* self, CInstance* other) {
    double tx = 0, ty = 0;
    // The player is picked anew for each turn, so one roll can chase several players.
    TargetPlace(self, combat::PickRandomPlayer(self, other), tx, ty);
    DirTo(self, other, tx, ty);
}

// The sound of the roll follows its speed; the loop may already be gone.
inline void Volume(CInstance* self, CInstance* other, double volume) {
    using namespace script;
    const double sound = Get(self, var::rolling_sound);
    if (effect_common::Live(self, other, sound)) SetOf(int32_t(sound), var::loop_volume, volume);
}

inline void Motion(CInstance* self, CInstance* other, Step& s) {
    using namespace script;
    // The speed is per unit of time factor: 3.4 at a factor of 2 gives a move of 6.8 px.
    const double d = Get(self, var::roll_spd) * s.t, dir = Get(self, var::dir);
    s.hsp = Real(self, other, builtin::lengthdir_x, d, dir);
    s.vsp = Real(self, other, builtin::lengthdir_y, d, dir);
}

inline bool WallAhead(CInstance* self, CInstance* other, const Step& s) {
    using namespace script;
    // Tests the place the boss is about to take, not the one it has, so a hit is found before the
    // move and the caller can turn instead of entering the wall.
    const double hit = BuiltinReal(self, other, builtin::collision_circle, Get(self, var::x) + s.hsp,
                                   Get(self, var::y) + s.vsp, kRadius, kLevelObject, 0, 1);
    return !Eq(hit, effect_common::kNoOne);
}

inline void Move(CInstance* self, const Step& s) {
    using namespace script;
    Set(self, var::x, Get(self, var::x) + s.hsp);
    Set(self, var::y, Get(self, var::y) + s.vsp);
}

inline void Shake(double amp) {
    // Overwrites the global shake and doesn't add to it, so the last call in a step decides the
    // strength.
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, 0.2);
}

// A puff about the boss, up to `spread` off on either axis; what it is
// given is set once it is made.
inline int32_t Smoke(CInstance* self, CInstance* other, double spread) {
    using namespace script;
    using effect_common::IrandomRange;
    const double x = Get(self, var::x) + IrandomRange(self, other, -spread, spread);
    const double y = Get(self, var::y) + IrandomRange(self, other, -spread, spread);
    return effect_common::Create(self, other, x, y, -999, kSmoke);
}
// `count` puffs 15 px about the boss, each drifting at 0.3 to 0.6.
inline void SmokeBurst(CInstance* self, CInstance* other, double count) {
    for (int32_t i = 0; i < int32_t(count); ++i) {
        // Only the speed is set here; the direction is left as the puff's creation gave it, unlike
        // in Trail.
        const int32_t puff = Smoke(self, other, 15);
        script::SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
    }
}

// Acid where the boss crashed: fewer with the rubber gloves, more and wider
// with each deadly plant.
inline void Puddles(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::IrandomRange;
    // Zero without the gloves, otherwise 2 or 3 puddles fewer.
    const double m = Eq(GetGlobal(var::inv_rubber_gloves), 1) ? IrandomRange(self, other, 2, 3) : 0;
    const double p = GetGlobal(var::artefact_deadly_plant);
    // With no gloves and no plant this is 6. With gloves and one plant it is 5 or 6, spread up to
    // 16 px; with two plants and no gloves it is 10, up to 17 px.
    const double count = 6 - m + 2 * p;
    for (int32_t i = 0; i < int32_t(count); ++i) {
        const double x = Get(self, var::x) + IrandomRange(self, other, -15 - p, 15 + p);
        const double y = Get(self, var::y) + IrandomRange(self, other, -15 - p, 15 + p);
        effect_common::Create(self, other, x, y, 1, kAcidPuddle);
    }
}

inline void Crash(CInstance* self, CInstance* other) {
    using namespace script;
    SmokeBurst(self, other, effect_common::IrandomRange(self, other, 10, 15));
    const double sound =
        BuiltinReal(self, other, builtin::choose, game::sound::snd_graveyard_boss_roll_crash_1,
                    game::sound::snd_graveyard_boss_roll_crash_2, game::sound::snd_graveyard_boss_roll_crash_3);
    settings::PlayNewSound(self, other, {.sound = sound, .priority = 14, .pitch = -1});
}

inline void Trail(CInstance* self, CInstance* other, const Step& s, double lo, double hi, double scale) {
    using namespace script;
    // The chance is 1 - 0.9^t: 10% at a time factor of 1 and 19% at 2, the same as two single
    // steps would give. A fixed chance per step would make the trail depend on the frame rate.
    if (!Gt(BuiltinReal(self, other, builtin::random, 1), Real(self, other, builtin::power, 0.9, s.t))) return;
    const double dir = Get(self, var::dir);
    const int32_t puff = Smoke(self, other, 10);
    SetOf(puff, var::smoke_dir, dir);
    // The scale lets SlowDown weaken the trail as the roll dies down.
    SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, lo, hi) * scale);
}

inline void TurnToCentre(CInstance* self, CInstance* other) {
    using namespace script;
    DirTo(self, other, kCentreX, kCentreY);
    Set(self, var::roll_to_center, 1);
    // The only place a bounce is spent, so turns towards a player are free. The count may drop
    // below zero, which is why FullSpeed tests for zero or less.
    Set(self, var::roll_bounce, Get(self, var::roll_bounce) - 1);
}

// Prepares one roll but leaves attack_cycle alone; Run starts with the spin-up when it is 0, the
// value SlowDown leaves behind.
inline void SetUp(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::IrandomRange;
    Set(self, var::sprite_index, kRollSprite);
    Set(self, var::delta_image_speed, 0.1);
    Set(self, var::image_index, 1);
    DirToPlayer(self, other);
    Face(self);
    const double level = Get(self, var::boss_level);
    // Only turns to the centre count. With 3 and no wall met in the spin-up, full speed goes
    // centre, player, centre, player, centre: five crashes before it slows.
    Set(self, var::roll_bounce,
        Eq(level, 1)   ? IrandomRange(self, other, 2, 4)
        : Eq(level, 2) ? IrandomRange(self, other, 3, 4)
                       : IrandomRange(self, other, 2, 3));
    Set(self, var::roll_spd, kStartSpeed);
    // With 10 full lives the limits are 6 and 3, so 7 or more lives give a top speed of 3.4, 4 to
    // 6 give 3.7, and 3 or fewer give 4.
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    const double max = !Le(lives, BuiltinReal(self, other, builtin::floor, full * 0.6))  ? 3.4
                       : Le(lives, BuiltinReal(self, other, builtin::floor, full * 0.3)) ? 4
                                                                                         : 3.7;
    Set(self, var::roll_spd_max, max);
}

inline void SpinUp(CInstance* self, CInstance* other, Step& s, double ceiling) {
    using namespace script;
    const double anim = Get(self, var::delta_image_speed) + 0.02 * s.t;
    Set(self, var::delta_image_speed, Lt(anim, ceiling) ? anim : ceiling);
    // Raising the factor to the time step keeps the growth even: a step of 2 multiplies by 1.1025,
    // exactly two steps of 1.
    const double grown = Get(self, var::roll_spd) * Real(self, other, builtin::power, kSpinUp, s.t);
    const double max = Get(self, var::roll_spd_max);
    if (Lt(grown, max)) {
        Set(self, var::roll_spd, grown);
    } else {
        Set(self, var::roll_spd, max);
        Set(self, var::delta_image_speed, ceiling);
        // Run tests this right after SpinUp returns, so FullSpeed also runs in this step and adds
        // its own move.
        Set(self, var::attack_cycle, 1);
    }
    // The speed is read back after being set, so half the top speed gives half volume and the top
    // speed gives 1.
    Volume(self, other, BuiltinReal(self, other, builtin::min, 1, Get(self, var::roll_spd) / max));
    Motion(self, other, s);
    // On a wall the boss turns and stays where it is for this move; its speed is kept, so the
    // spin-up goes on in the new direction.
    if (WallAhead(self, other, s)) {
        TurnToCentre(self, other);
        Face(self);
        Puddles(self, other);
        Crash(self, other);
    } else {
        Move(self, s);
    }
    Shake(1);
    // A 25% chance at a time factor of 1, scaled with time in the same way as the trail.
    if (Gt(BuiltinReal(self, other, builtin::random, 1), Real(self, other, builtin::power, 0.75, s.t)))
        SmokeBurst(self, other, effect_common::IrandomRange(self, other, 1, 3));
}

inline void FullSpeed(CInstance* self, CInstance* other, Step& s) {
    using namespace script;
    Motion(self, other, s);
    if (WallAhead(self, other, s)) {
        // A set flag means the last turn was towards the centre, so this wall sends the boss at a
        // player; otherwise it goes to the centre. That makes the two turns alternate.
        if (!Eq(Get(self, var::roll_to_center), 0)) {
            Set(self, var::roll_to_center, 0);
            DirToPlayer(self, other);
        } else {
            TurnToCentre(self, other);
        }
        Face(self);
        Puddles(self, other);
        Shake(3);
        Crash(self, other);
    } else {
        Move(self, s);
        // Tested only after a free move, so the boss first leaves the wall of its last bounce
        // before it begins to slow.
        if (Le(Get(self, var::roll_bounce), 0)) Set(self, var::attack_cycle, 2);
    }
    // The heading is read again inside, so after a crash the puff drifts along the new direction.
    Trail(self, other, s, 0.5, 2, 1);
}

inline void SlowDown(CInstance* self, CInstance* other, Step& s, double ceiling) {
    using namespace script;
    const double slower = Get(self, var::roll_spd) - kSlowDown * s.t;
    // The animation ceiling doubles as the stopping speed. From 3.4 it is 0.44, which takes about
    // 30 steps at a time factor of 1.
    if (Le(slower, ceiling)) {
        Set(self, var::state, kIdleState);
        Set(self, var::sprite_index, kIdleSprite);
        Set(self, var::delta_image_speed, 0.12);
        Set(self, var::image_index, 1);
        Set(self, var::image_xscale, 1);
        const double wait = GetGlobal(var::qf_speed) * effect_common::RandomRange(self, other, 0.3, 0.5);
        // Starts alarm 0, which brings on the next attack. If qf_speed were 60, the wait would be
        // 18 to 30 steps.
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
        Set(self, var::roll_to_center, 0);
        Set(self, var::attack_type_selected, 0);
        // Back to 0, so the next roll begins with its spin-up; left at 2 it would go straight to
        // slowing down.
        Set(self, var::attack_cycle, 0);
        Volume(self, other, 0);
        // Leaves before any motion, so the step that ends the roll doesn't move the boss.
        return;
    }
    Set(self, var::roll_spd, slower);
    // The animation slows with the roll: a speed of 4 gives 0.5 and a speed of 2 gives 0.25.
    Set(self, var::delta_image_speed, slower * 0.125);
    Motion(self, other, s);
    Volume(self, other, BuiltinReal(self, other, builtin::min, 1, slower / Get(self, var::roll_spd_max)));
    // A wall hit while slowing turns and shakes but leaves no acid, and the lower speed is already
    // stored, so the slowing goes on.
    if (WallAhead(self, other, s)) {
        TurnToCentre(self, other);
        Face(self);
        Shake(3);
        Crash(self, other);
        return;
    }
    Move(self, s);
    Trail(self, other, s, 0.5, 2, slower * 0.25);
}

// One step of the roll: the phases in turn, so a phase that ends lets the
// next one run in the same step.
inline void Run(CInstance* self, CInstance* other, double t) {
    using namespace script;
    Step s;
    s.t = t;
    // Gives 0.44, 0.47 and 0.5 for top speeds of 3.4, 3.7 and 4. It caps the animation in the
    // spin-up and sets the stopping speed at the end.
    const double ceiling = 0.5 + 0.1 * (Get(self, var::roll_spd_max) - 4);
    if (Eq(Get(self, var::attack_cycle), 0)) SpinUp(self, other, s, ceiling);
    if (Eq(Get(self, var::attack_cycle), 1)) FullSpeed(self, other, s);
    if (Eq(Get(self, var::attack_cycle), 2)) SlowDown(self, other, s, ceiling);
}

}  // namespace graveyard_boss_roll
