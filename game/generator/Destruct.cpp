// o_Destruct, the breakable level object: everything but its PreCreate comes
// from the animated level object above it.
#include "game/common/GameScript.h"

void tsl_Object_o_Destruct_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}
