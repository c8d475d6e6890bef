// The graveyard's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/CommonCalls.h"
#include "game/EnvironmentsCalls.h"
#include "game/common/GameScript.h"

// Ties the graveyard objects' events to their scripts. A handler opens a script frame under its
// own function name, makes one call with the same self and other, and keeps no state itself. What
// the statue, its flame and its ghost share lies in instance variables that their scripts read and
// write on each other.
void tsl_Object_o_graveyard_statue_01_Create_0(CInstance* self, CInstance* other) {
    // The frame has to be a named local: an unnamed temporary would end with this statement,
    // before the script below runs.
    script::Frame frame(__func__);
    environments::GraveyardStatue01Create(self, other);
}
void tsl_Object_o_graveyard_statue_01_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardStatue01(self, other);
}
// Sets alarm_ended back to 1; until then the statue's step neither releases again nor relights the
// flame.
void tsl_Object_o_graveyard_statue_01_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardStatue01Alarm0(self, other);
}
void tsl_Object_o_graveyard_wall_skeleton_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardWallSkeletonCreate(self, other);
}
void tsl_Object_o_graveyard_wall_skeleton_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_graveyard_big_4x2_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardBig4x2_00Create(self, other);
}
void tsl_Object_o_graveyard_big_4x2_00_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_graveyard_bush_00_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardBushCreate(self, other);
}
void tsl_Object_o_graveyard_bush_00_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardBushDestroy(self, other);
}
void tsl_Object_o_graveyard_leaf_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardLeafCreate(self, other);
}
void tsl_Object_o_graveyard_leaf_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardLeaf(self, other);
}
void tsl_Object_o_graveyard_fog_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardFogCreate(self, other);
}
void tsl_Object_o_graveyard_fog_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardFog(self, other);
}
// Runs inside the statue's instance_create_depth call, so the flame first stores its own id as
// statue_id and the statue overwrites it right after.
void tsl_Object_o_graveyard_ghost_statue_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardStatue01FireCreate(self, other);
}
void tsl_Object_o_graveyard_ghost_statue_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
// Other event 7 is GameMaker's animation end, so the flame changes over only when its sprite has
// played through: lighting becomes burning, and burning becomes going out once ghost_away is 1.
void tsl_Object_o_graveyard_ghost_statue_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardStatue01FireEnd(self, other);
}
// The statue writes attack_x, attack_y and statue_id only after instance_create_depth returns, so
// this event runs before the ghost has them.
void tsl_Object_o_graveyard_ghost_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardGhostCreate(self, other);
}
void tsl_Object_o_graveyard_ghost_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardGhost(self, other);
}
void tsl_Object_o_graveyard_ghost_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardGhostAlarm0(self, other);
}
void tsl_Object_o_graveyard_ghost_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::GraveyardGhostEnd(self, other);
}
void tsl_Object_o_graveyard_doors_area1_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_graveyard_doors_area2_column_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
