// The dried-out lake's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/common/GameScript.h"

void tsl_Object_o_driedoutlake_plant_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakePlantCreate);
}
void tsl_Object_o_driedoutlake_plant_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakePlantDestroy);
}
void tsl_Object_o_driedoutlake_wall_animal_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeWallAnimalCreate);
}
void tsl_Object_o_driedoutlake_wall_animal_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeWallAnimalAlarm0);
}
void tsl_Object_o_driedoutlake_wall_animal_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_wall_animal_00_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeWallAnimalEnd);
}
void tsl_Object_o_driedoutlake_big_2x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_2x2_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_2x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_2x2_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_2x2_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_2x2_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_2x2_05_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_3x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_3x3_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigCreate);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeBigAlarm0);
}
void tsl_Object_o_driedoutlake_big_3x3_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_driedoutlake_plant_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakePlantPartCreate);
}
void tsl_Object_o_driedoutlake_plant_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakePlantPart);
}
void tsl_Object_o_driedoutlake_flakes_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeFlakesCreate);
}
void tsl_Object_o_driedoutlake_flakes_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeFlakes);
}
void tsl_Object_o_driedoutlake_flake_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeFlakeCreate);
}
void tsl_Object_o_driedoutlake_flake_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeFlake);
}
void tsl_Object_o_driedoutlake_small_flake_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeSmallFlakeCreate);
}
void tsl_Object_o_driedoutlake_small_flake_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DriedOutLakeSmallFlake);
}
void tsl_Object_o_driedoutlake_area_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
