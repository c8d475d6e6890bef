// The scarlet enemy's shot, fired three at a time in a fan: a straight bullet
// whose splash always sits at depth 0.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace scarlet_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_scarlet_bullet_wall;

constexpr BulletKind kScarlet{
    .createName = "tsl_Script_ScarletBulletCreate",
    .stepName = "tsl_Script_ScarletBullet",
    .spd = 3,
    .imageSpeed = 0.4,
    .wall = {.object = kWall, .speed = 0.5, .depthZero = true},
    .wallSound = {{game::sound::snd_scarlet_bullet_wall_1, game::sound::snd_scarlet_bullet_wall_2, game::sound::snd_scarlet_bullet_wall_3}, 3},
    .hitSound = game::sound::snd_scarlet_bullet_hit,
};

}  // namespace scarlet_bullet

ScriptValue* tsl_Script_ScarletBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, scarlet_bullet::kScarlet);
    return result;
}

ScriptValue* tsl_Script_ScarletBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, scarlet_bullet::kScarlet);
    return result;
}
