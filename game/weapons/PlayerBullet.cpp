// o_player_bullet: no code of its own; what it does comes from its parent.
#include "game/common/GameScript.h"

void tsl_Object_o_player_bullet_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}
