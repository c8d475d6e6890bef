// The event rows of the ability sparks, the aim ring, the end-of-level teleport, the player marker and the
// objects without behaviour of their own (vignette, dot, valuable items): each event runs its one script
// for self and other, and each pre-create runs the parent's.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"

void tsl_Object_o_ability_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AbilitySparkCreate(self, other);
}

void tsl_Object_o_ability_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AbilitySpark(self, other);
}

void tsl_Object_o_aim_ring_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AimRingDraw(self, other);
}

void tsl_Object_o_end_teleport_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EndTeleportCreate(self, other);
}

void tsl_Object_o_end_teleport_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EndTeleport(self, other);
}

void tsl_Object_o_end_teleport_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EndTeleportEnd(self, other);
}

void tsl_Object_o_player_marker_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::PlayerMarkerCreate(self, other);
}

void tsl_Object_o_player_marker_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::PlayerMarkerAlarm0(self, other);
}
