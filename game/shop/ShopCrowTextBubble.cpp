// The crow's thought bubble: a line picked at random grows in three parts
// (small circle, medium circle, the text itself), the whole bobs by a pixel,
// and all of it vanishes at once when the crow stops talking.
#include <cstdio>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace shop_crow_text_bubble {

namespace var = game::var;
namespace builtin = game::builtin;

// Create sets the flags, Step reads them and starts two timers, and the alarm handlers do the
// timed work: alarm 1 lights the next part of the bubble, alarm 0 moves it. Each timer has a gate
// flag (appear_time, offset_move) that Step lowers on starting it and the alarm raises again, so
// Step does not restart a timer that is still running. show_text_switch asks for a new line, while
// show_text keeps the bubble open. Draw changes none of this state and paints the parts whose
// bubble_on entry is 1.
constexpr double kBottom = game::sprite::s_shop_crow_text_bubble_bottom,
                 kTop = game::sprite::s_shop_crow_text_bubble_top, kMediumCircle = game::sprite::s_speech_bubble_middle,
                 kSmallCircle = game::sprite::s_speech_bubble_small;
// Draw uses the same wrap width to measure the text and to print it; with two different widths the
// box would not fit the lines.
constexpr double kWrap = 107, kLeft = 0, kTopAlign = 0;
constexpr double kBobWait = 0.3, kGrowWait = 0.1;
constexpr double kAnchorX = 103;
constexpr double kAfterDealKeys = 10, kBeforeDealKeys = 1, kLinesPerSet = 8;

using script::Round;
// One bob: down to -1, then up to 1, then down again.
inline void Bob(CInstance* self, const VariableRefEntry& offset, const VariableRefEntry& down) {
    using namespace script;
    // Turning round uses up a call without moving, so each end value comes twice. From -1 with
    // down at 1 the calls give -1, 0, 1, 1, 0, -1, a cycle of six that sums to 0. Alarm 0 adds
    // these values to y, so the zero sum is what keeps the bubble from drifting.
    const double o = Get(self, offset);
    if (Eq(Get(self, down), 1)) {
        if (Le(o, -1)) {
            Set(self, offset, -1);
            Set(self, down, 0);
        } else {
            Set(self, offset, o - 1);
        }
    } else if (Lt(o, 1)) {
        Set(self, offset, o + 1);
    } else {
        Set(self, offset, 1);
        Set(self, down, 1);
    }
}

}  // namespace shop_crow_text_bubble

ScriptValue* tsl_Script_ShopCrowTextBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace shop_crow_text_bubble;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 2);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    Value blank(" ");
    Write(self, var::bubble_text.slot, *blank);
    Set(self, var::anchor_point_x, kAnchorX);
    for (int32_t k = 2; k >= 0; --k) Set(self, var::bubble_on, 0, k);
    Set(self, var::appear, 0);
    // The gate starts open; at 0 Step would never time the first part.
    Set(self, var::appear_time, 1);
    Set(self, var::appear_no, 0);
    Set(self, var::disappear, 0);
    Set(self, var::show_text, 0);
    Set(self, var::show_text_switch, 0);
    Set(self, var::made_deal, 0);
    Set(self, var::offset_move, 1);
    // The three offsets start at different points of the same six-call cycle: the small circle
    // (b1) runs one call behind the body and the medium circle (b2) two, so they do not move in
    // unison.
    Set(self, var::offset_y, -1);
    Set(self, var::down, 1);
    Set(self, var::offset_b1_y, 0);
    Set(self, var::down_b1, 1);
    Set(self, var::offset_b2_y, 1);
    Set(self, var::down_b2, 1);
    return result;
}

ScriptValue* tsl_Script_ShopCrowTextBubble(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace shop_crow_text_bubble;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Bobbing needs the small circle on. The offsets are not reset when the bubble vanishes, so
    // the next bob carries on from where the cycle stopped and y stays in step with it.
    if (Eq(Get(self, var::offset_move), 1) && Eq(Get(self, var::bubble_on, 0), 1)) {
        Set(self, var::offset_move, 0);
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * kBobWait), 0);
    }
    frame.Line(4);
    // Entry 2 is the text, the last part, so no more growth is timed once it shows.
    if (Eq(Get(self, var::appear), 1) && Eq(Get(self, var::appear_time), 1) && Eq(Get(self, var::bubble_on, 2), 0)) {
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * kGrowWait), 1);
        Set(self, var::appear_time, 0);
    }
    frame.Line(5);
    // appear_no goes back to 0 so that the next bubble grows from the small circle again. This
    // block stands above the line that raises disappear, so the parts go out on the following
    // unpaused step.
    if (Eq(Get(self, var::disappear), 1)) {
        for (int32_t k = 0; k < 3; ++k) Set(self, var::bubble_on, 0, k);
        Set(self, var::appear_no, 0);
        Set(self, var::appear, 0);
        Set(self, var::disappear, 0);
    }
    frame.Line(6);
    if (Eq(Get(self, var::show_text_switch), 1)) {
        Set(self, var::show_text_switch, 0);
        int32_t line = 0;  // the splinter's own line
        if (Ne(Get(self, var::made_deal), 0))
            line = int32_t(kAfterDealKeys + effect_common::Irandom(self, other, kLinesPerSet));
        else if (Ne(GetGlobal(var::artefact_splinter_found), GetGlobal(var::world_number)))
            line = int32_t(kBeforeDealKeys + effect_common::Irandom(self, other, kLinesPerSet));
        // The prefix takes 9 characters, an int at most 11 and the terminator 1, so 24 is enough.
        char key[24];
        std::snprintf(key, sizeof key, "crow_msg_%d", line);
        frame.Line(7);
        // A bubble that is already open keeps its parts and only has its text replaced.
        if (Eq(Get(self, var::appear), 0)) Set(self, var::appear, 1);
        Value texts, text;
        ReadGlobal(var::lan_map.slot, *texts);
        Builtin(self, other, text, builtin::ds_map_find_value, texts, key);
        Write(self, var::bubble_text.slot, *text);
    }
    frame.Line(8);
    // show_text must already be nonzero in the step that handles show_text_switch, or the bubble
    // just asked for is told to vanish here.
    if (Eq(Get(self, var::show_text), 0) && Eq(Get(self, var::appear), 1)) Set(self, var::disappear, 1);
    return result;
}

ScriptValue* tsl_Script_ShopCrowTextBubbleAlarm1(CInstance* self, CInstance*, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Calls light parts 0, 1 and 2 in turn. After the third, appear_no rests at 3, which matches
    // no part, until disappear resets it.
    const double part = Get(self, var::appear_no);
    for (int32_t k = 0; k < 3; ++k)
        if (Eq(part, k)) Set(self, var::bubble_on, 1, k);
    frame.Line(2);
    Set(self, var::appear_time, 1);
    Set(self, var::appear_no, part + 1);
    return result;
}

ScriptValue* tsl_Script_ShopCrowTextBubbleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace shop_crow_text_bubble;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::offset_move, 1);
    frame.Line(2);
    Bob(self, var::offset_y, var::down);
    Bob(self, var::offset_b2_y, var::down_b2);
    Bob(self, var::offset_b1_y, var::down_b1);
    frame.Line(3);
    // y takes the offset as a movement, not as a position, and takes it after Bob has updated it.
    // Draw relies on offset_y being the amount last added.
    Set(self, var::y, Get(self, var::y) + Get(self, var::offset_y));
    return result;
}

ScriptValue* tsl_Script_ShopCrowTextBubbleDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace shop_crow_text_bubble;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(1);
    if (Eq(Get(self, var::bubble_on, 2), 1)) {
        // The font has to be set before the height is measured, since string_height_ext measures
        // with the current font.
        Builtin(self, other, r, builtin::draw_set_font, GetGlobal(var::font_small));
        Builtin(self, other, r, builtin::draw_set_halign, kLeft);
        Builtin(self, other, r, builtin::draw_set_valign, kTopAlign);
        frame.Line(2);
        Value said, text;
        Read(self, var::bubble_text.slot, *said);
        // Line breaks are converted before measuring, so they count towards the height.
        Builtin(self, other, text, builtin::string_hash_to_newline, said);
        const double lineStep = GetGlobal(var::font_small_lh);
        const double h = BuiltinReal(self, other, builtin::string_height_ext, text, lineStep, kWrap) +
                         GetGlobal(var::font_offset_bubble);
        const double topShift = GetGlobal(var::text_bubble_top_offset);
        frame.Line(3);
        Builtin(self, other, r, builtin::draw_sprite, kBottom, 0, x, y);
        frame.Line(4);
        // topShift moves the cap and the top of the box together but leaves the text where it is.
        Builtin(self, other, r, builtin::draw_sprite, kTop, 0, x, y - h - 4 + topShift);
        frame.Line(5);
        Builtin(self, other, r, builtin::draw_set_colour,
                script::BuiltinReal(self, other, builtin::make_colour_rgb, 229, 230, 223));
        // Painted after the two sprites and before the text, so it covers the first and lies under
        // the second. With x at 200 the box spans 97 to 211 and the wrapped text 101 to 208.
        Builtin(self, other, r, builtin::draw_rectangle, x - 103, y - h - 1 + topShift, x + 11, y - 6, 0);
        frame.Line(6);
        Builtin(self, other, r, builtin::draw_set_colour,
                script::BuiltinReal(self, other, builtin::make_colour_rgb, 55, 55, 53));
        Builtin(self, other, r, builtin::draw_text_ext, x - 99, y - h - 3, text, lineStep, kWrap);
    }
    // Subtracting this takes back the latest movement of y, so each circle is placed from the
    // height before it and then adds its own offset.
    const double bob = Get(self, var::offset_y);
    frame.Line(7);
    if (Eq(Get(self, var::bubble_on, 0), 1))
        Builtin(self, other, r, builtin::draw_sprite, kSmallCircle, 0, x + 12,
                y + 6 - bob + Get(self, var::offset_b1_y));
    frame.Line(8);
    if (Eq(Get(self, var::bubble_on, 1), 1))
        Builtin(self, other, r, builtin::draw_sprite, kMediumCircle, 0, x + 5,
                y + 3 - bob + Get(self, var::offset_b2_y));
    return result;
}
