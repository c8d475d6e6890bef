// The crystal snail's shot, fired eight at a time in a ring: a slow straight
// bullet whose splash sits at its own depth.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace crystal_snail_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_crystal_snail_bullet_wall;

constexpr BulletKind kCrystalSnail{
    .createName = "tsl_Script_CrystalSnailBulletCreate",
    .stepName = "tsl_Script_CrystalSnailBullet",
    .spd = 2,
    .imageSpeed = 0.4,
    .wall = {.object = kWall, .speed = 0.5},
    .wallSound = {{game::sound::snd_crystal_snail_bullet_wall_1, game::sound::snd_crystal_snail_bullet_wall_2, game::sound::snd_crystal_snail_bullet_wall_3}, 3},
    .hitSound = game::sound::snd_crystal_snail_bullet_hit,
};

}  // namespace crystal_snail_bullet

ScriptValue* tsl_Script_CrystalSnailBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, crystal_snail_bullet::kCrystalSnail);
    return result;
}

ScriptValue* tsl_Script_CrystalSnailBullet(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, crystal_snail_bullet::kCrystalSnail);
    return result;
}
