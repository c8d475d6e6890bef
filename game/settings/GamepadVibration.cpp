// Timed rumble: a call starts both motors of a pad at half strength at once,
// and o_vibration switches them off when the time has run out, counting in
// nominal frames by dtr in every step, paused or not.
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kVibrationObject = game::object::o_vibration;
constexpr int32_t kPadSlots = 12;           // the slots o_vibration serves
constexpr double kStrength = 0.5;

// A number argument: 0 when none was passed or it is unset.
double Given(const ScriptValue* v) {
    if (!v) return 0.0;
    const int kind = v->Kind();
    if (kind == kKindUnset || kind == kKindUndefined) return 0.0;
    return ScriptValue_ToReal(*v);
}

}  // namespace

// (pad, seconds): rumble the pad for that long, when the vibration option is on.
ScriptValue* tsl_Script_GamepadVibrate(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const settings::GamepadVibrateParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double pad = Given(params.pad_value()), seconds = Given(params.seconds_value());
    frame.Line(1);
    if (script::Eq(script::GetGlobal(var::vibration), 0)) return result;
    frame.Line(2);
    if (!script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, kVibrationObject))) return result;
    // A pad the step does not serve would never be switched off.
    const double slot = std::floor(pad);
    if (!(slot >= 0 && slot < kPadSlots)) return result;
    const auto index = static_cast<int32_t>(slot);
    frame.Line(3);
    script::SetOf(kVibrationObject, var::vibrate, seconds * script::QfSpeed(), index);
    frame.Line(4);
    script::SetOf(kVibrationObject, var::vibrate_on, 1, index);
    frame.Line(5);
    script::Value r;
    script::Builtin(self, other, r, builtin::gamepad_set_vibration, slot, kStrength, kStrength);
    return result;
}

ScriptValue* tsl_Script_VibrationCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Event_InheritedDirect(self, other);
    frame.Line(2);
    script::Set(self, var::max_check, kPadSlots);
    frame.Line(3);
    for (int32_t i = 0; i < kPadSlots; ++i) {
        script::Set(self, var::vibrate, 0, i);
        script::Set(self, var::vibrate_on, 0, i);
    }
    return result;
}

ScriptValue* tsl_Script_Vibration(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::Get;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = script::Dtr();
    frame.Line(2);
    const double count = Get(self, var::max_check);
    for (int32_t i = 0; script::Lt(i, count); ++i) {
        if (!script::Eq(Get(self, var::vibrate_on, i), 1)) continue;
        const double left = Get(self, var::vibrate, i);
        if (script::Gt(left, 0)) {
            script::Set(self, var::vibrate, left - dt, i);
        } else {
            script::Value r;
            script::Builtin(self, other, r, builtin::gamepad_set_vibration, i, 0, 0);
            script::Set(self, var::vibrate_on, 0, i);
        }
    }
    return result;
}

void tsl_Object_o_vibration_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::VibrationCreate(self, other, r);
}

void tsl_Object_o_vibration_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::Vibration(self, other, r);
}
