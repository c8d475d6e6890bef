// The dungeon boss's objects: each event runs its one script for self and other. The shadow draws in the area's shadow colour; the splash and the tail's ground pause as the effects do, and the splash goes when its animation ends.
#include "game/common/EventRows.h"

// Connects the engine's events to the boss's scripts. Each handler opens a frame under its own
// name and passes self, other and a row to event_rows::Run, so the behaviour lies in the script
// and the handler only picks the row. Step rows carry the bare name of their object, while the
// other events add a suffix; the shadow and the splash use rows not named after this boss. The
// function name tells the event: Other_7 is the animation end, and the digit of an alarm is its
// slot.
void tsl_Object_o_dungeon_boss_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossCreate);
}
void tsl_Object_o_dungeon_boss_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoss);
}
void tsl_Object_o_dungeon_boss_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm0);
}
void tsl_Object_o_dungeon_boss_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm1);
}
void tsl_Object_o_dungeon_boss_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm2);
}
void tsl_Object_o_dungeon_boss_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm3);
}
void tsl_Object_o_dungeon_boss_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm4);
}
// The tail attack sets slot 5 at two points: for 0.4 seconds once the tails have been raised, with
// attack_cycle at 1, and for 0.5 seconds once they are gone, with attack_cycle at 3. That variable
// is what tells the two waits apart.
void tsl_Object_o_dungeon_boss_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm5);
}
// The script ends by destroying the boss, so nothing that needs self belongs after the Run call.
void tsl_Object_o_dungeon_boss_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossAlarm6);
}
// Fires whenever the sprite being shown comes to its end, and again on each loop, so what it means
// depends on the boss's animation at that moment.
void tsl_Object_o_dungeon_boss_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossEnd);
}
// The engine does not draw an object by default once it has its own draw event, so the boss is
// visible only as far as this row draws it.
void tsl_Object_o_dungeon_boss_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossDraw);
}
// Follows from the destroy call at the end of the defeat script, so on that path it comes after
// the rewards and the kill count.
void tsl_Object_o_dungeon_boss_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossDestroy);
}
void tsl_Object_o_dungeon_boss_hole_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossHoleCreate);
}
// Besides running its own steps, a hole is written to by the attack state, which sets push to 0 on
// the holes when the boss is up and to 1 when it sinks.
void tsl_Object_o_dungeon_boss_hole_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossHole);
}
void tsl_Object_o_dungeon_boss_small_larva_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSmallLarvaCreate);
}
void tsl_Object_o_dungeon_boss_small_larva_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSmallLarva);
}
void tsl_Object_o_dungeon_boss_small_larva_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSmallLarvaEnd);
}
// Runs inside the call that creates the lump, before Volley sets dir and owner, so the create
// script cannot count on either.
void tsl_Object_o_dungeon_boss_projectile_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossProjectileCreate);
}
void tsl_Object_o_dungeon_boss_projectile_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossProjectile);
}
void tsl_Object_o_dungeon_boss_projectile_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossProjectileAlarm0);
}
void tsl_Object_o_dungeon_boss_projectile_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_dungeon_boss_projectile_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossProjectilePartCreate);
}
void tsl_Object_o_dungeon_boss_projectile_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossProjectilePart);
}
// As with the lumps, dir arrives after this event; changing how many random numbers it draws also
// changes the direction the stone is then given.
void tsl_Object_o_dungeon_boss_small_stone_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSmallStoneCreate);
}
void tsl_Object_o_dungeon_boss_small_stone_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSmallStone);
}
void tsl_Object_o_dungeon_boss_drop_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossDropCreate);
}
void tsl_Object_o_dungeon_boss_drop_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossDrop);
}
void tsl_Object_o_dungeon_boss_drop_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossDropDestroy);
}
void tsl_Object_o_dungeon_boss_splat_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossSplatCreate);
}
// The tail already has its x, y and depth here, as RaiseTail gives them in the create call and
// sets nothing on it afterwards.
void tsl_Object_o_dungeon_boss_tail_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailCreate);
}
// The boss waits in attack_cycle 2 until no tail exists, so the tails have to be destroyed for the
// attack to go on.
void tsl_Object_o_dungeon_boss_tail_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTail);
}
void tsl_Object_o_dungeon_boss_tail_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailAlarm0);
}
void tsl_Object_o_dungeon_boss_tail_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailAlarm1);
}
void tsl_Object_o_dungeon_boss_tail_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailEnd);
}
void tsl_Object_o_dungeon_boss_tail_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailDraw);
}
void tsl_Object_o_dungeon_boss_tail_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailGroundCreate);
}
void tsl_Object_o_dungeon_boss_tail_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossTailGroundEnd);
}
void tsl_Object_o_dungeon_boss_explosion_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossExplosionPartCreate);
}
void tsl_Object_o_dungeon_boss_explosion_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossExplosionPart);
}
// The defeat script sets the splash's animation speed to 0.25, which also decides how long it
// stays, as its end is what this event answers.
void tsl_Object_o_dungeon_boss_splash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
// The defeat script makes 8 to 12 of these at the boss's own depth, unlike the chunks and drops,
// which it puts at -999.
void tsl_Object_o_dungeon_boss_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossPartCreate);
}
void tsl_Object_o_dungeon_boss_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBossPart);
}
