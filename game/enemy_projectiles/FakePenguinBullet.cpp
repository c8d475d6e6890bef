// The fake penguin's shot: a straight bullet that never turns its sprite and
// wakes the graveyard statues it strikes with a wall.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace fake_penguin_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_fake_penguin_bullet_wall;

constexpr BulletKind kFakePenguin{
    .createName = "tsl_Script_FakePenguinBulletCreate",
    .stepName = "tsl_Script_FakePenguinBullet",
    .spd = 1.5,
    .imageSpeed = 0.2,
    .statues = true,
    .wall = {.object = kWall, .speed = 0.4},
    .wallSound = {{game::sound::snd_fake_penguin_bullet_wall}, 1},
    .hitSound = game::sound::snd_fake_penguin_bullet_hit,
};

}  // namespace fake_penguin_bullet

ScriptValue* tsl_Script_FakePenguinBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, fake_penguin_bullet::kFakePenguin);
    return result;
}

ScriptValue* tsl_Script_FakePenguinBullet(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, fake_penguin_bullet::kFakePenguin);
    return result;
}
