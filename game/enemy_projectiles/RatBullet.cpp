// The rat's shot: a straight bullet that splashes on the ground once it is
// 200 pixels from where it was made, starts on a random frame, and wakes the
// graveyard statues it strikes with a wall.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace rat_bullet {

using namespace enemy_bullet;

constexpr int32_t kGround = game::object::o_rat_bullet_hit_ground;
constexpr int32_t kWall = game::object::o_rat_bullet_hit_wall;

constexpr BulletKind kRat{
    .createName = "tsl_Script_RatBulletCreate",
    .stepName = "tsl_Script_RatBullet",
    .spd = 1.5,
    .imageSpeed = 0.2,
    .range = 200,
    .randomFrame = true,
    .rangeBeforeDepth = true,
    .statues = true,
    .wall = {.object = kWall, .speed = 0.4, .angle = EffectAngle::kBack},
    .rangeEnd = {.object = kGround, .speed = 0.4},
    .wallSound = {{game::sound::snd_rat_bullet_wall}, 1},
    .rangeSound = game::sound::snd_rat_bullet_wall,
    .hitSound = game::sound::snd_rat_bullet_hit,
};

}  // namespace rat_bullet

// The hit hands on `owner` as stored: reading the id of an owner already
// gone would stop the game.
ScriptValue* tsl_Script_RatBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, rat_bullet::kRat);
    return result;
}

ScriptValue* tsl_Script_RatBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, rat_bullet::kRat);
    return result;
}
