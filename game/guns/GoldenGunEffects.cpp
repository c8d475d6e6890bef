// What the golden gun's bullet leaves: the gold spark (flies off, slows,
// curls to one side, flickers and goes after a short random life) and the
// wall piece, which scatters four hit sparks around itself when it is made.
#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

namespace golden_gun_effects {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kHit = game::object::o_bullet_golden_gun_hit;

}  // namespace golden_gun_effects

ScriptValue* tsl_Script_BulletGoldenGunParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace golden_gun_effects;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::dir, 0);
    Set(self, var::spd, 2);
    frame.Line(3);
    // The size of the turn first, then its side.
    const double turn = BuiltinReal(self, other, builtin::random_range, 0.1, 2);
    Set(self, var::rot_spd, turn * BuiltinReal(self, other, builtin::choose, 1, -1));
    frame.Line(4);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 1));
    frame.Line(5);
    Set(self, var::delta_alarm, script::QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.2, 0.5), 0);
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunParticle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace golden_gun_effects;
    using script::Gt;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    double spd = Get(self, var::spd);
    const double dir = Get(self, var::dir);
    player_bullet::Move(self, other, spd * dtr, dir);
    frame.Line(3);
    // Slowing stops once it is down to 0.2: the spark never quite halts.
    if (Gt(spd, 0.2)) {
        spd *= std::pow(0.9, dtr);
        Set(self, var::spd, spd);
    }
    frame.Line(4);
    Set(self, var::dir, dir + Get(self, var::rot_spd) * dtr);
    frame.Line(5);
    // About a quarter of the steps at dtr 1, as often per second at any dtr.
    if (Gt(BuiltinReal(self, other, builtin::random, 1) - std::pow(0.75, dtr), 0.00001))
        Set(self, var::image_alpha, BuiltinReal(self, other, builtin::choose, 0.2, 1));
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunParticleAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    player_bullet::End(self, other);
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunWallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace golden_gun_effects;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    double r = 2;
    frame.Line(4);
    // Each hit spark a pixel farther out than the one before.
    for (int32_t k = 0; k < 4; ++k) {
        const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -r, r);
        const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -r, r);
        const int32_t h =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kHit));
        script::SetOf(h, var::delta_image_speed, 0.4);
        script::SetOf(h, var::image_index, BuiltinReal(self, other, builtin::irandom, 1));
        const double s = BuiltinReal(self, other, builtin::random_range, 0.3, 1);
        script::SetOf(h, var::image_xscale, s);
        script::SetOf(h, var::image_yscale, s);
        r += 1;
    }
    return result;
}
