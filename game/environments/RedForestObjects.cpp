// The red forest's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/CommonCalls.h"
#include "game/EnvironmentsCalls.h"
#include "game/common/GameScript.h"

// Entry points that hand each event of the red forest's objects to a single call with the same
// self and other. Every function first opens a script::Frame named through __func__, so renaming a
// function also changes the name its frame gets. The frame is a local and lasts until the call
// returns. Nothing is stored here, so what an object remembers between events has to be kept
// elsewhere, such as in variables on its instance.
void tsl_Object_o_redforest_solid_plant_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSolidPlantCreate(self, other);
}
// The area column's step makes the same call, so a change to PauseStep reaches both objects.
void tsl_Object_o_redforest_solid_plant_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_redforest_plant_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestPlantCreate(self, other);
}
void tsl_Object_o_redforest_plant_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestPlantDestroy(self, other);
}
void tsl_Object_o_redforest_spore_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSporeCreate(self, other);
}
// What happens here depends on the controller's state: while a level loads, the spore only takes
// its shadow with it, and the burst sound is kept for the game state.
void tsl_Object_o_redforest_spore_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSporeDestroy(self, other);
}
void tsl_Object_o_redforest_big_5x3_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3_00Ceate(self, other);
}
// Both big 5x3 objects share this alarm and their step; only their Create calls differ. A change
// meant for one of them has to tell them apart by something on the instance.
void tsl_Object_o_redforest_big_5x3_00_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3Alarm0(self, other);
}
void tsl_Object_o_redforest_big_5x3_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3(self, other);
}
void tsl_Object_o_redforest_big_5x3_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3_01Ceate(self, other);
}
void tsl_Object_o_redforest_big_5x3_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3Alarm0(self, other);
}
void tsl_Object_o_redforest_big_5x3_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestBig5x3(self, other);
}
void tsl_Object_o_redforest_plant_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestPlantPartCreate(self, other);
}
void tsl_Object_o_redforest_plant_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestPlantPart(self, other);
}
void tsl_Object_o_redforest_tree_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestTreeLeafCreate(self, other);
}
void tsl_Object_o_redforest_tree_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestTreeLeaf(self, other);
}
void tsl_Object_o_redforest_sunlight_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSunlightCreate(self, other);
}
// Runs for the one object that holds the three shafts, not once per shaft; it looks each shaft up
// by its stored id.
void tsl_Object_o_redforest_sunlight_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSunlight(self, other);
}
void tsl_Object_o_redforest_spore_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSporeSmokeCreate(self, other);
}
// The spore writes its id on the cloud after Create has run, so the cloud's kind is settled in the
// first step that the pause does not hold.
void tsl_Object_o_redforest_spore_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RedForestSporeSmoke(self, other);
}
void tsl_Object_o_redforest_area_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
