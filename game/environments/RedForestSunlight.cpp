// The red forest's sunlight: three shafts near the top of the room fade in
// and out at speeds of their own, so they drift out of step; a shaft that has
// faded out jumps to a new place, away from the others, with a new picture.
// The shafts have no code: they show as their sprite at their alpha.
#include <cmath>

#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace red_forest_sunlight {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using namespace effect_common;

constexpr int32_t kShaft = game::object::o_redforest_sunlight_part;
constexpr int32_t kShafts = 3;
constexpr double kFadeIn[kShafts] = {0.025, 0.02, 0.03};
constexpr double kFadeOut[kShafts] = {0.007, 0.005, 0.009};
constexpr double kLeft = 70, kRight = 540;
constexpr double kFirstSpacing = 100, kMoveSpacing = 90;

inline double PickLook(CInstance* self, CInstance* other) {
    return BuiltinReal(self, other, builtin::choose, 205, 206, 207);
}

// Draws places until one lies farther than `spacing` from every shaft the
// test covers (the first `covered`; `ignore`, if any, never blocks), keeping
// the per-shaft flags as it goes and setting them back to 1 at the end.
inline double Place(CInstance* self, CInstance* other, double spacing, int32_t covered, int32_t ignore) {
    for (;;) {
        const double candidate = IrandomRange(self, other, kLeft, kRight);
        bool clear = true;
        for (int32_t j = 0; j < covered; ++j) {
            const bool far = Gt(std::fabs(candidate - Get(self, var::sunlight_x_pos, j)), spacing);
            Set(self, var::sunlight_x_true, far ? 1 : 0, j);
        }
        if (ignore >= 0) Set(self, var::sunlight_x_true, 1, ignore);
        for (int32_t j = 0; j < kShafts; ++j) clear = clear && Eq(Get(self, var::sunlight_x_true, j), 1);
        if (!clear) continue;
        for (int32_t j = 0; j < kShafts; ++j) Set(self, var::sunlight_x_true, 1, j);
        return candidate;
    }
}

}  // namespace red_forest_sunlight

ScriptValue* tsl_Script_RedForestSunlightCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace red_forest_sunlight;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::sunlight_number, 0);
    for (int32_t j = 0; j < kShafts; ++j) {
        Set(self, var::alpha_spd_a, kFadeIn[j], j);
        Set(self, var::alpha_spd_d, kFadeOut[j], j);
        Set(self, var::sunlight_x_pos, 0, j);
        Set(self, var::sunlight_x_true, 1, j);
    }
    frame.Line(3);
    const double depth = Get(self, var::depth);
    for (int32_t n = 0; n < kShafts; ++n) {
        const double x = Place(self, other, kFirstSpacing, n, -1);
        Set(self, var::sunlight_x_pos, x, n);
        const double y = IrandomRange(self, other, 0, -70);
        const int32_t shaft = Create(self, other, x, y, depth, kShaft);
        Set(self, var::sunlight_part, shaft, n);
        SetOf(shaft, var::sprite_index, PickLook(self, other));
        SetOf(shaft, var::image_alpha, RandomRange(self, other, 0, 1));
        SetOf(shaft, var::appear, BuiltinReal(self, other, builtin::choose, 1, 0));
        Set(self, var::sunlight_number, n + 1);
    }
    return result;
}

ScriptValue* tsl_Script_RedForestSunlight(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace red_forest_sunlight;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    for (int32_t i = 0; i < kShafts; ++i) {
        frame.Line(3);
        const double id = Get(self, var::sunlight_part, i);
        CInstance* s = id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr;
        if (!s) continue;  // a shaft taken away (by the level's sweep) is left alone
        if (Eq(Get(s, var::appear), 1)) {
            const double a = Get(s, var::image_alpha) + Get(self, var::alpha_spd_a, i) * d;
            if (Ge(a, 1)) {
                Set(s, var::image_alpha, 1);
                Set(s, var::appear, 0);
            } else {
                Set(s, var::image_alpha, a);
            }
            continue;
        }
        const double a = Get(s, var::image_alpha) - Get(self, var::alpha_spd_d, i) * d;
        if (!Le(a, 0)) {
            Set(s, var::image_alpha, a);
            continue;
        }
        frame.Line(4);
        Set(s, var::image_alpha, 0);
        Set(s, var::appear, 1);
        const double x = Place(self, other, kMoveSpacing, kShafts, i);
        Set(self, var::sunlight_x_pos, x, i);
        Set(s, var::x, x);
        Set(s, var::y, IrandomRange(self, other, 0, -70));
        Set(s, var::sprite_index, PickLook(self, other));
    }
    return result;
}
