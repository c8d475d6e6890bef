// The swamp's objects: each event runs its one script for self and other. The door columns' Create is the areas' shared one (level features).
#include "game/CommonCalls.h"
#include "game/EnvironmentsCalls.h"
#include "game/common/GameScript.h"

// Connects the engine's events for the swamp objects to their scripts. Each handler opens a Frame
// under its own name and then makes one direct call with self and other, without a result value or
// a line number. No state is kept here, so whatever a script must remember between events has to
// live on the instance or elsewhere outside these handlers.
void tsl_Object_o_swamp_roots_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampRootsCreate(self, other);
}
void tsl_Object_o_swamp_roots_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampRootsDestroy(self, other);
}
void tsl_Object_o_swamp_big_2x2_02_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampBig2x2_02Create(self, other);
}
// Has no step script of its own and runs the shared pause step; the two door columns below do the
// same.
void tsl_Object_o_swamp_big_2x2_02_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_swamp_root_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RootPartCreate(self, other);
}
void tsl_Object_o_swamp_root_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::RootPart(self, other);
}
void tsl_Object_o_swamp_butterfly_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampButterflyCreate(self, other);
}
// The pause check is made inside the butterfly's script, so no separate PauseStep is called here.
void tsl_Object_o_swamp_butterfly_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampButterfly(self, other);
}
void tsl_Object_o_swamp_trap_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampTrapCreate(self, other);
}
void tsl_Object_o_swamp_trap_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampTrap(self, other);
}
// The trap has two separate alarms, each with its own script, so the two numbers must not be
// swapped.
void tsl_Object_o_swamp_trap_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampTrapAlarm0(self, other);
}
void tsl_Object_o_swamp_trap_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    environments::SwampTrapAlarm1(self, other);
}
void tsl_Object_o_swamp_doors_area_column_left_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
void tsl_Object_o_swamp_doors_area_column_right_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    common::PauseStep(self, other);
}
