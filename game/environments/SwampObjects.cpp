// The swamp's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/common/GameScript.h"

void tsl_Object_o_swamp_roots_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampRootsCreate);
}
void tsl_Object_o_swamp_roots_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampRootsDestroy);
}
void tsl_Object_o_swamp_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampBig2x2_02Create);
}
void tsl_Object_o_swamp_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_swamp_root_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RootPartCreate);
}
void tsl_Object_o_swamp_root_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::RootPart);
}
void tsl_Object_o_swamp_butterfly_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampButterflyCreate);
}
void tsl_Object_o_swamp_butterfly_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SwampButterfly);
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
void tsl_Object_o_swamp_doors_area_column_left_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
void tsl_Object_o_swamp_doors_area_column_right_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PauseStep);
}
