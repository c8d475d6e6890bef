// The swamp's objects: each event runs its one script for self and other, and each
// pre-create runs the parent's. The door columns' Create is the areas' shared one (level features).
#include "game/environments/EnvironmentEvents.h"

void tsl_Object_o_swamp_solid_rock_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_roots_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_roots_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampRootsCreate);
}
void tsl_Object_o_swamp_roots_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampRootsDestroy);
}
void tsl_Object_o_swamp_roots_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_solid_rock_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_solid_stomp_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_06_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_07_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_08_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_09_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_10_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_11_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_12_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_13_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_wall_bottom_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_mushroom_small_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_mushroom_small_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_mushroom_small_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_mushroom_small_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_mushroom_small_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_rock_small_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_rock_small_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_2x2_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_2x2_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_2x2_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampBig2x2_02Create);
}
void tsl_Object_o_swamp_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_swamp_big_2x2_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_2x2_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_3x2_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_3x2_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_3x2_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_3x3_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_3x3_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_big_4x4_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_root_part_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_root_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RootPartCreate);
}
void tsl_Object_o_swamp_root_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RootPart);
}
void tsl_Object_o_swamp_butterfly_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_butterfly_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampButterflyCreate);
}
void tsl_Object_o_swamp_butterfly_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampButterfly);
}
void tsl_Object_o_swamp_trap_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_trap_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampTrapCreate);
}
void tsl_Object_o_swamp_trap_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampTrap);
}
void tsl_Object_o_swamp_trap_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampTrapAlarm0);
}
void tsl_Object_o_swamp_trap_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampTrapAlarm1);
}
void tsl_Object_o_swamp_trap_spikes_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_doors_area_column_left_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_doors_area_column_left_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_swamp_doors_area_column_right_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_doors_area_column_right_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_swamp_doors_area_column_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_doors_area_column_light_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_swamp_boss_floor_rocks_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
