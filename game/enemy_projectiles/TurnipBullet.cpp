// The turnip enemy's shot: the plainest straight enemy bullet, its sprite
// turned to its flight on its first step, its wall splash set a little ahead.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace turnip_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_turnip_bullet_wall;

constexpr BulletKind kTurnip{
    .createName = "tsl_Script_TurnipBulletCreate",
    .stepName = "tsl_Script_TurnipBullet",
    .spd = 1.8,
    .imageSpeed = 0,
    .turnsInCreate = true,
    .first = FirstStep::kTurn,
    .wall = {.object = kWall, .speed = 0.4, .angle = EffectAngle::kDir, .ahead = 3},
    .wallSound = {{game::sound::snd_turnip_bullet_wall_1, game::sound::snd_turnip_bullet_wall_2, game::sound::snd_turnip_bullet_wall_3}, 3},
    .hitSound = game::sound::snd_enemy_bullet_hit,
};

}  // namespace turnip_bullet

ScriptValue* tsl_Script_TurnipBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, turnip_bullet::kTurnip);
    return result;
}

ScriptValue* tsl_Script_TurnipBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, turnip_bullet::kTurnip);
    return result;
}
