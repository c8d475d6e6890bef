// The dart gun's fast shot: 7 pixels a step in parts of at most 2, each part
// testing the wall and then the player; whichever stops it ends the step.
// Its wall mark faces back along the flight.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace dart_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_dart_bullet_hit_wall;

constexpr BulletKind kDart{
    .createName = "tsl_Script_DartBulletCreate",
    .stepName = "tsl_Script_DartBullet",
    .spd = 7,
    .imageSpeed = 0,
    .turnsInCreate = true,
    .first = FirstStep::kTurn,
    .parts = true,
    .wall = {.object = kWall, .speed = 0.3, .angle = EffectAngle::kBack, .ahead = 3},
    .wallSound = {{game::sound::snd_dart_bullet_wall}, 1},
    .hitSound = game::sound::snd_enemy_bullet_hit,
};

}  // namespace dart_bullet

ScriptValue* tsl_Script_DartBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, dart_bullet::kDart);
    return result;
}

ScriptValue* tsl_Script_DartBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, dart_bullet::kDart);
    return result;
}
