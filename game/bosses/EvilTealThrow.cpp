// The rift boss's throw: it tears up the floor before it, lifts the ground
// with a shake, and throws a fan of three shots at a player picked at random.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/bosses/EvilTealAttack.h"
#include "game/bosses/EvilTealMoves.h"

namespace evil_teal_attack {
// Named, not anonymous: the state's own helpers may share the build's unit.
namespace throwing {

using namespace evil_teal_moves;
using effect_common::Create;
using effect_common::IrandomRange;

constexpr int32_t kSmallPart = game::object::o_rift_ground_small_part;
constexpr int32_t kLifted = game::object::o_rift_ground_part;
constexpr int32_t kShot = game::object::o_rift_ground_projectile;
constexpr double kGrab = game::sprite::s_evil_teal_grab;
constexpr double kTearFrame = 1, kLiftFrame = 4, kReleaseFrame = 3;

// The boss aims at a point a little below the target's origin.
double AimAt(CInstance* self, CInstance* other) {
    using namespace script;
    double tx, ty;
    TargetPoint(self, other, Get(self, var::target), tx, ty);
    return Direction(self, other, Get(self, var::x), Get(self, var::y), tx, ty + 4);
}

// Pieces of the floor where the boss grabs it, a new spot for each.
void Grab(CInstance* self, CInstance* other, int32_t object, int32_t count, bool thrown) {
    using namespace script;
    for (int32_t i = 0; i < count; ++i) {
        const double x = Get(self, var::x), y = Get(self, var::y);
        const double gx = x - Get(self, var::image_xscale) * 5 + IrandomRange(self, other, -8, 8);
        const double gy = y + IrandomRange(self, other, 5, 7);
        const int32_t piece = Create(self, other, gx, gy, -y - 10, object);
        if (thrown) SetOf(piece, var::dir, IrandomRange(self, other, 30, 120));
    }
}

void HandPoint(CInstance* self, double& hx, double& hy) {
    using script::Get;
    hx = Get(self, var::x) - Get(self, var::image_xscale) * 23;
    hy = Get(self, var::y) - 20;
}

// The fan, centred on the line from the hand to the target, is aimed anew
// while the boss still faces the way it did when it lifted the ground.
void ReAim(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::image_xscale), Get(self, var::boss_last_xscale))) return;
    Set(self, var::dir, AimAt(self, other));
    double hx, hy, tx, ty;
    HandPoint(self, hx, hy);
    TargetPoint(self, other, Get(self, var::target), tx, ty);
    const double half = BuiltinReal(self, other, builtin::round,
                                    (Get(self, var::ground_proj_count) - 1) * Get(self, var::ground_proj_diff) * 0.5);
    Set(self, var::start_angle_proj, Direction(self, other, hx, hy, tx, ty) - half);
}

void Release(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::ground_proj_released, 1);
    double hx, hy;
    HandPoint(self, hx, hy);
    const double count = std::trunc(Get(self, var::ground_proj_count));
    const double start = Get(self, var::start_angle_proj), diff = Get(self, var::ground_proj_diff);
    for (double i = 0; Lt(i, count); ++i) {
        const int32_t shot = Create(self, other, hx, hy, -999, kShot);
        SetOf(shot, var::dir, start + i * diff);
    }
}

}  // namespace throwing

void StartThrow(CInstance* self, CInstance* other, script::Frame& frame, double) {
    using namespace script;
    using namespace throwing;
    frame.Line(50);
    Pose(self, kGrab, 0, 0.15);
    for (const VariableRefEntry* v :
         {&var::throw_ground_parts, &var::throw_pickup_parts, &var::throw_stage, &var::ground_proj_released})
        Set(self, *v, 0);
    Set(self, var::target, combat::PickRandomPlayer(self, other));
    Set(self, var::dir, AimAt(self, other));
    Sound(self, other, game::sound::snd_evil_teal_throw_start);
}

void StepThrow(CInstance* self, CInstance* other, script::Frame& frame, double) {
    using namespace script;
    using namespace throwing;
    if (Eq(Get(self, var::throw_stage), 0)) {
        frame.Line(51);
        if (Eq(Get(self, var::throw_ground_parts), 0) && Ge(Get(self, var::image_index), kTearFrame)) {
            Set(self, var::throw_ground_parts, 1);
            Grab(self, other, kSmallPart, 8, true);
        }
        frame.Line(52);
        if (Eq(Get(self, var::throw_pickup_parts), 0) && Ge(Get(self, var::image_index), kLiftFrame)) {
            Set(self, var::throw_pickup_parts, 1);
            Grab(self, other, kLifted, 5, false);
            Set(self, var::boss_last_xscale, Get(self, var::image_xscale));
            SetGlobal(var::ss_amp, 2);
            SetGlobal(var::ss_f, 0.2);
        }
        return;
    }
    if (!Eq(Get(self, var::ground_proj_released), 0)) return;
    frame.Line(53);
    ReAim(self, other);
    frame.Line(54);
    if (Ge(Get(self, var::image_index), kReleaseFrame)) Release(self, other);
}

}  // namespace evil_teal_attack
