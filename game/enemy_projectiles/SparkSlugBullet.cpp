// The spark slug's shot: a straight bullet with no range, fired by the
// slug's own attack rather than through its kind's bullet.
#include "game/GameMediaRefs.h"
#include "game/enemy_projectiles/EnemyBulletStep.h"

namespace spark_slug_bullet {

using namespace enemy_bullet;

constexpr int32_t kWall = game::object::o_spark_slug_bullet_hit_wall;

constexpr BulletKind kSparkSlug{
    .createName = "tsl_Script_SparkSlugBulletCreate",
    .stepName = "tsl_Script_SparkSlugBullet",
    .spd = 1.5,
    .imageSpeed = 0.3,
    .wall = {.object = kWall, .speed = 0.3},
    .wallSound = {{game::sound::snd_spark_slug_bullet_wall}, 1},
    .hitSound = game::sound::snd_spark_slug_bullet_hit,
};

}  // namespace spark_slug_bullet

ScriptValue* tsl_Script_SparkSlugBulletCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Create(self, other, spark_slug_bullet::kSparkSlug);
    return result;
}

ScriptValue* tsl_Script_SparkSlugBullet(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    result->SetReal(0);
    enemy_bullet::Step(self, other, spark_slug_bullet::kSparkSlug);
    return result;
}
