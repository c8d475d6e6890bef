// The second chicken's bubble on the main menu: during the player select it
// asks for a second player, counts the seconds before the run starts, or
// points at the button that shows more about the heroes (with the button's
// picture beside the text). It opens towards the right of its speaker. Its
// two alarm scripts serve the tutorial's bubble too.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/common/MenuScene.h"
#include "game/menu_scene/SpeechBubble.h"

namespace text_bubble2 {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kSelectPlayersState = game::row::SelectPlayersState;
constexpr int32_t kController = game::object::o_MainController;
constexpr double kWideWrap = 136, kButtonWrap = 110;
constexpr double kPadButton = game::sprite::s_text_bubble2_pad_button,
                 kSwitchButton = game::sprite::s_text_bubble2_switch_button,
                 kPs4Button = game::sprite::s_text_bubble2_ps4_button, kKey = game::sprite::s_text_bubble2_key;
constexpr double kPs4 = 14, kSwitch = 21;

// The button that shows more, beside the text block's middle, by platform.
void DrawButton(CInstance* self, CInstance* other, double h) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double m = BuiltinReal(self, other, builtin::round, h * 0.5) -
                     BuiltinReal(self, other, builtin::round, GetGlobal(var::text_bubble_top_offset) * 0.5);
    const double at = y - m - 4;
    if (Eq(GetGlobal(var::os_console), 0)) {
        if (Eq(GetGlobal(var::menu_gamepad), 0)) {
            Builtin(self, other, r, builtin::draw_sprite, kKey, 0, x + 98, at);
            return;
        }
        Builtin(self, other, r, builtin::draw_sprite, kPadButton, 0, x + 91, at);
        Builtin(self, other, r, builtin::draw_sprite, kKey, 0, x + 105, at);
        Builtin(self, other, r, builtin::draw_set_font, 0);
        Builtin(self, other, r, builtin::draw_text, x + 98, y - m - 8, "/");
        return;
    }
    const double platform = Get(self, var::os_type);
    const double button = Eq(platform, kPs4) ? kPs4Button : Eq(platform, kSwitch) ? kSwitchButton : kPadButton;
    Builtin(self, other, r, builtin::draw_sprite, button, 0, x + 98, at);
}

}  // namespace text_bubble2

ScriptValue* tsl_Script_TextBubble2Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    // This bubble starts asked to appear: it lights up once with the scene
    // and the step outside the player select hides it again.
    speech_bubble::CreateBlank(self, other, frame, 1);
    frame.Line(5);
    Set(self, var::show_more_info, 0);
    return result;
}

ScriptValue* tsl_Script_TextBubble2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace text_bubble2;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!speech_bubble::InState(self, other, frame, kSelectPlayersState)) return result;
    frame.Line(5);
    const double atLeastTwo = GetOf(kController, var::at_least_two);
    if (Eq(atLeastTwo, 1) && Eq(GetGlobal(var::t_on), 1)) speech_bubble::Say(self, other, "menu_msg_17");
    frame.Line(6);
    Set(self, var::show_more_info, 0);
    frame.Line(7);
    if (Eq(GetOf(kController, var::set_start), 1)) {
        if (Eq(Get(self, var::appear), 0)) Set(self, var::appear, 1);
        // The whole seconds left before the run starts, rebuilt every step.
        const double left = std::ceil(GetOf(menuscene::kMainMenuGenerator, var::delta_alarm, 0) / QfSpeed());
        Value text, number;
        LanguageText(self, other, "menu_msg_18", text);
        Join(text, " ");
        NumberText(self, other, left, number);
        Join(text, number.Get());
        Write(self, var::bubble_text.slot, *text);
    } else if (Eq(GetGlobal(var::t_on), 0)) {
        frame.Line(8);
        // A place whose entry names no instance counts as not in use.
        CInstance* generator = menuscene::Generator();
        for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
            if (!menuscene::FigureActive(menuscene::MenuPlayer(generator, i))) continue;
            Set(self, var::show_more_info, 1);
            speech_bubble::Say(self, other, "menu_msg_19");
            break;
        }
    }
    frame.Line(9);
    if (Eq(atLeastTwo, 0) && Eq(GetOf(kController, var::set_start), 0) && Eq(Get(self, var::show_more_info), 0))
        speech_bubble::HideWhenLit(self);
    return result;
}

ScriptValue* tsl_Script_TextBubble2Draw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace text_bubble2;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (speech_bubble::Lit(self, 2)) {
        const bool button = !Eq(Get(self, var::show_more_info), 0);
        const speech_bubble::FrameLook look{game::sprite::s_text_bubble3_bottom, game::sprite::s_text_bubble3_2, 0, -30, 112, -26, button ? kButtonWrap : kWideWrap};
        const double h = speech_bubble::DrawMainFrame(self, other, frame, look);
        frame.Line(7);
        if (button) DrawButton(self, other, h);
    }
    speech_bubble::DrawSmallBubbles(self, other, frame, 8, {11, 6, 5, 3});
    return result;
}

ScriptValue* tsl_Script_TextBubble2Alarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::BobTick(self, frame);
    return result;
}

ScriptValue* tsl_Script_TextBubble2Alarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::AppearTick(self, frame);
    return result;
}
