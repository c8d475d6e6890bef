// The graveyard's objects: each event runs its one script for self and other, and each
// pre-create runs the parent's. The door columns' Create is the areas' shared one (level features).
#include "game/environments/EnvironmentEvents.h"

void tsl_Object_o_graveyard_statue_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_statue_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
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
void tsl_Object_o_graveyard_statue_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_06_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_07_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_08_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_09_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_10_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_11_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_12_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_13_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_04_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bottom_05_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bush_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_bush_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_grave_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_grave_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_grave_02_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_grave_03_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_skeleton_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_wall_skeleton_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardWallSkeletonCreate);
}
void tsl_Object_o_graveyard_wall_skeleton_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_big_2x2_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_3x3_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_3x3_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_4x4_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_4x4_01_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_3x4_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_4x2_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_big_4x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBig4x2_00Create);
}
void tsl_Object_o_graveyard_big_4x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_bush_00_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_bush_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBushCreate);
}
void tsl_Object_o_graveyard_bush_00_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardBushDestroy);
}
void tsl_Object_o_graveyard_bush_00_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_leaf_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardLeafCreate);
}
void tsl_Object_o_graveyard_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardLeaf);
}
void tsl_Object_o_graveyard_fog_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_fog_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardFogCreate);
}
void tsl_Object_o_graveyard_fog_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::GraveyardFog);
}
void tsl_Object_o_graveyard_fog_part_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_ghost_statue_fire_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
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
void tsl_Object_o_graveyard_ghost_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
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
void tsl_Object_o_graveyard_ghost_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_doors_area_column_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_doors_area1_column_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_doors_area1_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_doors_area2_column_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_doors_area2_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_graveyard_doors_area1_column_light_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_doors_area2_column_light_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_boss_floor_rocks1_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
void tsl_Object_o_graveyard_boss_floor_rocks2_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environment_events::Inherited(self, other);
}
