// The eagle's speak overlay: still on frame 0 until the eagle starts one
// talking animation, and back at rest on frame 0 when it has played through.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_TutorialEagleSpeakCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, game::var::delta_image_speed, 0);
    // A new instance animates at speed 1 until its first End Step turns the
    // still speed into image_speed: without this the overlay would be a frame
    // on before it ever talks, and its first talk would come up short.
    Set(self, game::var::image_speed, 0);
    return result;
}

ScriptValue* tsl_Script_TutorialEagleSpeakEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Set(self, game::var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, game::var::image_index, 0);
    return result;
}
