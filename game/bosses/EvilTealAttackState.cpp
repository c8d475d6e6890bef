// The rift boss's attack state: the choice of the next attack (owed jumps,
// fresh choices, follow-ups and the forced vomit, idle once the level is
// over), and the run and the jump; the vomit and the throw are beside it
// (EvilTealVomit.cpp, EvilTealThrow.cpp).
#include <algorithm>
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/EvilTealAttack.h"
#include "game/common/EffectCommon.h"

namespace evil_teal_attack {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::Create;
using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;
using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kShot = game::object::o_rift_boss_projectile;
constexpr int32_t kHitFront = game::object::o_rift_boss_ground_hit_front;
constexpr int32_t kHitBack = game::object::o_rift_boss_ground_hit_back;

// These are the values attack_type holds. Start and StepAttack both branch on them, so a new
// attack needs a case in each as well as a way to be picked in Choose.
enum Attack { kRun = 0, kJump = 1, kVomit = 2, kThrow = 3 };

// The kind a burst pile lets out, and how many of it may be about.
constexpr double kPileKind = 18;
// BurstPile compares the count before it makes a pair, so with 9 about it still lets out two and
// leaves 11.
constexpr double kPileKindMax = 10;
// Where a jump may come down.
constexpr double kArenaLeft = 99, kArenaRight = 444, kArenaTop = 127, kArenaBottom = 253;

void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    settings::PlayNewSound(self, other, {.sound = sound, .priority = priority, .pitch = -1});
}
// Both globals are overwritten, not added to, so of two shakes in the same step the later one
// stands.
void Shake(double amp, double fade) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, fade);
}

// ---------------------------------------------------------------------------
// The choice

// A jump, owing one more half the time.
void ChooseJump(CInstance* self, CInstance* other) {
    using script::Set;
    Set(self, var::attack_type, kJump);
    // The draw is 0 or 1. Choose pays the owed jump off before it makes any new pick.
    Set(self, var::jump_times, IrandomRange(self, other, 0, 1));
}

// Leaves its answer in attack_type alone, which Start and StepAttack then read. It tries three
// cases in order: an owed jump, a fresh choice, then a follow-up that depends on the attack
// before.
void Choose(CInstance* self, CInstance* other) {
    using namespace script;
    // An owed jump returns before attack_times is touched, so it brings the forced vomit no
    // nearer. With 1 owed, this choice is a jump and leaves 0.
    const double owed = Get(self, var::jump_times);
    if (Gt(owed, 0)) {
        Set(self, var::attack_type, kJump);
        Set(self, var::jump_times, owed - 1);
        return;
    }
    if (Eq(Get(self, var::attack_first_time), 1)) {
        Set(self, var::attack_first_time, 0);
        // The draw is 0, 1 or 2, a third each for jump, throw and run. The vomit cannot come from
        // here.
        const double pick = Irandom(self, other, 2);
        if (Eq(pick, 0))
            ChooseJump(self, other);
        else
            Set(self, var::attack_type, Eq(pick, 1) ? kThrow : kRun);
        return;
    }
    // A follow-up never repeats the last of run, jump and throw.
    const double pick = Irandom(self, other, 1);
    // attack_type still holds the attack that just ended. A run that StartRun turned into a jump
    // therefore counts as a jump here, and may be followed by a run.
    const double last = Get(self, var::attack_type);
    const bool first = Eq(pick, 0);
    if (Eq(last, kRun)) {
        if (first)
            ChooseJump(self, other);
        else
            Set(self, var::attack_type, kThrow);
    } else if (Eq(last, kJump)) {
        Set(self, var::attack_type, first ? kRun : kThrow);
    } else if (Eq(last, kThrow)) {
        if (first)
            ChooseJump(self, other);
        else
            Set(self, var::attack_type, kRun);
    }
    // Only follow-ups are counted. With attack_times at 5 and attack_times_max at 6, this one
    // makes 6, so the pick above is replaced by the vomit and the count starts again from 0.
    const double times = Get(self, var::attack_times) + 1;
    Set(self, var::attack_times, times);
    if (Ge(times, Get(self, var::attack_times_max))) {
        Set(self, var::attack_times, 0);
        // This replaces attack_type but not jump_times. If the pick above was a jump that owes
        // another, the owed one is still paid after the vomit, ahead of the fresh choice.
        Set(self, var::attack_type, kVomit);
        Set(self, var::attack_times_max, IrandomRange(self, other, 6, 10));
        // The follow-up branches have no case for the vomit as the last attack, so the choice
        // after it has to be a fresh one.
        Set(self, var::attack_first_time, 1);
    }
}

// Takes the place of Choose and Start once the level is over, so no new attack is set up. The
// caller has already set attack_type_selected to 1.
void GoIdle(CInstance* self) {
    using script::Set;
    Set(self, var::sprite_index, game::sprite::s_evil_teal_idle);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.07);
    Set(self, var::can_take_damage, 0);
    Set(self, var::state, game::row::EvilTealIdleState);
}

// ---------------------------------------------------------------------------
// The run

struct Step {
    // An offset in room pixels, with v growing down the screen.
    double h, v;
};
// Works out the offset from spd_run and dir without moving anything, so StartRun can test the very
// step that StepRun is about to take. At speed 2, dt 1 and dir 0 it gives h 2 and v 0.
Step RunStep(CInstance* self, CInstance* other, double dt) {
    using script::Get;
    const double len = Get(self, var::spd_run) * dt, dir = Get(self, var::dir);
    return {LengthX(self, other, len, dir), LengthY(self, other, len, dir)};
}

// The boss's box moved by the step, a little wider and lower, meets a wall.
bool RunBlocked(CInstance* self, CInstance* other, const Step& s) {
    using namespace script;
    // A miss returns noone, which is negative and counts as false. The top 20 px are left out as
    // in MeetsBody, so the boss's head may overlap a wall above it. The two zeros ask for plain
    // bounding boxes and do not exclude the caller.
    return Truth(BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left) + s.h - 4,
                             Get(self, var::bbox_top) + s.v + 20, Get(self, var::bbox_right) + s.h + 4,
                             Get(self, var::bbox_bottom) + s.v + 4, kLevelObject, 0, 0));
}

// Declines (and makes it a jump) when a wall is right ahead.
bool StartRun(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    Set(self, var::sprite_index, game::sprite::s_evil_teal_run);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.1);
    const double target = combat::PickRandomPlayer(self, other);
    Set(self, var::target, target);
    // Each run starts again from 2, and StepRun builds the speed up from there.
    Set(self, var::spd_run, 2);
    double tx = 0, ty = 0;
    TargetPoint(self, other, target, tx, ty);
    Set(self, var::dir, Direction(self, other, Get(self, var::x), Get(self, var::y), tx, ty + 4));
    // The test uses this step's dt and the starting speed, the same values StepRun uses later in
    // the same call, so an accepted run is not stopped on its first step.
    if (RunBlocked(self, other, RunStep(self, other, dt))) {
        // Set directly and not through ChooseJump, so the substitute jump owes no second one. The
        // sprite, target and dir written above are overwritten by StartJump.
        Set(self, var::attack_type, kJump);
        return false;
    }
    NewSound(self, other, game::sound::snd_evil_teal_attack_state_start, 15);
    return true;
}

// Every living, hittable player the running boss overlaps (the player as self).
void RunOverPlayer(CInstance* player, CInstance* boss) {
    using namespace script;
    // This runs on every step of the overlap, and in this method only the invincible test holds
    // off another hit on the next step.
    if (!Gt(Get(player, var::player_lives), 0) || !Eq(Get(player, var::invincible), 0) || !MeetsBody(player, boss))
        return;
    const int32_t number = int32_t(Get(player, var::player_number));
    // Either flag raises the damage to 999; otherwise it is 3 times the global enemy damage
    // factor.
    const bool lethal = Ne(GetGlobal(var::artefact_death, number), 0) || Ne(Get(player, var::insta_death), 0);
    // Measured from the player to a point 8 px above the boss's origin, so the angle points at the
    // boss. The knockoff_dir values given to enemies are measured from the enemy to the boss in
    // the same way.
    const double away = Direction(player, boss, Get(player, var::x), Get(player, var::y), Get(boss, var::x),
                                  Get(boss, var::y) - 8);
    HitPlayer(player, boss, lethal ? 999 : 3 * GetGlobal(var::mp_enemies_damage), 4, 0.1, away);
    Shake(3, 0.2);
    NewSound(player, boss, game::sound::snd_evil_teal_attack_state_over_player, 12);
}

// An enemy close by is thrown aside when it is ahead, else straight away.
void RunIntoEnemy(CInstance* enemy, CInstance* boss) {
    using namespace script;
    const double ex = Get(enemy, var::x), ey = Get(enemy, var::y), bx = Get(boss, var::x), by = Get(boss, var::y);
    // Enemies already being knocked are skipped, otherwise the throw would start over with a new
    // random angle on each step they stay within 15 px.
    if (!Gt(Get(enemy, var::enemy_lives), 0) || Gt(Get(enemy, var::knockoff), 0) ||
        !Lt(Distance(enemy, boss, ex, ey, bx, by), 15))
        return;
    const double toBoss = Direction(enemy, boss, ex, ey, bx, by);
    // angle_difference gives the signed shortest turn, so the wrap at 360 does no harm: with the
    // boss running at 350 and the enemy lying at 10, the gap is 20 and the enemy counts as ahead.
    const double ahead = BuiltinReal(enemy, boss, builtin::angle_difference, Get(boss, var::dir),
                                     Direction(enemy, boss, bx, by, ex, ey));
    double knock = toBoss;
    if (Lt(std::fabs(ahead), 45)) {
        // The side is drawn before the angle: the operands of * are drawn in no set order.
        const double side = BuiltinReal(enemy, boss, builtin::choose, -1, 1);
        // For a boss running right at an enemy straight ahead, toBoss is 180; side 1 and a draw of
        // 90 give 270, square to the run. The sum is not wrapped and can go below 0 or above 360.
        knock = toBoss + side * IrandomRange(enemy, boss, 60, 120);
    }
    Set(enemy, var::knockoff_dir, knock);
    Set(enemy, var::knockoff, 4);
    Set(enemy, var::knockoff_fade, 0.1);
}

// Walks all enemy instances and goes by enemy_type alone, so one with no lives left still counts
// while its instance exists.
double PileKindCount(CInstance* self, CInstance* other) {
    using namespace script;
    double count = 0;
    const int32_t n = int32_t(effect_common::Count(self, other, kEnemy));
    for (int32_t i = 0; i < n; ++i) {
        const double e = BuiltinReal(self, other, builtin::instance_find, kEnemy, i);
        if (Eq(GetOf(int32_t(e), var::enemy_type), kPileKind)) count += 1;
    }
    return count;
}

// The pile bursts: two of its kind flung out one way while few are about,
// smoke, a shake and a sound.
void BurstPile(CInstance* self, CInstance* other, double pile) {
    using namespace script;
    // The pile is not destroyed here, so this mark is what keeps RunOverPiles from bursting it
    // again on the next step of contact.
    Set(self, var::pile_hit, pile);
    Set(self, var::pile_timer, QfSpeed());
    const double count = PileKindCount(self, other);
    // One angle is drawn for both, so the pair leaves the pile on the same side.
    const double r = Irandom(self, other, 359);
    const double px = GetOf(int32_t(pile), var::x), py = GetOf(int32_t(pile), var::y);
    if (Lt(count, kPileKindMax))
        for (int32_t k = 0; k < 2; ++k) {
            // The kind goes to the level generator and is not set on the new enemy, so it has to
            // be written ahead of Create.
            SetOf(kLevelGenerator, var::enemy_type, kPileKind);
            const int32_t e = Create(self, other, px + LengthX(self, other, 4, r), py + LengthY(self, other, 4, r), 0,
                                     kEnemy);
            // The enemy stands 4 px from the pile at angle r and knockoff_dir points back toward
            // the pile, give or take 30. With r 90 it lies between 240 and 300.
            SetOf(e, var::knockoff_dir, r + 180 + IrandomRange(self, other, -30, 30));
            SetOf(e, var::knockoff, RandomRange(self, other, 2, 2.5));
            SetOf(e, var::knockoff_fade, 0.1);
            // The die state's Waiting compares this total with enemies_dead for equality, so each
            // enemy added in mid-fight has to be counted or the two would not match when the arena
            // is clear.
            SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
        }
    const int32_t puffs = int32_t(IrandomRange(self, other, 4, 6));
    for (int32_t k = 0; k < puffs; ++k) {
        // Drawn into a local first because C++ leaves the order of argument evaluation open; two
        // draws inside one call could come in either order.
        const double sx = px + IrandomRange(self, other, -5, 5);
        const int32_t s = Create(self, other, sx, py + IrandomRange(self, other, -3, 3), -999, kSmoke);
        SetOf(s, var::smoke_spd, RandomRange(self, other, 0.7, 1.5));
        SetOf(s, var::smoke_dir, Irandom(self, other, 359));
    }
    Shake(3, 0.1);
    NewSound(self, other,
             BuiltinReal(self, other, builtin::choose, game::sound::snd_evil_teal_attack_state_burst_pile,
                         game::sound::snd_evil_teal_attack_state_burst_pile_2),
             15);
}

// A pile the boss runs into bursts once; another visit needs the boss to have
// been off every pile for a second first.
void RunOverPiles(CInstance* self, CInstance* other, const Step& s, double dt) {
    using namespace script;
    // StepRun has already moved the boss, so adding s.h looks one step further sideways. The 1
    // after the pile object asks for precise shapes, not bounding boxes.
    const double pile = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left) + s.h,
                                    Get(self, var::bbox_top) + 20, Get(self, var::bbox_right) + s.h,
                                    Get(self, var::bbox_bottom), kPile, 1, 0);
    if (effect_common::Live(self, other, pile)) {
        // Only the marked pile is held back. A different one bursts at once, even with time left
        // on the timer, and takes over both the mark and the timer.
        if (Ne(pile, Get(self, var::pile_hit))) BurstPile(self, other, pile);
        return;
    }
    // Reached only while clear of all piles, so contact pauses the countdown without restarting
    // it. It stops at 0, and the next step off the piles clears the mark. It runs only during a
    // run, not during other attacks.
    const double timer = Get(self, var::pile_timer);
    if (Ne(timer, 0))
        Set(self, var::pile_timer, Gt(timer - dt, 0) ? timer - dt : 0);
    else
        Set(self, var::pile_hit, kNoOne);
}

void RunDust(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Puffs are spaced by distance from the last one, not by time, so a faster boss leaves them
    // more often. The gap is drawn anew, 15 to 30 px, after each puff.
    if (!Gt(Distance(self, other, x, y, Get(self, var::dust_last_x), Get(self, var::dust_last_y)),
            Get(self, var::dust_dist)))
        return;
    Set(self, var::dust_dist, IrandomRange(self, other, 15, 30));
    Set(self, var::dust_last_x, x);
    Set(self, var::dust_last_y, y);
    const double dir = Get(self, var::dir);
    // Running up the screen the dust rises close behind, spread sideways.
    const bool up = Gt(dir, 0) && Lt(dir, 180);
    const double behind = up ? 6 : 20;
    const double xo = up ? IrandomRange(self, other, -8, 8) : 0;
    // Lower depth is drawn in front, so -10 puts the dust behind a boss whose depth is -y, for
    // example -200.
    const int32_t s = Create(self, other, x + LengthX(self, other, behind, dir + 180) + xo,
                             y + LengthY(self, other, behind, dir + 180), -10, kSmokeSmall);
    SetOf(s, var::smoke_spd, RandomRange(self, other, 0.3, 0.5));
    SetOf(s, var::smoke_dir, dir);
}

// The offset is taken once, before the speed rises, so the wall test, the move and the pile test
// all work with the same step.
void StepRun(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(20);
    const Step s = RunStep(self, other, dt);
    if (!RunBlocked(self, other, s)) {
        Set(self, var::x, Get(self, var::x) + s.h);
        Set(self, var::y, Get(self, var::y) + s.v);
    } else {
        // A wall ends the run: the next call of the state chooses a new attack. The rest of this
        // step still runs, so players, enemies and piles are checked here too.
        Set(self, var::attack_type_selected, 0);
    }
    frame.Line(21);
    const double top = Get(self, var::spd_run_max), faster = Get(self, var::spd_run) + 0.1 * dt;
    Set(self, var::spd_run, Lt(faster, top) ? faster : top);
    frame.Line(22);
    // The animation follows the speed just stored: 0.2 at top speed, about 0.123 when 1 below it,
    // and held at 0.1 from roughly 1.3 below.
    Set(self, var::delta_image_speed, std::max(0.1, 0.2 - (top - Get(self, var::spd_run)) * 0.077));
    frame.Line(23);
    CInstance* in = self;
    CInstance* out = other;
    // With points in and out at each instance in turn, while self stays the boss, which is why
    // both are passed on.
    With(in, out, kPlayer, [&] { RunOverPlayer(in, self); });
    frame.Line(24);
    With(in, out, kEnemy, [&] { RunIntoEnemy(in, self); });
    frame.Line(25);
    RunOverPiles(self, other, s, dt);
    frame.Line(26);
    RunDust(self, other);
    frame.Line(27);
    // A larger y gives a lower depth, so the boss covers what stands further up the screen.
    Set(self, var::depth, -Get(self, var::y));
}

// ---------------------------------------------------------------------------
// The jump

void StartJump(CInstance* self, CInstance* other) {
    using namespace script;
    // jump_now and spawn_rocks together tell StepJump the phase: both 0 is the wind-up, jump_now 1
    // the flight, spawn_rocks 1 the landing. loc is the time spent in flight. All three must be
    // reset or the new jump would start in an old phase.
    Set(self, var::jump_now, 0);
    Set(self, var::loc, 0);
    Set(self, var::spawn_rocks, 0);
    Set(self, var::sprite_index, game::sprite::s_evil_teal_attack_wind_up);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.05);
    const double target = combat::PickRandomPlayer(self, other);
    Set(self, var::target, target);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::jump_start_x, x);
    Set(self, var::jump_start_y, y);
    double tx = 0, ty = 0;
    TargetPoint(self, other, target, tx, ty);
    // The goal is held inside the arena even when the player is not: a target at x 60 and y 300
    // gives a landing at 99, 253.
    const double dx = std::min(kArenaRight, std::max(kArenaLeft, tx));
    const double dy = std::min(kArenaBottom, std::max(kArenaTop, ty));
    Set(self, var::jump_dest_x, dx);
    Set(self, var::jump_dest_y, dy);
    // real_y is the boss's place on the ground, while y also carries the height of the jump. Depth
    // and shadow go by real_y.
    Set(self, var::real_y, y);
    const double d = Distance(self, other, x, y, dx, dy);
    Set(self, var::dir, Direction(self, other, x, y, dx, dy));
    Set(self, var::dist_jump, d);
    // spd_jump is used as the flight's duration, compared with loc, not as a speed. A distance of
    // 120 gives the floors, 50 long and 200 high; 300 gives 75 and 240. The floor of 50 also keeps
    // Fly from dividing by zero.
    Set(self, var::spd_jump, std::max(50.0, d * 0.25));
    Set(self, var::max_height, std::max(200.0, d * 0.8));
    Set(self, var::can_crystal_hit, 0);
    settings::PlaySound(
        self, other,
        {.sound = game::sound::snd_evil_teal_attack_state_start_jump, .priority = 15, .loop = 0, .pitch = -1});
}

// Gives one coordinate of the arc at time loc, x for axis 0 and y for axis 1, so Fly has to move
// loc on before asking.
double Curve(CInstance* self, CInstance* other, double axis) {
    using script::Get;
    return combat::CurveMovement(self, other,
                                 {.x1 = Get(self, var::jump_start_x), .y1 = Get(self, var::jump_start_y),
                                  .x2 = Get(self, var::jump_dest_x), .y2 = Get(self, var::jump_dest_y),
                                  .height = Get(self, var::max_height), .duration = Get(self, var::spd_jump),
                                  .time = Get(self, var::loc), .axis = axis});
}

void Fly(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double total = Get(self, var::spd_jump), loc = Get(self, var::loc);
    // The boss reaches its goal on the step that brings loc up to total; touchdown comes on the
    // next call, which still sets the position below, at the end of the curve.
    if (Ge(loc, total)) {
        Set(self, var::delta_image_speed, 0.2);
        // A mask_index of -1 goes back to the sprite's own collision mask, undoing the one set by
        // TakeOff.
        Set(self, var::mask_index, -1);
        // StepJump sees this later in the same step and calls Land.
        Set(self, var::spawn_rocks, 1);
        Set(self, var::jump_now, 0);
        Set(self, var::can_crystal_hit, 1);
        Shake(3, 0.2);
    } else {
        // Capped so the curve is not asked for a point past its end: with total 50 and dt 1.5, a
        // loc of 49.5 becomes 50, not 51.
        Set(self, var::loc, std::min(loc + dt, total));
    }
    const double now = Get(self, var::loc);
    // The ground line moves evenly along the straight path: for a distance of 200 and a total of
    // 50, loc 25 puts it 100 px along dir.
    Set(self, var::real_y, Get(self, var::jump_start_y) +
                               LengthY(self, other, Get(self, var::dist_jump) / total * now, Get(self, var::dir)));
    const double x = Curve(self, other, 0);
    const double y = Curve(self, other, 1);
    Set(self, var::x, x);
    Set(self, var::y, y);
    // Past the halfway point the sprite changes once; without the test for the current sprite,
    // image_index would be set back to 0 on each step of the descent.
    if (Gt(now, total * 0.5) && Ne(Get(self, var::sprite_index), game::sprite::s_evil_teal_attack_jump)) {
        Set(self, var::sprite_index, game::sprite::s_evil_teal_attack_jump);
        Set(self, var::image_index, 0);
    }
}

// Off the ground in a ring of smoke drawn toward the boss.
void TakeOff(CInstance* self, CInstance* other) {
    using namespace script;
    // StepJump calls Fly before TakeOff, so the flight itself begins on the next step.
    Set(self, var::jump_now, 1);
    Set(self, var::mask_index, game::sprite::s_evil_teal_aloft_mask);
    const double r = Irandom(self, other, 359);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Five puffs, 72 degrees apart and 20 px out, close the circle from a random start.
    for (int32_t i = 0; i < 5; ++i) {
        const double sx = x + LengthX(self, other, 20, r + 72 * i), sy = y + LengthY(self, other, 20, r + 72 * i);
        const double kind = BuiltinReal(self, other, builtin::choose, kSmoke, kSmokeSmall);
        const int32_t s = Create(self, other, sx, sy, -999, int32_t(kind));
        SetOf(s, var::smoke_spd, RandomRange(self, other, 0.7, 1.3));
        SetOf(s, var::smoke_dir, Direction(self, other, sx, sy, x, y));
    }
    Shake(3, 0.2);
}

// The shadow stays on the ground line, smaller the higher the boss is.
void JumpShadow(CInstance* self, CInstance* other) {
    using namespace script;
    const double shadow = Get(self, var::shadow);
    if (!effect_common::Exists(self, other, shadow)) return;
    const double ground = Get(self, var::real_y), y = Get(self, var::y);
    SetOf(int32_t(shadow), var::x, Get(self, var::x));
    SetOf(int32_t(shadow), var::y, ground);
    // The first 10 px of height change nothing: at 30 px up the scale is 0.75, and from 50 px on
    // it stays at 0.5.
    const double s = std::max(0.5, 1 - 0.0125 * std::max(0.0, ground - y - 10));
    SetOf(int32_t(shadow), var::image_xscale, s);
    SetOf(int32_t(shadow), var::image_yscale, s);
}

// The landing: a ring of shots that starts at the target, the ground hits,
// nearby enemies knocked away, the wait before the next attack.
void Land(CInstance* self, CInstance* other) {
    using namespace script;
    // Cleared at once so that StepJump lands the boss only once per jump.
    Set(self, var::spawn_rocks, 0);
    const double x = Get(self, var::x), y = Get(self, var::y);
    double tx = 0, ty = 0;
    // The target's place is read again here, so the ring is aimed at where the player stands now,
    // not at the spot chosen when the jump began.
    TargetPoint(self, other, Get(self, var::target), tx, ty);
    const double pdir = Direction(self, other, x, y, tx, ty);
    const double level = Get(self, var::boss_level);
    const int32_t n = Eq(level, 0) ? 10 : Eq(level, 1) ? 8 : 6;
    // Alarm 3 clears attack_type_selected, which ends the jump. Until it rings StepJump keeps
    // running, but none of its phases applies.
    Set(self, var::delta_alarm, Seconds(Eq(level, 0) ? 0.3 : 0.5), 3);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t shot = Create(self, other, x, y, 1, kShot);
        // With 6 shots and a pdir of 300 the angles are 300, 0, 60, 120, 180 and 240; fmod brings
        // the ones past a full turn back below 360.
        SetOf(shot, var::dir, std::fmod(pdir + k * 360.0 / n, 360.0));
    }
    // StepJump has already set the boss's depth for this step, so one less puts this effect just
    // in front of it, while the other goes behind.
    const int32_t front = Create(self, other, x, y, Get(self, var::depth) - 1, kHitFront);
    const int32_t back = Create(self, other, x, y, -10, kHitBack);
    SetOf(front, var::delta_image_speed, 0.2);
    SetOf(back, var::delta_image_speed, 0.2);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kEnemy, [&] {
        const double ex = Get(in, var::x), ey = Get(in, var::y);
        if (!Gt(Get(in, var::enemy_lives), 0) || !Lt(Distance(in, self, ex, ey, x, y), 40) ||
            Gt(Get(in, var::knockoff), 0))
            return;
        Set(in, var::knockoff_dir, Direction(in, self, ex, ey, x, y) + IrandomRange(in, self, -30, 30));
        Set(in, var::knockoff, 4);
        Set(in, var::knockoff_fade, 0.1);
    });
    NewSound(self, other, game::sound::snd_evil_teal_attack_state_land, 15);
}

void StepJump(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    frame.Line(30);
    // Flight comes first because it may raise spawn_rocks, and the depth, shadow and landing below
    // need the position it sets.
    if (Eq(Get(self, var::jump_now), 1)) Fly(self, other, dt);
    frame.Line(31);
    // After the landing both flags are 0 again, as in the wind-up. By then Fly has changed the
    // sprite, and that test is what prevents a second take-off.
    if (!Eq(Get(self, var::jump_now), 1) && Eq(Get(self, var::spawn_rocks), 0) &&
        Eq(Get(self, var::sprite_index), game::sprite::s_evil_teal_attack_wind_up) &&
        Ge(Get(self, var::image_index), 1))
        TakeOff(self, other);
    frame.Line(32);
    // Sorted by the ground line, not by y, so a boss high in the air does not slip behind things
    // it is jumping in front of.
    Set(self, var::depth, -Get(self, var::real_y));
    frame.Line(33);
    JumpShadow(self, other);
    frame.Line(34);
    if (Eq(Get(self, var::spawn_rocks), 1)) Land(self, other);
}

// ---------------------------------------------------------------------------

// The start block of the attack; false when it declined (the run only).
bool Start(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    const double type = script::Get(self, var::attack_type);
    if (script::Eq(type, kRun)) return StartRun(self, other, dt);
    if (script::Eq(type, kJump))
        StartJump(self, other);
    else if (script::Eq(type, kVomit))
        StartVomit(self, other, frame, dt);
    else if (script::Eq(type, kThrow))
        StartThrow(self, other, frame, dt);
    return true;
}

void StepAttack(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    // Read afresh and not passed on from Start, since StartRun may have changed a run into a jump.
    const double type = script::Get(self, var::attack_type);
    if (script::Eq(type, kRun))
        StepRun(self, other, frame, dt);
    else if (script::Eq(type, kJump))
        StepJump(self, other, frame, dt);
    else if (script::Eq(type, kVomit))
        StepVomit(self, other, frame, dt);
    else if (script::Eq(type, kThrow))
        StepThrow(self, other, frame, dt);
}

}  // namespace
}  // namespace evil_teal_attack

// Picks an attack when none is selected, runs its start block, then runs its per-step block in the
// same call, so an attack's first step is not delayed.
ScriptValue* tsl_Script_EvilTealAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace evil_teal_attack;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // Read once and passed on, so the wall test in StartRun and the first step of the run agree on
    // the distance.
    const double dt = Dtr();
    frame.Line(2);
    if (Eq(Get(self, var::attack_type_selected), 0)) {
        frame.Line(3);
        // Must be raised before the per-step block runs: a run that meets a wall clears it again,
        // and setting it afterwards would undo that.
        Set(self, var::attack_type_selected, 1);
        frame.Line(4);
        if (Ne(GetGlobal(var::levelend), 0)) {
            GoIdle(self);
        } else {
            frame.Line(5);
            Choose(self, other);
            frame.Line(6);
            // Only the run declines, and it makes the attack a jump, which never does.
            while (!Start(self, other, frame, dt)) {
            }
        }
    }
    frame.Line(7);
    StepAttack(self, other, frame, dt);
    return result;
}
