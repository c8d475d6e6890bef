// The attack types of the walking enemies: the attack state (EnemyAttackState.cpp)
// runs one of them per step by the kind's attack_type, each living in the
// file named after it.
#pragma once

#include "game/common/GameScript.h"
#include "game/enemies/AttackTarget.h"

namespace enemy_attacks {

// What the attack state keeps for the length of one step: the frame-time
// factor, read once at its start, scales every motion and timer of the type.
struct AttackStep {
    double dtr = 0;
};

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
