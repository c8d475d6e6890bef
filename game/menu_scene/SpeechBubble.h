// What the three speech bubbles share: their Create and starting state, the
// three blocks every bubble step begins with (and the menu bubbles' test of
// their controller state after them) (bob scheduling, appear scheduling,
// hiding), the bob and appear ticks, saying and hushing, and the drawing of
// the main frame and the two small bubbles, which differ between bubbles only
// in sprites and offsets.
#pragma once

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"

namespace speech_bubble {

namespace var = game::var;
namespace builtin = game::builtin;

inline constexpr double kBobWait = 0.3, kAppearWait = 0.1;
inline constexpr double kSmallBubble = game::sprite::spr_3714, kMiddleBubble = game::sprite::spr_3713;
inline constexpr int32_t kPieces = 3;

// The state every bubble starts with (after the delta-time base's Create and
// delta_alarms), up to `appear`, which the caller chooses.
inline void Start(CInstance* self, double appear) {
    using namespace script;
    Set(self, var::offset_y, -1);
    Set(self, var::offset_move, 1);
    Set(self, var::offset_b1_y, 0);
    Set(self, var::offset_b2_y, 1);
    Set(self, var::down, 1);
    Set(self, var::down_b1, 1);
    Set(self, var::down_b2, 1);
    for (int32_t k = 0; k < kPieces; ++k) Set(self, var::bubble_on, 0, k);
    Set(self, var::appear, appear);
    Set(self, var::appear_time, 1);
    Set(self, var::appear_no, 0);
    Set(self, var::disappear, 0);
}

// A bubble's Create up to its text: the delta-time base's Create and the
// bubble's two delta alarms.
inline void CreateBase(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(1);
    script::Value r;
    script::Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    script::Set(self, var::delta_alarms, 2);
}

// A menu bubble's Create: the base, a blank text and the starting state up
// to `appear`.
inline void CreateBlank(CInstance* self, CInstance* other, script::Frame& frame, double appear) {
    CreateBase(self, other, frame);
    frame.Line(3);
    script::Value blank(" ");
    script::Write(self, var::bubble_text.slot, *blank);
    frame.Line(4);
    Start(self, appear);
}

inline bool Lit(CInstance* self, int32_t piece) { return script::Eq(script::Get(self, var::bubble_on, piece), 1); }

// The three blocks every bubble step begins with, under lines first..first+2.
inline void Prologue(CInstance* self, CInstance* other, script::Frame& frame, int32_t first) {
    using namespace script;
    frame.Line(first);
    if (Eq(Get(self, var::offset_move), 1) && Lit(self, 0)) {
        Set(self, var::offset_move, 0);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * kBobWait), 0);
    }
    frame.Line(first + 1);
    if (Eq(Get(self, var::appear), 1) && Eq(Get(self, var::appear_time), 1) && Eq(Get(self, var::bubble_on, 2), 0)) {
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * kAppearWait), 1);
        Set(self, var::appear_time, 0);
    }
    frame.Line(first + 2);
    if (Eq(Get(self, var::disappear), 1)) {
        for (int32_t k = 0; k < kPieces; ++k) Set(self, var::bubble_on, 0, k);
        Set(self, var::appear_no, 0);
        Set(self, var::appear, 0);
        Set(self, var::disappear, 0);
    }
}

// The appear tick: lights the pieces up to the tick's number (0: the first
// small bubble, 1: both small ones, 2: all three; later ticks light nothing).
inline void AppearTick(CInstance* self, script::Frame& frame) {
    using namespace script;
    frame.Line(1);
    const double no = Get(self, var::appear_no);
    for (int32_t k = 0; k < kPieces; ++k)
        if (Eq(no, k))
            for (int32_t piece = k; piece >= 0; --piece) Set(self, var::bubble_on, 1, piece);
    frame.Line(2);
    Set(self, var::appear_time, 1);
    frame.Line(3);
    Set(self, var::appear_no, no + 1);
}

// One step of a bob offset: up to 1 while the direction is 0, down to -1
// otherwise; the step that reaches an end keeps the value and turns.
inline void BobOne(CInstance* self, const VariableRefEntry& offset, const VariableRefEntry& direction) {
    using namespace script;
    const double o = Get(self, offset);
    if (Eq(Get(self, direction), 0)) {
        if (Lt(o, 1)) {
            Set(self, offset, o + 1);
        } else {
            Set(self, offset, 1);
            Set(self, direction, 1);
        }
    } else if (Gt(o, -1)) {
        Set(self, offset, o - 1);
    } else {
        Set(self, offset, -1);
        Set(self, direction, 0);
    }
}

// The bob tick: the next tick may be scheduled, the three offsets move, and
// the instance itself moves by the main bubble's offset.
inline void BobTick(CInstance* self, script::Frame& frame) {
    using namespace script;
    frame.Line(1);
    Set(self, var::offset_move, 1);
    frame.Line(2);
    BobOne(self, var::offset_y, var::down);
    BobOne(self, var::offset_b2_y, var::down_b2);
    BobOne(self, var::offset_b1_y, var::down_b1);
    frame.Line(3);
    Set(self, var::y, Get(self, var::y) + Get(self, var::offset_y));
}

// Says the language text under `key`: asks to appear (when not asked yet)
// and takes the text, every step, so a change of language shows at once.
inline void Say(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    if (Eq(Get(self, var::appear), 0)) Set(self, var::appear, 1);
    Value text;
    LanguageText(self, other, key, text);
    Write(self, var::bubble_text.slot, *text);
}

// Asks to hide at the next step.
inline void Hush(CInstance* self) {
    if (script::Eq(script::Get(self, var::disappear), 0)) script::Set(self, var::disappear, 1);
}

// Outside the bubble's own controller state: hides once the first small
// bubble is lit, so a bubble still lighting up finishes its first piece.
inline void HideWhenLit(CInstance* self) {
    if (Lit(self, 0)) script::Set(self, var::disappear, 1);
}

// A menu bubble's step head: the three blocks, then, outside the
// controller's `state`, the hiding once lit. True while in the state.
inline bool InState(CInstance* self, CInstance* other, script::Frame& frame, double state) {
    Prologue(self, other, frame, 1);
    frame.Line(4);
    if (script::Eq(script::GetOf(game::object::o_MainController, var::state), state)) return true;
    HideWhenLit(self);
    return false;
}

// Where a bubble's main frame goes, relative to its x.
struct FrameLook {
    double bottomSprite, topSprite;
    double topX;                 // where the top sprite is drawn
    double fillLeft, fillRight;  // the filled rectangle's sides
    double textX;                // where the text starts
    double wrap;                 // the text's wrap width
};

// The main bubble: the frame's bottom and top, the filled inside and the
// text; h, the height of the wrapped text block, is handed back.
inline double DrawMainFrame(CInstance* self, CInstance* other, script::Frame& frame, const FrameLook& look) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_set_font, GetGlobal(var::font_small));
    Builtin(self, other, r, builtin::draw_set_halign, 0);
    Builtin(self, other, r, builtin::draw_set_valign, 0);
    frame.Line(3);
    Value said, text;
    Read(self, var::bubble_text.slot, *said);
    Builtin(self, other, text, builtin::string_hash_to_newline, said);
    const double lineStep = GetGlobal(var::font_small_lh);
    const double h = BuiltinReal(self, other, builtin::string_height_ext, text, lineStep, look.wrap) +
                     GetGlobal(var::font_offset_bubble);
    const double topShift = GetGlobal(var::text_bubble_top_offset);
    frame.Line(4);
    Builtin(self, other, r, builtin::draw_sprite, look.bottomSprite, 0, x, y);
    Builtin(self, other, r, builtin::draw_sprite, look.topSprite, 0, x + look.topX, y - h - 4 + topShift);
    frame.Line(5);
    Builtin(self, other, r, builtin::draw_set_colour, BuiltinReal(self, other, builtin::make_colour_rgb, 229, 230, 223));
    Builtin(self, other, r, builtin::draw_rectangle, x + look.fillLeft, y - h - 1 + topShift, x + look.fillRight,
            y - 6, 0);
    frame.Line(6);
    Builtin(self, other, r, builtin::draw_set_colour, BuiltinReal(self, other, builtin::make_colour_rgb, 55, 55, 53));
    Builtin(self, other, r, builtin::draw_text_ext, x + look.textX, y - h - 3, text, lineStep, look.wrap);
    return h;
}

// The two small bubbles, drawn over the main one; each bobs by its own
// offset against the main bubble's.
struct SmallLook {
    double firstX, firstY, secondX, secondY;
};
inline void DrawSmallBubbles(CInstance* self, CInstance* other, script::Frame& frame, int32_t line,
                             const SmallLook& look) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y), bob = Get(self, var::offset_y);
    frame.Line(line);
    if (Lit(self, 0))
        Builtin(self, other, r, builtin::draw_sprite, kSmallBubble, 0, x + look.firstX,
                y + look.firstY - bob + Get(self, var::offset_b1_y));
    frame.Line(line + 1);
    if (Lit(self, 1))
        Builtin(self, other, r, builtin::draw_sprite, kMiddleBubble, 0, x + look.secondX,
                y + look.secondY - bob + Get(self, var::offset_b2_y));
}

}  // namespace speech_bubble
