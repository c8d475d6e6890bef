// The bit gun's shot (o_bullet_bit): a straight shot fanned over the gun's
// spread, hurting tournament players by whole points, leaving its wall and
// ground effects at its own depth.
#include "game/common/EventRows.h"
#include "game/guns/FannedShot.h"

namespace bit {

// Where the shot stops: at a wall or a boss that takes no damage (at the
// shot's own depth), turned like the shot; at its range end, as the effect's
// own Create left it.
constexpr flight_pass::Effects kEffects{
    .wall = {game::object::o_bullet_bit_hit_wall, 0.3, flight_pass::Turn::Bullet},
    .bossWall = {game::object::o_bullet_bit_hit_wall, 0.3, flight_pass::Turn::Bullet},
    .range = {game::object::o_bullet_bit_hit_ground, 0.25, flight_pass::Turn::Keep},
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

// The events of the bit gun's shot and its hit effects: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_bit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBitCreate);
}

void tsl_Object_o_bullet_bit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBit);
}

void tsl_Object_o_bullet_bit_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_bit_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_bit_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_bit_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_bit_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_bit_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
