// The digits of the local date and time for screenshot names: each part read
// from the clock anew, seconds first, none padded.
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"

#include <string>

namespace controller {

// The parts are joined with no separators except one underscore between day and hour: 2024, 3, 5,
// 9, 7 and 2 give "202435_972".
void DateAndTimeText(CInstance* self, CInstance* other, ScriptValue& out, double year, double month, double day,
                     double hour, double minute, double second) {
    using namespace script;
    namespace builtin = game::builtin;
    std::string text;
    // The -1.0 is a marker for the underscore, which works because clock parts are never negative;
    // zero, such as midnight's hour, still prints as a digit.
    for (double part : {year, month, day, -1.0, hour, minute, second}) {
        if (part < 0) {
            text += "_";
            continue;
        }
        Value s;
        Builtin(self, other, s, builtin::string, part);
        // A conversion that yields no text adds nothing, because appending a null pointer to a
        // std::string is undefined.
        if (const char* t = s->GetStringText()) text += t;
    }
    out.SetString(text.c_str());
}

}  // namespace controller

ScriptValue* tsl_Script_GetDateAndTimeString(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The clock is read once per part.
    const auto part = [&](int32_t line, const BuiltinRefEntry& get) {
        frame.Line(line);
        Value now;
        Builtin(self, other, now, builtin::date_current_datetime);
        return BuiltinReal(self, other, get, now);
    };
    const double second = part(1, builtin::date_get_second);
    const double minute = part(2, builtin::date_get_minute);
    const double hour = part(3, builtin::date_get_hour);
    const double day = part(4, builtin::date_get_day);
    const double month = part(5, builtin::date_get_month);
    const double year = part(6, builtin::date_get_year);
    frame.Line(7);
    // The arguments run from year down to second, the reverse of the reading order. All six are
    // doubles, so a swapped pair would still compile.
    controller::DateAndTimeText(self, other, *result, year, month, day, hour, minute, second);
    return result;
}
