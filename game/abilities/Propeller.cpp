// The propeller's gust: five white rings spread from where it was used and
// fade. The first, boldest ring shoots out to its full reach and then eases
// back while the whole gust fades; the others vanish as they reach it.
#include <cstdint>

#include "game/common/GameScript.h"

namespace propeller {

namespace var = game::var;

constexpr double kReach = 60;
// With d at 1 the first ring goes 10, 25, 40, 55, then 60, since 70 is clamped; after that it
// loses 0.3 a step.
constexpr double kFirstGrowth = 15, kFirstShrink = 0.3;
// Taken from the first ring's alpha only. From 0.5 it lasts about 25 steps at d of 1, and that
// sets the life of the whole gust.
constexpr double kFade = 0.02;
constexpr double kWhite = 16777215;

// Holds references to the instance's variables, not values, so one loop can serve all five rings
// while each gust keeps its own numbers.
struct Ring {
    const VariableRefEntry* radius;
    const VariableRefEntry* alpha;
    double startRadius, startAlpha, growth;  // growth: rings 2 to 5 only
};
// The order counts: the step treats entry 0 by its own rules and loops from entry 1, so the first
// ring's growth of 0 is never read.
const Ring kRings[5] = {
    {&var::radius, &var::alpha, 10, 0.5, 0},      {&var::radius2, &var::alpha2, 9, 0.35, 5},
    {&var::radius3, &var::alpha3, 8, 0.3, 4.5},   {&var::radius4, &var::alpha4, 7, 0.25, 4},
    {&var::radius5, &var::alpha5, 6, 0.2, 3.5},
};

}  // namespace propeller

ScriptValue* tsl_Script_PropellerCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = propeller;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    for (const here::Ring& ring : here::kRings) Set(self, *ring.alpha, ring.startAlpha);
    frame.Line(4);
    for (const here::Ring& ring : here::kRings) Set(self, *ring.radius, ring.startRadius);
    frame.Line(5);
    Set(self, here::var::appear, 1);
    return result;
}

ScriptValue* tsl_Script_Propeller(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = propeller;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double alpha = Get(self, var::alpha);
    if (Gt(alpha - here::kFade * d, 0)) {
        // Only this ring fades gradually; the others keep their starting alpha until they go out.
        Set(self, var::alpha, alpha - here::kFade * d);
    } else {
        Value r;
        Builtin(self, other, r, game::builtin::instance_destroy);
    }
    frame.Line(4);
    const double radius = Get(self, var::radius);
    // appear is 1 while the first ring grows and 0 once it has reached its limit, and nothing in
    // the step sets it back.
    if (Eq(Get(self, var::appear), 1)) {
        // Clamped at the reach: the first ring ends exactly there.
        if (Lt(radius + here::kFirstGrowth * d, here::kReach)) {
            Set(self, var::radius, radius + here::kFirstGrowth * d);
        } else {
            Set(self, var::radius, here::kReach);
            Set(self, var::appear, 0);
        }
    } else if (Gt(radius - here::kFirstShrink * d, 0)) {
        Set(self, var::radius, radius - here::kFirstShrink * d);
    }
    frame.Line(5);
    // The others stop short of the reach and go out instead.
    for (int32_t k = 1; k < 5; ++k) {
        const here::Ring& ring = here::kRings[k];
        // The second ring goes 9, 14 and so on up to 59; the next sum, 64, is not stored. Its
        // radius stays at 59 and its alpha is set to 0 on that step and each one after.
        const double grown = Get(self, *ring.radius) + ring.growth * d;
        if (Lt(grown, here::kReach))
            Set(self, *ring.radius, grown);
        else
            Set(self, *ring.alpha, 0);
    }
    return result;
}

ScriptValue* tsl_Script_PropellerDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = propeller;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double x = Get(self, here::var::x), y = Get(self, here::var::y);
    int32_t line = 1;
    for (const here::Ring& ring : here::kRings) {
        frame.Line(line++);
        Builtin(self, other, r, game::builtin::draw_set_alpha, Get(self, *ring.alpha));
        frame.Line(line++);
        // The final 1 asks for an outline, so the rings are not filled discs.
        Builtin(self, other, r, game::builtin::draw_circle_color, x, y, Get(self, *ring.radius), here::kWhite,
                here::kWhite, 1);
    }
    frame.Line(line);
    // The draw alpha is shared by all drawing, so without this reset whatever is drawn next would
    // take on the last ring's alpha.
    Builtin(self, other, r, game::builtin::draw_set_alpha, 1);
    return result;
}
