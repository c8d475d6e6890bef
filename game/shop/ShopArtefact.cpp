// An artefact a player hands to the crow: it hops from the player to the
// crow's landing point, squashing as it speeds up, and on landing bursts into
// smoke with a shake and a sound and counts itself on the crow.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/common/ThrownToken.h"

namespace shop_artefact {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kCrow = game::object::o_shop_crow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kDestX = 196, kDestY = 199;
constexpr double kSmokeDepth = -999;
constexpr double kSoundPriority = 10;

// The pictures of artefacts 1000-1074 in id order; they do not follow the ids
// everywhere, so the table is the rule.
constexpr game::SpriteIndex kSprites[] = {
    2721, 2725, 2729, 2733, 2737, 2741, 2745, 2749, 2753, 2757, 2761, 2765, 2769, 2773, 2777,  // 1000-1014
    2781, 2801, 2785, 2805, 2789, 2793, 2797, 2809, 2813, 2817, 2821, 2837, 2833, 2825, 2829,  // 1015-1029
    2841, 2845, 2849, 2853, 2857, 2861, 2865, 2869, 2873, 2877, 2881, 2885, 2889, 2893, 2897,  // 1030-1044
    2901, 2905, 2909, 2913, 2917, 2921, 2925, 2929, 2933, 2937, 2941, 2945, 2952, 2956, 2960,  // 1045-1059
    2964, 2968, 2972, 2977, 2981, 2985, 2989, 2993, 2997, 3001, 3005, 3010, 3014, 3018, 3022,  // 1060-1074
};
constexpr int32_t kFirstId = 1000;
constexpr int32_t kIds = int32_t(sizeof(kSprites) / sizeof(kSprites[0]));

// Any id the table does not hold (0 when the crow set none) shows the first picture.
inline double SpriteOf(double id) {
    for (int32_t i = 0; i < kIds; ++i)
        if (script::Eq(id, kFirstId + i)) return kSprites[i];
    return kSprites[0];
}

inline double Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

inline void Land(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    using effect_common::Create;
    frame.Line(10);
    // The rest of the step runs on: the instance only goes at its end.
    effect_common::Destroy(self, other);
    frame.Line(11);
    // No crow: the count reads 0 and lands on nobody.
    SetOf(kCrow, var::artefacts_received, GetOf(kCrow, var::artefacts_received) + 1);
    frame.Line(12);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double puffs = effect_common::IrandomRange(self, other, 2, 3);
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        const int32_t smoke = Create(self, other, x, y, kSmokeDepth, kSmoke);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(13);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(14);
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = BuiltinReal(self, other, builtin::choose, 47, 48, 49), .priority = kSoundPriority,
                         .loop = 0, .pitch = -1});
}

}  // namespace shop_artefact

ScriptValue* tsl_Script_ShopArtefactCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace shop_artefact;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::dest_x, kDestX);
    Set(self, var::dest_y, kDestY);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::artefact_number, 0);
    Set(self, var::first_time, 1);
    Set(self, var::spd_x, 1);
    frame.Line(3);
    // From below the landing line: a stronger throw and a gentler fall.
    const double y = Get(self, var::y);
    if (Gt(y, kDestY)) {
        Set(self, var::spd_y, 3 + (y - kDestY) * 0.2);
        Set(self, var::drop_mp, 1.13);
    } else {
        Set(self, var::spd_y, 3);
        Set(self, var::drop_mp, 1.2);
    }
    frame.Line(4);
    Set(self, var::half_dist_point_x, 0);
    Set(self, var::dir_sign, 1);
    Set(self, var::get_up, 1);
    return result;
}

ScriptValue* tsl_Script_ShopArtefact(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_artefact;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The crow names the artefact only after the Create: the set-up waits for this step.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Set(self, var::sprite_index, SpriteOf(Get(self, var::artefact_number)));
        const double across = Get(self, var::dest_x) - Get(self, var::start_x);
        Set(self, var::half_dist_point_x, Get(self, var::dest_x) - std::nearbyint(across * 0.5));
        Set(self, var::dir_sign, Sign(across));
        Set(self, var::spd_x, across * 0.02);
        return result;
    }
    frame.Line(4);
    const bool right = Gt(Get(self, var::dir_sign), 0);
    const double destX = Get(self, var::dest_x);
    double x = Get(self, var::x);
    if (right ? Lt(x, destX) : Gt(x, destX)) {
        Set(self, var::x, x + Get(self, var::spd_x) * d);
        x = Get(self, var::x);
    }
    const double half = Get(self, var::half_dist_point_x);
    thrown_token::Hop(self, frame, d, right ? Ge(x, half) : Le(x, half), Get(self, var::drop_mp),
                      [&] { Land(self, other, frame); });
    return result;
}
