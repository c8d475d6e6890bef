// The dead jut's burst (o_jut_explosion): its Create and Step are the shared
// pausable ones; once its animation has played it is gone.
#include "game/EffectsCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_jut_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    effects::AnimationEnd(self, other);
}
