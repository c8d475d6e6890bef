// The dominator beam's two end pieces (o_bullet_daminator_beginning,
// o_bullet_daminator_end), which play their flare once and then hold its
// last frame, and the beam's parts (o_bullet_dominator_part), which only
// pause and go.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

namespace dominator_ends {

constexpr double kFlareSpeed = 0.2;
constexpr double kHeldFrame = 4;

}  // namespace dominator_ends

ScriptValue* tsl_Script_BulletDominatorEndsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    script::Set(self, game::var::delta_image_speed, dominator_ends::kFlareSpeed);
    return result;
}

// Unlike an effect, a flare stays: it stops on its last frame for as long as
// its beam lasts.
ScriptValue* tsl_Script_BulletDominatorEndsAnimEnd(CInstance* self, CInstance*, ScriptValue* result, int,
                                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::delta_image_speed, 0);
    frame.Line(2);
    script::Set(self, game::var::image_index, dominator_ends::kHeldFrame);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceStep(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorPartDraw(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
