// The spur enemy's shot: its first step only takes its depth and turns its
// sprite; from then on a straight bullet whose splash lands 7 pixels ahead
// and which wakes the graveyard statues it strikes with a wall.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace spur_bullet {

using namespace enemy_bullet;

constexpr int32_t kHit = game::object::o_spur_bullet_hit;

constexpr BulletKind kSpur{
    .createName = "tsl_Script_SpurBulletCreate",
    .stepName = "tsl_Script_SpurBullet",
    .spd = 1.7,
    .first = FirstStep::kTurnOnly,
    .depthBeforeTurn = true,
    .statues = true,
    .wall = {.object = kHit, .speed = 0.4, .angle = EffectAngle::kDir, .ahead = 7},
    .wallSound = {{game::sound::snd_spur_bullet_wall}, 1},
    .hitSound = game::sound::snd_spur_bullet_hit,
};

}  // namespace spur_bullet

ScriptValue* tsl_Script_SpurBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, spur_bullet::kSpur);
    return result;
}

ScriptValue* tsl_Script_SpurBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, spur_bullet::kSpur);
    return result;
}
