// The title logo: hidden until its first timer, then its intro animation and
// a short rumble; held on frame 5 with a screen shake when the animation
// ends; 4 s later the camera glides down to the menu, 0.4 s after that the
// menu stone starts moving with a longer rumble. The main menu removes it.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace logo {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kPlayerSlots = 4;
constexpr double kChineseSimplified = 6, kJapanese = 10;
constexpr double kChineseLogo = game::sprite::s_logo_chinese, kJapaneseLogo = game::sprite::s_logo_japanese;
constexpr double kIntroSpeed = 0.6;
constexpr double kHeldFrame = 5;
constexpr double kShakeAmp = 4, kShakeFade = 0.3;
constexpr double kGlideAfter = 4, kStoneAfter = 4.4;  // seconds after the intro's end
constexpr double kMenuView = 437;
constexpr double kOpeningStoneSpeed = 1;
constexpr double kIntroRumble = 0.3, kStoneRumble = 1.8;

// Every player slot with a pad, a pad two slots share once per slot.
void RumbleEveryPad(CInstance* self, CInstance* other, double seconds) {
    using namespace script;
    Value r;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        const double pad = GetGlobal(var::player_gamepad, i);
        if (Ne(pad, -1)) settings::GamepadVibrate(self, other, r, {.pad = pad, .seconds = seconds});
    }
}

}  // namespace logo

ScriptValue* tsl_Script_LogoCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace logo;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 3);
    frame.Line(3);
    const double language = GetGlobal(var::lan_number);
    if (Eq(language, kChineseSimplified))
        Set(self, var::sprite_index, kChineseLogo);
    else if (Eq(language, kJapanese))
        Set(self, var::sprite_index, kJapaneseLogo);
    frame.Line(4);
    Set(self, var::delta_image_speed, 0);
    return result;
}

ScriptValue* tsl_Script_LogoAlarm(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace logo;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::visible, 1);
    frame.Line(2);
    Set(self, var::delta_image_speed, kIntroSpeed);
    frame.Line(3);
    RumbleEveryPad(self, other, kIntroRumble);
    return result;
}

ScriptValue* tsl_Script_LogoEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace logo;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Stopped here, the animation cannot end a second time.
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, kHeldFrame);
    frame.Line(3);
    Builtin(self, other, r, builtin::round, QfSpeed() * kGlideAfter);
    Set(self, var::delta_alarm, r.Real(), 1);
    frame.Line(4);
    Builtin(self, other, r, builtin::round, QfSpeed() * kStoneAfter);
    Set(self, var::delta_alarm, r.Real(), 2);
    frame.Line(5);
    SetGlobal(var::ss_amp, kShakeAmp);
    frame.Line(6);
    SetGlobal(var::ss_f, kShakeFade);
    return result;
}

ScriptValue* tsl_Script_LogoAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace logo;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    SetOf(kController, var::cam_stops, 0);
    frame.Line(2);
    SetOf(kController, var::cam_pos, kMenuView);
    return result;
}

ScriptValue* tsl_Script_LogoAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace logo;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    SetOf(kController, var::stone_go, 1);
    frame.Line(2);
    SetOf(kController, var::stone_speed, kOpeningStoneSpeed);
    frame.Line(3);
    RumbleEveryPad(self, other, kStoneRumble);
    return result;
}
