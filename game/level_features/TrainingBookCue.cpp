// The training book's cue: drawn over the muzzle flash of a shot whose
// bullet was doubled, it rides on the flash until its animation ends.
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"

ScriptValue* tsl_Script_TrainingBookCueCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, game::var::owner, effect_common::kNoOne);
    return result;
}

ScriptValue* tsl_Script_TrainingBookCue(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // A flash gone before the cue's animation ends leaves the cue where it is.
    const double owner = Get(self, var::owner);
    if (!effect_common::Live(self, other, owner)) return result;
    const int32_t flash = Real_ToInt32(owner);
    Set(self, var::x, GetOf(flash, var::x));
    Set(self, var::y, GetOf(flash, var::y));
    return result;
}
