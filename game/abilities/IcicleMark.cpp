// The icicle's mark on the ground: it plays once, holds its third frame and
// fades out.
#include "game/abilities/AbilityObjectSupport.h"

namespace icicle_mark {
// kHeldFrame counts from 0, so 2 is the third frame. At d of 1, kFade takes alpha from 1 to 0 in
// about a hundred steps.
constexpr double kFrames = 0.8, kHeldFrame = 2, kFade = 0.01;
}  // namespace icicle_mark

// Sets up what the other two scripts share: stop at 0 keeps the step from fading until the
// animation end sets it to 1.
ScriptValue* tsl_Script_IcicleMarkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, icicle_mark::kFrames);
    frame.Line(4);
    Set(self, var::alpha, 1);
    frame.Line(5);
    Set(self, var::stop, 0);
    return result;
}

ScriptValue* tsl_Script_IcicleMark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // No fading before the animation has played, however long it takes.
    if (!Eq(Get(self, var::stop), 1)) return result;
    frame.Line(4);
    const double alpha = Get(self, var::alpha) - icicle_mark::kFade * d;
    // Tested before anything is stored, so neither alpha is ever set to zero or below.
    if (Le(alpha, 0)) {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    Set(self, var::alpha, alpha);
    Set(self, var::image_alpha, alpha);
    return result;
}

// Stopping the speed is what makes the frame hold; with it still running, the animation would move
// on from the index set here. Without stop at 1 the step would return early for good and the mark
// would never go.
ScriptValue* tsl_Script_IcicleMarkEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, icicle_mark::kHeldFrame);
    frame.Line(3);
    Set(self, var::stop, 1);
    return result;
}
