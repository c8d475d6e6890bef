// The graveyard's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/common/GameScript.h"

void tsl_Object_o_graveyard_statue_01_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardStatue01Create);
}
void tsl_Object_o_graveyard_statue_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardStatue01);
}
void tsl_Object_o_graveyard_statue_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardStatue01Alarm0);
}
void tsl_Object_o_graveyard_wall_skeleton_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardWallSkeletonCreate);
}
void tsl_Object_o_graveyard_wall_skeleton_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_big_4x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBig4x2_00Create);
}
void tsl_Object_o_graveyard_big_4x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_bush_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBushCreate);
}
void tsl_Object_o_graveyard_bush_00_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBushDestroy);
}
void tsl_Object_o_graveyard_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardLeafCreate);
}
void tsl_Object_o_graveyard_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardLeaf);
}
void tsl_Object_o_graveyard_fog_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardFogCreate);
}
void tsl_Object_o_graveyard_fog_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardFog);
}
void tsl_Object_o_graveyard_ghost_statue_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardStatue01FireCreate);
}
void tsl_Object_o_graveyard_ghost_statue_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_ghost_statue_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardStatue01FireEnd);
}
void tsl_Object_o_graveyard_ghost_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardGhostCreate);
}
void tsl_Object_o_graveyard_ghost_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardGhost);
}
void tsl_Object_o_graveyard_ghost_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardGhostAlarm0);
}
void tsl_Object_o_graveyard_ghost_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardGhostEnd);
}
void tsl_Object_o_graveyard_doors_area1_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_doors_area2_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
