// o_LevelObject, the solid level object that walls, blocks and props derive
// from: made, it takes its depth from where it stands.
#include "game/GeneratorCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_LevelObject_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::SetDepth(self, other, r);
}
