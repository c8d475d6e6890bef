// The number of lives a hit took, over the player it hit: it pops, rises,
// drifts off with the hit's knock-off, fades after 50 units of age and is
// gone after 60. Only the drawn text rises; the instance keeps its y.
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/effects/RisingPop.h"

namespace hit_number {

constexpr double kFont = 4;
constexpr double kBlack = 0, kWhite = 16777215;
constexpr double kCentre = 1, kMiddle = 1;

}  // namespace hit_number

ScriptValue* tsl_Script_HitpointsCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    Set(self, var::hitpoint_frame, 0);
    Set(self, var::hitpoint_x, 0);
    Set(self, var::hitpoint_y, Get(self, var::y));
    Set(self, var::hitpoints, 0);
    Set(self, var::hitpoint_size, 1);
    Set(self, var::hitpoint_alpha, 1);
    Set(self, var::first_time, 1);
    return result;
}

ScriptValue* tsl_Script_Hitpoints(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    // The creator sets the value and drift after the Create: the first step
    // only waits for them.
    const rising_pop::Risen risen = rising_pop::Rise(
        self, frame, d,
        {.y = var::hitpoint_y, .drift = var::hitpoint_x, .age = var::hitpoint_frame, .size = var::hitpoint_size});
    if (risen.waited) return result;
    const double age = risen.age;
    frame.Line(8);
    if (Gt(age, 50)) Set(self, var::hitpoint_alpha, Get(self, var::hitpoint_alpha) - 0.1 * d);
    frame.Line(9);
    if (Gt(age, 60)) effect_common::Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_HitpointsDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_set_valign, hit_number::kMiddle);
    Builtin(self, other, r, builtin::draw_set_halign, hit_number::kCentre);
    Builtin(self, other, r, builtin::draw_set_font, hit_number::kFont);
    Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::hitpoint_alpha));
    const double x = Get(self, var::x), y = Get(self, var::hitpoint_y), size = Get(self, var::hitpoint_size);
    Value shown;
    Read(self, var::hitpoints.slot, *shown);
    frame.Line(2);
    // A black copy one pixel up keeps the number readable on light floors.
    Builtin(self, other, r, builtin::draw_set_colour, hit_number::kBlack);
    Builtin(self, other, r, builtin::draw_text_transformed, x, y - 1, shown, size, size, 0);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_set_colour, hit_number::kWhite);
    Builtin(self, other, r, builtin::draw_text_transformed, x, y, shown, size, size, 0);
    frame.Line(4);
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}
