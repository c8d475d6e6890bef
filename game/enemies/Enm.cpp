// o_enm has no behaviour of its own: its one event performs its parent's.
#include "game/common/GameScript.h"

void tsl_Object_o_enm_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}
