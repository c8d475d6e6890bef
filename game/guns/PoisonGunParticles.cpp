// A poison drop of the poison gun's burst (o_bullet_poison_gun_particles):
// it drifts straight away from the burst, spinning, keeps its size for 20
// steps, then slows and shrinks until it is gone. It hurts nothing.
#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

namespace poison_gun_particles {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

// The test below is a strict greater-than on an age raised first, so at dtr 1 the 20th step still
// leaves the size alone and the 21st is the first to shrink it.
constexpr double kFullSizeFor = 20;  // steps at dtr 1
constexpr double kGone = 0.01;       // the scale at which a drop is no more

}  // namespace poison_gun_particles

ScriptValue* tsl_Script_BulletPoisonGunParticlesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace poison_gun_particles;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.5, 0.8));
    frame.Line(4);
    Set(self, var::smoke_dir, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(5);
    // Zero is not among the choices, so each drop turns, by 3 to 5 degrees a step at dtr 1, one
    // way or the other.
    Set(self, var::smoke_rotation, BuiltinReal(self, other, builtin::choose, -5, -4, -3, 3, 4, 5));
    frame.Line(6);
    Set(self, var::smoke_s_spd, 0.02);
    frame.Line(7);
    Set(self, var::frame, 0);
    Set(self, var::add_depth, 0);
    frame.Line(8);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 1214, 1215, 1216, 1217));
    frame.Line(9);
    Set(self, var::depth, -Get(self, var::y) - 8);
    return result;
}

ScriptValue* tsl_Script_BulletPoisonGunParticles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace poison_gun_particles;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    const double age = Get(self, var::frame) + dtr;
    Set(self, var::frame, age);
    frame.Line(4);
    if (script::Gt(age, kFullSizeFor)) {
        // Read before smoke_s_spd decays below, so the first shrink is the full 0.02 at dtr 1. The
        // decaying shrinks add up to less than 0.02 / (1 - 0.99) = 2, which is enough for a drop
        // of scale 1: it falls to kGone after about 68 of them.
        const double shrink = Get(self, var::smoke_s_spd) * dtr;
        Set(self, var::image_xscale, Get(self, var::image_xscale) - shrink);
        Set(self, var::image_yscale, Get(self, var::image_yscale) - shrink);
        // Raising the factor to dtr keeps the slowdown independent of the frame rate: two steps at
        // dtr 0.5 multiply to the same 0.967 as one at dtr 1.
        Set(self, var::smoke_spd, Get(self, var::smoke_spd) * std::pow(0.967, dtr));
        Set(self, var::smoke_s_spd, Get(self, var::smoke_s_spd) * std::pow(0.99, dtr));
    }
    frame.Line(5);
    player_bullet::Move(self, other, Get(self, var::smoke_spd) * dtr, Get(self, var::smoke_dir));
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::smoke_rotation) * dtr);
    frame.Line(7);
    // Both scales lose the same amount, so one is tested. Less-or-equal also catches a shrink that
    // jumps past kGone to below zero.
    if (script::Le(Get(self, var::image_xscale), kGone)) player_bullet::End(self, other);
    return result;
}
