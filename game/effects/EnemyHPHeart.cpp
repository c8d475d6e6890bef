// The heart over an enemy whose hit turned into healing: it pops, rises,
// drifts off with the hit's knock-off and fades out from age 50.
#include <cmath>

#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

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
    frame.Line(3);
    // The hit sets the drift after the Create: the first step only waits.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        return result;
    }
    frame.Line(4);
    Set(self, var::y, Get(self, var::y) - 0.3 * d);
    frame.Line(5);
    const double drift = Get(self, var::hp_x) * std::pow(0.96, d);
    Set(self, var::hp_x, drift);
    Set(self, var::x, Get(self, var::x) - drift * d);
    frame.Line(6);
    const double age = Get(self, var::frame) + d;
    Set(self, var::frame, age);
    frame.Line(7);
    double size = Get(self, var::size);
    if (Lt(age, 5))
        size += 0.5 * d;
    else if (Lt(size, 1.5))
        size = 1;
    else
        size -= 0.15 * d;
    Set(self, var::size, size);
    Set(self, var::image_xscale, size);
    Set(self, var::image_yscale, size);
    frame.Line(8);
    if (!Gt(age, 50)) return result;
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
