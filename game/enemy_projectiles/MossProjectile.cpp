// The moss enemy's slow shot: a straight bullet drawn a little further in
// front than the others, whose move is worked out in single precision.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace moss_projectile {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_moss_projectile_wall;

constexpr BulletKind kMoss{
    .createName = "tsl_Script_MossProjectileCreate",
    .stepName = "tsl_Script_MossProjectile",
    .spd = 1.1,
    .imageSpeed = 0.3,
    .depthOffset = 8,
    .singlePrecision = true,
    .wall = {.object = kWall, .speed = 0.5},
    .wallSound = {{game::sound::snd_moss_projectile_wall, game::sound::snd_moss_projectile_wall_2, game::sound::snd_moss_projectile_wall_3}, 3},
    .hitSound = game::sound::snd_moss_projectile_hit,
};

}  // namespace moss_projectile

ScriptValue* tsl_Script_MossProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, moss_projectile::kMoss);
    return result;
}

ScriptValue* tsl_Script_MossProjectile(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, moss_projectile::kMoss);
    return result;
}
