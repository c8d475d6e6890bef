// The wane gun's shot (o_bullet_wane): a straight shot fanned over the gun's
// spread, hurting tournament players by its damage as it is, leaving its wall
// and ground effects at its own depth.
#include "game/common/EventRows.h"
#include "game/guns/FannedShot.h"

namespace wane {

// Where the shot stops: at a wall or a boss that takes no damage (at the
// shot's own depth), turned like the shot; at its range end, as the effect's
// own Create left it.
constexpr flight_pass::Effects kEffects{
    .wall = {game::object::o_bullet_wane_hit_wall, 0.4, flight_pass::Turn::Bullet},
    .bossWall = {game::object::o_bullet_wane_hit_wall, 0.4, flight_pass::Turn::Bullet},
    .range = {game::object::o_bullet_wane_hit_ground, 0.4, flight_pass::Turn::Keep},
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

// The events of the wane's shot and its hit effects: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_wane_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletWaneCreate);
}

void tsl_Object_o_bullet_wane_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletWane);
}

void tsl_Object_o_bullet_wane_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_wane_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_wane_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_wane_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_wane_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_wane_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
