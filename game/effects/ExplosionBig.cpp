// The visible blast: an animation that throws a few bouncing debris parts
// when it appears and scatters sparks over its first two frames; both are
// budgeted by how many are alive already.
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace explosion_big {

// Sparks stop once this many big blasts are alive together.
constexpr double kSparkBlasts = 10;

}  // namespace explosion_big

ScriptValue* tsl_Script_ExplosionCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, 0.25);
    Set(self, var::explosions, Count(self, other, kExplosionBig));
    Set(self, var::spawn_frame, 1);
    Set(self, var::spawn_frame_current, 0);
    frame.Line(2);
    double n = IrandomRange(self, other, 4, 7);
    const double alive = Count(self, other, kBoxParticle);
    if (Gt(alive, 30)) n = Gt(alive, 60) ? IrandomRange(self, other, 0, 1) : IrandomRange(self, other, 2, 3);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; Lt(k, n); ++k) {
        const double px = x + IrandomRange(self, other, -5, 5);
        const double py = y + IrandomRange(self, other, -5, 5);
        Create(self, other, px, py, 0, kBoxParticle);
    }
    return result;
}

ScriptValue* tsl_Script_ExplosionBig(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!(Lt(Get(self, var::explosions), explosion_big::kSparkBlasts) && Lt(Get(self, var::image_index), 2))) return result;
    Set(self, var::spawn_frame_current, Get(self, var::spawn_frame_current) + d);
    if (Lt(Get(self, var::spawn_frame_current), Get(self, var::spawn_frame))) return result;
    const double px = Get(self, var::x) + IrandomRange(self, other, -15, 15);
    const double py = Get(self, var::y) + IrandomRange(self, other, -15, 15);
    const int32_t spark = Create(self, other, px, py, Get(self, var::depth) - 1, kSpark);
    SetOf(spark, var::delta_image_speed, 0.7);
    // The timer starts again from 0: a long step gives one spark, not several.
    Set(self, var::spawn_frame_current, 0);
    return result;
}
