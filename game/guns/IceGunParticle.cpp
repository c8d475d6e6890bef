// A frost mote the ice gun's shot sheds along its flight
// (o_bullet_ice_gun_particle): it drifts on, slows, shrinks once it is slow
// and is gone. It hurts nothing.
#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

namespace ice_gun_particle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kStartSpeed = 2;
constexpr double kSlowing = 0.95;   // of the speed, a step
constexpr double kShrinking = 0.9;  // of the scale, a step
constexpr double kShrinksBelow = 0.5;
constexpr double kGoneAt = 0.1;  // the speed at which it is no more

}  // namespace ice_gun_particle

ScriptValue* tsl_Script_BulletIceGunParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace ice_gun_particle;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::dir, 0);
    frame.Line(4);
    Set(self, var::spd, kStartSpeed);
    frame.Line(5);
    Set(self, var::sprite_index, script::BuiltinReal(self, other, builtin::choose, 1141, 1142, 1143, 1144));
    return result;
}

ScriptValue* tsl_Script_BulletIceGunParticle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace ice_gun_particle;
    using script::Get;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    frame.Line(4);
    const double spd = Get(self, var::spd);
    if (!script::Gt(spd, kGoneAt)) {
        player_bullet::End(self, other);
        return result;
    }
    const double slower = spd * std::pow(kSlowing, dtr);
    Set(self, var::spd, slower);
    if (script::Lt(slower, kShrinksBelow)) {
        Set(self, var::image_xscale, Get(self, var::image_xscale) * std::pow(kShrinking, dtr));
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    return result;
}
