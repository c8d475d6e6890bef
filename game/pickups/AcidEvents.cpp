// The event rows of the acid puddle and its bubbles, the acid and soft-ice
// debris and the ice block: each event runs its one script. The bubble's Step is the shared pausable one,
// kept with the others.
#include "game/common/GameScript.h"

void tsl_Object_o_acid_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPuddleCreate);
}

void tsl_Object_o_acid_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPuddle);
}

void tsl_Object_o_acid_puddle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPuddleAlarm0);
}

void tsl_Object_o_acid_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidBubbeCreate);
}

void tsl_Object_o_acid_bubble_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidBubbleEnd);
}

void tsl_Object_o_acid_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPartCreate);
}

void tsl_Object_o_acid_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPart);
}

void tsl_Object_o_acid_part2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPart2Create);
}

void tsl_Object_o_acid_part2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AcidPart);
}

void tsl_Object_o_ice_soft_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IceSoftPartCreate);
}

void tsl_Object_o_ice_soft_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IceSoftPart);
}

void tsl_Object_o_ice_soft_big_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IceSoftBigPartCreate);
}

void tsl_Object_o_ice_soft_big_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IceSoftPart);
}
