// The bit gun's shot (o_bullet_bit): a straight shot fanned over the gun's
// spread, hurting tournament players by whole points, leaving its wall and
// ground effects at its own depth.
#include "game/bullets_zigzag_to_spear_bomb/Fanned.h"

namespace bit {

// Where the shot stops: at a wall or a boss that takes no damage (at the
// shot's own depth), turned like the shot; at its range end, as the effect's
// own Create left it.
constexpr family5::Effects kEffects{
    .wall = {game::object::o_bullet_bit_hit_wall, 0.3, family5::Turn::Bullet},
    .bossWall = {game::object::o_bullet_bit_hit_wall, 0.3, family5::Turn::Bullet},
    .range = {game::object::o_bullet_bit_hit_ground, 0.25, family5::Turn::Keep},
    .bossWallAtBoss = false,
};

}  // namespace bit

ScriptValue* tsl_Script_BulletBitCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_fan::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletBit(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    fanned::Step(self, other, frame, bit::kEffects, bullet_fan::PlayerDamage::Whole);
    return result;
}
