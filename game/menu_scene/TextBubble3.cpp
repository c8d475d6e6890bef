// The tutorial eagle's bubble: the tutorial's one text in a frame that opens
// to the right of the bubble, shown and hidden by the eagle. Unlike the menu
// bubbles it holds still while the game is paused. Its alarms are the second
// menu bubble's scripts.
#include "game/menu_scene/SpeechBubble.h"

namespace text_bubble3 {

namespace var = game::var;

// Chinese, Korean and Japanese get a wider frame.
bool WideLanguage() {
    const double language = script::GetGlobal(var::lan_number);
    return script::Eq(language, 6) || script::Eq(language, 9) || script::Eq(language, 10);
}

}  // namespace text_bubble3

ScriptValue* tsl_Script_TextBubble3Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::CreateBase(self, other, frame);
    Set(self, var::pause_started, 0);
    frame.Line(3);
    Value text;
    LanguageText(self, other, "tutorial_msg", text);
    Write(self, var::bubble_text.slot, *text);
    frame.Line(4);
    speech_bubble::Start(self, 0);
    frame.Line(7);
    const bool wide = text_bubble3::WideLanguage();
    Set(self, var::top_sprite, wide ? 3709 : 3706);
    Set(self, var::bottom_sprite, wide ? 3710 : 3708);
    Set(self, var::rect_w, wide ? 153 : 132);
    return result;
}

ScriptValue* tsl_Script_TextBubble3(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    speech_bubble::Prologue(self, other, frame, 3);
    return result;
}

ScriptValue* tsl_Script_TextBubble3Draw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (speech_bubble::Lit(self, 2)) {
        const double width = Get(self, var::rect_w);
        const speech_bubble::FrameLook look{Get(self, var::bottom_sprite), Get(self, var::top_sprite), 20, -10, width,
                                            -6, width + 4};
        speech_bubble::DrawMainFrame(self, other, frame, look);
    }
    speech_bubble::DrawSmallBubbles(self, other, frame, 7, {-11, 6, -5, 3});
    return result;
}
