// A direction in degrees wrapped into 0 to 360, for directions just built
// from sums (a heading plus a spread or half a turn).
#include <cmath>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_ConvertDir360(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const combat::ConvertDir360Params params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    double d = params.direction();
    frame.Line(2);
    // The first turn is added whatever the direction; a value so far below
    // 0 that a turn no longer moves it (or minus infinity) would never come
    // up, so the loop stops there rather than hang the game.
    d += 360;
    while (script::Lt(d, 0)) {
        const double next = d + 360;
        if (next == d) break;
        d = next;
    }
    frame.Line(3);
    if (script::Ge(d, 360)) d = std::fmod(d, 360);
    frame.Line(4);
    result->SetReal(d);
    return result;
}
