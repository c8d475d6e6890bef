// The dried-out lake's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/CommonCalls.h"
#include "game/EnvironmentsCalls.h"
#include "game/common/GameScript.h"

// Ties the dried-out lake objects' events to their scripts. Each handler names a script frame
// after itself and makes a single call, so behaviour lives in the called scripts and state in the
// instances. The seven big pieces share one create and one alarm script, and they, the wall animal
// and the area column share the pause step. The plant, its parts and the flakes have scripts of
// their own. A change to a shared script therefore reaches every object that calls it.
void tsl_Object_o_driedoutlake_plant_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakePlantCreate(self, other);
}
// GameMaker runs Destroy while the instance still exists, so the script can still read self's
// variables. Leaving the room does not raise this event.
void tsl_Object_o_driedoutlake_plant_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakePlantDestroy(self, other);
}
void tsl_Object_o_driedoutlake_wall_animal_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeWallAnimalCreate(self, other);
}
// Nothing is armed again in this handler, so a repeating alarm depends on the called script.
void tsl_Object_o_driedoutlake_wall_animal_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeWallAnimalAlarm0(self, other);
}
// Only the shared pause step runs here, so anything particular to the wall animal belongs in its
// create, alarm or animation end script.
void tsl_Object_o_driedoutlake_wall_animal_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// Animation end again: it comes when the sprite has played through, not on each step.
void tsl_Object_o_driedoutlake_wall_animal_00_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeWallAnimalEnd(self, other);
}
// The call carries no size or variant: the 2x2, 3x2 and 3x3 pieces all make the same one, so any
// difference between them has to come from self.
void tsl_Object_o_driedoutlake_big_2x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// The body matches the 00 piece except for the frame name, which __func__ takes from the enclosing
// function. Folding these handlers into one would give all the pieces the same frame name.
void tsl_Object_o_driedoutlake_big_2x2_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigCreate(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeBigAlarm0(self, other);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_driedoutlake_plant_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakePlantPartCreate(self, other);
}
// Unlike the big pieces, the plant part does not call the shared pause step, so any holding during
// a pause is up to its own script.
void tsl_Object_o_driedoutlake_plant_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakePlantPart(self, other);
}
void tsl_Object_o_driedoutlake_flakes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeFlakesCreate(self, other);
}
void tsl_Object_o_driedoutlake_flakes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeFlakes(self, other);
}
// The flakes, flake and small_flake objects have separate pairs of scripts whose names differ by
// as little as one letter. The calls take the same arguments, so the compiler would accept a
// mix-up; compare the handler's name with the call when editing.
void tsl_Object_o_driedoutlake_flake_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeFlakeCreate(self, other);
}
void tsl_Object_o_driedoutlake_flake_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeFlake(self, other);
}
void tsl_Object_o_driedoutlake_small_flake_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeSmallFlakeCreate(self, other);
}
void tsl_Object_o_driedoutlake_small_flake_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::DriedOutLakeSmallFlake(self, other);
}
// Does the same as the graveyard door columns' steps, so a change to the shared pause step affects
// both areas.
void tsl_Object_o_driedoutlake_area_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
