// The attack types of the walking enemies: the attack state (EnemyAttackState.cpp)
// runs one of them per step by the kind's attack_type, each living in the
// file named after it.
#pragma once

#include "game/CombatCalls.h"
#include "game/common/EnemyAttackTarget.h"
#include "game/common/EnemyMumble.h"
#include "game/common/GameScript.h"

namespace enemy_attacks {

// What the attack state keeps for the length of one step: the frame-time
// factor, read once at its start, scales every motion and timer of the type.
struct AttackStep {
    double dtr = 0;
};

// The wind-up begins: the kind's wind-up animation from its first frame and
// alarm 7 armed with its wait, the strike not yet under way.
inline void BeginWindUp(CInstance* self) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::attack_wait, 0);
    Set(self, var::attack_now, 0);
    Set(self, var::delta_alarm, Get(self, var::attack_wait_time), 7);
    attack_target::Animate(self, Get(self, var::attack_nr), Get(self, var::enemy_img_attack_nr_spd));
}

constexpr double kInstantDeathDamage = 999;

// The enemy's hit on a player through the combat rules, knocked toward
// `direction`: all the player's lives under the death artefact or instant
// death, else the kind's damage, named and pictured as the kind table says.
inline void StrikePlayer(CInstance* self, CInstance* other, CInstance* player, CInstance* enemy, double direction) {
    using namespace script;
    namespace var = game::var;
    const auto number = static_cast<int32_t>(Get(player, var::player_number));
    const bool instant = Eq(GetGlobal(var::artefact_death, number), 1) || Eq(Get(player, var::insta_death), 1);
    const double damage = instant ? kInstantDeathDamage : Get(enemy, var::enemy_damage);
    Value name, sprite, r;
    Read(enemy, var::show_name.slot, *name);
    Read(enemy, var::show_sprite.slot, *sprite);
    const double id = double(enemy->id);
    combat::HitPlayer(self, other, r,
                      {.target = double(player->id), .damage = damage, .knock = Get(enemy, var::enemy_knockoff),
                       .fade = Get(enemy, var::enemy_knockoff_fade), .direction = direction, .cause = id,
                       .killed_by_name = name, .killed_by_sprite = sprite, .attacker = id});
}

// Attack type 0: armoured charge (ArmouredCharge.cpp).
void ArmouredCharge(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 1: gun volley (GunVolley.cpp).
void GunVolley(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 2: bullet fan (BulletFan.cpp).
void BulletFan(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 3: homing ram (HomingRam.cpp).
void HomingRam(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 4: surface and fan (SurfaceAndFan.cpp).
void SurfaceAndFan(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 5: lay egg (LayEgg.cpp).
void LayEgg(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 6: ring spray (RingSpray.cpp).
void RingSpray(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 7: arc jump (ArcJump.cpp).
void ArcJump(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 8: creeping lunge (CreepingLunge.cpp).
void CreepingLunge(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 9: roll and shoot (RollAndShoot.cpp).
void RollAndShoot(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 10: burrow and snap (BurrowAndSnap.cpp).
void BurrowAndSnap(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 11: straight dash (StraightDash.cpp).
void StraightDash(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 12: aimed spark shot (AimedSparkShot.cpp).
void AimedSparkShot(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 13: steered tongue (SteeredTongue.cpp).
void SteeredTongue(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 14: volley (Volley.cpp).
void Volley(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 15: dash slam (DashSlam.cpp).
void DashSlam(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 16: laser (Laser.cpp).
void Laser(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 17: flee (Flee.cpp).
void Flee(CInstance* self, CInstance* other, AttackStep& s);
// Attack type 18: charge (Charge.cpp).
void Charge(CInstance* self, CInstance* other, AttackStep& s);

}  // namespace enemy_attacks
