// The wane's shot (o_bullet_wane): it flies the family's pass to its first
// target, wall or range end, leaving its wall or ground effect.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

namespace wane {

// Where the shot stops: at a wall, at a boss that takes no damage (at the
// shot's own depth), at its range end.
constexpr family5::Effects kEffects{
    .wall = {game::object::o_bullet_wane_hit_wall, 0.4, family5::Turn::Bullet},
    .bossWall = {game::object::o_bullet_wane_hit_wall, 0.4, family5::Turn::Bullet},
    .range = {game::object::o_bullet_wane_hit_ground, 0.4, family5::Turn::Keep},
    .bossWallAtBoss = false,
};

}  // namespace wane

ScriptValue* tsl_Script_BulletWaneCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletWane(CInstance* self, CInstance* other, ScriptValue* result, int,
                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {wane::kEffects});
    return result;
}
