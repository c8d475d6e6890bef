// The red forest's objects: each event runs its one script for self and other, and each
// pre-create runs the parent's. The door columns' Create is the areas' shared one (level features).
#include "game/environments/EnvironmentEvents.h"

void tsl_Object_o_redforest_solid_rock_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_solid_rock_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_solid_plant_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_solid_plant_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSolidPlantCreate);
}
void tsl_Object_o_redforest_solid_plant_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_redforest_wall_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_06_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_07_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_08_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_09_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_10_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_11_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_12_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_13_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bottom_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bush_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bush_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bush_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_bush_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_crystal_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_rock_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_wall_rock_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_plant_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_plant_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantCreate);
}
void tsl_Object_o_redforest_plant_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantDestroy);
}
void tsl_Object_o_redforest_plant_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_spore_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_spore_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeCreate);
}
void tsl_Object_o_redforest_spore_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeDestroy);
}
void tsl_Object_o_redforest_spore_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_2x2_06_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_3x3_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_3x3_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_5x3_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_5x3_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3_00Ceate);
}
void tsl_Object_o_redforest_big_5x3_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3Alarm0);
}
void tsl_Object_o_redforest_big_5x3_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3);
}
void tsl_Object_o_redforest_big_5x3_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_big_5x3_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3_01Ceate);
}
void tsl_Object_o_redforest_big_5x3_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3Alarm0);
}
void tsl_Object_o_redforest_big_5x3_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestBig5x3);
}
void tsl_Object_o_redforest_plant_part_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_plant_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantPartCreate);
}
void tsl_Object_o_redforest_plant_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantPart);
}
void tsl_Object_o_redforest_tree_leaf_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_tree_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestTreeLeafCreate);
}
void tsl_Object_o_redforest_tree_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestTreeLeaf);
}
void tsl_Object_o_redforest_sunlight_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_sunlight_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSunlightCreate);
}
void tsl_Object_o_redforest_sunlight_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSunlight);
}
void tsl_Object_o_redforest_sunlight_part_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_spore_smoke_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_spore_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeSmokeCreate);
}
void tsl_Object_o_redforest_spore_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeSmoke);
}
void tsl_Object_o_redforest_area_column_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_area_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_redforest_area_column_light_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_area_column_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_redforest_boss_floor_rocks_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
