// The attack state of the walking enemies: one of nineteen attack types by
// the kind's attack_type, the first of 0 to 18 it equals; kinds without an
// attack (-1) do nothing here.
#include <cstdint>
#include <iterator>

#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attack_state {

using Type = void (*)(CInstance*, CInstance*, enemy_attacks::AttackStep&);
constexpr Type kTypes[] = {
    enemy_attacks::ArmouredCharge,
    enemy_attacks::GunVolley,
    enemy_attacks::BulletFan,
    enemy_attacks::HomingRam,
    enemy_attacks::SurfaceAndFan,
    enemy_attacks::LayEgg,
    enemy_attacks::RingSpray,
    enemy_attacks::ArcJump,
    enemy_attacks::CreepingLunge,
    enemy_attacks::RollAndShoot,
    enemy_attacks::BurrowAndSnap,
    enemy_attacks::StraightDash,
    enemy_attacks::AimedSparkShot,
    enemy_attacks::SteeredTongue,
    enemy_attacks::Volley,
    enemy_attacks::DashSlam,
    enemy_attacks::Laser,
    enemy_attacks::Flee,
    enemy_attacks::Charge,
};

}  // namespace enemy_attack_state

ScriptValue* tsl_Script_EnemyAttackState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemy_attack_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    enemy_attacks::AttackStep s;
    s.dtr = GetGlobal(game::var::dtr);
    frame.Line(2);
    const double type = Get(self, game::var::attack_type);
    for (int32_t t = 0; t < int32_t(std::size(kTypes)); ++t)
        if (Eq(type, t)) {
            kTypes[t](self, other, s);
            break;
        }
    return result;
}
