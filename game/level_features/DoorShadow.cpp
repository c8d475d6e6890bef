// o_door_shadow, the floor shadow under a door.
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_door_shadow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorShadowCreate(self, other);
}
