// The clouds over the rift: four pictures in a band along the top of the room
// that fade in, stay a while, fade out and come back elsewhere, drifting
// slowly to the right all the time; drawn through a surface of their own.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/common/SurfaceLayer.h"

namespace rift_clouds {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kClouds = 4;
constexpr game::SpriteIndex kLooks[4] = {game::sprite::s_rift_clouds_looks_1, game::sprite::s_rift_clouds_looks_2,
                                         game::sprite::s_rift_clouds_looks_3, game::sprite::s_rift_clouds_looks_4};
constexpr double kFade = 0.002, kDrift = 0.01;
constexpr double kStay = 300;  // steps a cloud stays at full strength, then one more
constexpr double kLeft = 50, kRight = 500;
constexpr double kHeight = 20;
constexpr double kSurfaceWidth = 544, kSurfaceHeight = 100;

enum Column : int32_t { kAlpha, kPhase, kSprite, kX, kTimer };
constexpr double kFadingIn = 1, kFadingOut = -1;

inline void Put(CInstance* self, int32_t row, Column c, double v) {
    script::Set(self, var::cloud, v, script::Element(row, c));
}
inline double At(CInstance* self, int32_t row, Column c) {
    return script::Get(self, var::cloud, script::Element(row, c));
}
inline double Place(CInstance* self, CInstance* other) {
    return effect_common::IrandomRange(self, other, kLeft, kRight);
}

// One cloud's fade and stay for a step whose fade is f; the drift is the
// caller's, in every phase.
void Age(CInstance* self, CInstance* other, int32_t i, double f, double d) {
    using namespace script;
    const double alpha = At(self, i, kAlpha);
    if (Eq(At(self, i, kPhase), kFadingIn)) {
        if (Lt(alpha + f, 1)) {
            Put(self, i, kAlpha, alpha + f);
        } else {
            Put(self, i, kAlpha, 1);
            Put(self, i, kPhase, kFadingOut);
        }
        return;
    }
    if (!Gt(At(self, i, kTimer), kStay)) {
        Put(self, i, kTimer, At(self, i, kTimer) + d);
        return;
    }
    if (Gt(alpha - f, 0)) {
        Put(self, i, kAlpha, alpha - f);
        return;
    }
    // Gone: it comes back somewhere else with the same picture.
    Put(self, i, kAlpha, 0);
    Put(self, i, kPhase, kFadingIn);
    Put(self, i, kX, Place(self, other));
    Put(self, i, kTimer, 0);
}

}  // namespace rift_clouds

ScriptValue* tsl_Script_RiftCloudsCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_clouds;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    Set(self, var::rift_cloud_surf, -1);
    frame.Line(3);
    for (int32_t i = 0; i < kClouds; ++i) {
        Put(self, i, kAlpha, effect_common::RandomRange(self, other, 0.1, 1));
        Put(self, i, kPhase, BuiltinReal(self, other, builtin::choose, kFadingOut, kFadingIn));
        Put(self, i, kSprite,
            BuiltinReal(self, other, builtin::choose, kLooks[0], kLooks[1], kLooks[2], kLooks[3]));
        Put(self, i, kX, Place(self, other));
        Put(self, i, kTimer, effect_common::IrandomRange(self, other, 0, kStay));
    }
    frame.Line(4);
    Set(self, var::spd_fade, kFade);
    Set(self, var::spd, kDrift);
    return result;
}

ScriptValue* tsl_Script_RiftClouds(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_clouds;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double d = Dtr();
    const double f = Get(self, var::spd_fade) * d;
    const double drift = Get(self, var::spd) * d;
    for (int32_t i = 0; i < kClouds; ++i) {
        Age(self, other, i, f, d);
        Put(self, i, kX, At(self, i, kX) + drift);
    }
    return result;
}

ScriptValue* tsl_Script_RiftCloudsDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_clouds;
    result->SetReal(0.0);
    Frame frame(__func__);
    Value r;
    // The first frame only makes the layer.
    frame.Line(1);
    if (!surface_layer::Ready(self, other, var::rift_cloud_surf, kSurfaceWidth, kSurfaceHeight, frame, 2)) return result;
    surface_layer::Begin(self, other, var::rift_cloud_surf, surface_layer::kWhite, 0);
    for (int32_t i = 0; i < kClouds; ++i)
        Builtin(self, other, r, builtin::draw_sprite_ext, At(self, i, kSprite), 0, At(self, i, kX), kHeight, 1, 1, 0,
                surface_layer::kWhite, At(self, i, kAlpha));
    surface_layer::Show(self, other, var::rift_cloud_surf, 0, 0);
    return result;
}

ScriptValue* tsl_Script_RiftCloudsDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    surface_layer::Free(self, other, game::var::rift_cloud_surf);
    return result;
}
