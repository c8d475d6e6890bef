// o_doors_glow_top and o_doors_glow_bottom, the light around a door: both
// draw additively (their Create and Step are the shared pause ones).
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_doors_glow_top_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorDraw(self, other);
}

void tsl_Object_o_doors_glow_bottom_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorDraw(self, other);
}
