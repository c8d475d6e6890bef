// The red forest's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/common/GameScript.h"

void tsl_Object_o_redforest_solid_plant_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSolidPlantCreate);
}
void tsl_Object_o_redforest_solid_plant_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_redforest_plant_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantCreate);
}
void tsl_Object_o_redforest_plant_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantDestroy);
}
void tsl_Object_o_redforest_spore_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeCreate);
}
void tsl_Object_o_redforest_spore_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeDestroy);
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
void tsl_Object_o_redforest_plant_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantPartCreate);
}
void tsl_Object_o_redforest_plant_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestPlantPart);
}
void tsl_Object_o_redforest_tree_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestTreeLeafCreate);
}
void tsl_Object_o_redforest_tree_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestTreeLeaf);
}
void tsl_Object_o_redforest_sunlight_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSunlightCreate);
}
void tsl_Object_o_redforest_sunlight_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSunlight);
}
void tsl_Object_o_redforest_spore_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeSmokeCreate);
}
void tsl_Object_o_redforest_spore_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RedForestSporeSmoke);
}
void tsl_Object_o_redforest_area_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
