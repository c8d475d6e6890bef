// The red forest boss's objects: each event runs its one script for self and other. The shadows draw in the area's shadow colour; the ashes' smoke and the sparks pause as the effects do.
#include "game/common/EventRows.h"

// Binds the boss and its pieces to their scripts, one function per GameMaker object event. A call
// opens a script::Frame named after the function, then passes it with self and other to
// event_rows::Run, where the row constant selects the behaviour. Nothing is kept here between
// calls: what carries over lives in instance variables, so an object's Create has to run before
// its Step, Alarm or Draw reads them. The four shadow objects share the single row ShadowColor, so
// a change to that row reaches them all.
void tsl_Object_o_redforest_boss_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossCreate);
}
void tsl_Object_o_redforest_boss_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBoss);
}
// Other_7 is GameMaker's Animation End event: it comes when the sprite runs past its last frame,
// and may come again on each loop. It does not mean that the instance is ending, whatever the
// row's name suggests.
void tsl_Object_o_redforest_boss_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossEnd);
}
void tsl_Object_o_redforest_boss_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAlarm0);
}
void tsl_Object_o_redforest_boss_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAlarm1);
}
void tsl_Object_o_redforest_boss_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAlarm2);
}
void tsl_Object_o_redforest_boss_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAlarm3);
}
void tsl_Object_o_redforest_boss_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAlarm4);
}
void tsl_Object_o_redforest_boss_crystal_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossCrystalCreate);
}
void tsl_Object_o_redforest_boss_crystal_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossCrystal);
}
// An object with a Draw event of its own gets no default drawing in GameMaker, so whatever shows
// of this shadow has to come from the row.
void tsl_Object_o_redforest_boss_crystal_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_redforest_boss_crystal_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossCrystalPartCreate);
}
void tsl_Object_o_redforest_boss_crystal_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossCrystalPart);
}
// Picks the player to follow, creates the shadow and sets going_up to 1, all of which the rock's
// Step relies on.
void tsl_Object_o_redforest_boss_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileCreate);
}
// Runs the rock's phases from its flags: it rises while going_up is 1, then the shadow creeps, and
// the rock itself comes down only once can_move_down is 1. Landing destroys both rock and shadow.
void tsl_Object_o_redforest_boss_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectile);
}
// The link between rise and fall. Step sets this alarm when y drops below -50, to 1 to 1.5 times
// QfSpeed(), rounded; the alarm sets can_move_down to 1. Without it the rock would stay out of
// sight with its shadow still creeping.
void tsl_Object_o_redforest_boss_projectile_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileAlarm0);
}
void tsl_Object_o_redforest_boss_projectile_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_redforest_boss_projectile_stuck_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileStuckCreate);
}
// Takes the shadow and the spark down with the rock, since both are separate instances that would
// otherwise outlive it.
void tsl_Object_o_redforest_boss_projectile_stuck_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileStuckDestroy);
}
void tsl_Object_o_redforest_boss_projectile_stuck_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_redforest_boss_projectile_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileSpark);
}
// Each time the animation ends, the spark jumps to a random frame from 0 to 15 and draws a new
// speed between 0.2 and 0.4, so sparks standing side by side drift out of step.
void tsl_Object_o_redforest_boss_projectile_spark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectileSparkEnd);
}
void tsl_Object_o_redforest_boss_projectile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectilePartCreate);
}
void tsl_Object_o_redforest_boss_projectile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossProjectilePart);
}
void tsl_Object_o_redforest_boss_idicator_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossIndicatorCreate);
}
void tsl_Object_o_redforest_boss_idicator_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossIndicator);
}
// Works from the size that Step leaves behind. Step also clears visible when the mark is used up,
// and GameMaker then skips this event altogether.
void tsl_Object_o_redforest_boss_idicator_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossIndicatorDraw);
}
void tsl_Object_o_redforest_boss_ashes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAshesCreate);
}
void tsl_Object_o_redforest_boss_ashes_smoke_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossAshesSmokeEnd);
}
void tsl_Object_o_redforest_boss_end_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossEndPartCreate);
}
void tsl_Object_o_redforest_boss_end_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RedForestBossEndPart);
}
void tsl_Object_o_redforest_boss_end_part_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
