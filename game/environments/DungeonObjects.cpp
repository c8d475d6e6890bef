// The dungeon's objects: each event runs its one script for self and other. The door columns' events are the areas' shared ones (level features, pause).
#include "game/common/EventRows.h"

// Binds the events of the dungeon's GameMaker objects to script rows. Each handler opens a
// script::Frame named after itself through __func__ and passes self, other and one row to
// event_rows::Run. Several objects share rows, so an edit to a row's script reaches each object
// that names it here. The four wall boulders share five rows and one cycle, kept in the instance's
// variables: Step triggers, Alarm 1 releases, Alarm 0 reloads and the animation's end arms again.
void tsl_Object_o_dungeon_wood_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWoodCreate);
}
// GameMaker raises Destroy on instance_destroy but not at a room change, so a crate still whole
// when the room ends does not go through breakable::Destroy.
void tsl_Object_o_dungeon_wood_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWoodDestroy);
}
void tsl_Object_o_dungeon_wood_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWoodPartCreate);
}
void tsl_Object_o_dungeon_wood_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWoodPart);
}
// Plants 00, 01 and 02 name the same two rows, so a change meant for one of them needs a row of
// its own.
void tsl_Object_o_dungeon_wall_glowing_plant_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantCreate);
}
void tsl_Object_o_dungeon_wall_glowing_plant_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlant);
}
void tsl_Object_o_dungeon_wall_glowing_plant_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantCreate);
}
void tsl_Object_o_dungeon_wall_glowing_plant_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlant);
}
void tsl_Object_o_dungeon_wall_glowing_plant_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantCreate);
}
void tsl_Object_o_dungeon_wall_glowing_plant_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlant);
}
void tsl_Object_o_glowing_plant_bugs_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBugsCreate);
}
void tsl_Object_o_glowing_plant_bugs_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBugsAlarm0);
}
void tsl_Object_o_glowing_plant_bugs_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBugs);
}
// The script zeroes the trigger zone, dir and the signs, so the zone must be written after Create
// has run. It also sets first_time, which makes the first unpaused Step do no more than read the
// facing from the sprite.
void tsl_Object_o_dungeon_wall_b_left_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderCreate);
}
// Second timer of the cycle despite its number: three seconds after the boulder has left, it sets
// delta_image_speed to 0.2 and the reload starts from frame 0.
void tsl_Object_o_dungeon_wall_b_left_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm0);
}
// First timer of the cycle: 0.2 seconds after the rumble it sets boulder_go_now. The boulder
// itself is made by the next Step that no pause holds.
void tsl_Object_o_dungeon_wall_b_left_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm1);
}
// With the sprite s_dungeon_wall_b_left_2 the direction is 0, and a wall at (100, 50) puts its
// boulder at (112, 55) and its dust at (116, 58). The trigger clears active, so a player who stays
// in the zone starts no second boulder before the wall is armed again.
void tsl_Object_o_dungeon_wall_b_left_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulder);
}
// Other_7 is GameMaker's animation end. The image speed is 0 while the wall stands loaded or
// empty, so this comes after the reload; it freezes the wall on frame 4 and sets active.
void tsl_Object_o_dungeon_wall_b_left_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderEnd);
}
// Same five rows as the left wall: the facing comes from sprite_index, not from which object's
// handler ran. A sprite outside the four known ones leaves dir, the signs and the depth offset at
// 0.
void tsl_Object_o_dungeon_wall_b_right_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderCreate);
}
void tsl_Object_o_dungeon_wall_b_right_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm0);
}
void tsl_Object_o_dungeon_wall_b_right_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm1);
}
void tsl_Object_o_dungeon_wall_b_right_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulder);
}
void tsl_Object_o_dungeon_wall_b_right_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderEnd);
}
void tsl_Object_o_dungeon_wall_b_bottom_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderCreate);
}
void tsl_Object_o_dungeon_wall_b_bottom_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm0);
}
void tsl_Object_o_dungeon_wall_b_bottom_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm1);
}
// With s_dungeon_wall_b_bottom_2 the boulder goes up, direction 90, and is placed one depth behind
// its wall, where the other facings place it in front. The zone widens sideways: 96 to 112 in x is
// tested as 94 to 114.
void tsl_Object_o_dungeon_wall_b_bottom_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulder);
}
void tsl_Object_o_dungeon_wall_b_bottom_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderEnd);
}
void tsl_Object_o_dungeon_wall_b_top_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderCreate);
}
void tsl_Object_o_dungeon_wall_b_top_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm0);
}
void tsl_Object_o_dungeon_wall_b_top_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderAlarm1);
}
void tsl_Object_o_dungeon_wall_b_top_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulder);
}
void tsl_Object_o_dungeon_wall_b_top_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonWallBoulderEnd);
}
// For a boulder made by a wall this event runs inside instance_create_depth, before the wall has
// written owner, dir and the emerging sprite. The script can't count on those yet; the first Step
// can.
void tsl_Object_o_dungeon_boulder_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoulderCreate);
}
void tsl_Object_o_dungeon_boulder_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoulderDestroy);
}
void tsl_Object_o_dungeon_boulder_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoulder);
}
// GameMaker no longer draws an object by itself once it has a Draw event, so what shows of the
// shadow is up to this row.
void tsl_Object_o_dungeon_boulder_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
void tsl_Object_o_dungeon_boulder_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoulderPartCreate);
}
void tsl_Object_o_dungeon_boulder_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonBoulderPart);
}
// The three big pieces share the GlowingPlantBig rows, which are separate from the wall plants'
// GlowingPlant ones.
void tsl_Object_o_dungeon_big_2x2_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBigCreate);
}
void tsl_Object_o_dungeon_big_2x2_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBig);
}
void tsl_Object_o_dungeon_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBigCreate);
}
void tsl_Object_o_dungeon_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBig);
}
void tsl_Object_o_dungeon_big_2x2_03_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBigCreate);
}
void tsl_Object_o_dungeon_big_2x2_03_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::GlowingPlantBig);
}
void tsl_Object_o_dungeon_dark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonDarkCreate);
}
void tsl_Object_o_dungeon_dark_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonDarkDestroy);
}
// End Step runs after the normal Step events of the same frame, so this row sees positions those
// steps have already changed, and Draw follows it.
void tsl_Object_o_dungeon_dark_Step_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonDarkStepEnd);
}
void tsl_Object_o_dungeon_dark_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::DungeonDarkDraw);
}
