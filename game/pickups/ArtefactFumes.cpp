// One wisp of fume rising from an artefact lying in the world: it sways
// ever faster as it rises, slows to 0.2 pixels a step and fades out over the
// last 5 of its 25 pixels.
#include <cmath>

#include "game/common/GameScript.h"

namespace pickups_fumes {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kRise = 25, kFadeFrom = 20, kSway = 5, kSlowest = 0.2, kSlowing = 0.93;

}  // namespace pickups_fumes

ScriptValue* tsl_Script_ArtefactFumesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace pickups_fumes;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.5, 0.6));
    Set(self, var::spd_x, 1);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::delta_image_speed, 0);
    frame.Line(3);
    // Frame 0 or 1 in 30 fumes of 100, else 2, 3 or 4.
    const double pick = Le(BuiltinReal(self, other, builtin::irandom, 99), 29)
                            ? BuiltinReal(self, other, builtin::irandom, 1)
                            : BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    Set(self, var::image_index, pick);
    return result;
}

ScriptValue* tsl_Script_ArtefactFumes(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_fumes;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double y = Get(self, var::y), startY = Get(self, var::start_y);
    const double d = BuiltinReal(self, other, builtin::point_distance, 0, y, 0, startY);
    frame.Line(4);
    if (Lt(d, kRise)) {
        Set(self, var::x, Get(self, var::start_x) + BuiltinReal(self, other, builtin::sin, d * d * 0.01) * kSway);
        const double spd = Get(self, var::spd);
        Set(self, var::y, y - spd * dtr);
        const double slowed = spd * CrMath_Pow(kSlowing, dtr);
        Set(self, var::spd, Le(slowed, kSlowest) ? kSlowest : slowed);
    } else {
        frame.Line(5);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    frame.Line(6);
    // Still set on the step it goes, as the fade reaches its end.
    if (Gt(d, kFadeFrom)) Set(self, var::image_alpha, 1 - (d - kFadeFrom) * 0.2);
    return result;
}
