// The puffus's short shot: it leaves fast, slows to a floor speed and
// fizzles with a puff 100 pixels from where it was made; its first step only
// turns its sprite to face back along the flight.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace puffus_bullet {

using namespace enemy_bullet;

constexpr int32_t kHit = game::object::o_puffus_bullet_hit;
constexpr int32_t kHitWall = game::object::o_puffus_bullet_hit_wall;

constexpr BulletKind kPuffus{
    .createName = "tsl_Script_PuffusBulletCreate",
    .stepName = "tsl_Script_PuffusBullet",
    .spd = 4,
    .imageSpeed = 0.5,
    .turnsInCreate = true,
    .knockoff = 1,
    .knockoffFade = 0.1,
    .range = 100,
    .first = FirstStep::kTurnOnly,
    .turn = 180,
    .slowDown = 0.3,
    .slowest = 2,
    .statues = true,
    .backWrapped = false,
    .wall = {.object = kHitWall, .speed = 0.3, .angle = EffectAngle::kDir, .ahead = 5},
    .rangeEnd = {.object = kHit, .speed = 0.3},
    .wallSound = {{game::sound::snd_puffus_bullet_wall_2, game::sound::snd_puffus_bullet_wall_3, game::sound::snd_puffus_bullet_wall}, 3},
    .rangeSound = game::sound::snd_puffus_bullet_range_end,
    .hitSound = game::sound::snd_enemy_bullet_hit,
};

}  // namespace puffus_bullet

ScriptValue* tsl_Script_PuffusBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, puffus_bullet::kPuffus);
    return result;
}

ScriptValue* tsl_Script_PuffusBullet(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, puffus_bullet::kPuffus);
    return result;
}
