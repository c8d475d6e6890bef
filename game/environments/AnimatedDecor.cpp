// The Create scripts of the swamp's and the graveyard's animated decor: each
// copy starts on a frame of its own, so that neighbours do not move in step,
// and animates through the delta end step its parent gives it. Their step is
// the shared pausable one.
#include "game/common/GameScript.h"

namespace animated_decor {

// event_inherited, the pause flag, the speed, a random start frame.
inline void Start(CInstance* self, CInstance* other, const char* name, double speed, double lastFrame) {
    using namespace script;
    namespace var = game::var;
    Frame frame(name);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, speed);
    frame.Line(4);
    Set(self, var::image_index, BuiltinReal(self, other, game::builtin::irandom, lastFrame));
}

}  // namespace animated_decor

ScriptValue* tsl_Script_SwampBig2x2_02Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    result->SetReal(0.0);
    animated_decor::Start(self, other, "tsl_Script_SwampBig2x2_02Create", 0.17, 3);
    return result;
}

ScriptValue* tsl_Script_GraveyardWallSkeletonCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    result->SetReal(0.0);
    animated_decor::Start(self, other, "tsl_Script_GraveyardWallSkeletonCreate", 0.25, 40);
    return result;
}

ScriptValue* tsl_Script_GraveyardBig4x2_00Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    result->SetReal(0.0);
    animated_decor::Start(self, other, "tsl_Script_GraveyardBig4x2_00Create", 0.25, 3);
    return result;
}
