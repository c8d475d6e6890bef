// The logs of the swamp boss's arena: level objects the tongue can stick in,
// sorted by their lower edge, with a shadow each; a log wobbles once when a
// tongue attack is announced and comes to rest on its first frame.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace swamp_log {

constexpr int32_t kShadow = game::object::o_swamp_log_shadow;
// Logs left of this x face right, the others left.
constexpr double kMiddle = 256;

}  // namespace swamp_log

ScriptValue* tsl_Script_SwampLogCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 2);
    frame.Line(4);
    const int32_t shadow = effect_common::Create(self, other, x, y, 0, swamp_log::kShadow);
    Set(self, var::shadow, shadow);
    frame.Line(5);
    const bool left = Lt(x, swamp_log::kMiddle);
    Set(self, var::sprite_index, left ? game::sprite::s_swamp_log_2 : game::sprite::s_swamp_log_3);
    SetOf(shadow, var::sprite_index, left ? game::sprite::s_swamp_log_shadow_2 : game::sprite::s_swamp_log_shadow_3);
    frame.Line(6);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0);
    return result;
}

ScriptValue* tsl_Script_SwampLogEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0);
    return result;
}
