// The wane gun's shot (o_bullet_wane): a straight shot fanned over the gun's
// spread, hurting tournament players by its damage as it is, leaving its wall
// and ground effects at its own depth.
#include "game/bullets_zigzag_to_spear_bomb/Fanned.h"

namespace wane {

// Where the shot stops: at a wall or a boss that takes no damage (at the
// shot's own depth), turned like the shot; at its range end, as the effect's
// own Create left it.
constexpr family5::Effects kEffects{
    .wall = {game::object::o_bullet_wane_hit_wall, 0.4, family5::Turn::Bullet},
    .bossWall = {game::object::o_bullet_wane_hit_wall, 0.4, family5::Turn::Bullet},
    .range = {game::object::o_bullet_wane_hit_ground, 0.4, family5::Turn::Keep},
    .bossWallAtBoss = false,
};

}  // namespace wane

ScriptValue* tsl_Script_BulletWaneCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_fan::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletWane(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    fanned::Step(self, other, frame, wane::kEffects, bullet_fan::PlayerDamage::AsIs);
    return result;
}
