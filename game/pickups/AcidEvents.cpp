// The event rows of the acid puddle and its bubbles, the acid and soft-ice
// debris and the ice block: each event runs its one script. The bubble's Step is the shared pausable one,
// kept with the others.
#include "game/PickupsCalls.h"
#include "game/common/GameScript.h"

// Opens a script Frame under each handler's own name, then hands self and other unchanged to a
// single pickups call, testing nothing itself. The events of one object work together only through
// the instance's variables, which Create fills and Step or Alarm then reads and changes. The two
// acid drops share one Step script and so do the two soft-ice pieces, each with its own Create.
void tsl_Object_o_acid_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPuddleCreate(self, other);
}

void tsl_Object_o_acid_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPuddle(self, other);
}

// The alarm only sets scale_down to 1; the shrinking, and the destroying at its end, happen in the
// Step script that reads it.
void tsl_Object_o_acid_puddle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPuddleAlarm0(self, other);
}

void tsl_Object_o_acid_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidBubbeCreate(self, other);
}

// Other_7 is the engine's animation-end event, so delta_image_speed, drawn in Create, decides how
// long a bubble lasts.
void tsl_Object_o_acid_bubble_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidBubbleEnd(self, other);
}

void tsl_Object_o_acid_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPartCreate(self, other);
}

void tsl_Object_o_acid_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPart(self, other);
}

void tsl_Object_o_acid_part2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPart2Create(self, other);
}

// A change to AcidPart moves both kinds of drop.
void tsl_Object_o_acid_part2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::AcidPart(self, other);
}

void tsl_Object_o_ice_soft_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::IceSoftPartCreate(self, other);
}

void tsl_Object_o_ice_soft_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::IceSoftPart(self, other);
}

void tsl_Object_o_ice_soft_big_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::IceSoftBigPartCreate(self, other);
}

void tsl_Object_o_ice_soft_big_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    pickups::IceSoftPart(self, other);
}
