// The rift boss's six timers: the rise of the opening and the crows frozen
// for it, the start of the fight with the crows sent off, the long breath of
// the final-hit scene, the end of a jump's wait, the eating's two stages and
// the end of the hit flash.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

namespace evil_teal_alarms {

namespace var = game::var;
constexpr int32_t kCrow = game::object::o_rift_crow;

void Pose(CInstance* self, double sprite, double frame, double speed) {
    script::Set(self, var::sprite_index, sprite);
    script::Set(self, var::image_index, frame);
    script::Set(self, var::delta_image_speed, speed);
}

// Every crow of the room at once (none when there is none).
void PoseCrows(double sprite, double speed) {
    script::SetOf(kCrow, var::sprite_index, sprite);
    script::SetOf(kCrow, var::image_index, 0);
    script::SetOf(kCrow, var::delta_image_speed, speed);
}

}  // namespace evil_teal_alarms

ScriptValue* tsl_Script_EvilTealAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (!Eq(Get(self, var::state), game::row::EvilTealFirstState)) return result;
    Pose(self, game::sprite::s_evil_teal_rise, 0, 0.2);
    frame.Line(2);
    PoseCrows(game::sprite::s_rift_crow_startled, 0);
    return result;
}

ScriptValue* tsl_Script_EvilTealAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, var::state, game::row::EvilTealAttackState);
    frame.Line(2);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::sprite_index, game::sprite::s_evil_teal_fight_shadow);
        SetOf(int32_t(shadow), var::image_index, 0);
        SetOf(int32_t(shadow), var::delta_image_speed, 0);
    }
    frame.Line(3);
    PoseCrows(game::sprite::s_rift_crow_run, 0.15);
    SetOf(kCrow, var::image_xscale, -1);
    SetOf(kCrow, var::stage, 1);
    return result;
}

ScriptValue* tsl_Script_EvilTealAlarm2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    evil_teal_alarms::Pose(self, game::sprite::s_evil_teal_long_breath, 0, 0.1);
    return result;
}

ScriptValue* tsl_Script_EvilTealAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Set(self, game::var::attack_type_selected, 0);
    return result;
}

ScriptValue* tsl_Script_EvilTealAlarm4(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double stage = Get(self, var::eating_stage);
    if (Eq(stage, 1)) {
        // Done eating: it stands a moment, not to be hurt, before it attacks again.
        Set(self, var::eating_stage, 2);
        Set(self, var::delta_alarm, Seconds(0.9), 4);
        evil_teal_alarms::Pose(self, game::sprite::s_evil_teal_rise, 9, 0);
        Set(self, var::can_take_damage, 0);
    } else if (Eq(stage, 2)) {
        frame.Line(2);
        Set(self, var::state, game::row::EvilTealAttackState);
        Set(self, var::attack_type_selected, 0);
    }
    return result;
}

ScriptValue* tsl_Script_EvilTealAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Set(self, game::var::start_hit, 0);
    script::Set(self, game::var::hit_on_attack, 0);
    return result;
}
