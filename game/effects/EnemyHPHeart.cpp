// The heart over an enemy whose hit turned into healing: it pops, rises,
// drifts off with the hit's knock-off and fades out from age 50.
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/effects/RisingPop.h"

ScriptValue* tsl_Script_EnemyHPHeartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    Set(self, var::frame, 0);
    Set(self, var::hp_x, 0);
    Set(self, var::size, 1);
    Set(self, var::first_time, 1);
    return result;
}

ScriptValue* tsl_Script_EnemyHPHeart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    // The hit sets the drift after the Create: the first step only waits.
    const rising_pop::Risen risen =
        rising_pop::Rise(self, frame, d, {.y = var::y, .drift = var::hp_x, .age = var::frame, .size = var::size});
    if (risen.waited) return result;
    Set(self, var::image_xscale, risen.size);
    Set(self, var::image_yscale, risen.size);
    frame.Line(8);
    if (!Gt(risen.age, 50)) return result;
    // The fade alone ends the heart, when it would reach nothing.
    const double alpha = Get(self, var::image_alpha) - 0.1 * d;
    if (Le(alpha, 0)) {
        Set(self, var::image_alpha, 0);
        effect_common::Destroy(self, other);
    } else {
        Set(self, var::image_alpha, alpha);
    }
    return result;
}
