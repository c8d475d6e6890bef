// The rift boss's vomit: two bursts of drops spat at the nearest player
// (a wind-up between them), then the walk to a pile to eat.
#include <algorithm>
#include <cmath>

#include "game/bosses/EvilTealAttack.h"
#include "game/bosses/EvilTealMoves.h"

namespace evil_teal_attack {
// Named, not anonymous: the state's own helpers may share the build's unit.
namespace vomit {

using namespace evil_teal_moves;
using effect_common::Create;
using effect_common::Irandom;
using effect_common::IrandomRange;

constexpr int32_t kDrop = game::object::o_vomit_drop;
constexpr int32_t kSplash = game::object::o_vomit_part;
constexpr double kVomit = game::sprite::s_evil_teal_vomit, kWindUp = game::sprite::s_evil_teal_vomit_wind_up,
                 kToPile = game::sprite::s_evil_teal_hand_over;
constexpr double kMouthOpen = 2;
constexpr double kReach = 150;

// The nearest player; with more than one in the run a nearest without
// lives gives way to the furthest.
void Aim(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    double target = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    if (Gt(GetGlobal(var::players), 1)) {
        CInstance* nearest = LiveInstance(self, other, target);
        if (!nearest || !Gt(Get(nearest, var::player_lives), 0))
            target = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
    }
    Set(self, var::target, target);
    double tx, ty;
    TargetPoint(self, other, target, tx, ty);
    Set(self, var::dir, Direction(self, other, x, y, tx, ty));
}

// One drop from the mouth to a point about the target, and its splashes.
void Spit(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double mx = x - Get(self, var::image_xscale) * 8, my = y - 25;
    const int32_t drop = Create(self, other, mx, my, Get(self, var::depth) - 1, kDrop);
    const double vd = std::fmod(dir + IrandomRange(self, other, -10, 10), 360.0);
    double tx, ty;
    TargetPoint(self, other, Get(self, var::target), tx, ty);
    const double reach = std::min(kReach, Distance(self, other, x, y, tx, ty));
    const double len = IrandomRange(self, other, std::trunc(reach * 0.5), std::trunc(reach));
    const double a = Irandom(self, other, 359);
    const double r = IrandomRange(self, other, 0, 20);
    SetOf(drop, var::dest_x, x + LengthX(self, other, len, vd) + LengthX(self, other, r, a));
    SetOf(drop, var::dest_y, y + LengthY(self, other, len, vd) + LengthY(self, other, r, a));
    Set(self, var::vomit_spawn_count, Get(self, var::vomit_spawn_count) + 1);
    Set(self, var::vomit_spawn_wait, Seconds(0.05));
    for (double n = IrandomRange(self, other, 1, 3); Gt(n, 0); --n) {
        const double sx = mx + IrandomRange(self, other, -4, 4);
        const double sy = my + IrandomRange(self, other, -4, 4);
        const int32_t splash = Create(self, other, sx, sy, -500, kSplash);
        // The splashes fan about the aim, not about the drop.
        SetOf(splash, var::dir, std::fmod(dir + IrandomRange(self, other, -60, 60), 360.0));
    }
}

// Off to a pile, any of them alike; it may be hurt until it has eaten.
void GoEat(CInstance* self, CInstance* other) {
    using namespace script;
    const double piles = effect_common::Count(self, other, kPile);
    Set(self, var::vomit_times, 0);
    // With no pile to eat from the boss picks its next attack at once.
    if (!Gt(piles, 0)) {
        Set(self, var::attack_type_selected, 0);
        return;
    }
    Set(self, var::state, game::row::EvilTealEatState);
    Set(self, var::eating_stage, 0);
    Set(self, var::can_take_damage, 1);
    Pose(self, kToPile, 0, 0.12);
    const double pile = BuiltinReal(self, other, builtin::instance_find, kPile, Irandom(self, other, piles - 1));
    Set(self, var::set_pile, pile);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::set_pile_start_x, x);
    Set(self, var::set_pile_start_y, y);
    const double px = GetOf(int32_t(pile), var::x), py = GetOf(int32_t(pile), var::y) - 8;
    const double dist = Distance(self, other, x, y, px, py);
    Set(self, var::set_pile_dist, dist);
    Set(self, var::dir, Direction(self, other, x, y, px, py));
    Set(self, var::eating_time, 5.7 - std::min(3.0, dist * 0.01));
    Sound(self, other, game::sound::snd_evil_teal_vomit_go_eat);
}

// The pause after a burst is over: another burst after a wind-up, or the pile.
void EndBurst(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::vomit_wait, 0);
    Set(self, var::vomit_end_wait, Seconds(0.8));
    const double times = Get(self, var::vomit_times);
    if (Lt(times, Get(self, var::vomit_times_max))) {
        Pose(self, kWindUp, 0, 0.1);
        Set(self, var::vomit_times, times + 1);
        return;
    }
    GoEat(self, other);
}

}  // namespace vomit

void StartVomit(CInstance* self, CInstance* other, script::Frame& frame, double) {
    using namespace script;
    using namespace vomit;
    frame.Line(40);
    Pose(self, kVomit, 0, 0.1);
    Set(self, var::vomit_spawn_count, 0);
    NewSound(self, other, game::sound::snd_evil_teal_end, 15);
}

void StepVomit(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    using namespace script;
    using namespace vomit;
    frame.Line(41);
    if (Eq(Get(self, var::vomit_wait), 0) && Eq(Get(self, var::sprite_index), kVomit) &&
        Ge(Get(self, var::image_index), kMouthOpen))
        Set(self, var::vomit_wait, 1);
    frame.Line(42);
    const bool bursting = Lt(Get(self, var::vomit_spawn_count), Get(self, var::vomit_spawn_count_max));
    if (bursting) Aim(self, other);
    frame.Line(43);
    if (!Eq(Get(self, var::vomit_wait), 1)) return;
    if (bursting) {
        const double wait = Get(self, var::vomit_spawn_wait);
        if (Gt(wait - dt, 0))
            Set(self, var::vomit_spawn_wait, wait - dt);
        else
            Spit(self, other);
        return;
    }
    frame.Line(44);
    const double wait = Get(self, var::vomit_end_wait);
    if (Gt(wait - dt, 0))
        Set(self, var::vomit_end_wait, wait - dt);
    else
        EndBurst(self, other);
}

}  // namespace evil_teal_attack
