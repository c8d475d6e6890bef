// The events of the blaster's bullet, its impact flash and its trail sparks:
// each runs its script.
#include "game/common/GameScript.h"

namespace BlasterEvents {

inline void Run(const char* name, CInstance* self, CInstance* other, int32_t row) {
    script::Frame frame(name);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, row);
}

}  // namespace BlasterEvents

void tsl_Object_o_bullet_blaster_Create_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_Create_0", self, other, game::row::BulletBlasterCreate);
}
void tsl_Object_o_bullet_blaster_Step_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_Step_0", self, other, game::row::BulletBlaster);
}

// The flash's Create and Step are the shared pausable effects' ones.
void tsl_Object_o_bullet_blaster_wall_Other_7(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_wall_Other_7", self, other, game::row::AnimationEnd);
}

void tsl_Object_o_blaster_spark_Create_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Create_0", self, other, game::row::BlasterSparkCreate);
}
void tsl_Object_o_blaster_spark_Step_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Step_0", self, other, game::row::BlasterSpark);
}
void tsl_Object_o_blaster_spark_Other_7(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Other_7", self, other, game::row::AnimationEnd);
}
